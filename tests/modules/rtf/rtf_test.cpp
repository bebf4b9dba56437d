#include "platform/text.h"
#include "richtext/tx_document.h"
#include "richtext/tx_inspect.h"
#include "richtext/tx_plain_text.h"
#include "richtext/tx_rtf.h"
#include "richtext/tx_walker.h"
#include "support/scratch.h"

#include <QBuffer>
#include <QImage>

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <random>

namespace quillet {
namespace {

using testing::HasSubstr;

std::string Png()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string Export(std::string_view document)
{
    const std::optional<std::string> rtf = RtfFilter().Export(document);
    EXPECT_TRUE(rtf);
    return rtf.value_or(std::string());
}

TEST(RtfFilter, LoadsTheModuleAndKeepsNoHalfBoundOne)
{
    EXPECT_TRUE(RtfFilter().Load());
    EXPECT_TRUE(RtfFilter().Load());
    TTX_RTF missing("no_such_module");
    EXPECT_FALSE(missing.Load());
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.Import("{\\rtf1 x}"), "");
    EXPECT_FALSE(missing.Export("x"));
    TTX_RTF withoutEntries("pop3");
    EXPECT_FALSE(withoutEntries.Load());
    EXPECT_FALSE(RtfFilter().Export("not a document"));
}

TEST(RtfFilter, TextAndLooksComeBack)
{
    const std::string written = RichDocument(Png());
    const std::string rtf = Export(written);
    EXPECT_THAT(rtf, HasSubstr("{\\pict\\pngblip"));
    const std::string back = RtfFilter().Import(rtf);
    ASSERT_NE(back, "");
    EXPECT_EQ(PlainTextOf(back), PlainTextOf(written));
    for (const std::string_view marker : kRichMarkers) {
        const TLook was = LookOf(written, marker);
        const TLook is = LookOf(back, marker);
        EXPECT_EQ(is.face, was.face) << marker;
        EXPECT_EQ(is.points, was.points) << marker;
        EXPECT_EQ(is.bold, was.bold) << marker;
        EXPECT_EQ(is.italic, was.italic) << marker;
        EXPECT_EQ(is.underline, was.underline) << marker;
        EXPECT_EQ(is.strikeOut, was.strikeOut) << marker;
        EXPECT_EQ(is.colour, was.colour) << marker;
        EXPECT_EQ(is.baseline, was.baseline) << marker;
        EXPECT_EQ(is.link, was.link) << marker;
        EXPECT_EQ(is.alignment, was.alignment) << marker;
        EXPECT_EQ(is.leftIndent, was.leftIndent) << marker;
        EXPECT_EQ(is.firstIndent, was.firstIndent) << marker;
    }
    const TTXDecodedDocument decoded = DecodeTXDocument(back);
    ASSERT_EQ(decoded.blocks.at(0).images.size(), 1u);
    EXPECT_EQ(decoded.blocks[0].images[0].data, Png());
    EXPECT_EQ(decoded.blocks[0].images[0].info->Type(), "png");
    EXPECT_EQ(decoded.blocks[0].images[0].width, 60);
}

TEST(RtfFilter, OtherProgramsReadWhatWeWrite)
{
    const std::string rtf = Export(RichDocument(Png()));
    TScratchDirectory scratch;
    const Path file = scratch.Write("body.rtf", rtf);
    // unrtf writes the pictures it finds where it runs.
    const Path working = std::filesystem::current_path();
    std::filesystem::current_path(file.parent_path());
    const std::string html = RunTool("unrtf", {"--html", file.string()});
    std::filesystem::current_path(working);
    EXPECT_THAT(html, HasSubstr("<b>&#1078;&#1080;&#1088;&#1085;&#1099;&#1081; </b>"));
    EXPECT_THAT(html, HasSubstr("&#26012;&#20307;"));
    EXPECT_THAT(html, HasSubstr("plain {braces} \\"));

    const std::string markdown = RunTool("pandoc", {"-f", "rtf", "-t", "markdown", file.string()});
    EXPECT_THAT(markdown, HasSubstr("**жирный**"));
    EXPECT_THAT(markdown, HasSubstr("*斜体*"));
    EXPECT_THAT(markdown, HasSubstr("~~struck"));
    EXPECT_THAT(markdown, HasSubstr("^sup^~sub~"));
    EXPECT_THAT(markdown, HasSubstr("](http://example.org/"));
    EXPECT_THAT(markdown, HasSubstr("日本語の段落"));
}

TEST(RtfFilter, WeReadWhatPandocWrites)
{
    const std::string markdown = "# Heading\n\nSome **bold** and *italic* and ~~gone~~ text, "
                                 "[a link](http://example.com/x), Съешь же ещё 日本語 😀.\n\n"
                                 "> quoted words\n\n- first item\n- second item\n";
    const std::string rtf = RunTool("pandoc", {"-s", "-f", "markdown", "-t", "rtf"}, markdown);
    const std::string document = RtfFilter().Import(rtf);
    ASSERT_NE(document, "");
    const std::string text = PlainTextOf(document);
    EXPECT_THAT(text, HasSubstr("Heading\n"));
    EXPECT_THAT(text, HasSubstr("Съешь же ещё 日本語 😀."));
    EXPECT_THAT(text, HasSubstr("•\tfirst item\n"));
    EXPECT_TRUE(LookOf(document, "Heading").bold);
    EXPECT_EQ(LookOf(document, "Heading").points, 18);
    EXPECT_TRUE(LookOf(document, "bold").bold);
    EXPECT_FALSE(LookOf(document, " and").bold);
    EXPECT_TRUE(LookOf(document, "italic").italic);
    EXPECT_TRUE(LookOf(document, "gone").strikeOut);
    EXPECT_EQ(LookOf(document, "a link").link, "http://example.com/x");
    EXPECT_TRUE(LookOf(document, "a link").underline);
    EXPECT_EQ(LookOf(document, "quoted").leftIndent, 720);
    EXPECT_EQ(LookOf(document, "first").firstIndent, -360);
    EXPECT_EQ(LookOf(document, "Some").face, "Helvetica");
}

TEST(RtfFilter, CodePagesUnicodeAndSkippedGroups)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "Привет"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 Mincho;}}\\f0 \\'93\\'fa\\'96\\'7b}", "日本"},
        {"{\\rtf1\\ansi caf\\'e9 \\'93q\\'94 \\u1071?\\uc2\\u1071\\'3f\\'3fz \\u-10179?\\u-8638?}",
         "café “q” ЯЯz 🙂"},
        {"{\\rtf1 a{\\*\\unknown hidden{\\b deep}}b{\\stylesheet{\\s0 Normal;}}c{\\info{\\title T}}d}", "abcd"},
        {"{\\rtf1 x\\par y\\line z\\tab w\\~v\\emdash\\bullet}", "x\ny\vz\tw\u00A0v—•"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \\\\l \"top\"}{\\fldrslt here}} done}", "here done"},
        {"{\\rtf1 \\{\\}\\\\ raw\xE9}", "{}\\ rawé"},
        {"{\\rtf1 \\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row c}", "a\tb\t\nc"},
    };
    for (const auto& [rtf, text] : cases)
        EXPECT_EQ(PlainTextOf(RtfFilter().Import(rtf)), text) << rtf;
    EXPECT_EQ(LookOf(RtfFilter().Import(std::get<0>(cases[5])), "here").link, "#top");
    EXPECT_EQ(RtfFilter().Import("{\\rtf1 {\\*\\generator x;}}"), "");
    EXPECT_EQ(RtfFilter().Import(""), "");
}

