/*
 * Takes messages through TMessData in both directions: ParseInto fills one from received text,
 * setters build one directly, and ToWireText writes it for sending. Text is held as UTF-8 with
 * bare line feeds, while the wire form uses CRLF. Several tests parse the written text again or
 * hand it to ReadWithMailReader, whose listing of headers, parts and defects they search. The
 * others cover moving, resetting, file blocks and attachments that cannot be read.
 */
#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "mime_fixture.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(MessData, APlainMessageGoesOutAsItCameWithoutPrivateOrBlindFields)
{
    TMessData message;
    ParseInto(message, "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nBcc: carol@example.org\r\n"
                       "Subject: Lunch\r\n_to: 12\r\n\r\nSee you at noon.\r\n.\r\n..dots stay\r\n");
    EXPECT_FALSE(message.IsMime());
    // Lines that begin with a dot pass unchanged in both directions; neither ParseInto nor
    // ToWireText adds or removes dots.
    EXPECT_EQ(message.GetText(), "See you at noon.\n.\n..dots stay\n");
    // Bcc is kept in the fields, where the program can still read it, and is left out only when
    // the message is written. The private _to is already refused on reading.
    EXPECT_EQ(message.GetFields().GetValue("bcc"), "carol@example.org");
    EXPECT_FALSE(message.GetFields().HasValue("_to"));

    message.SetRecordNumber(12);
    message.SetCabinetCode("_OUT");
    TMessData moved = std::move(message);
    EXPECT_EQ(moved.GetRecordNumber(), 12);
    EXPECT_EQ(moved.GetCabinetCode(), "_OUT");

    // This private field is set by the program and not received, so the check below shows that
    // ToWireText leaves such fields out by itself.
    moved.GetFields().SetValue("_cc", "14");
    EXPECT_EQ(moved.ToWireText(), "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: Lunch\r\n\r\n"
                                  "See you at noon.\r\n.\r\n..dots stay\r\n");
}

TEST(MessData, UndeclaredEightBitTextIsReadAsUtf8ElseAsWindows1252)
{
    // The first body is valid UTF-8 and is read as such. The second is not, so it is taken as
    // Windows-1252, where bytes 93 and 94 are curly quotes. Subject and body follow the same rule.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"caf\xC3\xA9 \xE2\x9C\x93", "café ✓"},
        {"caf\xE9 \x93quoted\x94", "café “quoted”"},
    };
    for (const auto& [body, text] : cases) {
        TMessData message;
        ParseInto(message, Concat("Subject: ", body, "\n\n", body, "\n"));
        EXPECT_EQ(message.GetText(), Concat(text, "\n"));
        EXPECT_EQ(message.GetFields().GetValue("Subject"), text);
    }
}

