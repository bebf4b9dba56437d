#include "dbkit/page_cache.h"

#include <algorithm>
#include <vector>

namespace quillet {

TPageCache::TEntry& TPageCache::Load(uint64_t offset)
{
    if (auto found = index_.find(offset); found != index_.end()) {
        pages_.splice(pages_.begin(), pages_, found->second);
        return pages_.front();
    }
    if (pages_.size() >= capacity_) {
        TEntry& last = pages_.back();
        if (last.dirty)
            file_.WriteAt(last.offset, std::string_view(last.bytes.data(), last.bytes.size()));
        Forget(last);
        index_.erase(last.offset);
        pages_.pop_back();
    }
    pages_.push_front(TEntry{offset, {}, false});
    TEntry& entry = pages_.front();
    entry.bytes.fill(0);
    try {
        file_.ReadAt(offset, entry.bytes);
    } catch (...) {
        pages_.pop_front();
        throw;
    }
    index_[offset] = pages_.begin();
    return entry;
}

const TIndexPage& TPageCache::Read(uint64_t offset)
{
    return Load(offset).bytes;
}

TIndexPage& TPageCache::Write(uint64_t offset)
{
    TEntry& entry = Load(offset);
    entry.dirty = true;
    Forget(entry);
    return entry.bytes;
}

void TPageCache::Forget(TEntry& entry)
{
    if (!entry.decoded)
        return;
    decodedOrder_.erase(entry.decodedAt);
    decodedBytes_ -= entry.decodedBytes;
    entry.decodedBytes = 0;
    entry.decoded.reset();
}

std::shared_ptr<const void> TPageCache::Decoded(uint64_t offset)
{
    TEntry& entry = Load(offset);
    if (entry.decoded)
        decodedOrder_.splice(decodedOrder_.begin(), decodedOrder_, entry.decodedAt);
    return entry.decoded;
}

void TPageCache::SetDecoded(uint64_t offset, std::shared_ptr<const void> decoded, size_t bytes)
{
    TEntry& entry = Load(offset);
    Forget(entry);
    entry.decoded = std::move(decoded);
    entry.decodedBytes = bytes;
    decodedBytes_ += bytes;
    decodedOrder_.push_front(offset);
    entry.decodedAt = decodedOrder_.begin();
    while (decodedBytes_ > decodedBudget_ && decodedOrder_.size() > 1)
        Forget(*index_.at(decodedOrder_.back()));
}

void TPageCache::Flush()
{
    std::vector<TEntry*> dirty;
    for (TEntry& entry : pages_)
        if (entry.dirty)
            dirty.push_back(&entry);
    std::ranges::sort(dirty, {}, &TEntry::offset);
    for (TEntry* entry : dirty) {
        file_.WriteAt(entry->offset, std::string_view(entry->bytes.data(), entry->bytes.size()));
        entry->dirty = false;
    }
}

void TPageCache::Clear()
{
    decodedBytes_ = 0;
    decodedOrder_.clear();
    pages_.clear();
    index_.clear();
}

} // namespace quillet
