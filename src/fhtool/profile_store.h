#pragma once

#include "platform/file.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillet {

/// Reads and writes single values of a profile file, which each write replaces atomically. Binary values are kept as
/// text: their length in 4 hexadecimal digits, then 2 for each byte ("000301ABFF" holds 01 AB FF).
class TProfileStore {
public:
    explicit TProfileStore(Path fileName) : fileName_(std::move(fileName)) {}

    const Path& GetFileName() const { return fileName_; }

    int ReadInt(std::string_view section, std::string_view key, int fallback) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    /// The bytes stored, as many as the text holds of those its length promises; the fallback when there is no text.
    std::string ReadBinary(std::string_view section, std::string_view key, std::string_view fallback = {}) const;

    // These tell whether the file was saved; a failure has been shown to the user.

    bool WriteInt(std::string_view section, std::string_view key, int value);
    /// Without a key the section goes; without a text the key goes.
    bool WriteString(std::string_view section, std::optional<std::string_view> key,
                     std::optional<std::string_view> text);
    /// False, and nothing written, for more bytes than the length's 4 digits can count.
    bool WriteBinary(std::string_view section, std::string_view key, std::string_view data);

private:
    Path fileName_;
};

} // namespace quillet
