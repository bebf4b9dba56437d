#pragma once

#include "addrbook/address_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the address book window shows and does to its rows, without the window.

namespace quillet {

/// The list's order: by name, by address or by notes. Another name is taken as by name.
std::string AddressListTag(std::string_view tag);

/// The record numbers of the addresses and groups of the book (0: of every book) in the tag's order.
std::vector<int32_t> ListAddressRows(TAddressTableBase& table, int32_t bookId, std::string_view tag, bool ascending);

/// The position in `rows` of the first row from `from` on, in the direction given, whose name, address,
/// CompuServe address, notes or phones hold the text in any case; -1 when none does.
int FindAddressRow(TAddressTableBase& table, const std::vector<int32_t>& rows, std::string_view text, int from,
                   bool forward);

/// Files the rows under the book (0: none).
void MoveAddressesToBook(TAddressTableBase& table, const std::vector<int32_t>& rows, int32_t bookId);

/// Files every row of the book under none, before the book is deleted, so that no row keeps its id.
void ReleaseBookAddresses(TAddressTableBase& table, int32_t bookId);

} // namespace quillet
