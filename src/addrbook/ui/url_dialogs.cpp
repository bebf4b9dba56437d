/*
 * Runs two dialogs for web addresses: one maintains a list of them and picks one, the other takes
 * a single address with its text and can open the first through `Browse`. The list dialog edits
 * the caller's `TURLTable` directly, at each keystroke, so Cancel does not undo anything in the
 * table; whoever runs it loads the table beforehand and saves it only after OK. List items refer
 * to records by id, and `takeEdits_` separates what the user types from what the program puts into
 * the edits. The entry dialog changes the caller's strings only in its `accept`.
 */
#include "addrbook/ui/url_dialogs.h"

#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog_controls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {
namespace {

constexpr int kFieldLimit = 255;
constexpr int kUrlHelpTopic = 25;
constexpr int kUrlEntryHelpTopic = 70;
constexpr int kRecordRole = Qt::UserRole;

QLineEdit* MakeEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(kFieldLimit);
    SetControlId(*edit, id);
    return edit;
}

std::string Trimmed(const QString& text)
{
    return std::string(Trim(FromQ(text)));
}

} // namespace

// --- The list ---

TURLListDlg::TURLListDlg(QWidget* parent, TURLTable& table, TURLRecord& chosen)
    : TDialog(parent, "URL List"),
      table_(table),
      chosen_(chosen),
      list_(new QListWidget(this)),
      description_(MakeEdit(this, IdDescription)),
      address_(MakeEdit(this, IdAddress))
{
    SetHelpTopic(kUrlHelpTopic);
    SetControlId(*list_, IdList);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QPushButton* add = MakeDialogButton(this, "&Add", IdAdd);
    QPushButton* remove = MakeDialogButton(this, "&Delete", IdDelete);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(remove);
    side->addStretch();
    top->addLayout(side);
    layout->addLayout(top, 1);
    auto* form = new QFormLayout;
    form->addRow("WWW &Address (URL)", address_);
    form->addRow("Standard Des&cription", description_);
    layout->addLayout(form);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));

    // An empty list lets OK through; the message explains the disabled Add and OK.
    AddRequiredField(IdAdd, kUrlRequiredText);
    AddRequiredField(IdOk, kUrlRequiredText);

    connect(add, &QPushButton::clicked, this, &TURLListDlg::AddEntry);
    connect(remove, &QPushButton::clicked, this, &TURLListDlg::DeleteEntry);
    connect(list_, &QListWidget::currentRowChanged, this, &TURLListDlg::FillEdits);
    connect(list_, &QListWidget::itemDoubleClicked, this, &TURLListDlg::accept);
    // Typed text goes straight into the selected record and its line in the list. While
    // `takeEdits_` is off the change came from the program and is ignored.
    connect(description_, &QLineEdit::textChanged, this, [this](const QString& text) {
        TURLRecord* record = takeEdits_ ? SelectedRecord() : nullptr;
        if (!record)
            return;
        record->SetName(FromQ(text));
        UpdateItemText();
    });
    connect(address_, &QLineEdit::textChanged, this, [this](const QString& text) {
        TURLRecord* record = takeEdits_ ? SelectedRecord() : nullptr;
        if (!record)
            return;
        record->url = FromQ(text);
        UpdateItemText();
    });
    const auto selected = [this] { return SelectedRecord() != nullptr; };
    EnableIf(IdDelete, selected);
    EnableIf(IdDescription, selected);
    EnableIf(IdAddress, selected);
    const auto confirmable = [this] {
        return CanConfirmUrlList(static_cast<size_t>(list_->count()), FromQ(address_->text()));
    };
    EnableIf(IdAdd, confirmable);
    EnableIf(IdOk, confirmable);
    connect(address_, &QLineEdit::textChanged, this, &TURLListDlg::UpdateControls);
    connect(list_, &QListWidget::itemSelectionChanged, this, &TURLListDlg::UpdateControls);
    resize(480, 360);
}

void TURLListDlg::SetupWindow()
{
    list_->clear();
    for (const TURLRecord& record : table_) {
        auto* item = new QListWidgetItem(ToQ(record.GetDisplayText()), list_);
        item->setData(kRecordRole, record.GetID());
    }
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    FillEdits();
}

// Qt can have a current item that is not selected, so both are required. The pointer leads into
// the table; callers fetch it afresh instead of holding on to it across changes.
TURLRecord* TURLListDlg::SelectedRecord() const
{
    const QListWidgetItem* item = list_->currentItem();
    return item && item->isSelected() ? table_.Find(item->data(kRecordRole).toInt()) : nullptr;
}

void TURLListDlg::FillEdits()
{
    const TURLRecord* record = SelectedRecord();
    if (!record)
        return;
    // Without this pause `textChanged` would write back while the edits are being filled, and
    // since they cut at 255 characters, merely selecting a record with a 300-character address
    // would shorten it.
    takeEdits_ = false;
    description_->setText(ToQ(record->GetName()));
    address_->setText(ToQ(record->url));
    takeEdits_ = true;
}

void TURLListDlg::UpdateItemText()
{
    if (const TURLRecord* record = SelectedRecord())
        list_->currentItem()->setText(ToQ(record->GetDisplayText()));
}

void TURLListDlg::AddEntry()
{
    const int32_t id = table_.AddBlankEntry();
    const TURLRecord* record = table_.Find(id);
    auto* item = new QListWidgetItem(ToQ(record->GetDisplayText()), list_);
    // The id must be in place before the item becomes current: that signal runs `FillEdits`, which
    // finds the record by it.
    item->setData(kRecordRole, id);
    list_->setCurrentItem(item);
    item->setSelected(true);
    FillEdits();
    address_->setFocus(Qt::OtherFocusReason);
}

