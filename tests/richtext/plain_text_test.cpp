/*
 * Checks the plain text of a TX document, taken with PlainTextOf and through streams over memory,
 * part of a file and another stream. TwoBlocks builds the document they share, and each stream has
 * to give the same text as PlainTextOf.
 */
#include "platform/bytes.h"
#include "richtext/tx_document.h"
#include "richtext/tx_plain_text.h"
#include "support/scratch.h"
#include "tx_inspect.h"

#include <gmock/gmock.h>

#include <sstream>

namespace quillet {
namespace {

/// Two blocks, "ab" then "cd" with a link, a picture and a rule.
std::string TwoBlocks()
{
    TTXDoc doc;
    // One byte more than kBlockSplit, so that the new paragraph begins a second block.
    doc.AddText(std::string(TTXDoc::kBlockSplit + 1, 'x'));
    doc.NewParagraph();
    doc.BeginField(kTXHyperlink, "http://a/");
    doc.AddText("cd");
    doc.AddField(doc.EndField(), kTXHyperlink, "http://a/");
    doc.AddImage("/p.gif", "gif", 4, 4);
    doc.AddText("\x0C");
    return Written(doc);
}

std::string ReadAll(std::istream& stream)
{
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

TEST(PlainText, TheBlocksTextsWithoutTheirTables)
{
    const std::string document = TwoBlocks();
    const std::string expected = std::string(TTXDoc::kBlockSplit + 1, 'x') + "\ncd\x01\x0C";
    EXPECT_EQ(PlainTextOf(document), expected);
    txhmemstream memory(document);
    EXPECT_EQ(ReadAll(memory), expected);

    txhmemstream seeking(document);
    // The x's fill offsets 0 to kBlockSplit and the line feed comes next, which puts `c` at
    // kBlockSplit + 2.
    seeking.seekg(static_cast<std::streamoff>(TTXDoc::kBlockSplit + 2));
    EXPECT_EQ(seeking.get(), 'c');
    seeking.seekg(-1, std::ios_base::end);
    EXPECT_EQ(seeking.get(), '\x0C');
    seeking.seekg(-2, std::ios_base::cur);
    EXPECT_EQ(seeking.get(), '\x01');
    EXPECT_EQ(seeking.tellg(), static_cast<std::streamoff>(expected.size() - 1));
}

TEST(PlainText, StreamsOverAFileAndAnotherStream)
{
    const std::string document = TwoBlocks();
    TScratchDirectory scratch;
    const Path file = scratch.Write("memo", "HEAD" + document + "TAIL");
    // Starts after the four bytes of HEAD, and the length keeps TAIL out.
    txfstream fromFile(file, 4, document.size());
    EXPECT_EQ(ReadAll(fromFile), PlainTextOf(document));
    txfstream missing(scratch / "none", 0, 100);
    EXPECT_EQ(ReadAll(missing), "");

    std::istringstream source("..." + document);
    txstream fromStream(source, 3);
    EXPECT_EQ(ReadAll(fromStream), PlainTextOf(document));
}

TEST(PlainText, ADamagedDocumentGivesItsWholeBlocks)
{
    std::string document = TwoBlocks();
    // Byte 2 holds the block count. Claiming five blocks where there are two costs no text.
    StoreLittle(document.data() + 2, uint16_t{5});
    EXPECT_EQ(PlainTextOf(document), PlainTextOf(TwoBlocks()));
    const std::string cut = document.substr(0, document.size() - 10);
    // The cut falls in the second block, which is dropped whole, along with the line feed before
    // it.
    EXPECT_EQ(PlainTextOf(cut), std::string(TTXDoc::kBlockSplit + 1, 'x'));
    EXPECT_EQ(PlainTextOf("garbage"), "");
    txhmemstream empty("");
    EXPECT_EQ(empty.get(), std::char_traits<char>::eof());
}

} // namespace
} // namespace quillet
