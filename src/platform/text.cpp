/*
 * Trims, splits, pads, parses and formats byte strings. The trimming and splitting functions copy
 * no text: they return views into their argument, so that text must outlive the results. Padding
 * measures in bytes but cuts only between characters, with help from the UTF-8 functions.
 * Malformed input throws nothing: the parsers stop at the first character that does not fit and
 * give what they have so far.
 */
#include "platform/text.h"

#include "platform/utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace quillet {

std::string_view TrimLeft(std::string_view text, std::string_view characters)
{
    if (characters.size() == 1) {
        // One character, as with blanks, is compared directly: index keys are trimmed on every insert.
        size_t start = 0;
        while (start < text.size() && text[start] == characters.front())
            ++start;
        return text.substr(start);
    }
    // When every character is trimmed the search gives npos, and substr would throw for a start
    // beyond the end; min turns that into an empty view.
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::string_view TrimRight(std::string_view text, std::string_view characters)
{
    if (characters.size() == 1) {
        size_t end = text.size();
        while (end > 0 && text[end - 1] == characters.front())
            --end;
        return text.substr(0, end);
    }
    // If nothing is to be kept, npos + 1 wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_not_of(characters) + 1);
}

std::string_view Trim(std::string_view text, std::string_view characters)
{
    return TrimLeft(TrimRight(text, characters), characters);
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    // "a,,b" gives "a", "" and "b". What follows the last separator is added after the loop, so an
    // empty text still gives one empty piece.
    for (size_t end = 0; (end = text.find(separator)) != text.npos; text.remove_prefix(end + 1))
        pieces.push_back(text.substr(0, end));
    pieces.push_back(text);
    return pieces;
}

std::vector<std::string_view> SplitTokens(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> tokens;
    while (!(text = TrimLeft(text, separators)).empty()) {
        tokens.push_back(text.substr(0, text.find_first_of(separators)));
        // The separator after the token stays, for the next TrimLeft to drop along with its
        // neighbours.
        text.remove_prefix(tokens.back().size());
    }
    return tokens;
}

std::string_view TakeLine(std::string_view& text)
{
    std::string_view line = text.substr(0, text.find('\n'));
    // Done while the line still includes its CR, so the length is right. The extra 1 is the LF,
    // which a last line may lack; hence the min.
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    // A final LF adds no empty line: "a\n" is one line, and an empty text has none.
    while (!text.empty())
        lines.push_back(TakeLine(text));
    return lines;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    result.reserve(text.size());
    // An empty `from` would match forever without moving on, so it leaves the text unchanged.
    // Replacements are not searched again: "aa" to "b" turns "aaa" into "ba".
    for (size_t at = 0; !from.empty() && (at = text.find(from)) != text.npos; text.remove_prefix(at + from.size()))
        result.append(text.substr(0, at)).append(to);
    result += text;
    return result;
}

std::string PadRight(std::string_view text, size_t width)
{
    std::string padded(CutToBytes(text, width));
    // The cut may fall short of the width to spare a character: "aé" is 3 bytes, so at width 2 it
    // becomes "a" and a blank.
    padded.resize(width, ' ');
    return padded;
}

std::string PadLeft(std::string_view text, size_t width)
{
    size_t start = 0;
    // Drops whole characters from the front, so the rest may be shorter than the width; blanks
    // make up the difference.
    while (text.size() - start > width)
        NextCharacter(text, start);
    text.remove_prefix(start);
    return std::string(width - text.size(), ' ').append(text);
}

int64_t ParseLong(std::string_view text)
{
    using Limits = std::numeric_limits<int64_t>;
    text = TrimLeft(text, kWhiteSpace);
    // from_chars accepts a minus sign but no plus sign.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    int64_t value = 0;
    // Without digits the value stays 0, and "12ab" gives 12. Only a number out of range needs its
    // sign looked at to choose the limit.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range)
        return text.starts_with('-') ? Limits::min() : Limits::max();
    return value;
}

int ParseInt(std::string_view text)
{
    using Limits = std::numeric_limits<int>;
    return static_cast<int>(std::clamp<int64_t>(ParseLong(text), Limits::min(), Limits::max()));
}

std::string Format(const char* format, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf gives the full length even when the buffer is too small, and a negative number on
    // failure, which becomes an empty text.
    const auto length = static_cast<size_t>(std::max(std::vsnprintf(buffer, sizeof buffer, format, arguments), 0));
    va_end(arguments);
    // The terminating null needs a place too: 255 characters fit, 256 do not.
    if (length < sizeof buffer)
        return {buffer, length};

    std::string text(length, '\0');
    // The first pass used up the argument list, so it must be started again.
    va_start(arguments, format);
    std::vsnprintf(text.data(), length + 1, format, arguments);
    va_end(arguments);
    return text;
}

std::string ToHex(std::string_view bytes)
{
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string digits;
    digits.reserve(2 * bytes.size());
    // Unsigned, so that the shift gives 0 to 15 for bytes from 0x80 up as well: 0xE9 becomes "E9".
    for (const unsigned char byte : bytes) {
        digits += kDigits[byte >> 4];
        digits += kDigits[byte & 0xF];
    }
    return digits;
}

std::string FromHex(std::string_view digits)
{
    std::string bytes;
    for (; digits.size() >= 2; digits.remove_prefix(2)) {
        const int high = HexDigitValue(digits[0]);
        const int low = HexDigitValue(digits[1]);
        // One bad digit drops its whole pair and ends the text: "4AZ1" gives the single byte 0x4A,
        // as does "4A6".
        if (high < 0 || low < 0)
            break;
        bytes += static_cast<char>(high << 4 | low);
    }
    return bytes;
}

} // namespace quillet
