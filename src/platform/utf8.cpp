/*
 * Decodes, encodes, checks and cuts UTF-8, and converts to and from Windows-1252. DecodeSequence
 * alone decides which sequences of several bytes are valid; checking, stepping and cutting all
 * rest on it. A byte that belongs to no valid sequence is taken as one Windows-1252 character, so
 * stepping through a text cannot fail and always moves on. ASCII runs are skipped eight bytes at a
 * time where only validity matters.
 */
#include "platform/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quillet {
namespace {

constexpr char32_t kFirstWindowsCode = 0x80;
// Indexed by code minus 0x80. Codes without a character, such as 0x81, hold themselves to keep the
// later ones in place.
constexpr std::u16string_view kWindowsCharacters = u"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
static_assert(kWindowsCharacters.size() == 32);

bool IsScalarValue(char32_t character)
{
    return character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF);
}

/// The length of the valid sequence of several bytes that begins the text, or 0.
size_t DecodeSequence(std::string_view text, char32_t& character)
{
    // Indexed by length: the smallest character that needs so many bytes. It rejects overlong
    // forms, such as E0 80 80, which would decode to 0.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto lead = static_cast<unsigned char>(text.front());
    // Below 0xC2 are ASCII, continuation bytes and leads that could only begin overlong forms;
    // above 0xF4 every result would pass 0x10FFFF.
    if (lead < 0xC2 || lead > 0xF4)
        return 0;
    const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text.size() < length)
        return 0;
    // Keeps the payload bits of the lead: 5, 4 or 3 of them for lengths 2, 3 and 4. From here on
    // `character` is changed even if the sequence turns out invalid, so callers must look at the
    // length first.
    character = lead & (0x7F >> length);
    for (const char byte : text.substr(1, length - 1)) {
        if (!IsContinuationByte(byte))
            return 0;
        character = character << 6 | (byte & 0x3F);
    }
    return character >= kSmallest[length] && IsScalarValue(character) ? length : 0;
}

size_t SkipAscii(std::string_view text, size_t position)
{
    for (uint64_t word = 0; position + sizeof word <= text.size(); position += sizeof word) {
        // Copied because the position need not be aligned for a 64-bit load.
        std::memcpy(&word, text.data() + position, sizeof word);
        // Some byte here has its top bit set; the loop below finds which one, and also handles a
        // tail of fewer than eight bytes.
        if (word & 0x8080808080808080)
            break;
    }
    while (position < text.size() && !(text[position] & 0x80))
        ++position;
    return position;
}

size_t ValidLength(std::string_view text)
{
    size_t position = 0;
    while ((position = SkipAscii(text, position)) < text.size()) {
        char32_t character = 0;
        const size_t length = DecodeSequence(text.substr(position), character);
        if (length == 0)
            break;
        position += length;
    }
    return position;
}

} // namespace

// `position` must lie before the end. The bytes C3 A9 give é and move it by 2; a lone E9 also
// gives é and moves it by 1.
char32_t NextCharacter(std::string_view text, size_t& position)
{
    const auto lead = static_cast<unsigned char>(text[position]);
    char32_t character = 0;
    if (const size_t length = lead < 0x80 ? 0 : DecodeSequence(text.substr(position), character)) {
        position += length;
        return character;
    }
    ++position;
    return FromWindows1252(lead);
}

void AppendCharacter(std::string& text, char32_t character)
{
    if (character < 0x80) {
        text += static_cast<char>(character);
        return;
    }
    // Surrogates and values above 0x10FFFF have no valid encoding.
    if (!IsScalarValue(character))
        character = kReplacementCharacter;
    int following = character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
    // The shifted constant supplies the lead's marker bits in its low byte: C0, E0 or F0 for 1, 2
    // or 3 following bytes. The cast drops the rest. For € (0x20AC) two bytes follow: the lead is
    // E0 | 2, then come 82 and AC.
    text += static_cast<char>(0xFF80 >> following | character >> 6 * following);
    while (following-- > 0)
        text += static_cast<char>(0x80 | (character >> 6 * following & 0x3F));
}

size_t CountCharacters(std::string_view text)
{
    size_t count = 0;
    for (size_t position = 0; position < text.size(); ++count)
        NextCharacter(text, position);
    return count;
}

bool IsAscii(std::string_view text)
{
    return SkipAscii(text, 0) == text.size();
}

bool IsValidUtf8(std::string_view text)
{
    return ValidLength(text) == text.size();
}

std::string ToValidUtf8(std::string_view text)
{
    std::string valid;
    valid.reserve(text.size());
    while (!text.empty()) {
        // Serves first as the size of the valid part, then as the position that NextCharacter
        // moves past the stray byte, so each round removes at least one byte.
        size_t length = ValidLength(text);
        valid += text.substr(0, length);
        if (length < text.size())
            AppendCharacter(valid, NextCharacter(text, length));
        text.remove_prefix(length);
    }
    return valid;
}

std::string_view CutToBytes(std::string_view text, size_t bytes)
{
    if (bytes >= text.size())
        return text;
    // Looks back at most three bytes for the start of the character that the cut would hit. "a€"
    // cut to 3 bytes goes back to 1; the character there ends at 4, past the cut, so only "a" is
    // left. If it ends by the cut, the bytes are stray ones and the cut stays.
    size_t start = bytes;
    while (start > 0 && bytes - start < 3 && IsContinuationByte(text[start]))
        --start;
    size_t end = start;
    NextCharacter(text, end);
    return text.substr(0, end > bytes ? start : bytes);
}

std::string_view CutToCharacters(std::string_view text, size_t characters)
{
    size_t position = 0;
    for (; characters > 0 && position < text.size(); --characters)
        NextCharacter(text, position);
    return text.substr(0, position);
}

char32_t FromWindows1252(char32_t code)
{
    // The subtraction is unsigned: codes below 0x80 wrap to huge values, so one comparison covers
    // both ends of the table.
    return code - kFirstWindowsCode < kWindowsCharacters.size() ? kWindowsCharacters[code - kFirstWindowsCode] : code;
}

std::optional<unsigned char> ToWindows1252(char32_t character)
{
    // Takes the codes that stand for themselves. U+0080 is not one, as that code means €, and it
    // is not in the table either, so it gives nothing.
    if (character <= 0xFF && FromWindows1252(character) == character)
        return static_cast<unsigned char>(character);
    const auto* found = std::ranges::find(kWindowsCharacters, character);
    if (found == kWindowsCharacters.end())
        return std::nullopt;
    return static_cast<unsigned char>(kFirstWindowsCode + (found - kWindowsCharacters.begin()));
}

} // namespace quillet
