#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstring>
#include <string>

// Integers as file formats store them. The caller has checked that the bytes are there.

namespace quillet {

template <std::integral T>
constexpr T InByteOrder(std::endian order, T value)
{
    if (order == std::endian::native)
        return value;
    auto bytes = std::bit_cast<std::array<char, sizeof(T)>>(value);
    std::ranges::reverse(bytes);
    return std::bit_cast<T>(bytes);
}

template <std::integral T>
T LoadLittle(const void* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return InByteOrder(std::endian::little, value);
}

template <std::integral T>
T LoadBig(const void* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return InByteOrder(std::endian::big, value);
}

template <std::integral T>
void StoreLittle(void* bytes, T value)
{
    value = InByteOrder(std::endian::little, value);
    std::memcpy(bytes, &value, sizeof value);
}

template <std::integral T>
void StoreBig(void* bytes, T value)
{
    value = InByteOrder(std::endian::big, value);
    std::memcpy(bytes, &value, sizeof value);
}

template <std::integral T>
void AppendLittle(std::string& bytes, T value)
{
    char stored[sizeof value];
    StoreLittle(stored, value);
    bytes.append(stored, sizeof stored);
}

} // namespace quillet
