/*
 * Builds MIME trees, sends them over the wire or through a binary stream, reads them back and
 * compares names, types and bytes. EveryKindOfPart supplies the tree for the two broad tests: one
 * goes through TMessData and has an outside Python reader check the wire text before parsing it
 * again, the other goes through WriteTree and ReadTree. Received files land in a directory set for
 * TMimeObject as a whole, so a TDownloadDirectory must exist before ParseInto runs and must
 * outlive the checks of saved files. The other tests take narrower rules, such as file naming,
 * line iteration and encoding codes.
 */
#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "mime_fixture.h"
#include "platform/pstream.h"
#include "platform/text.h"

#include <gmock/gmock.h>

#include <random>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr std::string_view kEnclosed = "From: Ann <ann@example.org>\r\nSubject: Inner\r\n\r\nThe inner text.\r\n";

// The size is also the seed, and the standard fixes the output of mt19937, so a given size yields
// the same bytes in every run and a failure can be repeated.
std::string Binary(size_t size)
{
    std::string bytes(size, '\0');
    std::mt19937 random(size);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// mixed(alternative(plain, html), a PDF with a non-ASCII name, an enclosed message, a large binary file, a text file)
std::unique_ptr<TMimeObject> EveryKindOfPart(const Path& largeFile, const Path& textFile)
{
    // The order of the Add calls fixes the indexes the tests use: 0 alternative, 1 PDF, 2 enclosed
    // message, 3 large file, 4 text file.
    auto tree = std::make_unique<TMimeMultipartObject>("mixed");
    auto& alternative = tree->Add(std::make_unique<TMimeMultipartObject>("alternative"));
    alternative.Add(std::make_unique<TMimeTextObject>()).SetText("Grüße, ✓\n", "Quoted-Printable");
    // The explicit length keeps the NUL at the end: 15 bytes of UTF-8 text (ü and ß take two each)
    // and the NUL make 16. The tests expect the text back without that NUL.
    alternative.Add(std::make_unique<TMimeTextObject>("html")).SetText(std::string("<p>Grüße</p>\n\0", 16), "8Bit");
    auto& pdf = tree->Add(std::make_unique<TMimeApplicationObject>("pdf"));
    // Eight printable characters and three control bytes, which gives the size 11 that the mail
    // reader must report.
    pdf.SetData("%PDF-1.4\x01\x02\x03");
    pdf.SetSuggestedName("Résumé 2026.pdf");
    pdf.SetField("Content-Description", "My résumé");
    tree->Add(std::make_unique<TMimeObject>("message", "rfc822", kEncoding7Bit)).SetData(std::string(kEnclosed));
    tree->Add(std::make_unique<TMimeApplicationObject>()).AttachFile(largeFile, "", "Base64");
    auto& text = tree->Add(std::make_unique<TMimeApplicationObject>());
    // The part is created as an application object and renamed to text/plain afterwards, so it is
    // attached as a file and yet announced as text.
    text.AttachFile(textFile, "", "Base64");
    text.SetType("text");
    text.SetSubtype("plain");
    return tree;
}

TEST(MimeObject, EveryKindOfPartSurvivesTheWireBothWays)
{
    const TScratchDirectory scratch;
    // 20 MiB, that is 20971520 bytes, so the Base64 body runs over a great many lines.
    const std::string large = Binary(20 * 1024 * 1024);
    const Path largeFile = scratch.Write("data.bin", large);
    // The byte E9 alone is not valid UTF-8. The Base64 encoding lets it travel without being read
    // as text.
    const Path textFile = scratch.Write("notes.txt", "caf\xE9\n");
    TMessData message;
    message.GetFields().SetValue("Subject", "Every part");
    message.SetMimeTree(EveryKindOfPart(largeFile, textFile));
    const std::string wire = message.ToWireText();
    // 998 is the longest line that the Internet message format allows, not counting CR LF, and
    // LongestLine leaves the CR LF out too.
    EXPECT_LE(LongestLine(wire), 998u);

    const std::string read = ReadWithMailReader(wire);
    // Builds the line the reader prints for a part without a file name: "-" stands in the place of
    // the name, then come the size in bytes and the hash. "Grüße, ✓\n" counts 13, because ü and ß
    // take two bytes and ✓ takes three.
    const auto textPart = [](std::string_view type, std::string_view text) {
        return Concat("part\t", type, "\t-\t", std::to_string(text.size()), "\t", Sha256(text));
    };
    EXPECT_THAT(read, HasSubstr(textPart("text/plain", "Grüße, ✓\n")));
    EXPECT_THAT(read, HasSubstr(textPart("text/html", "<p>Grüße</p>\n")));
    EXPECT_THAT(read,
                HasSubstr(Concat("part\tapplication/pdf\tRésumé 2026.pdf\t11\t", Sha256("%PDF-1.4\x01\x02\x03"))));
    // The reader goes into the enclosed message, so its text must follow as a part of its own,
    // directly after the line for the message.
    EXPECT_THAT(read, HasSubstr(Concat("multipart\tmessage/rfc822\n", textPart("text/plain", "The inner text.\n"))));
    EXPECT_THAT(read, HasSubstr(Concat("part\tapplication/octet-stream\tdata.bin\t", std::to_string(large.size()), "\t",
                                       Sha256(large))));
    // The match stops after the name, which leaves the size and hash of this part unchecked here.
    EXPECT_THAT(read, HasSubstr("part\ttext/plain\tnotes.txt\t"));
    EXPECT_THAT(read, HasSubstr("defects\t0"));

    // Must come before ParseInto, which saves the received parts while it reads.
    const TDownloadDirectory downloads;
    TMessData back;
    ParseInto(back, wire);
    // The tree is dereferenced right below, so the test has to stop here if there is none. The
    // count is asserted for the same reason, since indexes up to 4 follow.
    ASSERT_TRUE(back.IsMime());
    const TMimeObject& tree = *back.GetMimeTree();
    ASSERT_EQ(tree.GetCount(), 5u);
    const TMimeObject& alternative = tree.GetPart(0);
    EXPECT_TRUE(alternative.IsType("multipart", "alternative"));
    EXPECT_EQ(alternative.GetPart(0).GetText(), "Grüße, ✓\n");
    EXPECT_EQ(alternative.GetPart(1).GetText(), "<p>Grüße</p>\n");
    EXPECT_EQ(alternative.GetPart(1).GetParameter("charset"), "utf-8");

    const TMimeObject& pdf = tree.GetPart(1);
    EXPECT_EQ(pdf.GetFilePath(), downloads / "Résumé 2026.pdf");
    EXPECT_EQ(pdf.GetName(), (downloads / "Résumé 2026.pdf").string());
    EXPECT_EQ(pdf.GetDescription(), "My résumé");
    EXPECT_TRUE(pdf.IsAttachment());
    EXPECT_EQ(pdf.GetData(), "%PDF-1.4\x01\x02\x03");
    EXPECT_FALSE(IsExecutable(pdf.GetFilePath()));

    const TMimeObject& enclosed = tree.GetPart(2);
    EXPECT_TRUE(enclosed.IsType("message", "rfc822"));
    // The enclosed message was sent without a name, and this is the one it gets.
    EXPECT_EQ(enclosed.GetFilePath(), downloads / "message.eml");
    TMessData inner;
    ParseInto(inner, enclosed.GetData());
    EXPECT_EQ(inner.GetFields().GetValue("Subject"), "Inner");
    EXPECT_EQ(inner.GetText(), "The inner text.\n");

    EXPECT_EQ(tree.GetPart(3).GetFilePath(), downloads / "data.bin");
    // Compared inside EXPECT_TRUE, so that a mismatch does not print 20 MiB of bytes twice.
    EXPECT_TRUE(ReadFile(tree.GetPart(3).GetFilePath()) == large);
    EXPECT_EQ(tree.GetPart(4).GetFilePath(), downloads / "notes.txt");
    EXPECT_TRUE(tree.GetPart(4).IsAttachment());

    // A second copy of the message finds those names taken.
    TMessData again;
    // The directory still holds the files of the first parse. The number goes before the
    // extension, so the file keeps its kind.
    ParseInto(again, wire);
    EXPECT_EQ(again.GetMimeTree()->GetPart(1).GetFilePath(), downloads / "Résumé 2026-1.pdf");
}

TEST(MimeObject, ANamelessPartIsSavedUnderANameThatKeepsAPicturesKind)
{
    const TDownloadDirectory downloads;
    TMessData message;
    // Neither part has a name. The image takes its extension from the subtype, in lower case
    // although the field says PNG, and the other part falls back to TMP.DAT. The Content-ID plays
    // no part in the name.
    ParseInto(message, "MIME-Version: 1.0\nContent-Type: multipart/related; boundary=b\n\n--b\n"
                       "Content-Type: image/PNG\nContent-ID: <partImage1>\nContent-Transfer-Encoding: base64\n\n"
                       "iVBORw0K\n--b\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n"
                       "AAEC\n--b--\n");
    ASSERT_TRUE(message.IsMime());
    EXPECT_EQ(message.GetMimeTree()->GetPart(0).GetFilePath(), downloads / "TMP.png");
    EXPECT_EQ(message.GetMimeTree()->GetPart(1).GetFilePath(), downloads / "TMP.DAT");
}

TEST(MimeObject, ATreeStreamsWholeAndAShortStreamFails)
{
    const TScratchDirectory scratch;
    auto tree = EveryKindOfPart(scratch.Write("data.bin", "small"), scratch.Write("notes.txt", "text"));
    tree->SetParameter("x-note", "kept");
    // Three bytes from offset 1 of "small" are "mal", which is what the copy must hold. The part
    // refers to a block inside a file, so this also covers content that does not start at the
    // beginning.
    tree->GetPart(3).SetDataFromFileBlock(scratch / "data.bin", 1, 3);
    opstream out;
    tree->WriteTree(out);
    const std::string bytes = out.TakeBlock();

    ipstream in(bytes);
    const auto read = TMimeObject::ReadTree(in);
    // Nothing may be left over: a tree has to read exactly as many bytes as it wrote, or whatever
    // follows it in a stream would be misread.
    EXPECT_EQ(in.Remaining(), 0u);
    // Set as "x-note" and asked for as "X-NOTE": parameter names ignore case.
    EXPECT_EQ(read->GetParameter("X-NOTE"), "kept");
    ASSERT_EQ(read->GetCount(), 5u);
    EXPECT_EQ(read->GetPart(0).GetPart(1).GetText(), "<p>Grüße</p>\n");
    EXPECT_EQ(read->GetPart(1).GetSuggestedName(), "Résumé 2026.pdf");
    EXPECT_EQ(read->GetPart(1).GetDescription(), "My résumé");
    EXPECT_EQ(read->GetPart(3).GetData(), "mal");
    // Cuts within the first field, in the middle and one byte before the end. Even the last must
    // throw, rather than return a tree that lacks its final byte.
    for (size_t cut : {size_t{1}, bytes.size() / 2, bytes.size() - 1}) {
        ipstream shortStream(std::string_view(bytes).substr(0, cut));
        EXPECT_THROW(TMimeObject::ReadTree(shortStream), TStreamError) << cut;
    }
}

TEST(MimeObject, ATextKeptInMemoryKeepsItsName)
{
    TMessData received;
    // The reader reports 2 bytes for "hi", because the line break before a boundary belongs to the
    // boundary and not to the content.
    ParseInto(received, "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=x\n\n--x\n"
                        "Content-Type: text/plain; name=\"notes.txt\"\nContent-Disposition: attachment\n\nhi\n--x--\n");
    ASSERT_TRUE(received.IsMime());
    EXPECT_TRUE(received.GetMimeTree()->GetPart(0).GetFilePath().empty());
    EXPECT_THAT(ReadWithMailReader(received.ToWireText()), HasSubstr("part\ttext/plain\tnotes.txt\t2\t"));
}

TEST(MimeObject, PartsAreIteratedLineByLine)
{
    TMimeTextObject text;
    text.SetText("one\ntwo\n", "7Bit");
    std::vector<std::string> lines;
    // Each line is copied into a string before the next call to Next. The header comes first, then
    // the empty line, then the body without its line breaks.
    for (TMimeObjectIterator line(text); line.HasMore();)
        lines.emplace_back(line.Next());
    EXPECT_THAT(lines, ElementsAre("Content-Type: text/plain; charset=us-ascii", "Content-Transfer-Encoding: 7bit", "",
                                   "one", "two"));
}

TEST(MimeObject, TheBodyObjectStreamsTheContentOrIsNull)
{
    const TScratchDirectory scratch;
    TMimeApplicationObject part;
    EXPECT_EQ(part.GetBodyObject(), nullptr);
    part.SetData("in memory");
    EXPECT_EQ(part.GetDataSize(), 9u);
    auto stream = part.GetBodyObject();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*stream), {}), "in memory");
    // Replaces the content held in memory by four bytes from offset 3 of the file, "3456".
    part.SetDataFromFileBlock(scratch.Write("block", "0123456789"), 3, 4);
    EXPECT_EQ(part.GetDataSize(), 4u);
    EXPECT_EQ(part.GetData(), "3456");
    // Attaching a file that does not exist goes through without an exception. It shows on reading:
    // GetBodyObject answers null, GetData throws.
    part.AttachFile(scratch / "missing", "", "Base64");
    EXPECT_EQ(part.GetBodyObject(), nullptr);
    EXPECT_THROW(part.GetData(), TMimeError);
}

