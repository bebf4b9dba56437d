/*
 * Converts small pieces of HTML and checks the TX document that comes out. The fixture turns each
 * input into bytes; a test then either flattens them with PlainTextOf to compare text, or asks
 * LookOf for the font, link and paragraph format at a marker. LookOf takes the first match, so a
 * marker has to be unique in its document. Named characters come from a table that the tests
 * share, so the test that replaces it loads the standard file again before it ends.
 */
#include "platform/locations.h"
#include "platform/text.h"
#include "richtext/html_reader.h"
#include "richtext/html_tokenizer.h"
#include "richtext/tx_plain_text.h"
#include "support/scratch.h"
#include "tx_inspect.h"

#include <gmock/gmock.h>

#include <chrono>

namespace quillet {
namespace {

using testing::HasSubstr;

class HTMLTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadHTMLEntities(GetResourceDirectory() / "htmlchar.chr")); }

    // No externals are given, so a `cid:` picture finds no file here and falls back to its alt
    // text.
    static std::string Convert(std::string_view html)
    {
        TTXDocExternals externals;
        return ConvertHTMLToTX(html, externals);
    }
    static std::string TextOf(std::string_view html) { return PlainTextOf(Convert(html)); }
};

TEST_F(HTMLTest, CharacterReferences)
{
    // A reference needs its semicolon: `&#65;` gives A, while `&#65x` and `&lt` stay as typed.
    // Code 150 is read as Windows-1252 and gives a dash, and 1071 as Unicode. An unknown name with
    // a semicolon vanishes, and the blank after it goes too, being the first in the paragraph.
    // Typed blanks fold into one, but those made by references do not: in the last case a typed
    // blank and the codes 1 and 10 leave three.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"<p>&amp;lt;", "&lt;"},
        {"<p>&#65;B &#65; C", "AB A C"},
        {"<p>&#65x", "&#65x"},
        {"<p>&#x41; &#X1F642; &#150; &#1071;", "A 🙂 – Я"},
        {"<p>&copy; &euro;&frac12;&hellip;", "© €½…"},
        {"<p>R&D budget", "R&D budget"},
        {"<p>&nosuch; x", "x"},
        {"<p>& 1 &2", "& 1 &2"},
        {"<p>&LT; &lt", "< &lt"},
        {"<p>a \t\n  b", "a b"},
        {"<p>&#0; &#1;&#10;", "\uFFFD   "},
    };
    for (const auto& [html, text] : cases)
        EXPECT_EQ(TextOf(html), text) << html;
}

TEST_F(HTMLTest, TextBeforeTheFirstTagAndHiddenElementsAreHandledApart)
{
    EXPECT_EQ(TextOf("Hello <b>world</b>"), "Hello world");
    EXPECT_EQ(TextOf("no tags at all"), "no tags at all");
    EXPECT_EQ(TextOf("<head><title>T</title><style>p{}</style></head><body>x<script>a<b>c</b></script>y"), "xy");
    // The first `>` ends a comment, as it ends a tag, so the rest counts as text.
    EXPECT_EQ(TextOf("<!-- a > b -->c"), "b -->c");
    EXPECT_EQ(Convert(""), "");
    // Blanks and a line break alone give no document at all, not even a header.
    EXPECT_EQ(Convert("<p>   <br>"), "");
}

