/*
 * Keeps messages read from the table in one process-wide vector sorted by record number, so that
 * lookup, insertion and removal share one binary search. Handles count their hold on an entry:
 * eviction passes over a held one, and an entry discarded while held is detached and freed by its
 * last handle. The table must be set before the first message is asked for; without it, requests
 * end at the shared empty entry. A raw entry pointer carries no hold, so a later eviction, release
 * or close may end it.
 */
#include "store/mess_cache.h"

#include "store/data4mess.h"
#include "store/quil_message.h"

#include <algorithm>
#include <vector>

namespace quillet {
namespace {

struct TCacheState {
    std::vector<std::unique_ptr<TMessCache>> entries;
    bool open = false;
    // Shortcut for FindMessCache, which reads through it; it must be null before its entry leaves
    // the vector.
    TMessCache* lastUsed = nullptr;
    Data4Mess* table = nullptr;
};

TCacheState& State()
{
    static TCacheState state;
    return state;
}

// Stands outside the vector and is not counted by handles, so it lives until the program ends and
// its message can be referred to throughout.
TMessCache& EmptyEntry()
{
    static TMessCache entry = [] {
        TMessCache made;
        made.record = -1;
        made.message = std::make_unique<TQuilMessage>();
        return made;
    }();
    return entry;
}

// Among records 3, 7 and 9, asking for 7 gives the entry 7, 8 gives the entry 9, and 10 gives the
// end.
auto LowerBound(int32_t record)
{
    auto& entries = State().entries;
    return std::lower_bound(
        entries.begin(), entries.end(), record,
        [](const std::unique_ptr<TMessCache>& entry, int32_t wanted) { return entry->record < wanted; });
}

/// Takes the entry out of the cache; a held one lives on until its last handle goes.
void Discard(std::vector<std::unique_ptr<TMessCache>>::iterator at)
{
    TCacheState& state = State();
    if (state.lastUsed == at->get())
        state.lastUsed = nullptr;
    // Erasing would delete the message under its handles, so ownership is let go first and passes
    // to TMessCacheRef::Let.
    if ((*at)->useCount > 0) {
        (*at)->detached = true;
        (void)at->release();
    }
    state.entries.erase(at);
}

// Goes up from the lowest record number, whatever the age of the entries, and may free fewer than
// a batch when many are held.
void Evict()
{
    auto& entries = State().entries;
    size_t evicted = 0;
    for (auto at = entries.begin(); at != entries.end() && evicted < kMessCacheEvictBatch;) {
        if ((*at)->useCount < 1) {
            if (State().lastUsed == at->get())
                State().lastUsed = nullptr;
            at = entries.erase(at);
            ++evicted;
        } else {
            ++at;
        }
    }
}

} // namespace

bool TMessCache::WriteBack()
{
    Data4Mess* table = State().table;
    if (!message || !table || record < 1 || record > table->RecordCount())
        return false;
    table->Go(record);
    const bool written = table->WriteMessage(*message);
    dirty = false;
    return written;
}

void SetMessCacheTable(Data4Mess* table)
{
    State().table = table;
}

Data4Mess* GetMessCacheTable()
{
    return State().table;
}

void OpenMessCache()
{
    TCacheState& state = State();
    if (state.open)
        return;
    state.open = true;
    state.entries.reserve(20);
    state.lastUsed = nullptr;
}

void CloseMessCache()
{
    FlushMessListCache();
    TCacheState& state = State();
    while (!state.entries.empty())
        Discard(state.entries.end() - 1);
    state.entries.shrink_to_fit();
    state.lastUsed = nullptr;
    state.open = false;
}

TMessCache* FindMessCache(int32_t record)
{
    OpenMessCache();
    TCacheState& state = State();
    if (state.lastUsed && state.lastUsed->record == record)
        return state.lastUsed;
    const auto at = LowerBound(record);
    return at != state.entries.end() && (*at)->record == record ? at->get() : nullptr;
}

TMessCache* AddMessCache(int32_t record, bool load)
{
    OpenMessCache();
    TCacheState& state = State();
    Data4Mess* table = state.table;
    if (!table || record < 1 || record > table->RecordCount())
        return &EmptyEntry();
    // Done before the lookup, so that the table stands on the record even when the entry is
    // already cached.
    if (table->RecordNumber() != record)
        table->Go(record);
    TMessCache* entry = FindMessCache(record);
    if (!entry) {
        if (!load)
            return nullptr;
        // Runs before LowerBound, as erasing shifts positions. At 1101 entries, 200 unheld ones go
        // and the new one makes 902.
        if (state.entries.size() > kMessCacheHighWater)
            Evict();
        auto made = std::make_unique<TMessCache>();
        made->record = record;
        made->message = std::make_unique<TQuilMessage>();
        table->ReadMessage(*made->message);
        entry = made.get();
        state.entries.insert(LowerBound(record), std::move(made));
    }
    state.lastUsed = entry;
    return entry;
}

void ReleaseMessCache(int32_t record)
{
    TMessCache* entry = FindMessCache(record);
    if (!entry || entry->useCount > 0)
        return;
    Discard(LowerBound(record));
}

size_t GetMessCacheCount()
{
    return State().entries.size();
}

TMessCache* SharedEmptyMessCache()
{
    return &EmptyEntry();
}

TMessCacheRef::TMessCacheRef(int32_t record, bool load) : entry_(AddMessCache(record, load))
{
    if (!entry_)
        entry_ = SharedEmptyMessCache();
    Hold();
}

TMessCacheRef::TMessCacheRef(const TMessCacheRef& other) : entry_(other.entry_)
{
    Hold();
}

// Assigning a reference to itself keeps its entry, and so its hold.
TMessCacheRef& TMessCacheRef::operator=(const TMessCacheRef& other) // NOLINT(bugprone-unhandled-self-assignment)
{
    if (entry_ != other.entry_) {
        // The new entry survives this, since other holds it.
        Let();
        entry_ = other.entry_;
        Hold();
    }
    return *this;
}

TMessCacheRef::~TMessCacheRef()
{
    Let();
}

TQuilMessage& TMessCacheRef::Get() const
{
    return *entry_->message;
}

void TMessCacheRef::Hold()
{
    if (!IsEmpty())
        ++entry_->useCount;
}

void TMessCacheRef::Let()
{
    if (IsEmpty())
        return;
    // An entry still in the cache stays there at a count of zero, ready for reuse or eviction.
    if (--entry_->useCount <= 0 && entry_->detached)
        delete entry_;
    entry_ = SharedEmptyMessCache();
}

TQuilMessage& GetCachedMessage(const TMessCacheRef& handle)
{
    return handle.Get();
}

} // namespace quillet
