/*
 * Keeps recently used file pages in a list, newest first, with a map from offset to list node.
 * Page access goes through Load, which moves a hit to the front, or makes room and then reads the
 * page. The static totals span all caches, so a load in one may evict pages of another; a page
 * reference therefore holds only until the next load. Changed pages also stand in a set ordered by
 * offset until eviction or Flush writes them.
 */
#include "dbkit/page_cache.h"

#include <algorithm>

namespace quillet {

TPageCache::~TPageCache()
{
    // Drops changed pages unwritten, so Flush must come first to keep them.
    Clear();
    std::erase(caches_, this);
}

void TPageCache::MakeRoomForPage()
{
    while (kitPageBytes_ + kPageCost > kKitPageBudget) {
        const auto largest =
            std::ranges::max_element(caches_, {}, [](const TPageCache* cache) { return cache->pages_.size(); });
        // When the largest cache holds 64 pages or fewer, the budget gives way and the new page is
        // loaded anyway.
        if (largest == caches_.end() || (*largest)->pages_.size() <= kMinimumPages)
            return;
        (*largest)->Evict();
    }
}

void TPageCache::MakeRoomForDecoded()
{
    while (kitDecodedBytes_ > kKitDecodedBudget) {
        const auto largest = std::ranges::max_element(caches_, {}, &TPageCache::decodedBytes_);
        if (largest == caches_.end() || (*largest)->decodedOrder_.size() <= 1)
            return;
        TPageCache& cache = **largest;
        cache.Forget(*cache.index_.at(cache.decodedOrder_.back()));
    }
}

void TPageCache::WriteBack(TEntry& entry)
{
    // If this throws, the page stays cached and marked as changed.
    file_.WriteAt(entry.offset, std::string_view(entry.bytes.data(), entry.bytes.size()));
    ++pagesWritten_;
    entry.dirty = false;
    dirty_.erase(entry.offset);
}

void TPageCache::Evict()
{
    TEntry& last = pages_.back();
    if (last.dirty)
        WriteBack(last);
    Forget(last);
    index_.erase(last.offset);
    pages_.pop_back();
    kitPageBytes_ -= kPageCost;
}

TPageCache::TEntry& TPageCache::Load(uint64_t offset)
{
    if (auto found = index_.find(offset); found != index_.end()) {
        pages_.splice(pages_.begin(), pages_, found->second);
        return pages_.front();
    }
    while (!pages_.empty() && pages_.size() >= capacity_)
        Evict();
    // Runs before the new entry is listed, so that entry cannot be the victim.
    MakeRoomForPage();
    pages_.push_front(TEntry{offset, {}, false});
    TEntry& entry = pages_.front();
    entry.bytes.fill(0);
    try {
        file_.ReadAt(offset, entry.bytes);
        ++pagesRead_;
    } catch (...) {
        // The entry is not yet indexed or counted, so taking it off the list is enough.
        pages_.pop_front();
        throw;
    }
    index_[offset] = pages_.begin();
    kitPageBytes_ += kPageCost;
    return entry;
}

const TIndexPage& TPageCache::Read(uint64_t offset)
{
    return Load(offset).bytes;
}

TIndexPage& TPageCache::Write(uint64_t offset)
{
    TEntry& entry = Load(offset);
    if (!entry.dirty)
        dirty_.insert(offset);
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
    kitDecodedBytes_ -= entry.decodedBytes;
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

std::shared_ptr<const void> TPageCache::TakeDecoded(uint64_t offset)
{
    TEntry& entry = Load(offset);
    // Copied first, because Forget resets the entry's pointer.
    std::shared_ptr<const void> taken = entry.decoded;
    Forget(entry);
    return taken;
}

void TPageCache::SetDecoded(uint64_t offset, std::shared_ptr<const void> decoded, size_t bytes)
{
    TEntry& entry = Load(offset);
    Forget(entry);
    entry.decoded = std::move(decoded);
    entry.decodedBytes = bytes;
    decodedBytes_ += bytes;
    kitDecodedBytes_ += bytes;
    decodedOrder_.push_front(offset);
    entry.decodedAt = decodedOrder_.begin();
    // The newest form stays even when it alone exceeds the budget: with 1000 allowed, one of 1500
    // bytes is kept.
    while (decodedBytes_ > decodedBudget_ && decodedOrder_.size() > 1)
        Forget(*index_.at(decodedOrder_.back()));
    MakeRoomForDecoded();
}

void TPageCache::Flush()
{
    // Taken one at a time, so that a failed write leaves the rest still marked.
    while (!dirty_.empty())
        WriteBack(*index_.at(*dirty_.begin()));
}

void TPageCache::Clear()
{
    // The totals go down first, while the sizes they depend on still stand.
    kitPageBytes_ -= pages_.size() * kPageCost;
    kitDecodedBytes_ -= decodedBytes_;
    decodedBytes_ = 0;
    decodedOrder_.clear();
    dirty_.clear();
    pages_.clear();
    index_.clear();
}

} // namespace quillet
