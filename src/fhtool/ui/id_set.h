#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

namespace quillet {

/// Which positive ids a list shows, in little memory when they lie close together.
class TIdSet {
public:
    bool Contains(int32_t id) const;
    void Add(int32_t id);
    void Remove(int32_t id);
    void Clear() { pages_.clear(); }

private:
    static constexpr int kPageBits = 512;
    using TPage = std::array<uint64_t, kPageBits / 64>;
    std::unordered_map<uint32_t, TPage> pages_;
};

} // namespace quillet
