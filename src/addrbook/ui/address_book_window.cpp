#include "addrbook/ui/address_book_window.h"

#include "addrbook/address_list.h"
#include "addrbook/recipients.h"
#include "addrbook/ui/address_dialog.h"
#include "addrbook/ui/group_dialog.h"
#include "fhtool/ui/get_string_dialog.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog_controls.h"
#include "services/ui/fonts.h"
#include "services/ui/main_window.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace quillet {
namespace {

constexpr std::string_view kHistory = "History";
constexpr std::string_view kColWidths = "ColWidths";
constexpr std::string_view kAllAddresses = "All Addresses";
constexpr int32_t kAllAddressesId = 0;
constexpr int kBookNameLimit = 64;
constexpr int kFindLimit = 80;
constexpr int kManualLimit = 255;
// Name, address and notes, until the user sets widths of his own.
constexpr std::array<int, 3> kInitialColumnWidths = {170, 220, 200};
const std::array<const char*, 3> kSortTags = {addr::kTagName, addr::kTagAddress, addr::kTagNotes};

/// What every address book window of the program shares: the order of the list and the page shown first.
struct TSharedState {
    std::string sortTag = addr::kTagName;
    bool ascending = true;
    int startPage = 0;
};

TSharedState& Shared()
{
    static TSharedState state;
    return state;
}

int SortColumn(std::string_view tag)
{
    const auto found = std::ranges::find(kSortTags, tag);
    return found == kSortTags.end() ? 0 : static_cast<int>(found - kSortTags.begin());
}

} // namespace

// --- Recipient pages ---

TAddressBookDestDlg::TAddressBookDestDlg(TAddressTableBase& table, TAddressList& list, QWidget* parent)
    : TPropertyPageImp(parent), table_(table), list_(list), chosen_(new QListWidget(this)), manual_(new QLineEdit(this))
{
    chosen_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetControlId(*chosen_, IdChosen);
    manual_->setMaxLength(kManualLimit);
    SetControlId(*manual_, IdManual);
    QPushButton* remove = MakeDialogButton(this, "&Remove Address", IdRemove);
    auto* label = new QLabel("&Manual", this);
    label->setBuddy(manual_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chosen_, 1);
    layout->addWidget(label);
    layout->addWidget(manual_);
    layout->addWidget(remove, 0, Qt::AlignLeft);

    connect(remove, &QPushButton::clicked, this, &TAddressBookDestDlg::RemoveSelected);
    connect(chosen_, &QListWidget::itemDoubleClicked, this, &TAddressBookDestDlg::RemoveSelected);
    const auto updateRemove = [this, remove] { remove->setEnabled(!chosen_->selectedItems().isEmpty()); };
    connect(chosen_, &QListWidget::itemSelectionChanged, this, updateRemove);
    updateRemove();

    // Filled now rather than when first shown, so that a page never brought to the front gives its list back.
    for (int32_t recordNumber : list_.ids)
        AddEntry(recordNumber);
    manual_->setText(ToQ(list_.manualText));
}

void TAddressBookDestDlg::AddEntry(int32_t recordNumber)
{
    TAddressRecord record;
    if (!table_.FindInto(recordNumber, record))
        return;
    auto* item = new QListWidgetItem(ToQ(record.GetName()), chosen_);
    item->setData(Qt::UserRole, recordNumber);
}

void TAddressBookDestDlg::AddRecipient(int32_t recordNumber)
{
    list_.ids.push_back(recordNumber);
    AddEntry(recordNumber);
}

void TAddressBookDestDlg::RemoveSelected()
{
    for (int row = chosen_->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = chosen_->item(row);
        if (!item->isSelected())
            continue;
        const int32_t recordNumber = item->data(Qt::UserRole).toInt();
        // Rows that are gone were never listed: remove the list's entry that this item stands for.
        int seen = 0;
        for (int before = 0; before < row; ++before)
            seen += chosen_->item(before)->data(Qt::UserRole).toInt() == recordNumber;
        for (auto it = list_.ids.begin(); it != list_.ids.end(); ++it) {
            if (*it == recordNumber && seen-- == 0) {
                list_.ids.erase(it);
                break;
            }
        }
        delete chosen_->takeItem(row);
    }
    chosen_->clearSelection();
}

bool TAddressBookDestDlg::Apply()
{
    list_.manualText = std::string(Trim(FromQ(manual_->text())));
    return true;
}

// --- The list ---

