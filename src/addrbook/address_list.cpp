/*
 * Lists the rows of the address table, searches such a list and files rows under a book.
 * ListAddressRows walks the table once and gives plain record numbers, which FindAddressRow and
 * MoveAddressesToBook then take as their rows. These functions move the table's current row, so a
 * caller must not count on its position afterwards.
 */
#include "addrbook/address_list.h"

#include "platform/text.h"

#include <algorithm>
#include <array>

namespace quillet {
namespace {

// Rows that a rebuild keeps but no list shows.
constexpr std::string_view kTypeHidden = "R";

bool Matches(const TAddressRecord& record, std::string_view text)
{
    const std::array<const std::string*, 8> fields = {&record.realName, &record.internet,  &record.compuServe,
                                                      &record.notes,    &record.homePhone, &record.workPhone,
                                                      &record.fax,      &record.pager};
    return std::ranges::any_of(fields, [text](const std::string* field) { return ContainsNoCase(*field, text); });
}

} // namespace

std::string AddressListTag(std::string_view tag)
{
    for (const char* known : {addr::kTagName, addr::kTagAddress, addr::kTagNotes})
        if (tag == known)
            return known;
    return addr::kTagName;
}

std::vector<int32_t> ListAddressRows(TAddressTableBase& table, int32_t bookId, std::string_view tag, bool ascending)
{
    std::vector<int32_t> rows;
    Data4& addr = table.Table();
    addr.SelectTag(AddressListTag(tag).c_str());
    // Descending order is the same tag walked from its last row back. A table that gives no
    // starting row yields an empty list.
    if (ascending ? addr.GoTop() != 0 : addr.GoBottom() != 0)
        return rows;
    while (!addr.IsEof() && !addr.IsBof() && addr.RecordNumber() >= 1) {
        const bool listed = !addr.FieldByName(addr::kType).EqualsString(kTypeHidden) &&
                            (bookId == 0 || addr.FieldByName(addr::kBookId).GetLong() == bookId);
        if (listed)
            rows.push_back(addr.RecordNumber());
        if (addr.Skip(ascending ? 1 : -1) != 0)
            break;
    }
    return rows;
}

int FindAddressRow(TAddressTableBase& table, const std::vector<int32_t>& rows, std::string_view text, int from,
                   bool forward)
{
    const int step = forward ? 1 : -1;
    // A negative start counts as 0. With three rows and a start of 1, a forward search tries 1 and
    // 2, a backward one 1 and 0.
    for (int i = std::max(from, 0); i >= 0 && i < static_cast<int>(rows.size()); i += step) {
        const TAddressRecord* record = table.Find(rows[static_cast<size_t>(i)]);
        if (record && Matches(*record, text))
            return i;
    }
    return -1;
}

void MoveAddressesToBook(TAddressTableBase& table, const std::vector<int32_t>& rows, int32_t bookId)
{
    // Only the book changes: a group keeps its own lookup key.
    Data4& addr = table.Table();
    // Numbers that name no live row are passed over, so one stale entry in the list does not stop
    // the others.
    for (const int32_t row : rows)
        if (row >= 1 && row <= addr.RecordCount() && addr.Go(row) == 0 && !addr.IsDeleted())
            addr.FieldByName(addr::kBookId).SetLong(bookId);
}

void ReleaseBookAddresses(TAddressTableBase& table, int32_t bookId)
{
    // Rows under no book hold 0 already, so there is nothing to release.
    if (bookId == 0)
        return;
    Data4& addr = table.Table();
    // The row type is not looked at here, so hidden rows give up the book too.
    for (int32_t row = 1; row <= addr.RecordCount(); ++row) {
        if (addr.Go(row) == 0 && !addr.IsDeleted() && addr.FieldByName(addr::kBookId).GetLong() == bookId)
            addr.FieldByName(addr::kBookId).SetLong(0);
    }
}

} // namespace quillet
