#pragma once

#include "addrbook/address_books.h"
#include "addrbook/address_group.h"
#include "services/ui/dialog.h"

#include <cstdint>
#include <map>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace quillet {

/// Creates or edits a group: its name, its comments and its members, chosen from the addresses of a book.
class TAddrGroupDlg : public TDialog {
    Q_OBJECT

public:
    enum : int {
        IdName = 101,
        IdComments = 102,
        IdAdd = 103,
        IdRemove = 104,
        IdMembers = 105,
        IdCandidates = 106,
        IdBooks = 107,
    };

    /// A record number below 1 makes a new group.
    TAddrGroupDlg(QWidget* parent, const TAddressBookTable& books, TAddressTables tables, int32_t recordNumber);

    /// The group's row, which a new group has once it is saved; below 1 before.
    int32_t GetRecordNumber() const { return group_.RecordNumber(); }

    void accept() override;

protected:
    void SetupWindow() override;

private:
    void FillCandidates();
    /// Moves the selected items of one list to the end of the other, in their order.
    void MoveSelected(QListWidget& from, QListWidget& to);
    void AddItem(QListWidget& list, const TGroupMember& member);

    const TAddressBookTable& books_;
    TAddressGroup group_;
    std::map<int32_t, TGroupMember> known_;
    QLineEdit* name_;
    QPlainTextEdit* comments_;
    QListWidget* members_;
    QListWidget* candidates_;
    QComboBox* bookChoice_;
};

} // namespace quillet
