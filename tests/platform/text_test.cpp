/*
 * Pins down the helpers for UTF-8, comparison without case, splitting and number reading with
 * small fixed inputs. The offsets and pad widths tested here count bytes, not characters, which
 * shows in the Cyrillic samples.
 */
#include "platform/qt_text.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

TEST(Utf8, StrayBytesAreReadAsWindows1252)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Jos\xE9 \x95 né", "José • né"}, {"\xC0\xAF", "À¯"}, // too long a form
        {"\xED\xA0\x80", "í\u00A0€"},                         // a surrogate
        {"cut \xE2\x82", "cut â‚"},       {"naïve ✓ 🙂", "naïve ✓ 🙂"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(ToValidUtf8(bytes), text);
        EXPECT_EQ(FromQ(ToQ(bytes)), text);
        EXPECT_EQ(IsValidUtf8(bytes), bytes == text);
    }
}

TEST(Utf8, EveryWindowsCodeAndEveryLengthOfSequenceComesBack)
{
    for (char32_t code = 0; code < 256; ++code)
        EXPECT_EQ(ToWindows1252(FromWindows1252(code)), code);
    EXPECT_FALSE(ToWindows1252(U'Я'));

    std::string text;
    // D800 is a lone surrogate with no UTF-8 form, so U+FFFD takes its place.
    for (const char32_t character : {U'a', U'é', U'✓', U'🙂', char32_t{0xD800}})
        AppendCharacter(text, character);
    EXPECT_EQ(text, "aé✓🙂\uFFFD");
}

TEST(Utf8, ACutNeverSplitsACharacter)
{
    // The emoji takes four bytes, so it needs a limit of 5 to fit behind the a.
    EXPECT_EQ(CutToBytes("a🙂b", 4), "a");
    EXPECT_EQ(CutToBytes("a🙂b", 5), "a🙂");
    // Stray bytes count as characters of their own, so the cut does not back up past them to the
    // a.
    EXPECT_EQ(CutToBytes("a\x95\x95\x95", 3), "a\x95\x95");
    EXPECT_EQ(CutToCharacters("Привет", 2), "Пр");
    // The width of 5 is in bytes: two Cyrillic letters take 4 and a space fills up. PadLeft keeps
    // the end of the text instead.
    EXPECT_EQ(PadRight("Привет", 5), "Пр ");
    EXPECT_EQ(PadLeft("Привет", 5), " ет");
}

TEST(Text, CaseIsIgnoredInEveryScript)
{
    EXPECT_TRUE(EqualsNoCase("ПРИВЕТ Köln", "привет KÖLN"));
    EXPECT_LT(CompareNoCase("apple", "Apples"), 0);
    EXPECT_EQ(ToUpper("José"), "JOSÉ");
    EXPECT_EQ(FindNoCase("see Sea SEAL seal", "seal"), 8U);
    EXPECT_EQ(FindNoCase("see Sea SEAL seal", "seal", 9), 13U);
    // Two letters of two bytes each, a comma and a space put the match at byte 6.
    EXPECT_EQ(FindNoCase("да, МИР", "мир"), 6U);
    EXPECT_FALSE(ContainsNoCase("sea", "seal"));
    EXPECT_TRUE(EndsWithNoCase("note.TPL", ".tpl"));
}

TEST(Text, IsSplitIntoPiecesTokensAndLines)
{
    EXPECT_THAT(Split("a,,b,", ','), ElementsAre("a", "", "b", ""));
    EXPECT_THAT(SplitTokens("|a||b c|", "|"), ElementsAre("a", "b c"));
    EXPECT_THAT(SplitLines("a\r\n\nb"), ElementsAre("a", "", "b"));
}

TEST(Text, NumbersAreReadAsFarAsTheyGo)
{
    EXPECT_EQ(ParseInt("  +12x"), 12);
    EXPECT_EQ(ParseInt("x12"), 0);
    EXPECT_EQ(ParseInt("-99999999999999999999999"), INT32_MIN);
    EXPECT_EQ(Format("%*d", 300, 7), std::string(299, ' ') + "7");
}

} // namespace
} // namespace quillet
