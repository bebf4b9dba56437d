/*
 * Converts enriched text to a TX document and checks the result in two ways: PlainTextOf gives the
 * text that is left, and LookOf gives the formatting at a piece of that text. The samples use
 * short, distinct pieces, so that each one can be looked up by itself. The last test feeds broken
 * and very deep input.
 */
#include "platform/text.h"
#include "richtext/etf_reader.h"
#include "richtext/tx_plain_text.h"
#include "tx_inspect.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

std::string Convert(std::string_view text)
{
    TTXDocExternals externals;
    return ConvertEnrichedToTX(text, externals);
}

TEST(Enriched, LineEndsAndLiteralBrackets)
{
    // A single line end becomes a space; a run of n gives a space and n - 1 breaks, so three ends
    // give two. A doubled bracket stands for one. Unknown tags drop out but their text stays,
    // while a param after bold is swallowed, line ends included.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a\nb", "a b"},
        {"a\r\n\r\nb", "a \nb"},
        {"a\n\n\nb", "a \n\nb"},
        {"<<bold> text", "<bold> text"},
        {"x<unknown>y</unknown><>z<param>p</param>", "xyzp"},
        {"<bold><param>kept\n\nas one</param>b</bold>", "b"},
    };
    for (const auto& [text, plain] : cases)
        EXPECT_EQ(PlainTextOf(Convert(text)), plain) << text;
    EXPECT_EQ(Convert(""), "");
    EXPECT_EQ(Convert("\n\n\n"), "");
}

TEST(Enriched, TagsChangeTheLookOfWhatFollows)
{
    const std::string doc = Convert("<color><param>blue</param>x</color>y<color><param>ffff,0080,0000</param>r</color>"
                                    "<bigger><bigger>a</bigger>b</bigger>c<smaller>s</smaller>"
                                    "<bold>B<italic>I<underline>U</underline></italic></bold>n"
                                    "<x-superscript>p</x-superscript><x-subscript>d</x-subscript>"
                                    "<fontfamily><param>Courier</param>f</fontfamily>g<fontfamily>e</fontfamily>");
    // Colours are stored with red in the lowest byte: blue reads 0xFF0000, and red ffff with green
    // 0080 reads 0x0080FF.
    EXPECT_EQ(LookOf(doc, "x").colour, 0xFF0000u);
    EXPECT_EQ(LookOf(doc, "y").colour, 0u);
    EXPECT_EQ(LookOf(doc, "r").colour, 0x0080FFu);
    // Text starts at 12 points and each open size tag shifts it by 2, so two nested bigger tags
    // give 16.
    EXPECT_EQ(LookOf(doc, "a").points, 16);
    EXPECT_EQ(LookOf(doc, "b").points, 14);
    EXPECT_EQ(LookOf(doc, "c").points, 12);
    EXPECT_EQ(LookOf(doc, "s").points, 10);
    const TLook u = LookOf(doc, "U");
    EXPECT_TRUE(u.bold && u.italic && u.underline);
    const TLook n = LookOf(doc, "n");
    EXPECT_FALSE(n.bold || n.italic || n.underline);
    EXPECT_EQ(LookOf(doc, "p").baseline, 60);
    EXPECT_EQ(LookOf(doc, "d").baseline, -60);
    EXPECT_EQ(LookOf(doc, "f").face, "Courier");
    EXPECT_EQ(LookOf(doc, "g").face, "Times New Roman");
    EXPECT_EQ(LookOf(doc, "e").face, "");
}

TEST(Enriched, ParagraphsIndentsExcerptsAndLinks)
{
    const std::string doc = Convert("<paraindent><param>left,in</param>i</paraindent>"
                                    "<paraindent><param>Out , right</param>o</paraindent>"
                                    "<center>c</center><flushright>r</flushright><flushboth>j</flushboth>"
                                    "<excerpt><excerpt>q\n\nw</excerpt></excerpt>after"
                                    "<x-anchor><param>http://f/</param>file</x-anchor>z</excerpt>");
    // Two nested excerpts put two marks before each line and indent by 2 times 360. The last
    // closing excerpt has no partner and changes nothing.
    EXPECT_EQ(PlainTextOf(doc), "i\no\nc\nr\nj\n>>q \n>>w\nafterfilez");
    EXPECT_EQ(LookOf(doc, "i").leftIndent, 360);
    EXPECT_EQ(LookOf(doc, "i").firstIndent, 360);
    // Out is matched without regard to case or the space before the comma; the left margin moves
    // by 360 and the first line back by as much.
    EXPECT_EQ(LookOf(doc, "o").leftIndent, 360);
    EXPECT_EQ(LookOf(doc, "o").firstIndent, -360);
    EXPECT_EQ(LookOf(doc, "c").alignment, kTXAlignCentre);
    EXPECT_EQ(LookOf(doc, "r").alignment, kTXAlignRight);
    EXPECT_EQ(LookOf(doc, "j").alignment, kTXAlignJustify);
    const TLook quoted = LookOf(doc, ">>w");
    EXPECT_EQ(quoted.colour, 0xFF0000u);
    EXPECT_EQ(quoted.leftIndent, 720);
    const TLook after = LookOf(doc, "after");
    EXPECT_EQ(after.colour, 0u);
    EXPECT_EQ(after.leftIndent, 0);
    const TLook link = LookOf(doc, "file");
    EXPECT_EQ(link.link, "http://f/");
    EXPECT_EQ(link.colour, kTXLinkColour);
    EXPECT_TRUE(link.underline);
    EXPECT_FALSE(LookOf(doc, "z").underline);
}

TEST(Enriched, MalformedAndDeeplyNestedInputEndsQuickly)
{
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<excerpt><bold><paraindent><param>left</param><x-anchor><param>x";
    nested += "</param>deep";
    EXPECT_THAT(PlainTextOf(Convert(nested)), testing::HasSubstr("deep"));
    std::string lines(20000, '\n');
    // Cutting 12 characters removes the closing param tag and the word deep, so the line ends
    // follow while the levels are still open. A mark for every level on each of 20000 lines would
    // far exceed the 800000 characters allowed, so the quoting has to be bounded.
    const std::string quoted =
        PlainTextOf(Convert(Concat(std::string_view(nested).substr(0, nested.size() - 12), "</param>", lines)));
    EXPECT_LT(quoted.size(), 40 * lines.size());
    for (const std::string_view text : {"<", "<<", "<param>", "<bold><param>", "</excerpt></excerpt>x", "<>"})
        EXPECT_NO_THROW(Convert(text)) << text;
}

} // namespace
} // namespace quillet
