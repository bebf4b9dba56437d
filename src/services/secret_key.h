#pragma once

#include <sodium.h>

#include <array>
#include <cstddef>
#include <stdexcept>

// What the cipher and the secret store share. Only services/ includes this, since it alone links the cipher library.

namespace quillet {

/// A key that is wiped when it goes.
template <size_t Size>
struct TSecretKey {
    TSecretKey() = default;
    TSecretKey(const TSecretKey&) = delete;
    TSecretKey& operator=(const TSecretKey&) = delete;
    ~TSecretKey() { sodium_memzero(bytes.data(), bytes.size()); }

    std::array<unsigned char, Size> bytes{};
};

inline void RequireSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("The cipher library cannot start.");
}

} // namespace quillet
