/*
 * Builds documents with TTXDoc, writes them and checks the bytes, either at fixed offsets or
 * through DecodeTXDocument. Some tests pin the layout and the numbering of runs, paragraphs,
 * formats and fields; others cover pictures, automatic links, the split into blocks and the
 * refusal of damaged data. Positions in the text count from 1, as do font and format numbers,
 * while RunIndexAt returns an index from 0. A change to the layout moves the offsets in several
 * tests at once.
 */
#include "platform/bytes.h"
#include "richtext/tx_document.h"
#include "richtext/tx_format.h"
#include "richtext/tx_plain_text.h"
#include "richtext/tx_writers.h"
#include "support/scratch.h"
#include "tx_inspect.h"

#include <QImage>
#include <QString>

#include <gmock/gmock.h>

#include <random>

namespace quillet {
namespace {

using testing::ElementsAre;

uint16_t Word(std::string_view bytes, size_t at)
{
    return LoadLittle<uint16_t>(bytes.data() + at);
}

uint32_t Long(std::string_view bytes, size_t at)
{
    return LoadLittle<uint32_t>(bytes.data() + at);
}

TEST(TXDocument, AWordIsOneBlockLaidOutByteForByte)
{
    TTXDoc doc;
    doc.AddText("hi");
    const std::string bytes = Written(doc);

    // The document header takes 14 bytes, and the first block begins right after it. The block
    // opens with the text length, then the text and a zero byte: 14 + 4 + 3 = 21, where its tables
    // start.
    EXPECT_EQ(Word(bytes, 0), 430);
    EXPECT_EQ(Word(bytes, 2), 1);
    EXPECT_EQ(Long(bytes, 4), 14u);
    EXPECT_EQ(Long(bytes, 14), 2u);
    EXPECT_EQ(bytes.substr(18, 3), std::string("hi\0", 3));
    const size_t header = 21;
    // The size does not count its own four bytes. The tables are a header of 22 bytes with the
    // size in it, a run of 20, a font of 50, a paragraph of 6 and a format of 62: 160 in all, or 4
    // + 156.
    EXPECT_EQ(Long(bytes, header), 156u);
    EXPECT_EQ(bytes.size(), header + 4 + 156);
    const size_t run = header + 22;
    EXPECT_EQ(Word(bytes, run), 1);     // font 1
    EXPECT_EQ(Word(bytes, run + 2), 1); // start
    EXPECT_EQ(Word(bytes, run + 4), 2); // length
    EXPECT_EQ(Long(bytes, run + 8), kTXDefaultColour);
    const size_t font = run + 20;
    EXPECT_EQ(Word(bytes, font), 240); // the untouched initial font
    EXPECT_EQ(Word(bytes, font + 8), 400);
    EXPECT_EQ(bytes[font + 13], 1);
    EXPECT_EQ(bytes.substr(font + 18, 6), std::string("Arial\0", 6));
    const size_t paragraph = font + 50;
    EXPECT_EQ(Word(bytes, paragraph), 1);
    EXPECT_EQ(Word(bytes, paragraph + 2), 1);
    EXPECT_EQ(Word(bytes, paragraph + 4), 3); // no line feed: L + 1
    const size_t format = paragraph + 6;
    EXPECT_EQ(Word(bytes, format + 12), 100);
    // Each of the 14 tab stops is one byte and a position word, from 360 up to 5040. With the 20
    // bytes before them they make the 62 of a format.
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(bytes[format + 20 + 3 * k], 1);
        EXPECT_EQ(Word(bytes, format + 21 + 3 * k), 360 * (k + 1));
    }
    EXPECT_EQ(ValidateTXData(bytes), bytes.size());
}

TEST(TXDocument, ParagraphsRunsAndFormats)
{
    TTXDoc doc;
    doc.AddText("a");
    doc.NewParagraph();
    doc.Current().AlignCentre();
    doc.AddText("b");
    doc.NewParagraph();
    doc.Current().AlignLeft();
    doc.AddText("c");
    const std::string bytes = Written(doc);
    const TTXDecodedDocument decoded = DecodeTXDocument(bytes);
    ASSERT_TRUE(decoded.IsValid());
    const TTXDecodedBlock& block = decoded.blocks.at(0);
    EXPECT_EQ(block.text, "a\nb\nc");
    ASSERT_EQ(block.paragraphs.size(), 3u);
    // A stop is inclusive and counts the line feed, so `a` ends at 2. The last paragraph has no
    // line feed and stops one past the text: 5 + 1 = 6.
    EXPECT_EQ(block.paragraphs[0].wPgStop, 2);
    EXPECT_EQ(block.paragraphs[1].wPgStart, 3);
    EXPECT_EQ(block.paragraphs[2].wPgStop, 6);
    EXPECT_EQ(block.formats.size(), 2u); // left, centred, left again shares the first
    EXPECT_EQ(block.FormatOf(block.paragraphs[1]).alignment, kTXAlignCentre);
    EXPECT_EQ(block.paragraphs[2].wPgNum, 1);
}

TEST(TXDocument, NeighbouringRunsOfOneLookAreWrittenAsOne)
{
    TTXDoc doc;
    doc.Current().SetBold(true);
    doc.AddText("ab");
    // Off and on again with no text in between leaves no run behind, so `cd` joins the run of
    // `ab`.
    doc.Current().SetBold(false);
    doc.Current().SetBold(true);
    doc.AddText("cd");
    doc.BeginField(kTXHyperlink, "x");
    doc.AddText("ef");
    doc.AddField(doc.EndField(), kTXHyperlink, "x");
    const std::string bytes = Written(doc);
    const TTXDecodedDocument decoded = DecodeTXDocument(bytes);
    ASSERT_TRUE(decoded.IsValid());
    const auto& runs = decoded.blocks[0].runs;
    // `ef` has the same font, but it belongs to a field and so needs a run of its own.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].length, 4);
    EXPECT_EQ(runs[1].field, 1);
    EXPECT_EQ(runs[1].fieldFlag, kTXWrittenFieldFlag);
}

TEST(TXDocument, RunsAreFoundByPosition)
{
    TTXDoc doc;
    EXPECT_EQ(doc.Current().RunIndexAt(1), -1);
    doc.AddText("ab");
    doc.Current().SetBold(true);
    doc.AddText("cd");
    // The text is four characters long, so positions 0 and 5 lie outside it and give -1.
    const std::pair<size_t, int> cases[] = {{0, -1}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, -1}};
    for (const auto& [position, run] : cases)
        EXPECT_EQ(doc.Current().RunIndexAt(position), run) << position;
}

