/*
 * Converts messages to raw mail data and checks the fields, the shape of the MIME tree and the
 * wire text. Most messages start from one plain message that a test then changes. The message's
 * own properties decide which parts are built, and conversion replaces what the target held
 * before. Files are named by the tree and read when the wire text is written, so they must still
 * exist then. The address resolver and the sender source are shared by the whole program and are
 * disconnected after use.
 */
#include "convert_fixture.h"
#include "mime/mail_text.h"
#include "mime/mime_fixture.h"
#include "store/message_to_mime.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::HasSubstr;

/// Connects a sending account for the length of a test.
class SenderAccount {
public:
    // The lambda captures by copy, so the addresses stay valid after the constructor's arguments,
    // often temporaries, are gone.
    SenderAccount(const std::string& email, const std::string& replyTo)
    {
        SetSenderAddressSource([=] { return TSenderAddresses{email, replyTo}; });
    }
    // Disconnects the source, so a later test does not send from this account.
    ~SenderAccount() { SetSenderAddressSource({}); }
};

// The encoding goes into the message's own properties. It is separate from the encoding passed to
// MessageToMime, and tests set the two differently to see which one counts.
TQuilMessage PlainMessage(int16_t encoding)
{
    TQuilMessage message;
    message.SetHeaderValue("From", "Ann <ann@example.org>");
    message.SetHeaderValue("Subject", "Lunch");
    message.SetTo("bob@example.org");
    message.SetBodyText("See you at noon.\n");
    message.Properties().encoding = encoding;
    return message;
}

TEST(MessageToMime, APlainMessageGoesWithoutMimeOnlyWhenItsCodeSaysSo)
{
    TQuilMessage plain = PlainMessage(kEncodingNoMime);
    TMessData raw;
    // The argument asks for quoted-printable, yet the message's own code wins and no MIME tree is
    // built.
    ASSERT_TRUE(MessageToMime(raw, plain, kEncodingQuotedPrintable));
    EXPECT_FALSE(raw.IsMime());
    EXPECT_FALSE(raw.GetFields().HasValue("Mime-Version"));
    // The line feed of the body must leave as CR LF, after the blank line that ends the header.
    EXPECT_THAT(raw.ToWireText(), HasSubstr("\r\n\r\nSee you at noon.\r\n"));
    EXPECT_EQ(raw.GetFields().GetValue("To"), "bob@example.org");

    TQuilMessage quoted = PlainMessage(kEncodingQuotedPrintable);
    ASSERT_TRUE(MessageToMime(raw, quoted, kEncodingQuotedPrintable));
    ASSERT_TRUE(raw.IsMime());
    // TreeShape writes a part as type/subtype, followed by its children in brackets, so one string
    // checks nesting and order together.
    EXPECT_EQ(TreeShape(*raw.GetMimeTree()), "text/plain");
    EXPECT_EQ(raw.GetMimeTree()->GetEncoding(), kEncodingQuotedPrintable);
    EXPECT_EQ(raw.GetFields().GetValue("Mime-Version"), "1.0");
}

TEST(MessageToMime, IdentityAndFieldsAreCopiedAndPrivateFieldsStayBehind)
{
    TQuilMessage message = PlainMessage(kEncodingNoMime);
    message.SetRecordNumber(7);
    message.SetId("00000042");
    message.SetParentId("00000041");
    message.Properties().type = TMessProperties::kOutgoing;
    message.Properties().flags = TMessProperties::kFlagHeld;
    message.Properties().cabinetCode = "_OUT";
    message.AppendValue("Received", "from a");
    message.AppendValue("Received", "from b");
    message.SetToEntries("12,14");
    message.SetHeaderValue("_Private", "mine");

    TMessData raw;
    // A field left in the target from earlier use; the conversion must clear it, or it would go
    // out with this message.
    raw.GetFields().SetValue("X-Left-Over", "from before");
    MessageToMime(raw, message, kEncodingNoMime);
    EXPECT_EQ(raw.GetRecordNumber(), 7);
    EXPECT_EQ(raw.GetId(), "00000042");
    EXPECT_EQ(raw.GetParentId(), "00000041");
    EXPECT_EQ(raw.GetType(), TMessProperties::kOutgoing);
    EXPECT_EQ(raw.GetFlags(), TMessProperties::kFlagHeld);
    EXPECT_EQ(raw.GetCabinetCode(), "_OUT");
    // Repeated fields keep their number and order, as the trace lines of a message have to.
    EXPECT_EQ(raw.GetFields().GetValues("Received"), (std::vector<std::string>{"from a", "from b"}));
    EXPECT_FALSE(raw.GetFields().HasValue("X-Left-Over"));
    EXPECT_FALSE(raw.GetFields().HasValue("_Private"));
    // The entry numbers refer to the local address book and mean nothing to a recipient, so they
    // stay behind together with names that start with an underscore.
    EXPECT_FALSE(raw.GetFields().HasValue("_to"));
    // The message has no date of its own, so the conversion supplies one that must parse.
    EXPECT_TRUE(ParseMailDate(raw.GetFields().GetValue("Date")).IsValid());
}