TAddrListBox::TAddrListBox(TAddressTableBase& table, QWidget* parent) : TColListBox(parent, true), table_(table)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TAddrListBox::SetRows(const std::vector<int32_t>& rows)
{
    ResetContent();
    std::vector<TItemData> data(rows.begin(), rows.end());
    Rows().Append(data);
}

std::vector<int32_t> TAddrListBox::GetRows() const
{
    std::vector<int32_t> rows;
    rows.reserve(static_cast<size_t>(GetCount()));
    for (int row = 0; row < GetCount(); ++row)
        rows.push_back(static_cast<int32_t>(GetItemData(row)));
    return rows;
}

void TAddrListBox::SelectOnly(int row)
{
    clearSelection();
    SetRowSelected(row, true);
    SetCaretIndex(row, true);
}

QString TAddrListBox::CellText(int row, int column) const
{
    const auto recordNumber = static_cast<int32_t>(GetItemData(row));
    const TAddressRecord* record = recordNumber < 1 ? nullptr : table_.Find(recordNumber);
    if (!record)
        return {};
    switch (column) {
    case 0: return ToQ((record->IsGroup() ? "*" : "") + record->realName);
    case 1: return ToQ(record->internet);
    case 2: return ToQ(record->notes);
    default: return {};
    }
}

void TAddrListBox::DrawCell(QPainter& painter, int row, int column, const QRect& cell, bool /*selected*/,
                            bool /*focused*/)
{
    DrawCellText(painter, cell, FromQ(CellText(row, column)));
}

// --- The window ---