TEST(MimeObject, EncodingNamesAndCodes)
{
    const std::pair<int16_t, std::string_view> cases[] = {
        {kEncoding7Bit, "7Bit"},     {kEncodingQuotedPrintable, "Quoted-Printable"},
        {kEncodingBase64, "Base64"}, {kEncodingBinHex, "Mac-Binhex40"},
        {kEncoding8Bit, "8Bit"},     {kEncodingBinary, "binary"}};
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(GetEncodingName(code), name);
        // The upper-case name must lead back to the same code, so the lookup ignores case.
        EXPECT_EQ(GetEncodingCode(ToUpper(name)), code);
    }
    EXPECT_EQ(GetEncodingName(1), "8Bit");
    // A name that matches no encoding gives 0.
    EXPECT_EQ(GetEncodingCode("None"), 0);
}

TEST(MimeObject, ApplicationTypesAreFoundByExtension)
{
    // The table of types is shared by the whole program, so it is emptied first to make the count
    // below exact, and again at the end for the tests that follow.
    TMimeApplicationObject::ClearTypes();
    TMimeApplicationObject::RegisterType("octet-stream", "", "Any Binary data");
    TMimeApplicationObject::RegisterType("postscript", "PS", "Postscript files");
    EXPECT_EQ(TMimeApplicationObject::GetTypeCount(), 2u);
    EXPECT_EQ(TMimeApplicationObject::GetTypeEntry(1).description, "Postscript files");
    EXPECT_EQ(TMimeApplicationObject::FindSubtypeForFile("/tmp/plot.ps"), "postscript");
    // The entry registered with an empty extension is no catch-all: a file without an extension
    // finds nothing.
    EXPECT_EQ(TMimeApplicationObject::FindSubtypeForFile("/tmp/noextension"), "");
    TMimeApplicationObject::ClearTypes();
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

TEST(MimeObjectReader, APartComesBackFromItsFieldsAndLines)
{
    auto tree = std::make_unique<TMimeMultipartObject>("mixed");
    tree->Add(std::make_unique<TMimeTextObject>()).SetText("Grüße\n", "Quoted-Printable");
    tree->Add(std::make_unique<TMimeApplicationObject>()).SetData("\x01\x02 bytes");
    TMessFields fields;
    TMimeObjectIterator lines(*tree);
    // Takes the header up to the empty line and drops that line. The same iterator then stands at
    // the first body line, where the loop below goes on.
    for (std::string_view line = lines.Next(); !line.empty(); line = lines.Next())
        fields.AddLine(line);
    TMimeObjectReader reader(fields);
    while (lines.HasMore())
        reader.AddLine(lines.Next());
    const auto read = reader.Finish();
    ASSERT_EQ(read->GetCount(), 2u);
    EXPECT_EQ(read->GetPart(0).GetText(), "Grüße\n");
    EXPECT_EQ(read->GetPart(1).GetData(), "\x01\x02 bytes");

    // With no fields at all the lines are taken as plain text, and each gets its line break back.
    TMimeObjectReader plain(TMessFields{});
    plain.AddLine("just text");
    EXPECT_EQ(plain.Finish()->GetText(), "just text\n");
}

} // namespace
} // namespace quillet