TEST(MessageToMime, ADateIsKeptAndEmptyRecipientsAreNotSet)
{
    TQuilMessage message = PlainMessage(kEncodingNoMime);
    message.SetHeaderValue("Date", "Mon, 2 Mar 2026 10:00:00 +0000");
    message.SetTo("");
    TMessData raw;
    MessageToMime(raw, message, kEncodingNoMime);
    EXPECT_EQ(raw.GetFields().GetValue("Date"), "Mon, 2 Mar 2026 10:00:00 +0000");
    // An empty recipient must give no field at all, not a "To" without a value.
    EXPECT_FALSE(raw.GetFields().HasValue("To"));
    EXPECT_FALSE(raw.GetFields().HasValue("CC"));
}

TEST(MessageToMime, RecipientsAreResolvedThroughTheAddressBook)
{
    // Sending asks for groups to be expanded, unlike the header block of a message, which passes
    // false. CC has the entries "12" and becomes Carol; To has no entries and falls back to its
    // literal.
    TQuilMessage::SetAddressResolver([](const TQuilMessAddress& field, bool expandGroups) {
        EXPECT_TRUE(expandGroups);
        return field.GetEntries() == "12" ? std::string("Carol <carol@example.org>") : field.GetLiteral();
    });
    TQuilMessage message = PlainMessage(kEncodingNoMime);
    message.SetCCEntries("12");
    TMessData raw;
    MessageToMime(raw, message, kEncodingNoMime);
    TQuilMessage::SetAddressResolver({});
    EXPECT_EQ(raw.GetFields().GetValue("To"), "bob@example.org");
    EXPECT_EQ(raw.GetFields().GetValue("CC"), "Carol <carol@example.org>");
}

TEST(MessageToMime, ReceiptsGoToTheReplyAddressAndPriorityIsSetOrRemoved)
{
    struct Case {
        std::string replyTo;
        int16_t priority;
        std::string receiptsTo;
        std::string xPriority;
        std::string urgent;
    };
    // The first row trims the blanks behind the reply address. An empty reply address, or one of
    // blanks, falls back to the account's own address. Priority 0 removes the field.
    const Case cases[] = {
        {"replies@example.org  ", 3, "replies@example.org", "3", "urgent"},
        {"", 1, "ann@example.org", "1", ""},
        {" ", 0, "ann@example.org", "", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.priority);
        const SenderAccount account("ann@example.org", test.replyTo);
        TQuilMessage message = PlainMessage(kEncodingNoMime);
        message.Properties().deliveryReceipt = true;
        message.Properties().readReceipt = true;
        message.Properties().priority = test.priority;
        // Both fields start with a value, so the checks can tell replacing from removing:
        // X-Priority 5 becomes 3 or 1, or disappears.
        message.SetHeaderValue("X-Priority", "5");
        message.SetHeaderValue("Priority", "urgent");
        TMessData raw;
        MessageToMime(raw, message, kEncodingNoMime);
        EXPECT_EQ(raw.GetFields().GetValue("Return-receipt-to"), test.receiptsTo);
        EXPECT_EQ(raw.GetFields().GetValue("X-Confirm-Reading-To"), test.receiptsTo);
        EXPECT_EQ(raw.GetFields().GetValue("X-Priority"), test.xPriority);
        EXPECT_EQ(raw.GetFields().GetValue("Priority"), test.urgent);
    }
}

