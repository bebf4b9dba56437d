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
    return entry.bytes;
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
    pages_.clear();
    index_.clear();
}

} // namespace quillet