TEST_F(HTMLTest, AttributesAndColours)
{
    THTMLTag tag;
    tag.AddAttribute({"ALIGN", "RIGHT", false});
    tag.AddAttribute({"A", "1", false});
    // The name is taken already, and the first value stays. The lookup below ignores case and
    // outer blanks.
    tag.AddAttribute({"ALIGN", "left", true});
    EXPECT_EQ(tag.GetAttribute(" align "), "RIGHT");
    EXPECT_FALSE(tag.HasAttribute("SRC"));

    // Red is in the low byte, so #FF0000 becomes 0x0000FF. The three-digit form, a name the reader
    // does not know and an empty string all give 0x40000000, which no 24-bit colour can equal.
    EXPECT_EQ(HTMLColour("#FF0000"), 0x0000FFu);
    EXPECT_EQ(HTMLColour("#0000ff"), 0xFF0000u);
    EXPECT_EQ(HTMLColour("#F00"), 0x40000000u);
    EXPECT_EQ(HTMLColour(" Maroon "), 128u);
    EXPECT_EQ(HTMLColour("teal"), 0x40000000u);
    EXPECT_EQ(HTMLColour(""), 0x40000000u);

    // An unquoted value is turned into capitals, while a quoted one keeps its case. Only the
    // capitals match here, so the quoted `center` leaves the paragraph at the left.
    EXPECT_EQ(LookOf(Convert("<p align=center>c"), "c").alignment, kTXAlignCentre);
    EXPECT_EQ(LookOf(Convert("<p align=\"center\">c"), "c").alignment, kTXAlignLeft);
    EXPECT_EQ(TextOf("<img alt=\"a>b\">"), " [a] b\">"); // the quoted ">" ends the tag
}

TEST_F(HTMLTest, FontsHeadingsAndStyles)
{
    const std::string doc = Convert("<font size=+2>a</font><font size=7>b</font><font size=10>c</font>"
                                    "<font face=\"Courier New, mono\" color=#00FF00>d</font>e"
                                    "<h2>f</h2><h5>g</h5>h<b>i<b>j</b>k</b>l</b>m<i><u><strike>n</strike></u></i>"
                                    "<sub>o</sub><sup>p</sup>q");
    // A relative size counts from the base size, which is 3 at first: +2 makes 5, or 18 points.
    // Size 10 is off the scale and falls back to the base, 12 points.
    EXPECT_EQ(LookOf(doc, "a").points, 18);
    EXPECT_EQ(LookOf(doc, "b").points, 26);
    EXPECT_EQ(LookOf(doc, "c").points, 12);
    EXPECT_EQ(LookOf(doc, "d").face, "Courier New");
    EXPECT_EQ(LookOf(doc, "d").colour, 0x00FF00u);
    EXPECT_EQ(LookOf(doc, "e").face, "Times New Roman");
    const TLook h2 = LookOf(doc, "f");
    EXPECT_TRUE(h2.bold);
    EXPECT_FALSE(h2.italic);
    EXPECT_EQ(h2.points, 18);
    const TLook h5 = LookOf(doc, "g");
    EXPECT_TRUE(h5.bold && h5.italic);
    EXPECT_EQ(h5.points, 10);
    const TLook after = LookOf(doc, "h");
    EXPECT_FALSE(after.bold || after.italic);
    EXPECT_EQ(after.points, 12);
    // Bold nests: after `<b>i<b>j</b>` one of the two is still open, so k stays bold until the
    // second closing tag.
    EXPECT_TRUE(LookOf(doc, "k").bold);
    EXPECT_FALSE(LookOf(doc, "l").bold);
    EXPECT_FALSE(LookOf(doc, "m").bold); // a closing tag with nothing open pops nothing
    const TLook n = LookOf(doc, "n");
    EXPECT_TRUE(n.italic && n.underline && n.strikeOut);
    EXPECT_EQ(LookOf(doc, "o").baseline, -60);
    // From base 5, +1 makes size 6, or 22 points, and -3 makes size 2, or 10 points.
    const std::string based = Convert("<basefont size=5><font size=+1>x</font><font size=-3>y</font>");
    EXPECT_EQ(LookOf(based, "x").points, 22);
    EXPECT_EQ(LookOf(based, "y").points, 10);
    // Sizes past the range of an int fall back to the base size instead of overflowing.
    const std::string huge = Convert("<font size=+6666666666>r</font><basefont size=2147483647><font size=+1>s</font>"
                                     "<basefont size=-2147483648><font size=-9>t</font>");
    EXPECT_EQ(LookOf(huge, "r").points, 12);
    EXPECT_EQ(LookOf(huge, "s").points, 12);
    EXPECT_EQ(LookOf(huge, "t").points, 12);
    EXPECT_EQ(LookOf(doc, "p").baseline, 60);
    EXPECT_EQ(LookOf(doc, "q").baseline, 0);
}

