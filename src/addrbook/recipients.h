#pragma once

#include "addrbook/address_table.h"
#include "store/quil_message.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A recipient list of a message is its literal text and a list of address-book entries: ADDR IDs joined by ",".
// These turn entries into Internet addresses, to show (a group is its quoted name) or to send (a group is its
// members, the members of groups inside it included), and convert between ID lists and record numbers.
// They move the tables' positions and tags.

namespace quillet {

/// The INTERNET text of the entry, a group's quoted name, or with `expand` its members joined by ","; empty when the
/// entry names no row. A group met again inside itself adds nothing.
std::string ResolveRecipient(TAddressTables& tables, std::string entry, bool expand);

/// The resolved entries joined by ","; gives how many resolved to some text.
int ResolveRecipientList(TAddressTables& tables, std::string_view entries, std::string& output, bool expand);

/// The literal text, ", " and the resolved entries, each only when it is not empty; gives the count of
/// `ResolveRecipientList`.
int ResolveAddressField(TAddressTables& tables, std::string_view literal, std::string_view entries, std::string& output,
                        bool expand);

/// One text for each entry that resolves; gives their number.
int ResolveRecipientsIntoArray(TAddressTables& tables, std::string_view entries, std::vector<std::string>& array,
                               bool expand);

/// The literal text when it is not empty, then one text for each entry that resolves; gives their number.
int ResolveRecipientsToArray(TAddressTables& tables, std::string_view literal, std::string_view entries,
                             std::vector<std::string>& array, bool expand);

// The same over a message's recipient field.
int ResolveAddressField(TAddressTables& tables, const TQuilMessAddress& field, std::string& output, bool expand);
int ResolveRecipientsToArray(TAddressTables& tables, const TQuilMessAddress& field, std::vector<std::string>& array,
                             bool expand);

/// Lets messages show and send their recipient fields through the tables that the provider gives at each call, as
/// long as they are open. Nothing holds the tables in between, so that they can be closed and opened again.
void InstallAddressResolver(std::function<TAddressTables()> tables);

/// The record number of the row with that ID, or -1.
int32_t FindAddressRecordId(Data4& addr, std::string_view entry);

/// The record numbers of the entries that name rows; gives their number.
int CollectAddressIds(Data4& addr, std::string_view entries, std::vector<int32_t>& ids);

/// The ID column of that row with its blanks, or empty.
std::string GetAddressIdText(Data4& addr, int32_t recordNumber);

/// The IDs of the rows joined by ","; gives how many rows gave one.
int BuildAddressIdList(Data4& addr, const std::vector<int32_t>& ids, std::string& output);

} // namespace quillet