TQuilMessage RichMessage()
{
    TQuilMessage message = PlainMessage(kEncodingQuotedPrintable);
    message.SetTxBodyBuffer(DocumentOf("<P>Dear <B>Bob</B>, see you at <I>noon</I>.</P>"));
    return message;
}

TEST(MessageToMime, ANativeBodyGoesAsItsPlainTextAndTheAlternativesItAsksFor)
{
    TQuilMessage none = RichMessage();
    TMessData raw;
    MessageToMime(raw, none, kEncodingQuotedPrintable);
    ASSERT_EQ(TreeShape(*raw.GetMimeTree()), "text/plain");
    // With no send-as property set, the native document goes out as its plain text alone; the
    // markup is dropped and the words stay.
    EXPECT_THAT(raw.GetMimeTree()->GetText(), HasSubstr("Dear Bob, see you at noon."));

    TQuilMessage every = RichMessage();
    // Asking for alternatives overrides the code for no MIME, because several forms of a body need
    // a multipart.
    every.Properties().encoding = kEncodingNoMime;
    every.Properties().sendAsHtml = every.Properties().sendAsRtf = true;
    every.Properties().sendAsEnriched = every.Properties().sendAsTx = true;
    MessageToMime(raw, every, kEncodingQuotedPrintable);
    const TMimeObject& tree = *raw.GetMimeTree();
    // The order matters: mail readers show the last alternative they can handle, so plain text has
    // to come first.
    ASSERT_EQ(TreeShape(tree),
              "multipart/alternative(text/plain text/html application/rtf text/enriched application/x-tx)");
    EXPECT_THAT(tree.GetPart(1).GetText(), HasSubstr("<B>Bob</B>"));
    EXPECT_THAT(tree.GetPart(1).GetText(), HasSubstr("<html><head></head><BODY>"));
    EXPECT_EQ(tree.GetPart(1).GetEncoding(), kEncodingQuotedPrintable);
    EXPECT_THAT(tree.GetPart(2).GetData(), HasSubstr("{\\rtf"));
    EXPECT_EQ(tree.GetPart(2).GetEncoding(), kEncodingBase64);
    EXPECT_THAT(tree.GetPart(3).GetText(), HasSubstr("<bold>Bob</bold>"));
    // The native document is sent byte for byte, so the receiving side can take it over unchanged.
    EXPECT_EQ(tree.GetPart(4).GetData(), every.Body().GetBytes());

    // The wire text is also read by a separate mail reader, whose report has tab-separated lines.
    // Without it, a mistake shared by our writer and our checks would stay hidden.
    const std::string report = ReadWithMailReader(raw.ToWireText());
    EXPECT_THAT(report, HasSubstr("multipart\tmultipart/alternative"));
    EXPECT_THAT(report, HasSubstr("defects\t0"));
}

TEST(MessageToMime, PicturesOfTheDocumentGoInARelatedPartThatTheHtmlNames)
{
    const TScratchDirectory files;
    const Path picture = files.Write("dot.gif", "GIF89a");
    TTXDocExternals externals;
    // The object's name "dot" is what "cid:dot" in the HTML refers to; the path tells where the
    // bytes are.
    TTXDocExternals::TObjectData object("dot", picture.string());
    externals.Add(object);
    TQuilMessage message = PlainMessage(kEncodingQuotedPrintable);
    message.SetTxBodyBuffer(ConvertHTMLToTX("<P>Look: <IMG SRC=\"cid:dot\"> there</P>", externals));
    message.Properties().sendAsHtml = true;

    TMessData raw;
    MessageToMime(raw, message, kEncodingQuotedPrintable);
    const TMimeObject& tree = *raw.GetMimeTree();
    // The related part wraps the HTML and its picture alone, so the plain text stays a simple
    // alternative beside it.
    ASSERT_EQ(TreeShape(tree), "multipart/alternative(text/plain multipart/related(text/html image/gif))");
    const TMimeObject& related = tree.GetPart(1);
    // The conversion gives the picture a new name. The link in the HTML and the Content-ID, which
    // adds angle brackets, must change together, or the reader finds no picture.
    EXPECT_THAT(related.GetPart(0).GetText(), HasSubstr("cid:partImage1"));
    EXPECT_EQ(related.GetPart(1).GetField("Content-ID"), "<partImage1>");
    EXPECT_EQ(related.GetPart(1).GetData(), ReadFile(picture));
    EXPECT_THAT(ReadWithMailReader(raw.ToWireText()), HasSubstr("part\timage/gif\tdot.gif"));
}

