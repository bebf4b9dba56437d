/*
 * Checks the HTML and the enriched text that the writers make from TX documents. The tests build a
 * document with TTXDoc, turn it into bytes with Written, and pass these through Html or Enriched
 * to compare the markup, mostly as exact fragments. The last test goes the other way as well: it
 * reads the written markup back into a document and compares the looks at known marker words.
 */
#include "platform/text.h"
#include "richtext/etf_reader.h"
#include "richtext/html_reader.h"
#include "richtext/tx_document.h"
#include "richtext/tx_plain_text.h"
#include "richtext/tx_writers.h"
#include "tx_inspect.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::HasSubstr;
using testing::Not;

// Each call has externals of its own and drops them, so picture numbers start afresh. A test that
// needs the collected pictures calls the converter itself.
std::string Html(std::string_view document)
{
    TTXDocExternals externals;
    std::string out;
    ConvertTXToHTML(out, document, externals);
    return out;
}

std::string Enriched(std::string_view document)
{
    TTXDocExternals externals;
    std::string out;
    ConvertTXToEnriched(out, document, externals);
    return out;
}

TEST(Writers, AParagraphInTimes)
{
    TTXDoc doc;
    doc.Current().SetFaceName("Times New Roman");
    doc.Current().SetSize(12);
    doc.AddText("a<b");
    doc.NewParagraph();
    const std::string bytes = Written(doc);
    // A literal < is doubled in enriched text and becomes an entity in HTML. The 12 point size is
    // one <bigger> here and SIZE=3 there, and the paragraph end is two line ends here and <BR>
    // with one there.
    EXPECT_EQ(Enriched(bytes), "<fontfamily><param>Times New Roman</param><bigger>a<<b\n\n");
    EXPECT_EQ(Html(bytes), "<FONT FACE=\"Times New Roman\" SIZE=3 >a&lt;b<BR>\n</FONT>");
}

TEST(Writers, CharactersInHtml)
{
    TTXDoc doc;
    doc.AddText("a   b\t\"&> é Я 🙂");
    // The first blank of a run stays a blank and the others become &nbsp;, as a browser would
    // merge them. Characters outside ASCII are written as decimal code points, and the last one,
    // U+1F642, gives the single number 128578 and not a pair of surrogates.
    EXPECT_THAT(Html(Written(doc)), HasSubstr(">a &nbsp;&nbsp;b&#009;&quot;&amp;&gt; &#233; &#1071; &#128578;</FONT>"));
}

TEST(Writers, LinksAreMarkupWithoutColourOrUnderline)
{
    TTXDoc doc;
    doc.AddText("go ");
    // The link's text gets the usual link colour and underline, which the writers must leave out
    // because the link markup implies them. Both are reset after the link, so a COLOR or <U> in
    // the output could come from nowhere else.
    doc.Current().SetColour(kTXLinkColour);
    doc.Current().SetUnderline(true);
    doc.BeginField(kTXHyperlink, "http://x/?a=1&b=\"2\"");
    doc.AddText("there");
    // EndField closes the range opened by BeginField and its result goes to AddField, so the text
    // must be added between the two calls.
    doc.AddField(doc.EndField(), kTXHyperlink, "http://x/?a=1&b=\"2\"");
    doc.Current().SetColour(kTXDefaultColour);
    doc.Current().SetUnderline(false);
    doc.AddText(" now ");
    // A link without an address gives no markup, and its words come out as plain text.
    doc.BeginField(kTXHyperlink, "");
    doc.AddText("plain");
    doc.AddField(doc.EndField(), kTXHyperlink, "");
    doc.BeginField(kTXAnchor, "top");
    doc.AddText("mark");
    doc.AddField(doc.EndField(), kTXAnchor, "top");
    const std::string bytes = Written(doc);

    const std::string html = Html(bytes);
    EXPECT_THAT(html, HasSubstr("go <A HREF = \"http://x/?a=1&amp;b=&quot;2&quot;\">there</A> now plain"));
    EXPECT_THAT(html, HasSubstr("<A name = \"top\">mark</A>"));
    EXPECT_THAT(html, Not(HasSubstr("<U>")));
    EXPECT_THAT(html, Not(HasSubstr("COLOR")));
    const std::string enriched = Enriched(bytes);
    // The address stands unescaped in enriched text, while HTML needs entities for & and the
    // quotes. The anchor "top" leaves no trace here, so its word follows directly on "plain".
    EXPECT_THAT(enriched, HasSubstr("go <x-anchor><param>http://x/?a=1&b=\"2\"</param>there</x-anchor> now plainmark"));
    EXPECT_THAT(enriched, Not(HasSubstr("underline")));
    EXPECT_THAT(enriched, Not(HasSubstr("color")));
}

