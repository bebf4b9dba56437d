#pragma once

#include "platform/file.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace quillet {

constexpr size_t kIndexPageSize = 512;
using TIndexPage = std::array<char, kIndexPageSize>;

/// The pages of one file that were used last, at most a given number. Changed pages are written back when they
/// leave or at Flush. All caches together stay within one budget: a cache that needs room when the budget is spent
/// takes it from the cache that holds most, which keeps a few pages however full the others are. Caches are used
/// from one thread.
class TPageCache {
public:
    /// What the pages of every open file, and their decoded forms, may take together.
    static constexpr size_t kKitPageBudget = 11'500'000;
    static constexpr size_t kKitDecodedBudget = 3'500'000;
    static constexpr size_t kKitBudget = kKitPageBudget + kKitDecodedBudget;
    /// The pages a cache keeps however full the others are.
    static constexpr size_t kMinimumPages = 64;

    /// At most `capacity` pages, and decoded forms of at most `decodedBudget` bytes.
    TPageCache(TFile& file, size_t capacity, size_t decodedBudget)
        : file_(file), capacity_(capacity), decodedBudget_(decodedBudget)
    {
        caches_.push_back(this);
    }
    ~TPageCache();
    TPageCache(const TPageCache&) = delete;
    TPageCache& operator=(const TPageCache&) = delete;

    /// What the caches of every open file take together.
    static size_t KitBytes() { return kitPageBytes_ + kitDecodedBytes_; }
    /// Pages read from and written to the files since the program started, by every cache together.
    static uint64_t PagesRead() { return pagesRead_; }
    static uint64_t PagesWritten() { return pagesWritten_; }

    const TIndexPage& Read(uint64_t offset);
    /// What a reader made of a page, kept with it until the page changes or leaves.
    std::shared_ptr<const void> Decoded(uint64_t offset);
    /// The decoded form of the page, taken out of the cache; the page itself stays.
    std::shared_ptr<const void> TakeDecoded(uint64_t offset);
    void SetDecoded(uint64_t offset, std::shared_ptr<const void> decoded, size_t bytes);
    /// The page to change; a page past the end of the file starts as zeros.
    TIndexPage& Write(uint64_t offset);
    void Flush();
    /// Forgets every page without writing it.
    void Clear();
    /// What the cached pages take in memory.
    size_t Bytes() const { return pages_.size() * kPageCost + decodedBytes_; }

private:
    struct TEntry {
        uint64_t offset;
        TIndexPage bytes;
        bool dirty = false;
        std::shared_ptr<const void> decoded;
        size_t decodedBytes = 0;
        std::list<uint64_t>::iterator decodedAt;
    };
    static constexpr size_t kPageCost = sizeof(TEntry) + 4 * sizeof(void*);
    /// Gives up pages, or decoded forms, of the caches that hold most until what is added fits the kit's budget.
    static void MakeRoomForPage();
    static void MakeRoomForDecoded();

    void Forget(TEntry& entry);
    void Evict();
    void WriteBack(TEntry& entry);
    TEntry& Load(uint64_t offset);

    static inline std::vector<TPageCache*> caches_;
    static inline size_t kitPageBytes_ = 0;
    static inline uint64_t pagesRead_ = 0;
    static inline uint64_t pagesWritten_ = 0;
    static inline size_t kitDecodedBytes_ = 0;

    TFile& file_;
    size_t capacity_;
    std::list<TEntry> pages_;
    std::unordered_map<uint64_t, std::list<TEntry>::iterator> index_;
    size_t decodedBudget_;
    size_t decodedBytes_ = 0;
    /// The pages with a decoded form, the one used last first.
    std::list<uint64_t> decodedOrder_;
    /// The changed pages, in the order of the file.
    std::set<uint64_t> dirty_;
};

} // namespace quillet
