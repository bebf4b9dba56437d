#pragma once

#include "addrbook/address_books.h"
#include "addrbook/address_table.h"
#include "fhtool/ui/col_list_box.h"
#include "services/ui/property_dialog.h"
#include "services/ui/window_placement.h"
#include "store/quil_message.h"

#include <QPointer>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QDialog;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillet {

/// The entries chosen for one recipient field, as record numbers of ADDR, and the addresses typed by hand.
struct TAddressList {
    std::vector<int32_t> ids;
    std::string manualText;
};

/// The page of one recipient field in the address book window.
class TAddressBookDestDlg : public TPropertyPageImp {
    Q_OBJECT

public:
    enum : int { IdChosen = 201, IdManual = 202, IdRemove = 203 };

    /// The page shows the list at once and writes back into it; the list stays the caller's.
    TAddressBookDestDlg(TAddressTableBase& table, TAddressList& list, QWidget* parent = nullptr);

    /// Adds the row; the same row may be added more than once.
    void AddRecipient(int32_t recordNumber);
    void RemoveSelected();
    /// Takes the typed addresses, trimmed, into the list.
    bool Apply() override;

private:
    void AddEntry(int32_t recordNumber);

    TAddressTableBase& table_;
    TAddressList& list_;
    QListWidget* chosen_;
    QLineEdit* manual_;
};

/// The page of the address book window when it only maintains the book.
class TNullPropertyPage : public TPropertyPageImp {
    Q_OBJECT

public:
    using TPropertyPageImp::TPropertyPageImp;
};

/// The addresses and groups of the window, painted from their rows.
class TAddrListBox : public TColListBox {
    Q_OBJECT

public:
    TAddrListBox(TAddressTableBase& table, QWidget* parent = nullptr);

    void SetRows(const std::vector<int32_t>& rows);
    std::vector<int32_t> GetRows() const;
    /// Makes the row the only selected one and the caret.
    void SelectOnly(int row);

    void DrawCell(QPainter& painter, int row, int column, const QRect& cell, bool selected, bool focused) override;
    QString CellText(int row, int column) const override;

private:
    TAddressTableBase& table_;
};

/// The address book window: the addresses of one book or of all, with the recipient pages of a message beside
/// them, or with none when it only maintains the book.
class TAddrBookDlg : public TPropertyDialog {
    Q_OBJECT

public:
    enum : int {
        IdBooks = 101,
        IdList = 102,
        IdCc = 103,
        IdTo = 104,
        IdAddBook = 106,
        IdDeleteBook = 107,
        IdAdd = 109,
        IdEdit = 110,
        IdDelete = 111,
        IdAddGroup = 112,
        IdBcc = 113,
        IdMoveToBook = 114,
        IdEditBook = 115,
        IdFind = 116,
    };

    TAddrBookDlg(QWidget* parent, TAddressBookTable& books, const TAddressTables& tables);

    /// The page shown first by every window from now on; an index outside the pages shows the first.
    static void SetStartPage(int index);

    bool IsPickerMode() const;
    TAddrListBox& GetList() { return *list_; }
    QComboBox& GetBookChoice() { return *bookChoice_; }

    void AddSelectedToPage(int page);
    void RefillList();
    void SortByColumn(int column);
    void AddAddress();
    void AddGroup();
    void EditAddress();
    void DeleteAddresses();
    void MoveToBook();
    void AddBook();
    void EditBook();
    void DeleteBook();
    void OpenFind();
    /// Looks for the text from the entry after the caret in the direction given.
    void FindNext(std::string_view text, bool down);

    void done(int result) override;

protected:
    void SetupWindow() override;

private:
    int32_t SelectedBookId() const;
    /// Whether the list shows the record under the book chosen now.
    bool IsListed(const TAddressRecord& record) const;
    /// 1 after OK, 2 after Cancel.
    int RunEditor(std::string_view title, TAddressRecord& record);
    void ShowSortArrow();

    TAddressBookTable& books_;
    TAddressTables tables_;
    TAddressTableBase table_;
    TWindowPlacement placement_;
    QComboBox* bookChoice_;
    TAddrListBox* list_;
    QPushButton* to_;
    QPushButton* cc_;
    QPushButton* bcc_;
    QPointer<QDialog> find_;
};

/// Runs the address book window. Each given field gets a recipient page; with none the window only maintains the
/// book. After OK the fields receive the chosen entries and the typed addresses; they stay as they were after
/// Cancel. Changes to the book's rows are stored either way, and the list of books is saved. 1 after OK.
int RunAddressBook(TAddressTables tables, std::string_view caption, int startPage, TQuilMessAddress* to,
                   TQuilMessAddress* cc = nullptr, TQuilMessAddress* bcc = nullptr);
int RunAddressBookForMessage(TAddressTables tables, std::string_view caption, TQuilMessage& message, int startPage);
int RunAddressBookForField(TAddressTables tables, std::string_view caption, TQuilMessAddress& field);
/// The frame's address book and its picker of a new message's recipients.
int RunSetupAddressBook(TAddressTables tables);
int RunRecipientPicker(TAddressTables tables, TQuilMessAddress& field);

} // namespace quillet
