/*
 * Two dialogs that edit signatures on a working copy. The list dialog loads the source's entries
 * when it is built, and Add, Edit and Delete change only that copy, with the edit dialog supplying
 * one entry at a time. Each change rebuilds the visible list, so that row n shows entry n. The
 * source is written only from accept, when the copy differs from what it holds.
 */
#include "setup/signature_list_dialog.h"

#include "platform/qt_text.h"
#include "services/ui/control_id.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {
namespace {

constexpr int kNameId = 101;
constexpr int kTextId = 102;
constexpr int kMaxNameLength = 255;

} // namespace

// A new entry has neither id nor name. One that was added but not yet saved still has id 0 but
// carries a name, so it gets the Edit title.
TSignatureEditDialog::TSignatureEditDialog(QWidget* parent, const TSignatureEntry& entry)
    : TDialog(parent, entry.id == 0 && entry.name.empty() ? "New Signature" : "Edit Signature"), entry_(entry)
{
    setObjectName(QStringLiteral("signatureEdit"));
    auto* name = new QLineEdit(ToQ(entry.name));
    name->setObjectName(QStringLiteral("name"));
    name->setMaxLength(kMaxNameLength);
    SetControlId(*name, kNameId);
    auto* text = new QPlainTextEdit(ToQ(entry.text));
    text->setObjectName(QStringLiteral("text"));
    text->setTabChangesFocus(true);
    text->setMinimumSize(360, 160);
    SetControlId(*text, kTextId);
    AddRequiredField(kNameId, "Please give the signature a name");

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Name:"), name);
    form->addRow(QStringLiteral("&Text:"), text);
    form->addRow(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
}

TSignatureEntry TSignatureEditDialog::GetEntry() const
{
    // Starting from the given entry keeps its id, by which Save tells a changed signature from a
    // new one. The name loses blanks at both ends, while the text is left as typed.
    TSignatureEntry entry = entry_;
    entry.name = findChild<QLineEdit*>(QStringLiteral("name"))->text().trimmed().toStdString();
    entry.text = findChild<QPlainTextEdit*>(QStringLiteral("text"))->toPlainText().toStdString();
    return entry;
}

TSignatureListDialog::TSignatureListDialog(QWidget* parent, TSignatureSource& source)
    : TDialog(parent, "Signatures"), source_(source), entries_(source.List()), list_(new QListWidget)
{
    setObjectName(QStringLiteral("signatures"));
    list_->setObjectName(QStringLiteral("signatureList"));
    auto* add = new QPushButton(QStringLiteral("&Add..."));
    auto* edit = new QPushButton(QStringLiteral("&Edit..."));
    auto* remove = new QPushButton(QStringLiteral("&Delete"));
    add->setObjectName(QStringLiteral("add"));
    edit->setObjectName(QStringLiteral("edit"));
    remove->setObjectName(QStringLiteral("delete"));
    connect(add, &QPushButton::clicked, this, &TSignatureListDialog::CmAdd);
    connect(edit, &QPushButton::clicked, this, &TSignatureListDialog::CmEdit);
    connect(remove, &QPushButton::clicked, this, &TSignatureListDialog::CmDelete);
    connect(list_, &QListWidget::itemActivated, this, &TSignatureListDialog::CmEdit);
    const auto updateButtons = [this, edit, remove] {
        const bool selected = list_->currentRow() >= 0;
        edit->setEnabled(selected);
        remove->setEnabled(selected);
    };
    connect(list_, &QListWidget::currentRowChanged, this, updateButtons);

    LayOutListWithButtons(*this, list_, {add, edit, remove},
                          MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    Refill(entries_.empty() ? -1 : 0);
    // With an empty list the row stays -1 and no change signal comes, so the buttons have to be
    // set once by hand.
    updateButtons();
}

void TSignatureListDialog::Refill(int selected)
{
    list_->clear();
    for (const TSignatureEntry& entry : entries_)
        list_->addItem(ToQ(entry.name));
    list_->setCurrentRow(selected);
}

void TSignatureListDialog::CmAdd()
{
    TSignatureEditDialog dialog(this, {});
    if (dialog.exec() != QDialog::Accepted)
        return;
    entries_.push_back(dialog.GetEntry());
    Refill(static_cast<int>(entries_.size()) - 1);
}

void TSignatureListDialog::CmEdit()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    TSignatureEditDialog dialog(this, entries_[static_cast<size_t>(row)]);
    if (dialog.exec() != QDialog::Accepted)
        return;
    entries_[static_cast<size_t>(row)] = dialog.GetEntry();
    Refill(row);
}

void TSignatureListDialog::CmDelete()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    entries_.erase(entries_.begin() + row);
    // Keeps the selection near the removed row. Deleting row 2 of three leaves two entries and
    // selects min(2, 1) = 1; deleting the only one gives min(0, -1) = -1, which means no
    // selection.
    Refill(std::min(row, static_cast<int>(entries_.size()) - 1));
}

void TSignatureListDialog::accept()
{
    // A failed save keeps the dialog open, so that the changes are not lost.
    if (entries_ == source_.List() || source_.Save(entries_))
        TDialog::accept();
}

bool RunSignatureListDialog(QWidget* parent, TSignatureSource& source)
{
    TSignatureListDialog dialog(parent, source);
    // Taken before the dialog runs, because accept may save and List would then show the new
    // state. OK without a change gives false.
    const auto before = source.List();
    return dialog.exec() == QDialog::Accepted && dialog.GetEntries() != before;
}

} // namespace quillet
