/*
 * Maps case and compares or searches without regard to it, using Qt's character tables. Text is
 * decoded one character at a time, so stray bytes take part as Windows-1252 characters. Comparison
 * and matching fold both sides as they go and build no folded copies. Searching picks candidate
 * places by the first wanted character, then has MatchEnd test each one.
 */
#include "platform/text.h"
#include "platform/utf8.h"

#include <QChar>

#include <algorithm>

namespace quillet {
namespace {

constexpr size_t kNowhere = std::string_view::npos;

// Each character maps to exactly one other, but its encoded length may change, so the reserved
// size is only an estimate.
std::string MapCharacters(std::string_view text, char32_t (*map)(char32_t))
{
    std::string mapped;
    mapped.reserve(text.size());
    for (size_t position = 0; position < text.size();)
        AppendCharacter(mapped, map(NextCharacter(text, position)));
    return mapped;
}

// Needs `position` before the end of the text, and moves it past the character read. ASCII skips
// both the decoding and the Qt lookup.
char32_t NextFolded(std::string_view text, size_t& position)
{
    if (!(text[position] & 0x80))
        return static_cast<char32_t>(ToAsciiLower(text[position++]));
    return QChar::toCaseFolded(NextCharacter(text, position));
}

/// Where a match of `wanted` that begins at `position` ends.
size_t MatchEnd(std::string_view text, size_t position, std::string_view wanted)
{
    // Both sides advance on their own, since characters equal without case may differ in bytes. An
    // empty `wanted` matches at once and ends where it began.
    for (size_t matched = 0; matched < wanted.size();) {
        if (position == text.size() || NextFolded(text, position) != NextFolded(wanted, matched))
            return kNowhere;
    }
    return position;
}

/// Leaps between the places where either case of the first character stands.
size_t FindByAsciiLead(std::string_view text, std::string_view wanted, size_t from)
{
    const char lower = ToAsciiLower(wanted.front());
    // Means something only when `lower` is a letter; otherwise the search for it is left out
    // below.
    const char upper = static_cast<char>(lower - 'a' + 'A');
    size_t nextLower = text.find(lower, from);
    size_t nextUpper = IsAsciiLetter(lower) ? text.find(upper, from) : kNowhere;
    for (;;) {
        // kNowhere is the largest size_t, so min prefers a real position, and gives kNowhere only
        // when both searches have run out.
        const size_t at = std::min(nextLower, nextUpper);
        // For "ab" in "xA aB", the upper case stands at 1 and the lower at 3. Place 1 fails, the
        // upper search runs out, and 3 matches. Only the search that supplied the failed place
        // moves on, so no stretch is scanned twice for the same letter.
        if (at == kNowhere || MatchEnd(text, at, wanted) != kNowhere)
            return at;
        (at == nextLower ? nextLower : nextUpper) = text.find(text[at], at + 1);
    }
}

} // namespace

std::string ToUpper(std::string_view text)
{
    return MapCharacters(text, QChar::toUpper);
}

std::string ToLower(std::string_view text)
{
    return MapCharacters(text, QChar::toLower);
}

std::string FoldCase(std::string_view text)
{
    return MapCharacters(text, QChar::toCaseFolded);
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    size_t inA = 0;
    size_t inB = 0;
    while (inA < a.size() && inB < b.size()) {
        const char32_t fromA = NextFolded(a, inA);
        const char32_t fromB = NextFolded(b, inB);
        if (fromA != fromB)
            return fromA < fromB ? -1 : 1;
    }
    // With an equal beginning the shorter text comes first: "ab" against "ABC" gives -1.
    return inA < a.size() ? 1 : inB < b.size() ? -1 : 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The end of a match is 0 for an empty prefix, so the result must be compared with kNowhere
    // and not tested for zero.
    return MatchEnd(text, 0, prefix) != kNowhere;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

size_t FindNoCase(std::string_view text, std::string_view wanted, size_t from)
{
    // An empty text is found right at `from`, even at the very end, but not beyond it.
    if (wanted.empty())
        return from <= text.size() ? from : kNowhere;
    if (!(wanted.front() & 0x80))
        return FindByAsciiLead(text, wanted, from);
    // Steps by whole characters, so a match cannot begin inside a sequence as long as `from` does
    // not. ASCII characters are passed over without a try.
    for (size_t at = from; at < text.size(); NextCharacter(text, at)) {
        if (text[at] & 0x80 && MatchEnd(text, at, wanted) != kNowhere)
            return at;
    }
    return kNowhere;
}

bool ContainsNoCase(std::string_view text, std::string_view wanted)
{
    return FindNoCase(text, wanted) != kNowhere;
}

} // namespace quillet