TAddrBookDlg::TAddrBookDlg(QWidget* parent, TAddressBookTable& books, const TAddressTables& tables)
    : TPropertyDialog(parent, "Address Book"),
      books_(books),
      tables_(tables),
      table_(tables.addr),
      placement_("Windows", "AddressBookDlg"),
      bookChoice_(new QComboBox(this)),
      list_(new TAddrListBox(table_, this)),
      to_(MakeDialogButton(this, "&To", IdTo)),
      cc_(MakeDialogButton(this, "&CC", IdCc)),
      bcc_(MakeDialogButton(this, "&BCC", IdBcc))
{
    SetControlId(*bookChoice_, IdBooks);
    SetControlId(*list_, IdList);
    list_->setFont(GetListFont());
    const std::array<const char*, 3> titles = {"Name", "Email Address", "Notes"};
    for (size_t column = 0; column < titles.size(); ++column)
        list_->InsertColumn(kInitialColumnWidths[column], -1, titles[column]);
    list_->header()->setSectionsClickable(true);
    list_->header()->setSortIndicatorShown(true);

    // The book band.
    auto* bookBand = new QGroupBox("Address Book", this);
    auto* bookRow = new QHBoxLayout(bookBand);
    auto* bookLabel = new QLabel("&Use Addresses From", bookBand);
    bookLabel->setBuddy(bookChoice_);
    bookRow->addWidget(bookLabel);
    bookRow->addWidget(bookChoice_, 1);
    QPushButton* addBook = MakeDialogButton(bookBand, "Add", IdAddBook);
    QPushButton* editBook = MakeDialogButton(bookBand, "Edit", IdEditBook);
    QPushButton* deleteBook = MakeDialogButton(bookBand, "Delete", IdDeleteBook);
    for (QPushButton* button : {addBook, editBook, deleteBook})
        bookRow->addWidget(button);

    // The list, the buttons that pass its entries on, and the pages.
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 3);
    auto* passOn = new QVBoxLayout;
    for (QPushButton* button : {to_, cc_, bcc_})
        passOn->addWidget(button);
    passOn->addStretch();
    middle->addLayout(passOn);
    auto* outer = static_cast<QBoxLayout*>(layout());
    outer->removeWidget(&GetTabs());
    middle->addWidget(&GetTabs(), 2);

    // The address band.
    auto* addressBand = new QGroupBox("Addresses", this);
    auto* addressRow = new QHBoxLayout(addressBand);
    QPushButton* add = MakeDialogButton(addressBand, "&Add", IdAdd);
    QPushButton* edit = MakeDialogButton(addressBand, "&Edit", IdEdit);
    QPushButton* remove = MakeDialogButton(addressBand, "&Delete", IdDelete);
    QPushButton* find = MakeDialogButton(addressBand, "&Find", IdFind);
    QPushButton* addGroup = MakeDialogButton(addressBand, "Add &Group", IdAddGroup);
    QPushButton* move = MakeDialogButton(addressBand, "&Move to Book", IdMoveToBook);
    for (QPushButton* button : {add, edit, remove, find, addGroup, move})
        addressRow->addWidget(button);
    addressRow->addStretch();

    GetBody().addWidget(bookBand);
    GetBody().addLayout(middle, 1);
    GetBody().addWidget(addressBand);
    outer->setStretch(0, 1);

    connect(to_, &QPushButton::clicked, this, [this] { AddSelectedToPage(0); });
    connect(cc_, &QPushButton::clicked, this, [this] { AddSelectedToPage(1); });
    connect(bcc_, &QPushButton::clicked, this, [this] { AddSelectedToPage(2); });
    connect(find, &QPushButton::clicked, this, &TAddrBookDlg::OpenFind);
    connect(addBook, &QPushButton::clicked, this, &TAddrBookDlg::AddBook);
    connect(editBook, &QPushButton::clicked, this, &TAddrBookDlg::EditBook);
    connect(deleteBook, &QPushButton::clicked, this, &TAddrBookDlg::DeleteBook);
    connect(add, &QPushButton::clicked, this, &TAddrBookDlg::AddAddress);
    connect(addGroup, &QPushButton::clicked, this, &TAddrBookDlg::AddGroup);
    connect(edit, &QPushButton::clicked, this, &TAddrBookDlg::EditAddress);
    connect(remove, &QPushButton::clicked, this, &TAddrBookDlg::DeleteAddresses);
    connect(move, &QPushButton::clicked, this, &TAddrBookDlg::MoveToBook);
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { AddSelectedToPage(GetTabs().currentIndex()); });
    connect(list_->header(), &QHeaderView::sectionClicked, this, &TAddrBookDlg::SortByColumn);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TAddrBookDlg::UpdateControls);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TAddrBookDlg::UpdateControls);

    const auto realBook = [this] { return bookChoice_->currentIndex() > 0; };
    EnableIf(IdEditBook, realBook);
    EnableIf(IdDeleteBook, realBook);
    EnableIf(IdEdit, [this] { return list_->GetCaretIndex() >= 0; });
    const auto pagesAndSelection = [this](int pages) {
        return [this, pages] { return GetPageCount() >= pages && list_->GetSelCount() > 0; };
    };
    const auto firstPageAgrees = [this, pagesAndSelection] {
        return pagesAndSelection(1)() && GetPage(0)->PageStateQuery(-1);
    };
    EnableIf(IdDelete, firstPageAgrees);
    EnableIf(IdMoveToBook, firstPageAgrees);
    EnableIf(IdTo, firstPageAgrees);
    EnableIf(IdCc, pagesAndSelection(2));
    EnableIf(IdBcc, pagesAndSelection(3));

    TSharedState& shared = Shared();
    shared.sortTag = AddressListTag(TQuilletConfig::GetString(kHistory, "AddressBookOrder", addr::kTagName));
    shared.ascending = TQuilletConfig::GetInt(kHistory, "AddressBookOrderAsc", 1) != 0;
    resize(900, 560);
}

void TAddrBookDlg::SetStartPage(int index)
{
    Shared().startPage = index;
}

bool TAddrBookDlg::IsPickerMode() const
{
    return GetPageCount() > 0 && qobject_cast<TAddressBookDestDlg*>(GetPage(0)) != nullptr;
}

void TAddrBookDlg::SetupWindow()
{
    const bool picker = IsPickerMode();
    list_->SetColumnWidthsText(
        TQuilletConfig::GetString(kColWidths, picker ? "AddressBook_Cols" : "SetupAddressBook_Cols"));
    ShowSortArrow();
    if (!picker) {
        GetTabs().hide();
        for (QPushButton* button : {to_, cc_, bcc_})
            button->hide();
        placement_.SetKey("SetupAddressBookDlg");
    }
    placement_.Restore(*this);

    bookChoice_->addItem(ToQ(kAllAddresses), kAllAddressesId);
    for (const TAddressBookRecord& book : books_)
        bookChoice_->addItem(ToQ(book.GetName()), book.GetID());
    const int start = Shared().startPage;
    if (start >= 0 && start < GetPageCount())
        SelectPage(start);
    const QString last = ToQ(TQuilletConfig::GetString(kHistory, "AddressBook"));
    int shown = 0;
    for (int index = 1; index < bookChoice_->count() && !last.isEmpty(); ++index) {
        if (bookChoice_->itemText(index).startsWith(last, Qt::CaseInsensitive)) {
            shown = index;
            break;
        }
    }
    bookChoice_->setCurrentIndex(shown);
    RefillList();
    connect(bookChoice_, &QComboBox::currentIndexChanged, this, &TAddrBookDlg::RefillList);
    // The controls take their places before the window is first painted, not after.
    layout()->activate();
    list_->setFocus(Qt::OtherFocusReason);
}

