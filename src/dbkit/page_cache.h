#pragma once

#include "platform/file.h"

#include <array>
#include <cstdint>
#include <list>
#include <unordered_map>

namespace quillet {

constexpr size_t kIndexPageSize = 512;
using TIndexPage = std::array<char, kIndexPageSize>;

/// The pages of one file that were used last, at most a given number. Changed pages are written back when they
/// leave or at Flush.
class TPageCache {
public:
    TPageCache(TFile& file, size_t capacity) : file_(file), capacity_(capacity) {}

    const TIndexPage& Read(uint64_t offset);
    /// The page to change; a page past the end of the file starts as zeros.
    TIndexPage& Write(uint64_t offset);
    void Flush();
    /// Forgets every page without writing it.
    void Clear();

private:
    struct TEntry {
        uint64_t offset;
        TIndexPage bytes;
        bool dirty = false;
    };

    TEntry& Load(uint64_t offset);

    TFile& file_;
    size_t capacity_;
    std::list<TEntry> pages_;
    std::unordered_map<uint64_t, std::list<TEntry>::iterator> index_;
};

} // namespace quillet