TEST(MessData, DeclaredCharsetsBecomeUtf8AndAMailReaderReadsThemBack)
{
    struct TCase {
        std::string_view charset;
        std::string_view encoding;
        std::string_view body;
        std::string_view text;
    };
    // The name x-unknown stands for no charset, so its body is read like undeclared text and byte
    // E9 becomes é.
    const TCase cases[] = {
        {"koi8-r", "8bit", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
        {"iso-8859-1", "quoted-printable", "caf=E9 cr=E8me", "café crème"},
        {"iso-2022-jp", "base64", "GyRCJDMkcyRLJEEkTxsoQgo=", "こんにちは"},
        {"utf-8", "8bit", "\xE2\x9C\x93 na\xC3\xAFve", "✓ naïve"},
        {"utf-16le", "base64", "SABpAAoA", "Hi"},
        {"x-unknown", "8bit", "caf\xE9", "café"},
    };
    for (const TCase& test : cases) {
        TMessData message;
        // The subject names utf-8 in the x-unknown case, so that this case tests the charset of
        // the body alone.
        ParseInto(message, Concat("Subject: =?", test.charset == "x-unknown" ? "utf-8" : test.charset,
                                  "?Q?x?=\nMIME-Version: 1.0\nContent-Type: text/plain; charset=\"", test.charset,
                                  "\"\nContent-Transfer-Encoding: ", test.encoding, "\n\n", test.body, "\n"));
        EXPECT_EQ(message.GetText(), Concat(test.text, "\n")) << test.charset;

        const std::string wire = message.ToWireText();
        // The old charset name must be gone after conversion. The utf-8 case looks for "latin"
        // instead, because the written message may well name utf-8.
        EXPECT_THAT(wire, Not(HasSubstr(test.charset == "utf-8" ? "latin" : test.charset)));
        // The listed size is in UTF-8 bytes plus one for the line end, so "Hi" counts 3. The hash
        // then proves the content.
        EXPECT_THAT(ReadWithMailReader(wire),
                    HasSubstr(Concat("part\ttext/plain\t-\t", std::to_string(test.text.size() + 1), "\t",
                                     Sha256(Concat(test.text, "\n")))))
            << test.charset;
    }
}

TEST(MessData, HeadersAreEncodedAndFoldedOnTheWay)
{
    TMessData message;
    message.GetFields().SetValue("From", "José Grün <jose@example.org>");
    // The comma inside the quotes must not split the first address, and only the name of the
    // second needs encoding; the addresses themselves stay readable.
    message.GetFields().SetValue("To", "\"Ann, B.\" <ann@example.org>, Ünal <unal@example.org>");
    // The subject mixes letters that need encoding, a run of 300 characters with no place to fold,
    // and 60 short words with many.
    const std::string subject =
        Concat("Résumé ", std::string(300, 'x'), " and ", Join(std::vector<std::string_view>(60, "word"), " "));
    message.GetFields().SetValue("Subject", subject);
    message.SetText("Hello\n");

    const std::string wire = message.ToWireText();
    EXPECT_TRUE(IsAscii(wire));
    EXPECT_LE(LongestLine(wire), 998u);
    const std::string read = ReadWithMailReader(wire);
    EXPECT_THAT(read, HasSubstr("header\tFrom\tJosé Grün <jose@example.org>\n"));
    EXPECT_THAT(read, HasSubstr("header\tTo\t\"Ann, B.\" <ann@example.org>, Ünal <unal@example.org>\n"));
    EXPECT_THAT(read, HasSubstr(Concat("header\tSubject\t", subject, "\n")));
    EXPECT_THAT(read, HasSubstr("defects\t0"));
}

TEST(MessData, TextThatCannotGoAsItIsGetsItsCharsetAndShortLines)
{
    const std::string longLine(5000, 'a');
    // None of these can go as plain lines: one has a letter outside ASCII, one a line of 5000
    // characters, one a NUL and one a lone CR. The explicit length 6 keeps the text after the NUL,
    // where a C string would end.
    const std::string cases[] = {"naïve\n", Concat(longLine, "\n"), std::string("zero\0\n", 6), "lone\rreturn\n"};
    for (const std::string& text : cases) {
        TMessData message;
        message.GetFields().SetValue("Subject", "x");
        // The NUL added at the end must be gone when the text comes back, while the one inside
        // "zero" must return in its place.
        message.SetText(text + std::string(1, '\0'));
        const std::string wire = message.ToWireText();
        EXPECT_LE(LongestLine(wire), 998u);
        EXPECT_THAT(wire, HasSubstr("MIME-Version: 1.0\r\n"));
        // The length 1 matters: a plain "\0" would be an empty string, which is found in
        // everything.
        EXPECT_THAT(wire, Not(HasSubstr(std::string_view("\0", 1))));
        TMessData back;
        ParseInto(back, wire);
        EXPECT_EQ(back.GetText(), text);
    }
}

TEST(MessData, StoredContentFieldsGiveWayToTheRealOnes)
{
    TMessData message;
    ParseInto(message, "Subject: x\nMIME-Version: 1.0\nContent-Type: text/plain; charset=koi8-r\n"
                       "Content-Transfer-Encoding: base64\n\n8NLJ18XUCg==\n");
    const std::string wire = message.ToWireText();
    EXPECT_THAT(wire, Not(HasSubstr("koi8-r")));
    EXPECT_THAT(wire, Not(HasSubstr("base64")));
    // Both searches must hit the same place, so the first content type in the message is the new
    // one and no stored one stands before it. The next check searches on from the first
    // MIME-Version and must find no second.
    EXPECT_EQ(FindNoCase(wire, "content-type"), FindNoCase(wire, "content-type: text/plain; charset=utf-8"));
    EXPECT_EQ(FindNoCase(wire, "mime-version", FindNoCase(wire, "mime-version") + 1), std::string::npos);
    TMessData back;
    ParseInto(back, wire);
    EXPECT_EQ(back.GetText(), "Привет\n");
}

TEST(MessData, AMessageWithAnUnreadableAttachmentDoesNotGoOut)
{
    TScratchDirectory scratch;
    TMessData message;
    auto tree = std::make_unique<TMimeMultipartObject>("mixed");
    tree->Add(std::make_unique<TMimeTextObject>()).SetText("see the file", "7Bit");
    // AttachFile takes a path that does not exist without an error. The failure has to come when
    // the message is written, so that it does not go out without its attachment.
    tree->Add(std::make_unique<TMimeApplicationObject>()).AttachFile(scratch / "gone.pdf", "", "Base64");
    message.SetMimeTree(std::move(tree));
    EXPECT_THROW(message.ToWireText(), TMimeError);

    auto block = std::make_unique<TMimeApplicationObject>();
    // The block starts at 2 and asks for 10 bytes, but the file has 4. Writing must throw and not
    // send the two bytes that are there.
    block->SetDataFromFileBlock(scratch.Write("short", "1234"), 2, 10);
    message.SetMimeTree(std::move(block));
    EXPECT_THROW(message.ToWireText(), TMimeError);
}

TEST(MessData, TheBodyComesFromAFileBlockAndResetEmptiesEverything)
{
    const TScratchDirectory scratch;
    const TFile memo(scratch.Write("memo", "headerBODY TEXTtrailer"), TFile::Mode::Read);
    TMessData message;
    // The length is a hint of 2^40 bytes, a terabyte. It must neither fail nor affect the body set
    // afterwards.
    message.SetInitialTextLength(uint64_t{1} << 40);
    message.SetBodyFromFile(memo, 6, 9);
    EXPECT_EQ(message.GetText(), "BODY TEXT");
    // Offset 15 is 6 for "header" plus 9 for "BODY TEXT". A block that runs past the end gives
    // what is there, and one that starts past it gives an empty text.
    message.SetBodyFromFile(memo, 15, 1000);
    EXPECT_EQ(message.GetText(), "trailer");
    message.SetBodyFromFile(memo, 1000, 5);
    EXPECT_EQ(message.GetText(), "");

    message.SetMimeTree(std::make_unique<TMimeTextObject>());
    EXPECT_TRUE(message.IsMime());
    message.ClearBody();
    EXPECT_FALSE(message.IsMime());

    // Each value set here differs from the one expected after Reset, so a member that Reset
    // forgets shows up below. For the record number and the account, -1 means none.
    message.SetRecordNumber(3);
    message.SetId("00000012");
    message.SetType(1);
    message.SetFlags(4);
    message.SetRead(true);
    message.SetSentTime(TTime::Now());
    message.GetFields().SetValue("Subject", "x");
    message.GetFields().SetAccountId(2);
    message.Reset();
    EXPECT_EQ(message.GetRecordNumber(), -1);
    EXPECT_EQ(message.GetId(), "");
    EXPECT_EQ(message.GetType(), 0);
    EXPECT_EQ(message.GetFlags(), 0);
    EXPECT_FALSE(message.GetRead());
    EXPECT_FALSE(message.GetSentTime().IsValid());
    EXPECT_TRUE(message.GetFields().IsEmpty());
    EXPECT_EQ(message.GetFields().GetAccountId(), -1);
}

TEST(MessData, AHeaderWithoutItsEmptyLineStillEndsAtTheFirstLineThatIsNoField)
{
    TMessData message;
    // The line without a colon ends the header and is itself kept as the first line of the body.
    // After it "Second:" is plain text, although it looks like a field.
    ParseInto(message, "Subject: no gap\nThis line has no colon\nSecond: line of the body\n");
    EXPECT_EQ(message.GetFields().GetCount(), 1u);
    EXPECT_EQ(message.GetText(), "This line has no colon\nSecond: line of the body\n");

    TMessData headersOnly;
    // Input that ends within the header is a whole message with an empty body.
    ParseInto(headersOnly, "Subject: only\nMIME-Version: 1.0\nContent-Type: text/plain\n");
    EXPECT_EQ(headersOnly.GetFields().GetValue("subject"), "only");
    EXPECT_EQ(headersOnly.GetText(), "");
}

} // namespace
} // namespace quillet