TEST(TXDocument, WriterChecksFailAfterTheBlockHeader)
{
    // A document without text cannot be written; the exception names the check that failed.
    TTXDoc empty;
    std::string bytes;
    try {
        Written(empty);
        FAIL();
    } catch (const TTXWriteError& error) {
        EXPECT_STREQ(error.what(), "tb.wFontBlocks failed");
    }
    TTXDoc spaced;
    spaced.Current().Paragraph().wLSpace = 150;
    spaced.AddText("x");
    // Closed and written by hand, because the bytes made before the failure are measured below,
    // and Written would lose them when the exception leaves it.
    spaced.CloseDocument();
    EXPECT_THROW(
        {
            try {
                // The inner handler checks the message and throws again, so that EXPECT_THROW
                // still sees the exception.
                spaced.Write(bytes);
            } catch (const TTXWriteError& error) {
                EXPECT_STREQ(error.what(), "p->wLSpace == 100 failed");
                throw;
            }
        },
        TTXWriteError);
    // Everything up to the paragraph record is already in the output when the check fails; the
    // format is not.
    EXPECT_EQ(bytes.size(), 14 + 4 + 2 + 22 + 20 + 50 + 6u);
}

TEST(TXDocument, FilterNamesAndImageRecords)
{
    EXPECT_EQ(FilterNameForType("TIFF"), "tx_tif.flt");
    EXPECT_EQ(FilterNameForType("bmp"), "tx_bmp.flt");
    EXPECT_EQ(FilterNameForType("png"), "");

    TTXDoc doc;
    doc.AddText("a");
    doc.AddImage("  /pictures/logo.gif ", "gif", 96, 48);
    doc.AddImage("", "png", 1, 1, "PNGDATA");
    const std::string bytes = Written(doc);
    const TTXDecodedDocument decoded = DecodeTXDocument(bytes);
    ASSERT_TRUE(decoded.IsValid());
    const TTXDecodedBlock& block = decoded.blocks[0];
    EXPECT_EQ(block.text, "a\x01\x01");
    ASSERT_EQ(block.images.size(), 2u);
    // 96 pixels at 15 units each make 1440.
    EXPECT_EQ(block.images[0].width, 1440);
    EXPECT_EQ(block.images[0].height, 720);
    const TTXObjectImageInfo& file = *block.images[0].info;
    EXPECT_FALSE(file.IsInline());
    EXPECT_EQ(file.Type(), "gif");
    EXPECT_EQ(file.FileName(), "/pictures/logo.gif");
    EXPECT_EQ(file.FilterName(), "tx_gif.flt");
    // 24 fixed bytes, then the trimmed file name and the filter name, each with a zero byte: 18 +
    // 1 and 10 + 1.
    EXPECT_EQ(file.ByteCount(), 24u + 19 + 11);
    EXPECT_EQ(file.DataSize(), 0u);
    const TTXObjectImageInfo& held = *block.images[1].info;
    EXPECT_TRUE(held.IsInline());
    EXPECT_EQ(held.FilterName(), "");
    EXPECT_EQ(held.DataSize(), 7u);
    EXPECT_EQ(block.images[1].data, "PNGDATA");

    // One byte short of the fixed part, so it does not count as a record at all.
    EXPECT_EQ(TTXObjectImageInfo(std::string(23, 'x')).ByteCount(), 0u);
}

