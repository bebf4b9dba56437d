#pragma once

#include "platform/file.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

namespace quillet {

constexpr size_t kIndexPageSize = 512;
using TIndexPage = std::array<char, kIndexPageSize>;

/// The pages of one file that were used last, at most a given number. Changed pages are written back when they
/// leave or at Flush.
class TPageCache {
public:
    /// At most `capacity` pages, and decoded forms of at most `decodedBudget` bytes.
    TPageCache(TFile& file, size_t capacity, size_t decodedBudget)
        : file_(file), capacity_(capacity), decodedBudget_(decodedBudget)
    {
    }

    const TIndexPage& Read(uint64_t offset);
    /// What a reader made of a page, kept with it until the page changes or leaves.
    std::shared_ptr<const void> Decoded(uint64_t offset);
    void SetDecoded(uint64_t offset, std::shared_ptr<const void> decoded, size_t bytes);
    /// The page to change; a page past the end of the file starts as zeros.
    TIndexPage& Write(uint64_t offset);
    void Flush();
    /// Forgets every page without writing it.
    void Clear();
    /// What the cached pages take in memory.
    size_t Bytes() const { return pages_.size() * (sizeof(TEntry) + 4 * sizeof(void*)) + decodedBytes_; }

private:
    struct TEntry {
        uint64_t offset;
        TIndexPage bytes;
        bool dirty = false;
        std::shared_ptr<const void> decoded;
        size_t decodedBytes = 0;
        std::list<uint64_t>::iterator decodedAt;
    };
    void Forget(TEntry& entry);

    TEntry& Load(uint64_t offset);

    TFile& file_;
    size_t capacity_;
    std::list<TEntry> pages_;
    std::unordered_map<uint64_t, std::list<TEntry>::iterator> index_;
    size_t decodedBudget_;
    size_t decodedBytes_ = 0;
    /// The pages with a decoded form, the one used last first.
    std::list<uint64_t> decodedOrder_;
};

} // namespace quillet
