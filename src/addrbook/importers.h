#pragma once

#include "addrbook/address_table.h"
#include "platform/file.h"

#include <map>
#include <string>
#include <string_view>

// Address lists of other mail programs brought into the address book. Each importer files what it stores under a
// book of its own, made when there is none of that name, and gives the number of addresses, cards or lines stored;
// 0 when the file cannot be read. A line or card that does not fit is passed over. Files are read as UTF-8, and a
// byte that is not as Windows-1252.

namespace quillet {

inline constexpr std::string_view kEudoraImportBook = "Eudora Imports";
inline constexpr std::string_view kVCardImportBook = "vCard Imports";
inline constexpr std::string_view kAsciiImportBook = "ASCII Imports";

/// A nickname file of "alias" and "note" lines.
int ImportEudoraAddressBook(TAddressTables& tables, const Path& path);
/// A file of vCards.
int ImportVCardAddresses(TAddressTables& tables, const Path& path);
/// Comma-delimited lines of nine fields: address, name, CompuServe, home, work, fax, pager, notes, group.
int ImportAsciiAddressBook(TAddressTables& tables, const Path& path);

/// The writers of ADDR and GRPITEM that the importers share. Nothing else adds rows to ADDR while one lives.
class TAddressImportWriter {
public:
    explicit TAddressImportWriter(TAddressTables tables) : tables_(std::move(tables)), ids_(tables_.addr) {}

    /// Updates the row of the same bare address, whatever its book, or makes one; gives the row's ID. ADDR then
    /// stands on that row.
    std::string StoreImportedAddress(const TAddressRecord& address, int32_t bookId);
    std::string StoreImportedNameAndAddress(std::string_view realName, std::string_view internet, int32_t bookId);
    /// Always makes a new group row; gives its ID.
    std::string CreateGroupRecord(std::string_view name, int32_t bookId);
    /// The group of exactly that name, made when there is none; empty for an empty name.
    std::string FindOrCreateGroup(std::string_view name, int32_t bookId);
    /// Adds the membership; with `once` not when it is there already.
    void AddGroupMember(const std::string& groupId, const std::string& memberId, bool once);

    TAddressTables& Tables() { return tables_; }

private:
    TAddressTables tables_;
    TAddressIdSequence ids_;
    /// The groups found or made, by their names upper-cased.
    std::map<std::string, std::string> groupIds_;
};

/// One field of a comma-delimited line, taken from its front: up to a ',' that no backslash protects, blanks
/// trimmed, and quotes around it removed. Control characters are dropped.
std::string ParseCsvField(std::string_view& line);

} // namespace quillet
