/*
 * Converts raw mail into messages and checks which part becomes the body, which become attachments
 * and what the properties record. Raw text is parsed into mail data, converted to a message and,
 * in the round trips, also stored and read back. Saved files go to the download directory, which a
 * test has to set up before it converts; without one, attachments name no file. The later tests
 * start from a message, send it out and bring it back, so they cover both directions at once.
 */
#include "convert_fixture.h"
#include "mime/mime_fixture.h"
#include "richtext/tx_plain_text.h"
#include "services/cipher.h"
#include "store/encrypted_body.h"
#include "store/message_to_mime.h"
#include "store/mime_to_message.h"
#include "store_fixture.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::HasSubstr;

// The raw data ends with this function, so the tests look at a message that no longer has its
// source. A failed conversion is reported but does not stop the test.
TQuilMessage Receive(std::string_view text)
{
    TMessData raw;
    ReceiveInto(raw, text);
    TQuilMessage message;
    EXPECT_TRUE(MessageFromMessData(message, raw));
    return message;
}

// Goes through the text stream and not the stored bytes, so a native document is compared by its
// words. The message is not const because opening the stream can change the body, as an empty one
// turns into text/plain.
std::string BodyText(TQuilMessage& message)
{
    const std::unique_ptr<std::istream> in = message.Body().OpenTextStream(false);
    return std::string(std::istreambuf_iterator<char>(*in), {});
}

constexpr std::string_view kAlternative = "From: ann@example.org\r\n"
                                          "Subject: Lunch\r\n"
                                          "MIME-Version: 1.0\r\n"
                                          "Content-Type: multipart/alternative; boundary=\"b1\"\r\n"
                                          "\r\n"
                                          "--b1\r\n"
                                          "Content-Type: text/plain\r\n"
                                          "\r\n"
                                          "See you at noon.\r\n"
                                          "--b1\r\n"
                                          "Content-Type: text/html\r\n"
                                          "\r\n"
                                          "<p>See you at <b>noon</b>.</p>\r\n"
                                          "--b1--\r\n";

TEST(MimeToMessage, HtmlBecomesTheNativeDocumentAndNoTextPartAnAttachment)
{
    TQuilMessage message = Receive(kAlternative);
    EXPECT_TRUE(message.Body().IsTx());
    // In the HTML the word "noon" stands inside bold tags, so finding the sentence whole shows
    // that the stream leaves the markup out.
    EXPECT_THAT(BodyText(message), HasSubstr("See you at noon."));
    // The property records that the mail came with HTML. The native form was made here and not
    // received, so its property stays false.
    EXPECT_TRUE(message.Properties().sendAsHtml);
    EXPECT_FALSE(message.Properties().sendAsTx);
    // The plain alternative says the same as the HTML. It must be dropped and not offered as a
    // file.
    EXPECT_EQ(message.GetAttachmentCount(), 0u);
    EXPECT_EQ(message.GetHeaderValue("Subject"), "Lunch");
}

TEST(MimeToMessage, SeveralTextPartsAreJoinedAndAPictureBecomesAnAttachment)
{
    // Must exist before Receive, because parts are saved during the conversion.
    const TDownloadDirectory downloads;
    TQuilMessage message = Receive("From: ann@example.org\r\n"
                                   "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                                   "--b1\r\nContent-Type: text/plain\r\n\r\nFirst\r\n"
                                   "--b1\r\nContent-Type: text/plain\r\n\r\nSecond\r\n"
                                   "--b1\r\nContent-Type: image/gif; name=\"dot.gif\"\r\n"
                                   "Content-Transfer-Encoding: base64\r\n"
                                   "Content-Description: A dot\r\n\r\nR0lGODlh\r\n"
                                   "--b1--\r\n");
    EXPECT_TRUE(message.Body().IsTextPlain());
    // A joined text is followed by "-" and a line feed: 7 bytes for the first, 8 for the second
    // and a closing NUL give 16.
    EXPECT_EQ(message.Body().GetBytes(), std::string("First-\nSecond-\n\0", 16));
    ASSERT_EQ(message.GetAttachmentCount(), 1u);
    const TQuilAttachment& picture = message.Attachments().At(0);
    // The attachment names the saved copy, with the transfer encoding already removed.
    EXPECT_EQ(Path(picture.file).parent_path(), downloads.GetPath());
    EXPECT_EQ(Path(picture.file).filename(), "dot.gif");
    EXPECT_EQ(ReadFile(picture.file), "GIF89a");
    EXPECT_EQ(picture.description, "A dot");
    EXPECT_EQ(picture.type, "image");
    EXPECT_EQ(picture.subtype, "gif");
    // No HTML refers to this picture, so it is an ordinary attachment.
    EXPECT_FALSE(picture.inlineImage);
}

