/*
 * Lets the user add, edit, delete and choose message templates, with a list dialog and an editor
 * for a single template. Row n of the list shows template n, and the commands must keep the two in
 * step. Changes go into the list in memory at once, while files are deleted and written when the
 * list dialog is accepted; Cancel skips both. The chosen file name travels through one string
 * shared by the process, which ChooseMessageTemplate clears before the dialog and reads after it.
 */
#include "store/ui/template_dialogs.h"

#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog_controls.h"
#include "services/ui/window_placement.h"
#include "store/templates.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet {
namespace {

constexpr int kTemplateHelpTopic = 24;
constexpr char kPlacementSection[] = "Windows";
constexpr char kListPlacementKey[] = "TemplateListDlg";
constexpr char kEditPlacementKey[] = "TemplateDlg";

/// The chosen template's file name, shared by every list dialog of the process.
std::string& ChosenName()
{
    static std::string name;
    return name;
}

// Turns the number that MakeItem stored back into the template's address.
TMessTemplate* TemplateOf(const QListWidgetItem& item)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a row's data is its template
    return reinterpret_cast<TMessTemplate*>(item.data(Qt::UserRole).value<quintptr>());
}

// The row keeps a bare address, valid only while the template stays where it is in memory. The
// caller must pass the new item to the list widget, which then owns it.
QListWidgetItem* MakeItem(TMessTemplate& messTemplate)
{
    auto* item = new QListWidgetItem(ToQ(messTemplate.GetDescription()));
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&messTemplate)));
    return item;
}

} // namespace

