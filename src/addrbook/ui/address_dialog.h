#pragma once

#include "addrbook/address_books.h"
#include "addrbook/address_table.h"
#include "services/ui/dialog.h"

#include <cstdint>
#include <string>
#include <string_view>

class QComboBox;

namespace quillet {

class TVCard;

/// The dialog in which one address is entered or edited. Its texts travel through the transfer array by the
/// control ids below; the book it is filed under through `SetBookId` and `GetBookId`.
class TAddrDlg : public TDialog {
    Q_OBJECT

public:
    enum : int {
        IdRealName = 101,
        IdInternet = 102,
        IdCompuServe = 103,
        IdHomePhone = 104,
        IdWorkPhone = 105,
        IdFax = 106,
        IdPager = 107,
        IdNotes = 108,
        IdBook = 110,
    };

    TAddrDlg(QWidget* parent, const TAddressBookTable& books);

    void SetText(int controlId, std::string_view text) { GetTransferArray().Add(controlId).SetString(text); }
    std::string GetText(int controlId) { return GetTransferArray().Add(controlId).GetText(); }
    void SetBookId(int32_t id) { bookId_ = id; }
    int32_t GetBookId() const { return bookId_; }

    /// Fills the texts and the book from the record, and after OK copies them back.
    void FillFrom(const TAddressRecord& record);
    void CopyTo(TAddressRecord& record);

    void accept() override;

protected:
    void SetupWindow() override;

private:
    const TAddressBookTable& books_;
    int32_t bookId_ = 0;
    QComboBox* book_;
};

/// Offers the addresses of a message text, and the contents of a card when there is one, for the address book:
/// the user chooses the addresses and confirms each in the address dialog, which stores it in ADDR. 1 when at least
/// one address was offered, 2 when the text held none or the user chose none.
int AddAddressesToBook(Data4& addr, std::string_view text, const TVCard* card);
int AddTextAddressesToBook(Data4& addr, std::string_view text);

} // namespace quillet
