/*
 * Reads and changes single values of a profile file without keeping its contents between calls.
 * Each read loads the whole file, and each write loads it, changes one entry and saves it all.
 * Integers and binary data are turned into text and go through WriteString.
 */
#include "fhtool/profile_store.h"

#include "platform/data_file.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace quillet {
namespace {

constexpr size_t kLengthDigits = 4;
constexpr size_t kMaxBinaryLength = 0xFFFF;

TProfile Load(const Path& fileName)
{
    TProfile profile;
    LoadDataFile(fileName, [&](std::string_view text) { profile = TProfile(text); });
    return profile;
}

} // namespace

int TProfileStore::ReadInt(std::string_view section, std::string_view key, int fallback) const
{
    return Load(fileName_).GetInt(section, key, fallback);
}

std::string TProfileStore::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    return Load(fileName_).GetString(section, key, fallback);
}

std::string TProfileStore::ReadBinary(std::string_view section, std::string_view key, std::string_view fallback) const
{
    // For "000301ABFF" the first four digits give the bytes 00 and 03, a count of 3, and the rest
    // gives 01 AB FF.
    const std::string text = ReadString(section, key, {});
    if (text.empty())
        return std::string(fallback);
    const std::string length = FromHex(text.substr(0, kLengthDigits));
    // A length that does not decode to two bytes gives an empty result; the fallback serves only
    // for missing or empty text.
    if (length.size() * 2 != kLengthDigits)
        return {};
    // The casts keep bytes from 80 up positive where char is signed: 00 and C8 must count 200.
    const size_t count = static_cast<unsigned char>(length[0]) * 256U + static_cast<unsigned char>(length[1]);
    return FromHex(std::string_view(text).substr(kLengthDigits)).substr(0, count);
}

bool TProfileStore::WriteInt(std::string_view section, std::string_view key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

bool TProfileStore::WriteString(std::string_view section, std::optional<std::string_view> key,
                                std::optional<std::string_view> text)
{
    TProfile profile = Load(fileName_);
    // A missing key is tested first, so the text is then ignored and the whole section goes.
    if (!key)
        profile.RemoveSection(section);
    else if (!text)
        profile.RemoveKey(section, *key);
    else
        profile.Set(section, *key, *text);
    return SaveDataFile(fileName_, profile.ToText());
}

bool TProfileStore::WriteBinary(std::string_view section, std::string_view key, std::string_view data)
{
    // 65535 bytes are the most that four digits can count; a fifth digit would be read as data.
    if (data.size() > kMaxBinaryLength)
        return false;
    // Empty data is stored as "0000", which reads back as empty rather than as the fallback.
    return WriteString(section, key, Concat(Format("%04zX", data.size()), ToHex(data)));
}

} // namespace quillet
