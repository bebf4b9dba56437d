#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// All text is UTF-8. A byte that is not part of a valid sequence is read as Windows-1252.

namespace quillet {

constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

/// The character at `position`, which must lie inside the text and moves past it.
char32_t NextCharacter(std::string_view text, size_t& position);

/// Appends one character; what is not a Unicode scalar value becomes the replacement character.
void AppendCharacter(std::string& text, char32_t character);

size_t CountCharacters(std::string_view text);
bool IsAscii(std::string_view text);
bool IsValidUtf8(std::string_view text);

/// The text with every stray byte replaced by the character that it has in Windows-1252.
std::string ToValidUtf8(std::string_view text);

/// The longest start of the text that has at most `bytes` bytes and splits no character.
std::string_view CutToBytes(std::string_view text, size_t bytes);
std::string_view CutToCharacters(std::string_view text, size_t characters);

/// The character that a code stands for: 128 to 159 as in Windows-1252, any other as in Unicode.
char32_t FromWindows1252(char32_t code);
std::optional<unsigned char> ToWindows1252(char32_t character);

} // namespace quillet