TEST(MimeToMessage, APictureTheHtmlNamesIsAnInlineAttachmentFromTheDownloadDirectory)
{
    const TDownloadDirectory downloads;
    // The part brings a full path in x-fullname. That value comes from the sender and must not
    // decide where the file is written or which file the attachment names.
    TQuilMessage message = Receive("Content-Type: multipart/related; boundary=\"b1\"\r\n\r\n"
                                   "--b1\r\nContent-Type: text/html\r\n\r\n<p>Look <img src=\"cid:pic1\"></p>\r\n"
                                   "--b1\r\nContent-Type: image/gif; name=\"dot.gif\"; x-fullname=\"/etc/passwd\"\r\n"
                                   "Content-ID: <pic1>\r\nContent-Transfer-Encoding: base64\r\n\r\nR0lGODlh\r\n"
                                   "--b1--\r\n");
    ASSERT_EQ(message.GetAttachmentCount(), 1u);
    const TQuilAttachment& picture = message.Attachments().At(0);
    // "cid:pic1" in the HTML matches the Content-ID without its angle brackets, and this match is
    // what makes the picture inline.
    EXPECT_TRUE(picture.inlineImage);
    EXPECT_EQ(Path(picture.file).parent_path(), downloads.GetPath());
    EXPECT_EQ(message.GetFlaggedAttachmentCount(), 1);
    EXPECT_TRUE(message.Body().IsTx());
}

TEST(MimeToMessage, APictureWithoutADownloadDirectoryTravelsInsideTheDocument)
{
    TMessData raw;
    ReceiveInto(raw, "Content-Type: multipart/related; boundary=\"b1\"\r\n\r\n"
                     "--b1\r\nContent-Type: text/html\r\n\r\n<p>Look <img src=\"cid:pic1\"></p>\r\n"
                     "--b1\r\nContent-Type: image/gif; name=\"../../dot.gif\"\r\n"
                     "Content-ID: <pic1>\r\nContent-Transfer-Encoding: base64\r\n\r\nR0lGODlh\r\n"
                     "--b1--\r\n");
    // With no directory to save to, the picture's bytes are carried in the object itself: data is
    // filled and path stays empty. The object is named after the Content-ID, so the
    // "../../dot.gif" of the sender plays no part.
    TTXDocExternals externals;
    CollectInlineParts(externals, *raw.GetMimeTree());
    ASSERT_EQ(externals.GetObjectCount(), 1u);
    EXPECT_EQ(externals.Object(0).name, "pic1");
    EXPECT_EQ(externals.Object(0).path, "");
    EXPECT_EQ(externals.Object(0).data, "GIF89a");
    EXPECT_EQ(externals.Object(0).type, "gif");
}

TEST(MimeToMessage, AnAttachmentThatWasNotSavedNamesNoLocalFile)
{
    const TScratchHome home;
    // A local file has the same name as the incoming attachment. If the message kept the bare
    // name, it would point at this file, and sending the message on would give the user's own data
    // away.
    ReplaceFile("acc.dat", "the user's own accounts");
    TQuilMessage message = Receive("Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                                   "--b1\r\nContent-Type: text/plain\r\n\r\nHello\r\n"
                                   "--b1\r\nContent-Type: application/octet-stream; name=\"acc.dat\"\r\n"
                                   "Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\n--b1--\r\n");
    ASSERT_EQ(message.GetAttachmentCount(), 1u);
    // Nothing was saved, so the file stays empty; the name survives in the description, where the
    // user can still read it.
    EXPECT_EQ(message.Attachments().At(0).file, "");
    EXPECT_EQ(message.Attachments().At(0).description, "acc.dat");

    message.Properties().type = TMessProperties::kOutgoing;
    TMessData out;
    // Sending such a message must fail, not leave the attachment out silently.
    EXPECT_THROW(MessageToMime(out, message, kEncodingQuotedPrintable), TMimeError);
}