TEST(MessageToMime, AttachmentsAndTheVCardNestInMixedParts)
{
    const TScratchDirectory files;
    TQuilMessage message = PlainMessage(kEncodingQuotedPrintable);
    TQuilAttachment report(files.Write("Bericht über Äpfel.pdf", "%PDF-1.4 apples").string(), "The report");
    report.subtype = "pdf";
    message.AddAttachment(report);
    message.SetVCardText("BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n");
    message.Properties().sendVCard = true;

    TMessData raw;
    MessageToMime(raw, message, kEncodingQuotedPrintable);
    // The body and the attachment form the inner mixed part first, and the card is then added
    // around it.
    EXPECT_EQ(TreeShape(*raw.GetMimeTree()),
              "multipart/mixed(multipart/mixed(text/plain application/pdf) text/x-vcard)");
    const std::string found = ReadWithMailReader(raw.ToWireText());
    EXPECT_THAT(found,
                HasSubstr(Concat("part\tapplication/pdf\tBericht über Äpfel.pdf\t15\t", Sha256("%PDF-1.4 apples"))));
    EXPECT_THAT(found, HasSubstr("part\ttext/x-vcard"));
    EXPECT_THAT(found, HasSubstr("defects\t0"));
}

TEST(MessageToMime, AnAttachmentThatCannotBeReadStopsTheMessage)
{
    const TScratchDirectory files;
    TQuilMessage message = PlainMessage(kEncodingQuotedPrintable);
    message.AttachFile((files / "gone.pdf").string());
    TMessData raw;
    // A file that is missing from the start is noticed during the conversion.
    EXPECT_THROW(MessageToMime(raw, message, kEncodingQuotedPrintable), TMimeError);

    const Path later = files.Write("later.pdf", "soon gone");
    TQuilMessage vanishing = PlainMessage(kEncodingQuotedPrintable);
    vanishing.AttachFile(later.string());
    ASSERT_NO_THROW(MessageToMime(raw, vanishing, kEncodingQuotedPrintable));
    // The conversion succeeded while the file existed, but its bytes are read when the wire text
    // is written. Removing it in between must raise an error instead of sending an empty part.
    RemoveFile(later);
    EXPECT_THROW(raw.ToWireText(), TMimeError);
}

TEST(MessageToMime, AnEncryptedBodyGoesAsItsEnvelopeAlone)
{
    const TScratchDirectory files;
    TQuilMessage message = PlainMessage(kEncodingQuotedPrintable);
    // The length is given because the third byte is NUL and would end a plain C string: 4 bytes
    // and "secret" make 10.
    const std::string cipher("\x01\x02\x00\xFFsecret", 10);
    message.Body().SetBytes(cipher.data(), cipher.size());
    message.Body().SetType("multipart", "encrypted");
    message.Properties().encryptionMethod = 1;
    // The ciphertext already holds the attachments, so this file must not appear in the tree. A
    // third part would send it unencrypted beside the envelope.
    message.AttachFile(files.Write("inside.txt", "already in the ciphertext").string());

    TMessData raw;
    MessageToMime(raw, message, kEncodingQuotedPrintable);
    const TMimeObject& tree = *raw.GetMimeTree();
    ASSERT_EQ(TreeShape(tree), "multipart/encrypted(application/x-blowfish-encrypted application/octet-stream)");
    EXPECT_EQ(tree.GetParameter("protocol"), "application/x-blowfish-encrypted");
    // The number is the encryption method of the message, here 1.
    EXPECT_EQ(tree.GetPart(0).GetText(), "Version: 1");
    EXPECT_EQ(tree.GetPart(1).GetData(), cipher);
    EXPECT_THAT(ReadWithMailReader(raw.ToWireText()),
                HasSubstr(Concat("part\tapplication/octet-stream\t-\t10\t", Sha256(cipher))));
}

} // namespace
} // namespace quillet