int32_t TAddrBookDlg::SelectedBookId() const
{
    if (bookChoice_->currentIndex() < 0)
        return 0;
    return std::max(0, bookChoice_->currentData().toInt());
}

void TAddrBookDlg::RefillList()
{
    TQuilletConfig::WriteString(kHistory, "AddressBook", FromQ(bookChoice_->currentText().left(kBookNameLimit)));
    const TSharedState& shared = Shared();
    list_->SetRows(ListAddressRows(table_, SelectedBookId(), shared.sortTag, shared.ascending));
    UpdateControls();
}

void TAddrBookDlg::ShowSortArrow()
{
    const TSharedState& shared = Shared();
    list_->header()->setSortIndicator(SortColumn(shared.sortTag),
                                      shared.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TAddrBookDlg::SortByColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(kSortTags.size()))
        return;
    TSharedState& shared = Shared();
    const std::string tag = kSortTags[static_cast<size_t>(column)];
    if (tag == shared.sortTag)
        shared.ascending = !shared.ascending;
    shared.sortTag = tag;
    ShowSortArrow();
    TQuilletConfig::WriteString(kHistory, "AddressBookOrder", shared.sortTag);
    TQuilletConfig::WriteInt(kHistory, "AddressBookOrderAsc", shared.ascending ? 1 : 0);
    RefillList();
}

void TAddrBookDlg::AddSelectedToPage(int page)
{
    if (page < 0 || page >= GetPageCount() || !IsPickerMode())
        return;
    const std::vector<int> selected = list_->GetSelectedRows();
    if (selected.empty())
        return;
    SelectPage(page);
    auto* target = qobject_cast<TAddressBookDestDlg*>(GetCurrentPage());
    if (!target)
        return;
    for (auto row = selected.rbegin(); row != selected.rend(); ++row)
        target->AddRecipient(static_cast<int32_t>(list_->GetItemData(*row)));
    list_->clearSelection();
}

int TAddrBookDlg::RunEditor(std::string_view title, TAddressRecord& record)
{
    if (!record.IsGroup()) {
        TAddrDlg dialog(this, books_);
        dialog.SetCaption(std::string(title) + " Address");
        dialog.FillFrom(record);
        if (dialog.exec() != QDialog::Accepted)
            return 2;
        dialog.CopyTo(record);
        return 1;
    }
    TAddrGroupDlg dialog(this, books_, tables_, record.GetID());
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    const int32_t row = dialog.GetRecordNumber();
    if (row >= 1 && tables_.addr.Go(row) == 0) {
        tables_.addr.FieldByName(addr::kBookId).SetLong(record.bookId);
        table_.ReadRecord(&record);
        record.SetID(row);
    }
    return 1;
}

void TAddrBookDlg::AddAddress()
{
    TAddressRecord record;
    record.type = addr::kTypeAddress;
    record.bookId = SelectedBookId();
    if (RunEditor("Add", record) != 1)
        return;
    if (table_.Add(record) < 1) {
        ShowError("The address could not be stored.", "Add Address");
        return;
    }
    if (IsListed(record))
        list_->SelectOnly(list_->AddRow(record.GetID()));
}

bool TAddrBookDlg::IsListed(const TAddressRecord& record) const
{
    // "All Addresses" lists the rows of every book.
    return SelectedBookId() == kAllAddressesId || record.bookId == SelectedBookId();
}

void TAddrBookDlg::AddGroup()
{
    TAddressRecord record;
    record.type = addr::kTypeGroup;
    record.bookId = SelectedBookId();
    // The group dialog stores the group itself; only its book is set here.
    if (RunEditor("Add", record) != 1 || record.GetID() < 1)
        return;
    if (IsListed(record))
        list_->SelectOnly(list_->AddRow(record.GetID()));
}

