#include "addrbook/recipients.h"

#include "mime/mail_text.h"
#include "platform/text.h"

#include <algorithm>

namespace quillet {
namespace {

void RemoveTrailingCommas(std::string& text)
{
    text.erase(TrimRight(text, ",").size());
}

/// False when the entry names no row; else the table stands on it.
bool SeekEntry(Data4& addr, const std::string& id)
{
    return !id.empty() && addr.SeekInTag(id, addr::kTagId) == 0 && addr.KeyStartsWith(id);
}

std::string Resolve(TAddressTables& tables, std::string_view entry, bool expand, std::vector<std::string>& path)
{
    const std::string_view trimmed = TrimRight(entry);
    if (trimmed.empty())
        return {};
    const std::string id = NormalizeAddressId(trimmed);
    if (!SeekEntry(tables.addr, id))
        return {};
    std::string internet(Trim(tables.addr.FieldByName(addr::kInternet).GetText()));
    if (!tables.addr.FieldByName(addr::kType).EqualsString(addr::kTypeGroup))
        return internet;
    if (!expand)
        return Concat("\"", internet, "\"");
    if (std::ranges::find(path, id) != path.end())
        return {};
    path.push_back(id);
    // Collect the members first: expanding one of them moves GRPITEM.
    const std::vector<std::string> members = GroupMemberIds(tables.groupItems, id);
    std::string resolved;
    for (const std::string& member : members)
        resolved += Resolve(tables, member, true, path) + ",";
    path.pop_back();
    RemoveTrailingCommas(resolved);
    return resolved;
}

template <class Each>
void ForEachEntry(std::string_view entries, Each each)
{
    for (const std::string_view entry : Split(entries, ','))
        each(entry);
}

} // namespace

std::string ResolveRecipient(TAddressTables& tables, std::string entry, bool expand)
{
    std::vector<std::string> path;
    return Resolve(tables, entry, expand, path);
}

int ResolveRecipientList(TAddressTables& tables, std::string_view entries, std::string& output, bool expand)
{
    output.clear();
    int count = 0;
    ForEachEntry(entries, [&](std::string_view entry) {
        const std::string resolved = ResolveRecipient(tables, std::string(entry), expand);
        if (!resolved.empty()) {
            output.append(resolved).append(",");
            ++count;
        }
    });
    RemoveTrailingCommas(output);
    return count;
}

int ResolveAddressField(TAddressTables& tables, std::string_view literal, std::string_view entries, std::string& output,
                        bool expand)
{
    const int count = ResolveRecipientList(tables, entries, output, expand);
    if (!literal.empty())
        output = output.empty() ? std::string(literal) : Concat(literal, ", ", output);
    return count;
}

int ResolveRecipientsIntoArray(TAddressTables& tables, std::string_view entries, std::vector<std::string>& array,
                               bool expand)
{
    ForEachEntry(entries, [&](std::string_view entry) {
        std::string resolved = ResolveRecipient(tables, std::string(entry), expand);
        if (!resolved.empty())
            array.push_back(std::move(resolved));
    });
    return static_cast<int>(array.size());
}

int ResolveRecipientsToArray(TAddressTables& tables, std::string_view literal, std::string_view entries,
                             std::vector<std::string>& array, bool expand)
{
    // The typed recipients come first, one line each, so that a printed message names everyone it went to.
    array.clear();
    for (const TMailAddress& mailbox : ParseAddressList(literal))
        array.push_back(mailbox.name.empty() ? mailbox.address : Concat(mailbox.name, " <", mailbox.address, ">"));
    return ResolveRecipientsIntoArray(tables, entries, array, expand);
}

int ResolveAddressField(TAddressTables& tables, const TQuilMessAddress& field, std::string& output, bool expand)
{
    return ResolveAddressField(tables, field.GetLiteral(), field.GetEntries(), output, expand);
}

int ResolveRecipientsToArray(TAddressTables& tables, const TQuilMessAddress& field, std::vector<std::string>& array,
                             bool expand)
{
    return ResolveRecipientsToArray(tables, field.GetLiteral(), field.GetEntries(), array, expand);
}

void InstallAddressResolver(std::function<TAddressTables()> provider)
{
    TQuilMessage::SetAddressResolver([provider](const TQuilMessAddress& field, bool expand) {
        TAddressTables tables = provider();
        std::string resolved;
        if (!tables.addr.IsOpen() || !tables.groupItems.IsOpen())
            return field.GetLiteral();
        ResolveAddressField(tables, field, resolved, expand);
        return resolved;
    });
}

int32_t FindAddressRecordId(Data4& addr, std::string_view entry)
{
    const std::string_view trimmed = TrimRight(entry);
    if (trimmed.empty())
        return -1;
    return SeekEntry(addr, NormalizeAddressId(trimmed)) ? addr.RecordNumber() : -1;
}

int CollectAddressIds(Data4& addr, std::string_view entries, std::vector<int32_t>& ids)
{
    ids.clear();
    ForEachEntry(entries, [&](std::string_view entry) {
        if (const int32_t record = FindAddressRecordId(addr, entry); record > 0)
            ids.push_back(record);
    });
    return static_cast<int>(ids.size());
}

std::string GetAddressIdText(Data4& addr, int32_t recordNumber)
{
    if (recordNumber < 1 || recordNumber > addr.RecordCount() || addr.Go(recordNumber) != 0 || addr.IsDeleted())
        return {};
    return PadRight(addr.FieldByName(addr::kId).GetText(), addr::kIdWidth);
}

int BuildAddressIdList(Data4& addr, const std::vector<int32_t>& ids, std::string& output)
{
    output.clear();
    int count = 0;
    for (const int32_t record : ids) {
        const std::string id = GetAddressIdText(addr, record);
        if (!Trim(id).empty()) {
            output.append(id).append(",");
            ++count;
        }
    }
    RemoveTrailingCommas(output);
    return count;
}

} // namespace quillet
