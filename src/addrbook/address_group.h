#pragma once

#include "addrbook/address_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

/// "*" and the group's key: the name without leading '*' and blanks at its ends, upper-cased, with no blank left.
/// It fills PINTERNET of a group row.
std::string GroupLookupKey(std::string_view name);

/// Makes the row the table stands on a group of that name and notes, with no other text.
void AssignGroupColumns(Data4& addr, std::string_view name, std::string_view notes);

/// One member of a group, or an address that may become one.
struct TGroupMember {
    int32_t recordNumber = 0;
    /// The name shown for it: REALNAME, else INTERNET; "*" before a group's name.
    std::string text;
    bool isGroup = false;
};

/// A group row and its members, as the group dialog edits them. Members that are groups are kept with the others,
/// so that saving never drops them; members whose rows are gone are dropped.
class TAddressGroup {
public:
    /// Reads the group of that record number; below 1 starts a new one.
    TAddressGroup(TAddressTables tables, int32_t recordNumber);

    bool IsNew() const { return recordNumber_ < 1; }
    int32_t RecordNumber() const { return recordNumber_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetNotes() const { return notes_; }
    std::vector<TGroupMember>& Members() { return members_; }

    /// The addresses of the book (0: of every book) that are not members, in name order. Groups are never offered.
    std::vector<TGroupMember> Candidates(int32_t bookId);

    /// Stores the name, the notes and the members in their order, replacing the group's former members; gives the
    /// group's record number, 0 when no row could be made.
    int32_t Save(std::string_view name, std::string_view notes);

private:
    void ReadMembers(const std::string& groupId);

    TAddressTables tables_;
    int32_t recordNumber_;
    std::string name_;
    std::string notes_;
    std::vector<TGroupMember> members_;
};

} // namespace quillet
