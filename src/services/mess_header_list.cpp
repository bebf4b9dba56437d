/*
 * Keeps the list of headers whose messages are still on the server, each with a mark for what to
 * do with it, and stores it in the data directory. Entries are matched by server identifier or
 * Message-ID, so a header that arrives again updates its entry. The kept flag works as mark and
 * sweep: after `SetAllKept(false)`, `AddHeader` and `MarkKept` flag entries again, and `Compact`
 * drops the rest.
 */
#include "services/mess_header_list.h"

#include "platform/data_file.h"
#include "platform/pstream.h"
#include "services/config.h"
#include "services/mail_server.h"

namespace quillet {
namespace {

constexpr TStreamClass kListClass{"TMessHeaderList", 1};

// The number comes from a file, so it is checked before it is cast; `Load` turns an unknown one
// into `Download`.
bool IsKnownDisposition(int16_t value)
{
    return value == int16_t(THeaderDisposition::Download) || value == int16_t(THeaderDisposition::Delete) ||
           value == int16_t(THeaderDisposition::Hold);
}

} // namespace

Path TMessHeaderList::DefaultPath()
{
    return BuildDataFilePath("pending.dat");
}

TMessHeaderList::TMessHeaderList(Path path) : path_(std::move(path)) {}

void TMessHeaderList::Load()
{
    entries_.clear();
    // Filled apart from `entries_`, so that a file that breaks off halfway leaves an empty list
    // and not half of one.
    std::vector<TPendingHeader> loaded;
    const LoadResult result = LoadDataFile(path_, [&](std::string_view bytes) {
        ipstream in(bytes);
        in.BeginObject(kListClass);
        const size_t count = in.ReadCount();
        for (size_t i = 0; i < count; ++i) {
            TPendingHeader entry;
            // The reads must follow the order of the writes in `Save`: kept, disposition, size,
            // number, fields.
            entry.kept = in.ReadBool();
            const int16_t disposition = in.ReadWord();
            entry.disposition =
                IsKnownDisposition(disposition) ? THeaderDisposition(disposition) : THeaderDisposition::Download;
            entry.size = in.ReadLong();
            entry.number = in.ReadWord();
            entry.fields.ReadBase(in, TMessFields::kBaseVersion);
            loaded.push_back(std::move(entry));
        }
        in.EndObject();
    });
    if (result == LoadResult::Loaded)
        entries_ = std::move(loaded);
}

bool TMessHeaderList::Save() const
{
    opstream out;
    out.BeginObject(kListClass);
    out.WriteLong(static_cast<int32_t>(entries_.size()));
    for (const auto& entry : entries_) {
        out.WriteBool(entry.kept);
        out.WriteWord(int16_t(entry.disposition));
        out.WriteLong(entry.size);
        out.WriteWord(entry.number);
        entry.fields.WriteBase(out);
    }
    out.EndObject();
    return SaveDataFile(path_, out.Bytes());
}

// Gives the first entry that matches by either identifier; empty ones match nothing. The pointer
// goes into the vector, so adding, compacting or loading can invalidate it.
TPendingHeader* TMessHeaderList::Find(const TMessFields& fields)
{
    const std::string id = fields.GetValue("Message-ID");
    const std::string serverId = fields.GetValue(qlClientMailBase::kServerIdField);
    for (auto& entry : entries_) {
        if (!serverId.empty() && entry.fields.GetValue(qlClientMailBase::kServerIdField) == serverId)
            return &entry;
        if (!id.empty() && entry.fields.GetValue("Message-ID") == id)
            return &entry;
    }
    return nullptr;
}

void TMessHeaderList::AddHeader(const TMessFields& fields, THeaderDisposition disposition, int32_t size, int16_t number)
{
    // A known entry keeps its disposition and the argument is ignored: one marked `Hold` stays so
    // when its header arrives again with `Download`.
    if (TPendingHeader* entry = Find(fields)) {
        entry->fields = fields;
        entry->size = size;
        entry->number = number;
        entry->kept = true;
        return;
    }
    entries_.push_back({fields, true, disposition, size, number});
}

void TMessHeaderList::MarkKept(std::string_view messageId, bool kept)
{
    if (messageId.empty())
        return;
    // Goes on after a match, because several entries can share a Message-ID.
    for (auto& entry : entries_)
        if (entry.fields.GetValue("Message-ID") == messageId)
            entry.kept = kept;
}

void TMessHeaderList::SetAllKept(bool kept)
{
    for (auto& entry : entries_)
        entry.kept = kept;
}

void TMessHeaderList::Compact()
{
    std::erase_if(entries_, [](const TPendingHeader& entry) { return !entry.kept; });
}

std::map<std::string, THeaderDisposition> TMessHeaderList::MarksByServerId() const
{
    std::map<std::string, THeaderDisposition> marks;
    for (const auto& entry : entries_)
        if (std::string id = entry.fields.GetValue(qlClientMailBase::kServerIdField); !id.empty())
            marks.emplace(std::move(id), entry.disposition);
    return marks;
}

} // namespace quillet
