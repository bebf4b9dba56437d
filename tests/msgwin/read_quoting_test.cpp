/*
 * Checks the helpers that quote a message: one mirrors a quote marker, the other puts a prefix
 * before each paragraph and wrapped line of RTF, judged both as source and as the text a control
 * reads back.
 */
#include "msgwin/read_quoting.h"
#include "richtext/ui/tx_control.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::HasSubstr;

TEST(ReadQuotingTest, TheMirrorOfAMarkerClosesItsBrackets)
{
    // Mirroring reverses the characters and swaps brackets, so "([" becomes "])". In "»>" the
    // first character takes two bytes in UTF-8, so the reversal has to go by character.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {">>", "<<"}, {"([", "])"}, {"{:", ":}"}, {"|", "|"}, {"»>", "<»"}, {"", ""},
    };
    for (const auto& [marker, mirror] : cases)
        EXPECT_EQ(MirrorQuoteMarker(marker), mirror) << marker;
}

TEST(ReadQuotingTest, EveryParagraphAndWrappedLineStartsWithThePrefix)
{
    // At width 10 "one two" fits behind the prefix with 8 characters, while adding " three" would
    // make 14. The blank at the break gives way to a \par.
    const std::string quoted = QuoteRichText("{\\b one two three\\par four}", ">", 10);
    EXPECT_EQ(quoted, "{\\b \\par {\\plain \\cf0 >}one two\\par {\\plain \\cf0 >}three\\par {\\plain \\cf0 >}four}");
}

TEST(ReadQuotingTest, TheRtfOfTheControlStaysReadableWithItsTablesUntouched)
{
    TTX source;
    source.SetText("The first paragraph of the message\nA second one, with an escaped {brace} and \\ backslash");
    source.SetSelection(0, -1);
    const std::string rtf = source.GetRTF();
    ASSERT_THAT(rtf, HasSubstr("\\fonttbl"));
    const std::string quoted = QuoteRichText(rtf, ">", 30);

    const size_t fonts = rtf.find("{\\fonttbl");
    // The first "}}" closes the last font and the table together.
    const size_t fontsEnd = rtf.find("}}", fonts);
    EXPECT_THAT(quoted, HasSubstr(rtf.substr(fonts, fontsEnd - fonts))) << "the font table gained a prefix";
    TTX reply;
    ASSERT_TRUE(reply.SetRTF(quoted));
    EXPECT_EQ(reply.GetText(),
              "\n>The first paragraph of the\n>message\n>A second one, with an escaped\n>{brace} and \\ backslash");
}

} // namespace
} // namespace quillet
