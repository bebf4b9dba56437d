/*
 * Keeps a set of positive ids as bits in pages of 512, where a page exists only while it has a bit
 * set; ids of 0 or less are ignored and never contained.
 */
#include "fhtool/ui/id_set.h"

#include <algorithm>

namespace quillet {

bool TIdSet::Contains(int32_t id) const
{
    if (id <= 0)
        return false;
    const auto page = pages_.find(static_cast<uint32_t>(id) / kPageBits);
    const uint32_t bit = static_cast<uint32_t>(id) % kPageBits;
    return page != pages_.end() && (page->second[bit / 64] >> (bit % 64) & 1) != 0;
}

void TIdSet::Add(int32_t id)
{
    if (id <= 0)
        return;
    // Id 1000 lands in page 1 at bit 488, which is bit 40 of word 7; a new page starts zeroed.
    const uint32_t bit = static_cast<uint32_t>(id) % kPageBits;
    pages_[static_cast<uint32_t>(id) / kPageBits][bit / 64] |= uint64_t{1} << (bit % 64);
}

void TIdSet::Remove(int32_t id)
{
    if (id <= 0)
        return;
    const auto page = pages_.find(static_cast<uint32_t>(id) / kPageBits);
    if (page == pages_.end())
        return;
    const uint32_t bit = static_cast<uint32_t>(id) % kPageBits;
    page->second[bit / 64] &= ~(uint64_t{1} << (bit % 64));
    if (std::all_of(page->second.begin(), page->second.end(), [](uint64_t word) { return word == 0; }))
        pages_.erase(page);
}

} // namespace quillet