TEST_F(HTMLTest, LinksAnchorsAndPictures)
{
    TTXDocExternals externals;
    externals.Add({"logo@x", "/tmp/logo.png"});
    const std::string doc =
        ConvertHTMLToTX("<base href=\"ftp://h/\"><a href=\"/a/b\">rel</a> <a name=top>top</a>"
                        "<a href='http://x/'>one<a href='http://y/'>two</a> after"
                        "<img src=\"cid:logo@x\" width=20 height=10><img src=\"cid:none\" alt=logo>",
                        externals);
    EXPECT_EQ(LookOf(doc, "rel").link, "ftp://h/a/b");
    EXPECT_EQ(LookOf(doc, "rel").colour, kTXLinkColour);
    EXPECT_TRUE(LookOf(doc, "rel").underline);
    // A named anchor is kept as a field too, its unquoted name in capitals, but without the
    // underline of a link.
    EXPECT_EQ(LookOf(doc, "top").link, "TOP");
    EXPECT_FALSE(LookOf(doc, "top").underline);
    EXPECT_EQ(LookOf(doc, "one").link, "http://x/");
    EXPECT_EQ(LookOf(doc, "two").link, "http://y/");
    // Opening the second link ended the first, so the single `</a>` is enough to leave no link,
    // colour or underline here.
    const TLook after = LookOf(doc, "after");
    EXPECT_EQ(after.link, "");
    EXPECT_EQ(after.colour, 0u);
    EXPECT_FALSE(after.underline);
    const TTXDecodedDocument decoded = DecodeTXDocument(doc);
    ASSERT_EQ(decoded.blocks.at(0).images.size(), 1u);
    EXPECT_EQ(decoded.blocks[0].images[0].info->FileName(), "/tmp/logo.png");
    // 20 pixels at 15 units each.
    EXPECT_EQ(decoded.blocks[0].images[0].width, 300);
    // The picture that was found is the one character 0x01. The other leaves its alt text in
    // brackets, in capitals because it was not quoted.
    EXPECT_THAT(PlainTextOf(doc), HasSubstr("after\x01 [LOGO] "));
    EXPECT_EQ(TextOf("<p>x<img src=\"cid:none\" alt=\"\">y"), "xy");
    EXPECT_EQ(LookOf(Convert("<a href='http://open/'>never closed"), "never").link, "http://open/");
    // The font colour inside the link wins over the link colour, and neither may leak past `</a>`.
    const std::string inside = Convert("<a href=http://l/><font color=red><u>in</u></font></a>after");
    EXPECT_EQ(LookOf(inside, "in").colour, 0x0000FFu);
    EXPECT_EQ(LookOf(inside, "in").link, "HTTP://L/");
    EXPECT_EQ(LookOf(inside, "after").colour, 0u);
    EXPECT_FALSE(LookOf(inside, "after").underline);
}

TEST_F(HTMLTest, BlocksListsAndRules)
{
    const std::string doc = Convert("<p>para<blockquote>quoted</blockquote><ul><li>one</li><li>two</ul>"
                                    "<dl><dt>term<dd>meaning</dl><center>mid</center>left<hr>end"
                                    "<table><tr><td bgcolor=red>cell</td></tr></table>");
    // The rule has a paragraph of its own without text, hence the two line feeds after `left`.
    EXPECT_EQ(PlainTextOf(doc), "para\nquoted\n\n•\tone\n•\ttwo\nterm\nmeaning\nmid\nleft\n\nend\ncell\n");
    EXPECT_EQ(LookOf(doc, "quoted").leftIndent, 360);
    EXPECT_EQ(LookOf(doc, "one").leftIndent, 360);
    // A hanging first line: 360 - 360 puts the bullet at the margin, and the tab after it brings
    // the text to the indent.
    EXPECT_EQ(LookOf(doc, "one").firstIndent, -360);
    EXPECT_EQ(LookOf(doc, "term").leftIndent, 360);
    EXPECT_EQ(LookOf(doc, "mid").alignment, kTXAlignCentre);
    EXPECT_EQ(LookOf(doc, "left").alignment, kTXAlignLeft);
    EXPECT_EQ(LookOf(doc, "end").leftIndent, 0);
    const TTXDecodedDocument decoded = DecodeTXDocument(doc);
    bool ruled = false;
    // A rule is part of a paragraph format and leaves no character in the text, so the formats are
    // searched for it.
    for (const TTXParagraph& format : decoded.blocks.at(0).formats)
        ruled |= format.rule == 68 && format.rule2 == 10;
    EXPECT_TRUE(ruled);
}