TEST(Writers, AlignmentStylesAndBreaks)
{
    TTXDoc doc;
    doc.AddText("left");
    doc.NewParagraph();
    doc.Current().AlignCentre();
    doc.AddText("mid");
    doc.NewParagraph();
    doc.Current().AlignLeft();
    doc.Current().SetSuperscript(true);
    doc.AddText("up");
    doc.Current().SetSuperscript(false);
    doc.Current().SetBold(true);
    // \x0B is a line break inside the paragraph. HTML writes it as <BR> within the open <B>, and
    // enriched text writes the same two line ends as for a paragraph.
    doc.AddText("bold\x0Bnext");
    doc.Current().SetBold(false);
    // Red is the lowest byte of a colour, so 0x0000FF comes out as #FF0000 in HTML and as
    // 00FF,0000,0000 in enriched text.
    doc.Current().SetColour(0x0000FF);
    doc.AddText("red");
    const std::string bytes = Written(doc);
    const std::string html = Html(bytes);
    EXPECT_THAT(html, HasSubstr("left<BR>\n<CENTER>mid<BR>\n</CENTER>\n<SUP>up</SUP><B>bold<BR>\nnext</B>"
                                "</FONT><FONT COLOR=#FF0000>red</FONT>"));
    const std::string enriched = Enriched(bytes);
    EXPECT_THAT(enriched, HasSubstr("left\n\n<center>mid\n\n</center><FlushLeft><x-superscript>up</x-superscript>"
                                    "<bold>bold\n\nnext</bold><color><param>00FF,0000,0000</param>red"));
}

TEST(Writers, PicturesBecomeEmbeddedObjects)
{
    TTXDoc doc;
    doc.AddText("x");
    doc.AddImage("/pics/one.gif", "gif", 32, 16);
    doc.AddImage("", "png", 8, 8, "PNG BYTES");
    const std::string bytes = Written(doc);
    TTXDocExternals externals;
    std::string html;
    ConvertTXToHTML(html, bytes, externals);
    // The names count from 1 and the objects from 0, so partImage1 refers to Object(0). The size
    // was given as width and height, 32 and 16, and is written with the height first.
    EXPECT_THAT(html, HasSubstr("x<IMG SRC=\"cid:partImage1\" HEIGHT=16 WIDTH=32 ALT=\"IMAGE Image1\">"
                                "<IMG SRC=\"cid:partImage2\" HEIGHT=8 WIDTH=8 ALT=\"IMAGE Image2\">"));
    ASSERT_EQ(externals.GetObjectCount(), 2u);
    EXPECT_EQ(externals.Object(0).path, "/pics/one.gif");
    EXPECT_EQ(externals.Object(0).type, "gif");
    EXPECT_EQ(externals.Object(1).data, "PNG BYTES");
    EXPECT_EQ(externals.Object(1).path, "");
}

TEST(Writers, ABlockBoundaryEndsAParagraphInEveryOutput)
{
    TTXDoc doc;
    // One character more than the split size, so that the next paragraph opens a second block. The
    // block count is asserted below, as the test would prove nothing with a single block.
    const std::string first(TTXDoc::kBlockSplit + 1, 'a');
    doc.AddText(first);
    doc.NewParagraph();
    doc.AddText("b");
    const std::string bytes = Written(doc);
    ASSERT_EQ(DecodeTXDocument(bytes).blocks.size(), 2u);
    EXPECT_EQ(PlainTextOf(bytes), first + "\nb");
    EXPECT_THAT(Html(bytes), HasSubstr("a<BR>\nb"));
    EXPECT_THAT(Enriched(bytes), HasSubstr("a\n\nb"));
}

// Compares a document with its copy read back from markup, word by word at the markers. The flags
// leave out point size and strikeout for a format whose round trip is not held to keep them.
void ExpectLooksSurvive(const std::string& written, const std::string& back, bool sizes, bool strike)
{
    // Enriched text ends each paragraph that it reads with a blank, and both formats read a line break as a
    // paragraph break.
    EXPECT_EQ(ReplaceAll(PlainTextOf(back), " \n", "\n"), ReplaceAll(PlainTextOf(written), "\v", "\n"));
    for (const std::string_view marker : kRichMarkers) {
        const TLook was = LookOf(written, marker);
        const TLook is = LookOf(back, marker);
        EXPECT_EQ(is.bold, was.bold) << marker;
        EXPECT_EQ(is.italic, was.italic) << marker;
        EXPECT_EQ(is.underline, was.underline) << marker;
        EXPECT_EQ(is.colour, was.colour) << marker;
        EXPECT_EQ(is.baseline, was.baseline) << marker;
        EXPECT_EQ(is.link, was.link) << marker;
        EXPECT_EQ(is.alignment, was.alignment) << marker;
        EXPECT_EQ(is.face, was.face) << marker;
        if (sizes) {
            EXPECT_EQ(is.points, was.points) << marker;
        }
        if (strike) {
            EXPECT_EQ(is.strikeOut, was.strikeOut) << marker;
        }
    }
}

TEST(Writers, LooksAndScriptsSurviveHtmlAndEnrichedText)
{
    const std::string written = RichDocument();
    TTXDocExternals externals;
    // This goes to the readers alone, since Html and Enriched write with externals of their own.
    externals.defaultFace = "Arial";
    ExpectLooksSurvive(written, ConvertHTMLToTX(Html(written), externals), true, true);
    // The same document goes through enriched text without the checks of size and strikeout; all
    // other looks must survive as they do in HTML.
    ExpectLooksSurvive(written, ConvertEnrichedToTX(Enriched(written), externals), false, false);
}

} // namespace
} // namespace quillet