void TAddrBookDlg::EditAddress()
{
    const int caret = list_->GetCaretIndex();
    if (caret < 0)
        return;
    TAddressRecord record;
    if (!table_.FindInto(static_cast<int32_t>(list_->GetItemData(caret)), record))
        return;
    if (RunEditor("Edit", record) != 1)
        return;
    if (!record.IsGroup() && table_.WriteRecord(record) < 1) {
        ShowError("The address could not be stored.", "Edit Address");
        return;
    }
    list_->DeleteRow(caret);
    if (IsListed(record)) {
        list_->InsertRow(caret, record.GetID());
        list_->SelectOnly(caret);
    }
}

void TAddrBookDlg::DeleteAddresses()
{
    const std::vector<int> selected = list_->GetSelectedRows();
    if (selected.empty())
        return;
    if (!AskYesNo("Really delete selected address(s)", "Delete Address(s)"))
        return;
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
        table_.Delete(static_cast<int32_t>(list_->GetItemData(*row)));
        list_->DeleteRow(*row);
    }
    list_->clearSelection();
}

void TAddrBookDlg::MoveToBook()
{
    const std::vector<int> selected = list_->GetSelectedRows();
    if (selected.empty())
        return;
    const int32_t target = ChooseListEntry("Move address(es) to book", books_);
    if (target < 0)
        return;
    if (target == SelectedBookId()) {
        ShowWarning("Addresses already in that book !", "Move Address");
        return;
    }
    const bool leavesList = SelectedBookId() > 0;
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
        const auto recordNumber = static_cast<int32_t>(list_->GetItemData(*row));
        if (!table_.Find(recordNumber))
            continue;
        MoveAddressesToBook(table_, {recordNumber}, target);
        if (leavesList)
            list_->DeleteRow(*row);
    }
    list_->clearSelection();
}

namespace {

/// The name the user gives a book, trimmed; nothing when he cancels or gives none, which is shown.
std::optional<std::string> AskBookName(const char* caption, const std::string& initial, const char* errorCaption)
{
    const std::optional<std::string> answer = GetPrompter().AskText(
        {.caption = caption, .label = "Enter Address Book name", .initial = initial, .maxLength = kBookNameLimit});
    if (!answer)
        return std::nullopt;
    std::string name(Trim(*answer));
    if (name.empty()) {
        ShowWarning("Address Book Name cannot be null", errorCaption);
        return std::nullopt;
    }
    return name;
}

} // namespace

void TAddrBookDlg::AddBook()
{
    const std::optional<std::string> name =
        AskBookName("Add new Address Book", "New Address Book", "Add Address Book Error");
    if (!name)
        return;
    const int32_t id = books_.NewRecord(*name);
    bookChoice_->addItem(ToQ(*name), id);
    bookChoice_->setCurrentIndex(bookChoice_->count() - 1);
}

void TAddrBookDlg::EditBook()
{
    const int index = bookChoice_->currentIndex();
    const TAddressBookRecord* book = index > 0 ? books_.Find(SelectedBookId()) : nullptr;
    if (!book)
        return;
    const std::optional<std::string> name =
        AskBookName("Edit Address Book", book->GetName(), "Edit Address Book Error");
    if (!name)
        return;
    books_.Rename(book->GetID(), *name);
    bookChoice_->setItemText(index, ToQ(*name));
    RefillList();
}

void TAddrBookDlg::DeleteBook()
{
    const int index = bookChoice_->currentIndex();
    const TAddressBookRecord* book = index > 0 ? books_.Find(SelectedBookId()) : nullptr;
    if (!book)
        return;
    const std::string question =
        "Really delete <" + book->GetName() + "> ?\r\nAddress entries will revert to \"All\" List";
    if (!AskYesNo(question, "Delete Address Book"))
        return;
    const int32_t id = book->GetID();
    ReleaseBookAddresses(table_, id);
    books_.Remove(id);
    {
        const QSignalBlocker quiet(bookChoice_);
        bookChoice_->removeItem(index);
        bookChoice_->setCurrentIndex(index - 1);
    }
    RefillList();
}