TTemplateDlg::TTemplateDlg(QWidget* parent) : TDialog(parent, "Template")
{
    setObjectName(QStringLiteral("templateDialog"));
    SetHelpTopic(kTemplateHelpTopic);
    auto* description = new QLineEdit;
    description->setObjectName(QStringLiteral("description"));
    description->setMaxLength(kMaxLineLength);
    SetControlId(*description, kDescriptionId);
    auto* subject = new QLineEdit;
    subject->setObjectName(QStringLiteral("subject"));
    subject->setMaxLength(kMaxLineLength);
    SetControlId(*subject, kSubjectId);
    auto* body = new QPlainTextEdit;
    body->setObjectName(QStringLiteral("body"));
    // Tab moves on to the next control and is not typed into the body.
    body->setTabChangesFocus(true);
    body->setMinimumSize(420, 220);
    SetControlId(*body, kBodyId);
    AddResizeRule(*description, kGrowWidth);
    AddResizeRule(*subject, kGrowWidth);
    AddResizeRule(*body, kGrowWidth | kGrowHeight);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Description"), description);
    form->addRow(QStringLiteral("&Subject"), subject);
    form->addRow(body);
    form->addRow(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
    // Registers the three fields under the ids by which SetTexts and GetText address them.
    for (const int id : {kDescriptionId, kSubjectId, kBodyId})
        GetTransferArray().Add(id);
}

// Saving in the destructor covers OK and Cancel alike.
TTemplateDlg::~TTemplateDlg()
{
    TWindowPlacement(kPlacementSection, kEditPlacementKey).Save(*this);
}

// The zero timer fires when control is back in the event loop, not during set-up. With the dialog
// as its context, it is dropped if the dialog is destroyed first.
void TTemplateDlg::SetupWindow()
{
    TWindowPlacement(kPlacementSection, kEditPlacementKey).Restore(*this);
    // Once the texts are in, typing replaces the description.
    QTimer::singleShot(0, this, [this] {
        if (auto* description = findChild<QLineEdit*>(QStringLiteral("description"))) {
            description->setFocus(Qt::TabFocusReason);
            description->selectAll();
        }
    });
}

// Fills the transfer elements, not the controls, so it is called before exec.
void TTemplateDlg::SetTexts(std::string_view description, std::string_view subject, std::string_view body)
{
    GetTransferArray().Add(kDescriptionId).SetString(description);
    GetTransferArray().Add(kSubjectId).SetString(subject);
    GetTransferArray().Add(kBodyId).SetString(body);
}

// Reads the transfer element, not the control; an id without an element gives an empty text.
std::string TTemplateDlg::GetText(int controlId)
{
    const TfElement* element = FindTransferElement(GetTransferArray(), controlId);
    return element ? element->GetText() : std::string();
}

std::string TTemplateDlg::GetDescription()
{
    return GetText(kDescriptionId);
}

std::string TTemplateDlg::GetSubject()
{
    return GetText(kSubjectId);
}

std::string TTemplateDlg::GetBody()
{
    return GetText(kBodyId);
}

// The mode affects nothing but the double-click: it accepts in choose mode and edits otherwise.
TTemplateListDlg::TTemplateListDlg(QWidget* parent, TMessTemplateList& templates, int mode)
    : TDialog(parent, "Templates"), templates_(templates), mode_(mode), list_(new QListWidget)
{
    setObjectName(QStringLiteral("templateList"));
    SetHelpTopic(kTemplateHelpTopic);
    list_->setObjectName(QStringLiteral("templates"));
    list_->setMinimumSize(320, 200);
    SetControlId(*list_, kListId);
    AddResizeRule(*list_, kGrowWidth | kGrowHeight);
    auto* add = MakeControl<QPushButton>(nullptr, "&Add", kAddId, "add");
    auto* edit = MakeControl<QPushButton>(nullptr, "&Edit", kEditId, "edit");
    auto* remove = MakeControl<QPushButton>(nullptr, "&Delete", kDeleteId, "delete");
    connect(add, &QPushButton::clicked, this, &TTemplateListDlg::CmAdd);
    connect(edit, &QPushButton::clicked, this, &TTemplateListDlg::CmEdit);
    connect(remove, &QPushButton::clicked, this, &TTemplateListDlg::CmDelete);
    connect(list_, &QListWidget::itemDoubleClicked, this, &TTemplateListDlg::CmDoubleClick);
    // Selecting or clearing a row brings the state of Edit and Delete up to date.
    connect(list_, &QListWidget::itemSelectionChanged, this, &TTemplateListDlg::UpdateControls);
    EnableIf(kEditId, [this] { return HasSelection(); });
    EnableIf(kDeleteId, [this] { return HasSelection(); });

    LayOutListWithButtons(*this, list_, {add, edit, remove},
                          MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
}

TTemplateListDlg::~TTemplateListDlg()
{
    TWindowPlacement(kPlacementSection, kListPlacementKey).Save(*this);
}

void TTemplateListDlg::SetupWindow()
{
    TWindowPlacement(kPlacementSection, kListPlacementKey).Restore(*this);
    // Adding in list order makes the row number equal to the template's index, which CmEdit and
    // CmDelete use.
    for (size_t index = 0; index < templates_.GetCount(); ++index)
        list_->addItem(MakeItem(templates_.At(index)));
}

// Qt keeps the current row apart from the selection, so a row can be current without being
// selected. Both must hold here.
bool TTemplateListDlg::HasSelection() const
{
    return list_->currentRow() >= 0 && list_->currentItem() && list_->currentItem()->isSelected();
}

void TTemplateListDlg::SelectRow(int row)
{
    list_->setCurrentRow(row);
    // The item is null for a row out of range, which is then ignored.
    if (QListWidgetItem* item = list_->item(row))
        item->setSelected(true);
}

void TTemplateListDlg::CmAdd()
{
    // The template is created only after OK, so cancelling the editor leaves the list as it was.
    TTemplateDlg editor(this);
    editor.SetCaption("Add Message Template");
    editor.SetTexts("No Description", "No Subject", "");
    if (editor.exec() != QDialog::Accepted)
        return;
    TMessTemplate added;
    added.SetDescription(editor.GetDescription());
    added.SetSubject(editor.GetSubject());
    added.SetBody(editor.GetBody());
    // The row takes its address from the reference that Add returns, not from the local object,
    // which is gone when the method ends.
    list_->addItem(MakeItem(templates_.Add(std::move(added))));
    SelectRow(list_->count() - 1);
}

void TTemplateListDlg::CmEdit()
{
    const int row = list_->currentRow();
    // HasSelection comes first and rules out row -1, which would turn into a huge index in the
    // cast.
    if (!HasSelection() || static_cast<size_t>(row) >= templates_.GetCount())
        return;
    TMessTemplate& edited = templates_.At(static_cast<size_t>(row));
    TTemplateDlg editor(this);
    editor.SetCaption("Edit Message Template");
    editor.SetTexts(edited.GetDescription(), edited.GetSubject(), edited.GetBody());
    if (editor.exec() != QDialog::Accepted)
        return;
    edited.SetDescription(editor.GetDescription());
    edited.SetSubject(editor.GetSubject());
    edited.SetBody(editor.GetBody());
    // takeItem hands the item to the caller, so it is deleted here. The new one goes in at the
    // same row, which keeps rows and templates matched.
    delete list_->takeItem(row);
    list_->insertItem(row, MakeItem(edited));
    SelectRow(row);
}

void TTemplateListDlg::CmDelete()
{
    const int row = list_->currentRow();
    if (!HasSelection() || static_cast<size_t>(row) >= templates_.GetCount())
        return;
    const TMessTemplate& doomed = templates_.At(static_cast<size_t>(row));
    if (!AskYesNo(Concat("Really delete message template ", doomed.GetDescription(), " ?"), "Delete Message Template"))
        return;
    // The file name is copied while the template still exists; the file itself waits for accept. A
    // template without a file name leaves nothing to delete.
    if (!doomed.GetFileName().empty())
        filesToDelete_.push_back(doomed.GetFileName().string());
    delete list_->takeItem(row);
    // Ends the life of the template that doomed refers to, so nothing may use that reference from
    // here on.
    templates_.Remove(static_cast<size_t>(row));
    if (list_->count() == 0) {
        list_->setCurrentRow(-1);
        return;
    }
    // Selects the row that moved up, or the new last one. With four rows, deleting row 1 selects
    // row 1 again, and deleting row 3 selects row 2.
    SelectRow(std::min(row, list_->count() - 1));
}

void TTemplateListDlg::CmDoubleClick()
{
    if (mode_ == kChooseMode)
        accept();
    else
        CmEdit();
}

void TTemplateListDlg::accept()
{
    // Cleared first, so that a failed save or a missing selection leaves no earlier choice behind.
    ChosenName().clear();
    // A file that could not be deleted stays on the list, so that the next OK tries again.
    std::erase_if(filesToDelete_, [](const std::string& file) {
        try {
            RemoveFile(file);
            return true;
        } catch (const TFileError& error) {
            ShowError(error.what(), "Templates");
            return false;
        }
    });
    // A template that could not be written keeps the dialog open, so that the user's text is not lost.
    if (!templates_.SaveAll())
        return;
    // Asks for the name after SaveAll, when a newly added template has been written. The mode is
    // not tested, so accepting in manage mode sets the name too.
    if (HasSelection()) {
        if (const TMessTemplate* chosen = TemplateOf(*list_->currentItem()))
            ChosenName() = chosen->GetFileName().string();
    }
    TDialog::accept();
}

// Returns a reference to the shared string, which the next accept or ChooseMessageTemplate
// changes; copy it to keep the name.
const std::string& GetChosenTemplateName()
{
    return ChosenName();
}

// The result is empty after Cancel and also after OK with no row selected.
std::string ChooseMessageTemplate(QWidget* parent)
{
    ChosenName().clear();
    // Declared ahead of the dialog and so destroyed after it, which keeps the addresses in the
    // rows valid for the dialog's lifetime.
    TMessTemplateList templates;
    templates.LoadAll();
    TTemplateListDlg dialog(parent, templates, TTemplateListDlg::kChooseMode);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return ChosenName();
}

void ManageMessageTemplates(QWidget* parent)
{
    TMessTemplateList templates;
    templates.LoadAll();
    TTemplateListDlg dialog(parent, templates, TTemplateListDlg::kManageMode);
    // The result is not needed, since accept has saved everything by the time exec returns. After
    // Cancel the name chosen earlier stays as it was.
    dialog.exec();
}

} // namespace quillet