TEST(MimeToMessage, AReceivedNativeDocumentIsTakenUnchanged)
{
    // The document travels in base64, so line end conversion cannot touch it and the comparison
    // below can be exact.
    const std::string document = DocumentOf("<p>Native <b>text</b></p>");
    const std::string wire =
        Concat("Content-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n"
               "--b1\r\nContent-Type: text/html\r\n\r\n<p>Other</p>\r\n"
               "--b1\r\nContent-Type: application/x-tx\r\nContent-Transfer-Encoding: base64\r\n\r\n",
               QByteArray::fromStdString(document).toBase64().toStdString(), "\r\n--b1--\r\n");
    TQuilMessage message = Receive(wire);
    EXPECT_TRUE(message.Body().IsTx());
    // The native part wins over the HTML beside it; "Other" must not replace it.
    EXPECT_EQ(message.Body().GetBytes(), document);
    // HTML was among the alternatives, so its property is set although the body was taken from the
    // native part. The native form again leaves its own property false.
    EXPECT_TRUE(message.Properties().sendAsHtml);
    EXPECT_FALSE(message.Properties().sendAsTx);
}

TEST(MimeToMessage, AVCardAloneLeavesTheBodyAsItWas)
{
    TMessData raw;
    ReceiveInto(raw, "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                     "--b1\r\nContent-Type: text/x-vcard\r\n\r\nBEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n"
                     "--b1--\r\n");
    TQuilMessage message;
    message.SetBodyString("kept");
    // Taken from the body and not written as a literal, so the check does not depend on whether
    // SetBodyString adds a terminator.
    const std::string before = message.Body().GetBytes();
    MessageFromMessData(message, raw);
    EXPECT_THAT(message.GetVCardText(), HasSubstr("FN:Ann"));
    // The mail has no part that could serve as a body, so the conversion must leave the present
    // one alone and not blank it.
    EXPECT_EQ(message.Body().GetBytes(), before);
    EXPECT_EQ(message.GetAttachmentCount(), 0u);
}

TEST(MimeToMessage, AnEncryptedPairGivesTheCiphertextAndTheMethod)
{
    TQuilMessage message = Receive("Content-Type: multipart/encrypted; protocol=\"application/x-blowfish-encrypted\";"
                                   " boundary=\"b1\"\r\n\r\n"
                                   "--b1\r\nContent-Type: application/x-blowfish-encrypted\r\n\r\nVersion: 1\r\n"
                                   "--b1\r\nContent-Type: application/octet-stream\r\n"
                                   "Content-Transfer-Encoding: base64\r\n\r\nAQIDBA==\r\n"
                                   "--b1--\r\n");
    // The body takes the type of the first part and the bytes of the second. The sending side
    // starts from multipart/encrypted, so the type differs between the two directions.
    EXPECT_TRUE(message.Body().IsType("application", "x-blowfish-encrypted"));
    EXPECT_EQ(message.Body().GetBytes(), "\x01\x02\x03\x04");
    EXPECT_EQ(message.Properties().encryptionMethod, 1);
    // Both parts are used up by the body; neither may show up again as a file.
    EXPECT_EQ(message.GetAttachmentCount(), 0u);
}