void TAddrBookDlg::OpenFind()
{
    if (!find_) {
        auto* dialog = new QDialog(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle("Find Address");
        auto* text = new QLineEdit(dialog);
        text->setMaxLength(kFindLimit);
        text->setObjectName("findText");
        auto* up = new QRadioButton("&Up", dialog);
        auto* down = new QRadioButton("&Down", dialog);
        down->setObjectName("findDown");
        down->setChecked(true);
        auto* next = new QPushButton("&Find Next", dialog);
        next->setDefault(true);
        auto* cancel = new QPushButton("Cancel", dialog);
        auto* label = new QLabel("Fi&nd what:", dialog);
        label->setBuddy(text);
        auto* grid = new QGridLayout(dialog);
        grid->addWidget(label, 0, 0);
        grid->addWidget(text, 0, 1, 1, 2);
        grid->addWidget(next, 0, 3);
        auto* direction = new QGroupBox("Direction", dialog);
        auto* directionRow = new QHBoxLayout(direction);
        directionRow->addWidget(up);
        directionRow->addWidget(down);
        grid->addWidget(direction, 1, 1, 1, 2);
        grid->addWidget(cancel, 1, 3, Qt::AlignTop);
        connect(next, &QPushButton::clicked, this,
                [this, text, down] { FindNext(FromQ(text->text()), down->isChecked()); });
        connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
        find_ = dialog;
    }
    find_->findChild<QLineEdit*>("findText")
        ->setText(ToQ(TQuilletConfig::GetString(kHistory, "FindAddress").substr(0, kFindLimit)));
    find_->show();
    find_->raise();
    find_->activateWindow();
}

void TAddrBookDlg::FindNext(std::string_view text, bool down)
{
    if (list_->GetCount() == 0)
        return;
    TQuilletConfig::WriteString(kHistory, "FindAddress", text);
    const int from = std::max(0, list_->GetCaretIndex() + (down ? 1 : -1));
    const int found = FindAddressRow(table_, list_->GetRows(), text, from, down);
    if (found < 0) {
        ShowInformation("No more instances of <" + std::string(text) + ">", "Find Next");
        return;
    }
    list_->SelectOnly(found);
}

void TAddrBookDlg::done(int result)
{
    placement_.Save(*this);
    TQuilletConfig::WriteString(kColWidths, IsPickerMode() ? "AddressBook_Cols" : "SetupAddressBook_Cols",
                                list_->GetColumnWidthsText());
    if (find_)
        find_->close();
    TPropertyDialog::done(result);
}

// --- Running the window ---

int RunAddressBook(TAddressTables tables, std::string_view caption, int startPage, TQuilMessAddress* to,
                   TQuilMessAddress* cc, TQuilMessAddress* bcc)
{
    TAddressTableBase table(tables.addr);
    const std::array<TQuilMessAddress*, 3> fields = {to, cc, bcc};
    const std::array<const char*, 3> titles = {"To", "CC", "BCC"};
    std::array<TAddressList, 3> lists;
    if (!to)
        --startPage;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i])
            continue;
        CollectAddressIds(tables.addr, fields[i]->GetEntries(), lists[i].ids);
        lists[i].manualText = fields[i]->GetLiteral();
    }
    TAddressBookTable books;
    books.Load();

    int result = 0;
    {
        TAddrBookDlg dialog(GetDialogParent(), books, tables);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i])
                dialog.AddPage(new TAddressBookDestDlg(table, lists[i]), titles[i]);
        }
        if (dialog.GetPageCount() == 0)
            dialog.AddPage(new TNullPropertyPage, "");
        TAddrBookDlg::SetStartPage(std::min(startPage, dialog.GetPageCount() - 1));
        dialog.SetCaption(caption);
        result = dialog.exec() == QDialog::Accepted ? 1 : 2;
    }
    if (result == 1) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!fields[i])
                continue;
            std::string entries;
            BuildAddressIdList(tables.addr, lists[i].ids, entries);
            fields[i]->SetEntries(entries);
            fields[i]->SetLiteral(lists[i].manualText);
        }
    }
    if (!books.Save())
        ShowError("The list of address books could not be saved.", "Address Book");
    return result;
}

int RunAddressBookForMessage(TAddressTables tables, std::string_view caption, TQuilMessage& message, int startPage)
{
    return RunAddressBook(std::move(tables), caption, startPage, &message.To(), &message.CC(), &message.BCC());
}

int RunAddressBookForField(TAddressTables tables, std::string_view caption, TQuilMessAddress& field)
{
    return RunAddressBook(std::move(tables), caption, 0, &field);
}

int RunSetupAddressBook(TAddressTables tables)
{
    return RunAddressBook(std::move(tables), "Setup Address Book", 0, nullptr);
}

int RunRecipientPicker(TAddressTables tables, TQuilMessAddress& field)
{
    return RunAddressBookForField(std::move(tables), "Select an address to send to", field);
}

} // namespace quillet