TEST(TXDocument, APictureWithoutASizeIsMeasured)
{
    TScratchDirectory scratch;
    const Path file = scratch / "wide.png";
    ASSERT_TRUE(QImage(48, 24, QImage::Format_RGB32).save(QString::fromStdString(file.string()), "PNG"));
    TTXDoc doc;
    // A size of 0 by 0 has the picture measured from its file: 48 by 24 pixels give 720 by 360. A
    // file that is not a picture keeps a width of 0 and does not stop the document from being
    // written.
    doc.AddImage(file.string(), "png", 0, 0);
    doc.AddImage(scratch.Write("broken.png", "not a picture").string(), "png", 0, 0);
    const std::string bytes = Written(doc);
    const TTXDecodedDocument decoded = DecodeTXDocument(bytes);
    ASSERT_TRUE(decoded.IsValid());
    EXPECT_EQ(decoded.blocks[0].images[0].width, 720);
    EXPECT_EQ(decoded.blocks[0].images[0].height, 360);
    EXPECT_EQ(decoded.blocks[0].images[1].width, 0);
}

TEST(TXDocument, AFieldRecordCountsItsName)
{
    TTXDoc doc;
    doc.BeginField(kTXHyperlink, "http://a.b");
    doc.AddText("x");
    // The name given here is the one that is written, not the one given to BeginField.
    doc.AddField(doc.EndField(), kTXHyperlink, "ftp://h/a/b");
    const std::string bytes = Written(doc);
    // The record is 18 fixed bytes and the name with its zero byte: 18 + 12 = 30. The byte count
    // covers what comes after it, two words and the name: 2 + 2 + 12 = 16.
    const size_t field = bytes.size() - 30;
    EXPECT_EQ(Word(bytes, field), 1);
    EXPECT_EQ(Long(bytes, field + 10), 16u);
    EXPECT_EQ(Word(bytes, field + 14), 1);
    EXPECT_EQ(Word(bytes, field + 16), kTXHyperlink);
    EXPECT_EQ(bytes.substr(field + 18), std::string("ftp://h/a/b\0", 12));
}

