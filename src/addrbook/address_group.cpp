/*
 * Reads a group from its address row and the item rows that tie member ids to it, and writes it
 * back. In memory members are known by record number, on disk by padded id, so `ReadMembers` seeks
 * each id and `Save` looks each one up again. All of these methods move the current row of the
 * shared tables, so what is needed from a row is copied before the next move.
 */
#include "addrbook/address_group.h"

#include "platform/text.h"

#include <algorithm>

namespace quillet {
namespace {

TGroupMember MemberOf(const TAddressRecord& record)
{
    return {record.GetID(), record.GetName(), record.IsGroup()};
}

} // namespace

std::string GroupLookupKey(std::string_view name)
{
    // "*Sales Team " loses its end blank, then the star, and becomes "SALES TEAM", then
    // "SALESTEAM", and so "*SALESTEAM".
    std::string key = ToUpper(TrimRight(TrimLeft(TrimRight(name), "*")));
    std::erase(key, ' ');
    return Concat("*", key);
}

void AssignGroupColumns(Data4& addr, std::string_view name, std::string_view notes)
{
    TAddressRecord group{std::string(name)};
    group.notes = notes;
    addr.FieldByName(addr::kType).Assign(addr::kTypeGroup);
    addr.FieldByName(addr::kInternet).Assign(name);
    addr.FieldByName(addr::kBareInternet).Assign(GroupLookupKey(name));
    AssignAddressTexts(addr, group);
}

TAddressGroup::TAddressGroup(TAddressTables tables, int32_t recordNumber)
    : tables_(std::move(tables)), recordNumber_(recordNumber)
{
    TAddressTableBase table(tables_.addr);
    const TAddressRecord* group = IsNew() ? nullptr : table.Find(recordNumber_);
    if (!group) {
        // A record number that finds no row, say 12, becomes 0, so that `IsNew` holds and `Save`
        // makes a row; numbers below 1 stay as they are.
        recordNumber_ = std::min(recordNumber_, 0);
        return;
    }
    name_ = group->realName;
    notes_ = group->notes;
    ReadMembers(PadRight(tables_.addr.FieldByName(addr::kId).GetText(), addr::kIdWidth));
}

void TAddressGroup::ReadMembers(const std::string& groupId)
{
    const std::vector<std::string> ids = GroupMemberIds(tables_.groupItems, groupId);
    TAddressTableBase table(tables_.addr);
    for (const std::string& id : ids) {
        const std::string wanted = NormalizeAddressId(id);
        if (Trim(wanted).empty() || tables_.addr.SeekInTag(wanted, addr::kTagId) != 0)
            continue;
        TAddressRecord member;
        // Rows of other types are left out too, and so are gone from the group after the next
        // `Save`.
        if (table.ReadRecord(&member) && (member.type == addr::kTypeAddress || member.IsGroup()))
            members_.push_back(MemberOf(member));
    }
}

std::vector<TGroupMember> TAddressGroup::Candidates(int32_t bookId)
{
    std::vector<TGroupMember> candidates;
    TAddressTableBase table(tables_.addr);
    const auto isMember = [this](int32_t record) {
        return std::ranges::any_of(members_, [record](const TGroupMember& m) { return m.recordNumber == record; });
    };
    for (TAddressTableBaseIterator it(table, addr::kTypeAddress); it.IsValid(); it.Next()) {
        const TAddressRecord& record = it.Current();
        if (record.type == addr::kTypeAddress && (bookId == 0 || record.bookId == bookId) && !isMember(record.GetID()))
            candidates.push_back(MemberOf(record));
    }
    return candidates;
}

int32_t TAddressGroup::Save(std::string_view name, std::string_view notes)
{
    Data4& addr = tables_.addr;
    if (IsNew()) {
        const std::string id = NextAddressId(addr);
        if (addr.ReuseDeletedOrAppend() != 0)
            return 0;
        // From here `IsNew` is false, so a second `Save` updates this row instead of adding
        // another.
        recordNumber_ = addr.RecordNumber();
        addr.FieldByName(addr::kId).Assign(id);
        addr.FieldByName(addr::kBookId).SetLong(0);
    }
    if (addr.Go(recordNumber_) != 0)
        return 0;
    // Padded to the full width because the deletion below matches by prefix: a bare "12" would
    // also match "123".
    const std::string groupId = PadRight(addr.FieldByName(addr::kId).GetText(), addr::kIdWidth);
    name_ = std::string(TrimRight(name));
    notes_ = std::string(notes);
    AssignGroupColumns(addr, name_, notes_);

    Data4& items = tables_.groupItems;
    if (!Trim(groupId).empty())
        items.DeleteWhereKeyStartsWith(groupId, addr::kTagMembers);
    for (const TGroupMember& member : members_) {
        // This moves the table off the group's row, so the group's columns must be assigned before
        // the loop. A deleted member gets no item row but stays in `members_`.
        if (addr.Go(member.recordNumber) != 0 || addr.IsDeleted())
            continue;
        const std::string memberId = PadRight(addr.FieldByName(addr::kId).GetText(), addr::kIdWidth);
        if (items.ReuseDeletedOrAppend() != 0)
            break;
        items.FieldByName(addr::kGroupId).Assign(groupId);
        items.FieldByName(addr::kMemberId).Assign(memberId);
    }
    return recordNumber_;
}

} // namespace quillet