TEST_F(HTMLTest, EntityFile)
{
    TScratchDirectory scratch;
    // Blanks around an entry and a carriage return after it do no harm. Codes 0 and 256 are
    // refused, yet the odd lines do not make the load fail.
    const Path file = scratch.Write("entities", "copy,169\n  bull,149 \r\nnocomma\nzero,0\nbig,256\n,65\n");
    ASSERT_TRUE(LoadHTMLEntities(file));
    EXPECT_EQ(LookupHTMLEntity("copy"), 169);
    EXPECT_EQ(LookupHTMLEntity("bull"), 149);
    EXPECT_EQ(LookupHTMLEntity("zero"), -1);
    EXPECT_EQ(LookupHTMLEntity("big"), -1);
    // A load replaces the table instead of adding to it, so names from the standard file are gone.
    EXPECT_EQ(LookupHTMLEntity("euro"), -1);
    EXPECT_EQ(TextOf("<p>&copy;&euro;"), "©");
    // A failed load leaves the table as it was.
    EXPECT_FALSE(LoadHTMLEntities(scratch / "missing"));
    EXPECT_EQ(LookupHTMLEntity("copy"), 169);

    // The table outlives this test and the suite loads it only once, so without this a later test
    // would find just the names above.
    ASSERT_TRUE(LoadHTMLEntities(GetResourceDirectory() / "htmlchar.chr"));
    // `Yuml` and `yuml` have different codes, so the case of a name matters.
    for (const auto& [name, code] : std::initializer_list<std::pair<const char*, int>>{{"euro", 128},
                                                                                       {"Yuml", 159},
                                                                                       {"nbsp", 160},
                                                                                       {"yuml", 255},
                                                                                       {"trade", 153},
                                                                                       {"OElig", 140},
                                                                                       {"sup2", 178},
                                                                                       {"amp", 38}})
        EXPECT_EQ(LookupHTMLEntity(name), code) << name;
    EXPECT_EQ(LookupHTMLEntity("alpha"), -1); // not in Windows-1252
}

TEST_F(HTMLTest, MalformedAndDeeplyNestedInputEndsQuickly)
{
    // Half a million tags are opened and none is closed. A reader that recursed into each could
    // run out of stack.
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<b><font size=+1><ul><blockquote><a href=x>";
    nested += "deep";
    EXPECT_THAT(TextOf(nested), HasSubstr("deep"));
    // Many fonts, paragraph formats, links and attributes cost no more than their size.
    const auto start = std::chrono::steady_clock::now();
    std::string many;
    // Each round brings a new face and a new address and goes one quote deeper, so no earlier
    // entry can be used again. Searching all earlier entries at each step would make the time grow
    // with the square of the input.
    for (int i = 0; i < 30000; ++i)
        many += Format("<font face=f%d>x</font><blockquote><a href=http://h/%d>y</a>", i, i);
    many += "<p";
    for (int i = 0; i < 200000; ++i)
        many += " a=1";
    many += ">end";
    EXPECT_THAT(TextOf(many), HasSubstr("end"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // Only the absence of an exception is checked; what text such input gives is left open.
    const std::string_view broken[] = {"<",
                                       "<<<>>>",
                                       "<a href=\"never closed",
                                       "&#99999999999999;",
                                       "&",
                                       "</>",
                                       "<p =x ='' \"\">text",
                                       "<img src=cid:>",
                                       "<font size=>x</font></font></font>",
                                       "\x01\x0c\x0b"};
    for (const std::string_view html : broken)
        EXPECT_NO_THROW(Convert(html)) << html;
}

} // namespace
} // namespace quillet