TEST(TXDocument, WebAddressesBecomeLinks)
{
    const auto linked = [](std::initializer_list<std::string_view> pieces) {
        TTXDoc doc;
        for (const std::string_view piece : pieces)
            doc.AddText(piece);
        const std::string bytes = Written(doc);
        std::vector<std::string> names;
        const TTXDecodedDocument decoded = DecodeTXDocument(bytes);
        for (const TTXDecodedField& field : decoded.blocks.at(0).fields)
            names.push_back(field.name);
        return names;
    };
    EXPECT_THAT(linked({"see ftp://x.y/ now"}), ElementsAre("ftp://x.y/"));
    // An address may be spread over several AddText calls and is linked once a character that ends
    // it arrives. Here `)` does so and stays outside the link; in the next case nothing follows,
    // and closing the document does not make a link either.
    EXPECT_THAT(linked({"see ftp:/", "/x", ".y", ")"}), ElementsAre("ftp://x.y"));
    EXPECT_THAT(linked({"ftp://a"}), ElementsAre());
    EXPECT_THAT(linked({"a1://b "}), ElementsAre());
    EXPECT_THAT(linked({"http://a/ http://b/ "}), ElementsAre("http://a/"));

    TTXDoc doc;
    doc.AddText("see ftp://x.y/ now");
    const std::string bytes = Written(doc);
    const TLook link = LookOf(bytes, "ftp");
    EXPECT_EQ(link.link, "ftp://x.y/");
    EXPECT_EQ(link.colour, kTXLinkColour);
    EXPECT_TRUE(link.underline);
    EXPECT_EQ(LookOf(bytes, "/ now").link, "ftp://x.y/");
    EXPECT_EQ(LookOf(bytes, " now").link, "");
    EXPECT_FALSE(LookOf(bytes, "see").underline);
}

TEST(TXDocument, AnAddressInsideAnOpenFieldIsNotLinkedAgain)
{
    TTXDoc doc;
    doc.BeginField(kTXHyperlink, "mailto:x");
    // A run has room for one field number, so while a field is open an address in its text gets no
    // link of its own.
    doc.AddText("http://inside/ ");
    doc.AddField(doc.EndField(), kTXHyperlink, "mailto:x");
    doc.AddText("after http://outside/ ");
    const std::string bytes = Written(doc);
    const TTXDecodedDocument decoded = DecodeTXDocument(bytes);
    ASSERT_TRUE(decoded.IsValid());
    const auto& fields = decoded.blocks[0].fields;
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].name, "mailto:x");
    EXPECT_EQ(fields[1].name, "http://outside/");
    EXPECT_NE(fields[0].number, fields[1].number);
}

TEST(TXDocument, BlocksSplitAtParagraphsAndInsideLongOnes)
{
    TTXDoc doc;
    doc.AddText(std::string(15360, 'a'));
    doc.BeginField(kTXHyperlink, "x");
    doc.AddText("link");
    doc.AddField(doc.EndField(), kTXHyperlink, "x");
    doc.NewParagraph();
    doc.AddText("second");
    doc.BeginField(kTXHyperlink, "y");
    doc.AddText("again");
    doc.AddField(doc.EndField(), kTXHyperlink, "y");
    const std::string bytes = Written(doc);
    const TTXDecodedDocument decoded = DecodeTXDocument(bytes);
    ASSERT_TRUE(decoded.IsValid());
    ASSERT_EQ(decoded.blocks.size(), 2u);
    // 15360 + 4 characters, and the stop is one more. Positions begin at 1 again in the second
    // block.
    EXPECT_EQ(decoded.blocks[0].paragraphs.back().wPgStop, 15365);
    EXPECT_EQ(decoded.blocks[1].text, "secondagain");
    EXPECT_EQ(decoded.blocks[1].paragraphs[0].wPgStart, 1);
    EXPECT_EQ(decoded.blocks[0].fields.at(0).number, 1);
    EXPECT_EQ(decoded.blocks[1].fields.at(0).number, 2); // field numbers go on

    // One paragraph far longer than a block, in a script of several bytes for each character.
    TTXDoc huge;
    std::string text;
    // 80000 letters of two bytes each make 160000 bytes, so a block of odd size would have cut a
    // letter in half.
    for (int i = 0; i < 40000; ++i)
        text += "Жй";
    huge.BeginField(kTXHyperlink, "http://long/");
    huge.AddText(text);
    huge.AddField(huge.EndField(), kTXHyperlink, "http://long/");
    const std::string hugeBytes = Written(huge);
    const TTXDecodedDocument long_ = DecodeTXDocument(hugeBytes);
    ASSERT_TRUE(long_.IsValid());
    ASSERT_EQ(long_.blocks.size(), 3u);
    std::string joined;
    for (const TTXDecodedBlock& block : long_.blocks) {
        EXPECT_LE(block.text.size(), TTXDoc::kMaxBlockText);
        EXPECT_EQ(block.text.size() % 2, 0u); // no character is cut
        ASSERT_EQ(block.fields.size(), 1u);   // the link goes on in every block
        EXPECT_EQ(block.fields[0].name, "http://long/");
        joined += block.text;
    }
    // The splits fall inside one paragraph, so no line feed may appear where the pieces meet.
    EXPECT_EQ(joined, text);
}