void TURLListDlg::DeleteEntry()
{
    const TURLRecord* record = SelectedRecord();
    if (!record)
        return;
    if (!AskYesNo(UrlDeleteQuestion(*record), kUrlDeleteCaption))
        return;
    // Kept because `record` must not be used once `Remove` has run.
    const int32_t id = record->GetID();
    // `FillEdits` leaves the edits alone when nothing is selected, so after the last entry is
    // deleted only this step empties them.
    takeEdits_ = false;
    description_->clear();
    address_->clear();
    takeEdits_ = true;
    table_.Remove(id);
    {
        // The table has already lost the record. Blocking the signals keeps the list from
        // reporting a new current row until the item is gone as well.
        const QSignalBlocker quiet(list_);
        delete list_->takeItem(list_->currentRow());
    }
    const int next = RowAfterUrlDeletion(static_cast<size_t>(list_->count()));
    list_->setCurrentRow(next);
    if (next >= 0)
        list_->item(next)->setSelected(true);
    // Needed although row changes trigger it: if the blocked removal already made `next` the
    // current row, `setCurrentRow` emits nothing.
    FillEdits();
}

void TURLListDlg::accept()
{
    // A double click in the list comes here directly, past the OK button, so the condition is
    // checked again.
    if (!IsOkAvailable())
        return;
    // With nothing selected `chosen_` stays as the caller passed it.
    if (const TURLRecord* record = SelectedRecord()) {
        chosen_.SetName(record->GetName());
        chosen_.url = record->url;
    }
    TDialog::accept();
}

int RunUrlListDialog(QWidget* parent, const Path& bookPath)
{
    TURLTable table;
    table.Load(bookPath);
    TURLRecord chosen;
    TURLListDlg dialog(parent, table, chosen);
    const int result = dialog.exec() == QDialog::Accepted ? 1 : 2;
    // Cancel drops the edits with the local table. A failed save is reported, but the result stays
    // 1.
    if (result == 1 && !table.Save(bookPath))
        ShowError("The list of web addresses could not be saved.", "URL List");
    return result;
}

// --- One address ---

TEditURLDlg::TEditURLDlg(QWidget* parent, Path bookPath, std::string& url, std::string& description)
    : TDialog(parent, "Enter WWW Address (URL)"),
      bookPath_(std::move(bookPath)),
      url_(url),
      description_(description),
      address_(new QComboBox(this)),
      text_(MakeEdit(this, IdText))
{
    SetHelpTopic(kUrlEntryHelpTopic);
    address_->setEditable(true);
    // Enter does not add the typed address to the drop-down list; the history is written in
    // `accept`.
    address_->setInsertPolicy(QComboBox::NoInsert);
    address_->setMinimumContentsLength(40);
    SetControlId(*address_, IdAddress);
    QPushButton* browse = MakeDialogButton(this, "&Browse", IdBrowse);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* addressLabel = new QLabel("WWW &Address (URL)", this);
    addressLabel->setBuddy(address_);
    auto* textLabel = new QLabel("&Text (Enter blank to remove entry)", this);
    textLabel->setBuddy(text_);
    // The closing parenthesis sits at the very edge of the measured text: leave it room.
    textLabel->setMinimumWidth(textLabel->sizeHint().width() + textLabel->fontMetrics().averageCharWidth());
    grid->addWidget(addressLabel, 0, 0);
    grid->addWidget(address_, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(textLabel, 1, 0);
    grid->addWidget(text_, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
    connect(browse, &QPushButton::clicked, this, &TEditURLDlg::Browse);
    resize(std::max(sizeHint().width(), 680), sizeHint().height());
}

void TEditURLDlg::SetupWindow()
{
    address_->clear();
    for (const std::string& url : ReadUrlHistory())
        address_->addItem(ToQ(url));
    // Set after the items, because adding the first one to an empty combo box puts it into the
    // edit line.
    address_->setEditText(ToQ(url_));
    text_->setText(ToQ(description_));
}

void TEditURLDlg::Browse()
{
    TURLTable table;
    table.Load(bookPath_);
    TURLRecord chosen;
    TURLListDlg list(this, table, chosen);
    if (list.exec() != QDialog::Accepted)
        return;
    // Saved as soon as the list is confirmed, so changes to it remain even if the entry dialog is
    // then cancelled.
    if (!table.Save(bookPath_))
        ShowError("The list of web addresses could not be saved.", "URL List");
    address_->setEditText(ToQ(chosen.url));
    // A text that is already there is kept; the record's name only fills a blank.
    if (text_->text().isEmpty())
        text_->setText(ToQ(chosen.GetName()));
}

void TEditURLDlg::accept()
{
    if (!IsOkAvailable())
        return;
    url_ = Trimmed(address_->currentText());
    description_ = Trimmed(text_->text());
    // Collects the drop-down entries; the address just entered is not among them unless it was
    // listed before, so it is passed separately.
    std::vector<std::string> listed;
    listed.reserve(static_cast<size_t>(address_->count()));
    for (int row = 0; row < address_->count(); ++row)
        listed.push_back(FromQ(address_->itemText(row)));
    WriteUrlHistory(listed, url_);
    TDialog::accept();
}

int RunEditUrlDialog(const Path& bookPath, QWidget* parent, std::string& url, std::string& description)
{
    TEditURLDlg dialog(parent, bookPath, url, description);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

} // namespace quillet
