#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A result of type string_view points into the argument.

namespace quillet {

constexpr std::string_view kBlank = " ";
constexpr std::string_view kWhiteSpace = " \t\r\n";

std::string_view TrimLeft(std::string_view text, std::string_view characters = kBlank);
std::string_view TrimRight(std::string_view text, std::string_view characters = kBlank);
std::string_view Trim(std::string_view text, std::string_view characters = kBlank);

/// Every piece between separators, empty ones included.
std::vector<std::string_view> Split(std::string_view text, char separator);
/// The pieces between runs of any of the separators; none is empty.
std::vector<std::string_view> SplitTokens(std::string_view text, std::string_view separators);
/// Removes the first line from the text and gives it without its LF or CR LF.
std::string_view TakeLine(std::string_view& text);
std::vector<std::string_view> SplitLines(std::string_view text);

template <class Range>
std::string Join(const Range& pieces, std::string_view separator)
{
    std::string joined;
    std::string_view lead;
    for (const auto& piece : pieces) {
        joined.append(lead).append(piece);
        lead = separator;
    }
    return joined;
}

/// Joins strings, string views and literals.
template <class... Pieces>
std::string Concat(const Pieces&... pieces)
{
    std::string joined;
    ((joined += pieces), ...);
    return joined;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

/// Blank-padded on the right to `width` bytes, or cut to them.
std::string PadRight(std::string_view text, size_t width);
/// Blank-padded on the left to `width` bytes, or the last of them.
std::string PadLeft(std::string_view text, size_t width);

/// The number that the text begins with, after blanks and a sign; 0 without digits. It saturates.
int64_t ParseLong(std::string_view text);
int ParseInt(std::string_view text);

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

/// Two upper-case hexadecimal digits for each byte.
std::string ToHex(std::string_view bytes);
/// The bytes of the whole pairs of hexadecimal digits that the text begins with.
std::string FromHex(std::string_view digits);

constexpr bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr char ToAsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IsAsciiLetter(char c)
{
    return ToAsciiLower(c) >= 'a' && ToAsciiLower(c) <= 'z';
}

/// 0 to 15, or -1.
constexpr int HexDigitValue(char c)
{
    c = ToAsciiLower(c);
    return IsAsciiDigit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Case is mapped and ignored in every script.

std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
/// The form in which texts that differ only in case are equal.
std::string FoldCase(std::string_view text);

/// Negative, zero or positive.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
/// The byte position of the first match at or after `from`, or npos.
size_t FindNoCase(std::string_view text, std::string_view wanted, size_t from = 0);
bool ContainsNoCase(std::string_view text, std::string_view wanted);

struct TLessNoCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
};

} // namespace quillet