TEST(RtfFilter, ARuleIsABorderUnderAParagraph)
{
    TTXDoc doc;
    doc.AddText("above");
    doc.NewParagraph();
    doc.Current().SetRule(kTXRuleWord, kTXRuleWord2);
    doc.NewParagraph();
    doc.Current().SetRule(0, 0);
    doc.AddText("below");
    const std::string rtf = Export(Written(doc));
    EXPECT_THAT(rtf, HasSubstr("\\brdrb"));
    const std::string back = RtfFilter().Import(rtf);
    const TTXDecodedDocument decoded = DecodeTXDocument(back);
    ASSERT_TRUE(decoded.IsValid());
    EXPECT_EQ(decoded.blocks[0].text, "above\n\nbelow");
    ASSERT_EQ(decoded.blocks[0].paragraphs.size(), 3u);
    EXPECT_EQ(decoded.blocks[0].FormatOf(decoded.blocks[0].paragraphs[1]).rule, kTXRuleWord);
    EXPECT_EQ(decoded.blocks[0].FormatOf(decoded.blocks[0].paragraphs[2]).rule, 0);
}

TEST(RtfFilter, JpegPicturesGoBothWays)
{
    const std::string jpeg = "\xFF\xD8\xFF\xD9";
    const std::string document =
        RtfFilter().Import("{\\rtf1 a{\\*\\shppict{\\pict\\jpegblip\\picw2\\pich2 ff d8\nff d9}}"
                           "{\\nonshppict{\\pict\\wmetafile8 0102}}b}");
    const TTXDecodedDocument decoded = DecodeTXDocument(document);
    ASSERT_TRUE(decoded.IsValid());
    EXPECT_EQ(decoded.blocks[0].text, "a\x01"
                                      "b");
    ASSERT_EQ(decoded.blocks[0].images.size(), 1u);
    EXPECT_EQ(decoded.blocks[0].images[0].data, jpeg);
    EXPECT_EQ(decoded.blocks[0].images[0].info->Type(), "jpg");
    EXPECT_THAT(Export(document), HasSubstr("{\\pict\\jpegblip\\picw2\\pich2\\picwgoal30\\pichgoal30\nFFD8FFD9\n}"));
}

TEST(RtfFilter, MalformedAndDeeplyNestedInputEndsQuickly)
{
    const auto start = std::chrono::steady_clock::now();
    std::string nested;
    for (int i = 0; i < 200000; ++i)
        nested += "{\\b\\i\\ul\\f3\\fs30 ";
    nested += "deep";
    EXPECT_THAT(PlainTextOf(RtfFilter().Import(nested)), HasSubstr("deep"));
    const std::string_view broken[] = {"{",
                                       "}}}}",
                                       "{\\rtf1\\bin999999999 x",
                                       "{\\rtf1\\u",
                                       "\\'",
                                       "{\\rtf1\\'zz}",
                                       "{\\rtf1\\fs99999999999999 x}",
                                       "{\\rtf1{\\pict\\pngblip 89504e}x}",
                                       "{\\rtf1{\\fonttbl{\\f0",
                                       "\\\\\\",
                                       "{\\rtf1\\uc-5\\u65 x}",
                                       "{\\rtf1\\cf99 x}"};
    for (const std::string_view rtf : broken)
        EXPECT_NO_THROW(RtfFilter().Import(rtf)) << rtf;
    const std::string good = Export(RichDocument(Png()));
    std::mt19937 random(11);
    for (int trial = 0; trial < 300; ++trial) {
        std::string bad = good;
        for (int flips = 0; flips < 4; ++flips)
            bad[random() % bad.size()] = "{}\\'u0 ;\"x*"[random() % 11];
        const std::string document = RtfFilter().Import(bad);
        EXPECT_TRUE(document.empty() || ValidateTXData(document) == document.size());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

} // namespace
} // namespace quillet