TEST(MimeToMessage, NoReceivedContentIsDropped)
{
    const TDownloadDirectory downloads;
    struct Case {
        const char* name;
        std::string wire;
        std::string body;
        std::vector<std::string> attachments;
    };
    // A text marked as an attachment must not be joined to the body. An enclosed message without a
    // name is saved as "message.eml". HTML that yields no document is kept as its source. An
    // encrypted multipart needs its pair of parts; with one part it is read like any other
    // multipart.
    const Case cases[] = {
        {"a text sent as an attachment",
         "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
         "--b1\r\nContent-Type: text/plain\r\n\r\nHello\r\n"
         "--b1\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"notes.txt\"\r\n\r\n"
         "Notes\r\n--b1--\r\n",
         "Hello",
         {"notes.txt"}},
        {"an enclosed message",
         "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
         "--b1\r\nContent-Type: text/plain\r\n\r\nForwarded\r\n"
         "--b1\r\nContent-Type: message/rfc822\r\n\r\nSubject: Inner\r\n\r\nInner text\r\n--b1--\r\n",
         "Forwarded",
         {"message.eml"}},
        {"HTML alone that yields no document", "Content-Type: text/html\r\n\r\n<p></p>\r\n", "<p></p>", {}},
        {"an encrypted multipart of another shape",
         "Content-Type: multipart/encrypted; boundary=\"b1\"\r\n\r\n"
         "--b1\r\nContent-Type: text/plain\r\n\r\nOnly one\r\n--b1--\r\n",
         "Only one",
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TQuilMessage message = Receive(test.wire);
        EXPECT_THAT(message.Body().GetBytes(), HasSubstr(test.body));
        std::vector<std::string> names;
        // Names are compared without their directory, which differs from run to run. Comparing the
        // whole list also catches an attachment too many, so the empty lists are real checks.
        for (const TQuilAttachment& attachment : message.Attachments())
            names.push_back(Path(attachment.file).filename().string());
        EXPECT_EQ(names, test.attachments);
    }
}

TEST(MimeToMessage, HeaderFieldsArriveInOrderWithoutPrivateOnes)
{
    TQuilMessage message =
        Receive("Received: from a\r\nReceived: from b\r\nTo: bob@example.org\r\n"
                "Cc: carol@example.org\r\n_to: 12\r\n_Flags: 1\r\n_ImportIn: 1\r\nX-Priority: 2 (High)\r\n"
                "Return-receipt-to: ann@example.org\r\nSubject: two\r\n lines\r\n\r\nText\r\n");
    EXPECT_EQ(message.GetValues("Received"), (std::vector<std::string>{"from a", "from b"}));
    EXPECT_EQ(message.To().GetLiteral(), "bob@example.org");
    EXPECT_EQ(message.CC().GetLiteral(), "carol@example.org");
    EXPECT_EQ(message.To().GetEntries(), "");
    EXPECT_FALSE(message.HasValue("_Flags"));
    EXPECT_FALSE(message.HasValue("_ImportIn"));
    // The folded field is joined again: the line break goes and the blank that began the next line
    // stays.
    EXPECT_EQ(message.GetHeaderValue("Subject"), "two lines");
    // The number at the start counts and the words behind it are ignored, so "2 (High)" gives 2.
    EXPECT_EQ(message.Properties().priority, 2);
    // The two receipts have separate fields; a request for a delivery receipt must not switch on
    // the read receipt.
    EXPECT_TRUE(message.Properties().deliveryReceipt);
    EXPECT_FALSE(message.Properties().readReceipt);
    // CR LF becomes a line feed, and a single text gets no closing NUL, unlike the joined texts
    // above.
    EXPECT_EQ(message.Body().GetBytes(), "Text\n");
}

// Adds the message store to the conversion tests: mess_ appends a message and Read fetches it back
// by record number.
class MimeRoundTrip : public StoreTest {};

/// A message with every kind of part goes out, is read by a standard reader, comes back in and is stored.
TEST_F(MimeRoundTrip, EveryKindOfPartSurvivesBothConversionsAndTheStore)
{
    const TDownloadDirectory downloads;
    const TScratchDirectory files;
    const Path picture = files.Write("dot.gif", "GIF89a picture");
    // Umlauts stand in the content as well as in the name, so both have to survive. The size
    // expected below is counted in bytes, not characters.
    const std::string pdf = "%PDF-1.4 Äpfel";
    const Path report = files.Write("Bericht über Äpfel.pdf", pdf);
    const Path enclosed = files.Write("forwarded.eml", "Subject: Inner\r\n\r\nInner text\r\n");

    TTXDocExternals externals;
    externals.Add(TTXDocExternals::TObjectData("dot", picture.string()));
    TQuilMessage sent;
    sent.SetHeaderValue("From", "Ann <ann@example.org>");
    sent.SetHeaderValue("Subject", "Everything – ✓");
    sent.SetTo("Bob <bob@example.org>");
    sent.SetTxBodyBuffer(ConvertHTMLToTX("<P>Dear <B>Bob</B>, here: <IMG SRC=\"cid:dot\"></P>", externals));
    TMessProperties& properties = sent.Properties();
    // Asks for all four alternatives beside the plain text, which gives the receiving side the
    // widest choice of bodies to pick from.
    properties.sendAsHtml = properties.sendAsRtf = properties.sendAsEnriched = properties.sendAsTx = true;
    properties.sendVCard = true;
    sent.SetVCardText("BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n");
    TQuilAttachment pdfAttachment(report.string(), "Der Bericht");
    pdfAttachment.subtype = "pdf";
    sent.AddAttachment(pdfAttachment);
    TQuilAttachment message(enclosed.string(), {});
    message.type = "message";
    message.subtype = "rfc822";
    // MIME does not allow base64 or quoted-printable for message/rfc822, so the default encoding
    // of an attachment is replaced.
    message.encoding = kEncoding7Bit;
    sent.AddAttachment(message);

    TMessData out;
    MessageToMime(out, sent, kEncodingQuotedPrintable);
    const std::string wire = out.ToWireText();
    const std::string found = ReadWithMailReader(wire);
    EXPECT_THAT(found, HasSubstr("header\tSubject\tEverything – ✓"));
    for (const char* type : {"text/plain", "text/html", "image/gif", "application/rtf", "text/enriched",
                             "application/x-tx", "text/x-vcard", "message/rfc822"})
        EXPECT_THAT(found, HasSubstr(Concat("part\t", type))) << type;
    EXPECT_THAT(found, HasSubstr(Concat("part\tapplication/pdf\tBericht über Äpfel.pdf\t", std::to_string(pdf.size()),
                                        "\t", Sha256(pdf))));
    EXPECT_THAT(found, HasSubstr("defects\t0"));

    // A fresh object gets the wire text alone, so nothing can pass from the outgoing data to the
    // incoming one by any other way.
    TMessData in;
    ReceiveInto(in, wire);
    // Set before the conversion, so the message is stored under the in-box code.
    in.SetCabinetCode(kInBoxCode);
    TQuilMessage received;
    MessageFromMessData(received, in);
    // Has to succeed before going on, because the next line reads the record that was just
    // written.
    ASSERT_GT(mess_->AppendMessage(received), 0);
    TQuilMessage stored = Read(mess_->RecordNumber());

    EXPECT_TRUE(stored.Body().IsTx());
    // Of the five forms sent, the native one is chosen and comes back byte for byte. A body
    // converted again from the HTML would hardly be identical.
    EXPECT_EQ(stored.Body().GetBytes(), sent.Body().GetBytes());
    EXPECT_TRUE(stored.Properties().sendAsHtml);
    // Line ends of the card become line feeds on the way in, so the expected text is changed the
    // same way.
    EXPECT_EQ(stored.GetVCardText(), ReplaceAll(sent.GetVCardText(), "\r\n", "\n"));
    EXPECT_EQ(stored.GetHeaderValue("Subject"), "Everything – ✓");
    EXPECT_EQ(stored.To().GetLiteral(), "Bob <bob@example.org>");
    std::vector<std::string> names;
    for (const TQuilAttachment& attachment : stored.Attachments())
        names.push_back(Path(attachment.file).filename().string());
    // The order is left open. The list is complete, however, so an unused RTF or enriched
    // alternative turning up as a file would fail here.
    EXPECT_THAT(names, testing::UnorderedElementsAre("dot.gif", "Bericht über Äpfel.pdf", "forwarded.eml"));
    for (const TQuilAttachment& attachment : stored.Attachments()) {
        // The files must be the saved copies, not the originals in the other scratch directory.
        EXPECT_EQ(Path(attachment.file).parent_path(), downloads.GetPath());
        if (attachment.subtype == "pdf") {
            EXPECT_EQ(ReadFile(attachment.file), pdf);
            EXPECT_EQ(attachment.description, "Der Bericht");
        }
        // The picture is the one file the HTML refers to, so the inline mark and the image type
        // must agree for each attachment.
        EXPECT_EQ(attachment.inlineImage, attachment.type == "image") << attachment.file;
    }
}

TEST_F(MimeRoundTrip, AnEncryptedBodySurvivesBothConversions)
{
    TQuilMessage sent;
    // Holds a NUL, a byte above 127 and a dot alone on its line, which a text transfer could cut
    // short or alter. The 14 bytes are 3 raw ones, "secret" and 5 for the line ends and the dot.
    const std::string cipher("\x00\xFF\x10secret\r\n.\r\n", 14);
    sent.Body().SetBytes(cipher.data(), cipher.size());
    sent.Body().SetType("multipart", "encrypted");
    sent.Properties().encryptionMethod = 1;
    TMessData out;
    MessageToMime(out, sent, kEncodingQuotedPrintable);
    TMessData in;
    ReceiveInto(in, out.ToWireText());
    TQuilMessage received;
    MessageFromMessData(received, in);
    EXPECT_EQ(received.Body().GetBytes(), cipher);
    EXPECT_EQ(received.Properties().encryptionMethod, 1);
}

TEST_F(MimeRoundTrip, HostileInputIsStoredAndNeverDropped)
{
    const TDownloadDirectory downloads;
    const std::string deep = [] {
        std::string text;
        // Each level opens a multipart with its own boundary, l0 to l199, and none is closed. The
        // innermost text is reached only through 200 nested parts, which puts recursion and
        // missing end lines to the test.
        for (int level = 0; level < 200; ++level)
            text += Concat("Content-Type: multipart/mixed; boundary=\"l", std::to_string(level), "\"\r\n\r\n--l",
                           std::to_string(level), "\r\n");
        return text + "Content-Type: text/plain\r\n\r\nBottom\r\n";
    }();
    // Boundaries that are missing or never come, an unknown character set with broken base64,
    // native, enriched and RTF bodies that do not parse, raw control bytes, and the deep nesting.
    // The case with NUL bytes needs its length given, or it would end at the first of them.
    const std::string cases[] = {
        "Content-Type: multipart/mixed; boundary=\"never\"\r\n\r\nNo boundary ever comes\r\n",
        "Content-Type: multipart/mixed\r\n\r\n--\r\nbroken\r\n",
        "Content-Type: text/plain; charset=\"no-such-set\"\r\nContent-Transfer-Encoding: base64\r\n\r\n!!!QUJD@@@\r\n",
        "Content-Type: application/x-tx\r\n\r\nnot a document at all\r\n",
        "Content-Type: text/enriched\r\n\r\n<bold><italic><bold>unclosed\r\n",
        "Content-Type: application/rtf\r\n\r\n{\\rtf1{{{{{{{{\\bin999999999 \r\n",
        std::string("From: \x01\x02\r\nSubject: \xFF\xFE\r\n\r\n\0\0\0 zeros\r\n", 34),
        deep,
    };
    for (const std::string& wire : cases) {
        // The start of the text names the failing case; the whole of the deep one would flood the
        // report.
        SCOPED_TRACE(wire.substr(0, 60));
        TMessData in;
        ReceiveInto(in, wire);
        in.SetCabinetCode(kInBoxCode);
        TQuilMessage received;
        MessageFromMessData(received, in);
        // The content may land in the body or in an attachment, whichever the conversion chooses,
        // but it must not vanish.
        EXPECT_TRUE(received.Body().HasContent() || received.GetAttachmentCount() != 0);
        ASSERT_GT(mess_->AppendMessage(received), 0);
        TQuilMessage stored = Read(mess_->RecordNumber());
        // The store must take odd bytes as they are. Comparing with the converted message, not the
        // wire, leaves the conversion's own choices out of this check.
        EXPECT_EQ(stored.Body().GetBytes(), received.Body().GetBytes());
    }
}

TEST_F(MimeRoundTrip, AnEncryptedBodyOpensToItsTextAndAttachments)
{
    const TDownloadDirectory downloads;
    const TScratchDirectory files;
    // Encryption packs the message, attachments included, by way of the MIME conversions, so they
    // have to be connected first.
    ConnectMimeConversions();
    TQuilMessage message = Incoming("secret");
    message.SetBodyString("The plans are attached.");
    message.AttachFile(files.Write("plans.pdf", "%PDF plans").string());
    // A separate copy gets the missing file, so the failed attempt cannot disturb the message that
    // is encrypted below.
    TQuilMessage missing = message;
    missing.AttachFile((files / "gone.pdf").string());
    // An attachment that cannot be read must make encryption fail; otherwise the user would
    // believe it is inside the ciphertext.
    EXPECT_FALSE(EncryptMessageBody(missing, kCipherMethod, "correct horse"));

    ASSERT_TRUE(EncryptMessageBody(message, kCipherMethod, "correct horse"));
    // The text must no longer be readable in the stored bytes.
    EXPECT_EQ(message.Body().GetBytes().find("plans are"), std::string::npos);
    ASSERT_TRUE(OpenEncryptedMessage(message, "correct horse"));
    // The conversions are connected for the whole program and not for this message, so they are
    // taken out again before other tests run.
    SetMimeConversion({}, {});
    SetMessDataConverter({});
    EXPECT_THAT(message.Body().GetBytes(), HasSubstr("The plans are attached."));
    ASSERT_EQ(message.GetAttachmentCount(), 1u);
    // Opening unpacks the attachment to the download directory. The message now names that copy
    // and not the file it was made from.
    EXPECT_EQ(Path(message.Attachments().At(0).file).parent_path(), downloads.GetPath());
    EXPECT_EQ(ReadFile(message.Attachments().At(0).file), "%PDF plans");
}

} // namespace
} // namespace quillet