TEST(TXDocument, TheCheckRefusesWhatPointsOutside)
{
    TTXDoc doc;
    doc.AddText("ab");
    doc.BeginField(kTXHyperlink, "x");
    doc.AddText("cd");
    doc.AddField(doc.EndField(), kTXHyperlink, "x");
    const std::string good = Written(doc);
    ASSERT_EQ(ValidateTXData(good), good.size());
    // The offsets follow from the layout: 14 bytes of document header, 4 of text length, `abcd`
    // with its zero byte, then the block header, two runs, one font and the paragraph.
    const size_t header = 14 + 4 + 5;
    const size_t runs = header + 22;
    const size_t paragraphs = runs + 2 * 20 + 50;
    // Each entry puts a bad value over a number in a good document, such as a run start of 0 where
    // positions begin at 1, or a paragraph stop of 7 where four characters allow 5 at most.
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
        int width;
    } faults[] = {
        {"block count", 2, 2, 2},
        {"first block", 4, 0xFFFF, 4},
        {"text length", 14, 60, 4},
        {"size word", header, 500, 4},
        {"font count", header + 4, 9, 2},
        {"font number", runs, 3, 2},
        {"run start", runs + 2, 0, 2},
        {"run length", runs + 4, 9, 2},
        {"field of a run", runs + 20 + 12, 7, 2},
        {"paragraph format", paragraphs, 2, 2},
        {"paragraph stop", paragraphs + 4, 7, 2},
        {"field byte count", good.size() - 8, 0xFFFFFF, 4},
    };
    for (const auto& fault : faults) {
        std::string bad = good;
        if (fault.width == 2)
            StoreLittle(bad.data() + fault.offset, static_cast<uint16_t>(fault.value));
        else
            StoreLittle(bad.data() + fault.offset, fault.value);
        uint32_t value = 0;
        // A fault gives a nonzero code here and a size of 0 below, whereas a good document gives
        // its full length.
        EXPECT_NE(CheckTXDocument(bad, value), 0u) << fault.what;
        EXPECT_EQ(ValidateTXData(bad), 0u) << fault.what;
    }
    EXPECT_EQ(ValidateTXData(""), 0u);
    EXPECT_EQ(ValidateTXData(good.substr(0, 14)), 0u);
}

TEST(TXDocument, DamagedDocumentsNeverCrashTheDecoder)
{
    TTXDoc doc;
    doc.AddText("some text http://x.y/ more");
    doc.AddImage("/a.gif", "gif", 10, 10);
    doc.NewParagraph();
    doc.AddText("end");
    const std::string good = Written(doc);
    // Every shorter prefix has to be refused, or a document cut short could pass for a whole one.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_EQ(ValidateTXData(good.substr(0, length)), 0u) << length;
    // The seed is fixed, so a failing trial comes back on each run.
    std::mt19937 random(7);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string bad = good;
        for (int flips = 0; flips < 3; ++flips)
            bad[random() % bad.size()] = static_cast<char>(random());
        const TTXDecodedDocument decoded = DecodeTXDocument(bad);
        // Run starts count from 1, so start plus length may reach one past the size: 1 + 2 = 3 for
        // a run over `ab`.
        for (const TTXDecodedBlock& block : decoded.blocks)
            for (const TTXFontBlock& run : block.runs)
                EXPECT_LE(size_t{run.start} + run.length, block.text.size() + 1);
        // What the check lets through, however odd, the walker and the plain text take in their stride.
        TTXDocExternals externals;
        std::string html;
        std::string enriched;
        ConvertTXToHTML(html, bad, externals);
        ConvertTXToEnriched(enriched, bad, externals);
        EXPECT_LE(PlainTextOf(bad).size(), bad.size());
    }
}

} // namespace
} // namespace quillet
