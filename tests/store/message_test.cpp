/*
 * Checks the in-memory message and the objects it holds: addresses, body, tags, attachments and
 * the helper that picks a body to show. Recipient names are routed to address fields and other
 * header names to the header list, and the tests read both sides back to prove the split. A body
 * is either bytes in memory or a reference into a file that is read on use. The address resolver
 * is static, so the test that connects one disconnects it again before it ends.
 */
#include "platform/text.h"
#include "store/quil_message.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <iterator>

namespace quillet {
namespace {

// Stream buffer iterators take the bytes unformatted, so blanks and NUL bytes arrive too; the
// empty braces are the end-of-stream iterator. The comparisons with embedded NULs below depend on
// this.
std::string ReadAll(std::istream& stream)
{
    return {std::istreambuf_iterator<char>(stream), {}};
}

TEST(QuilMessage, AddressesRecipientsByNameAndTheRestThroughTheHeaderList)
{
    struct TCase {
        std::string_view name;
        const TQuilMessAddress& (TQuilMessage::*field)() const;
        bool entries;
    };
    // Blanks around the name and its case must not matter. A leading underscore selects the
    // entries of the same field instead of its literal text: "_to" is read back through
    // To().GetEntries(), "  TO " through To().GetLiteral().
    const TCase cases[] = {
        {"  TO ", &TQuilMessage::To, false}, {"Cc", &TQuilMessage::CC, false},  {"bcc", &TQuilMessage::BCC, false},
        {"_to", &TQuilMessage::To, true},    {" _CC", &TQuilMessage::CC, true}, {"_Bcc ", &TQuilMessage::BCC, true},
    };
    for (const TCase& test : cases) {
        TQuilMessage message;
        EXPECT_FALSE(message.HasHeaderValue(test.name));
        EXPECT_TRUE(message.SetHeaderValue(test.name, "x@example.org"));
        const TQuilMessAddress& field = (message.*test.field)();
        EXPECT_EQ(test.entries ? field.GetEntries() : field.GetLiteral(), "x@example.org") << test.name;
        EXPECT_TRUE(message.HasHeaderValue(test.name));
        EXPECT_EQ(message.GetHeaderValue(test.name), "x@example.org");
        // IsEmpty looks at the header list, so a stored recipient must leave it true.
        EXPECT_TRUE(message.IsEmpty()) << "a recipient reached the header list: " << test.name;
        EXPECT_TRUE(message.RemoveHeaderValue(test.name));
        EXPECT_FALSE(message.HasHeaderValue(test.name));
    }
    TQuilMessage message;
    EXPECT_EQ(message.GetHeaderValue("Subject"), "");
    message.SetHeaderValue("Subject", "Hello");
    EXPECT_EQ(message.GetHeaderValue("subject"), "Hello");
    // Asking for the missing field added nothing, and the set under "Subject" and the lookup under
    // "subject" share one entry.
    EXPECT_EQ(message.GetCount(), 1u);
}

TEST(QuilMessage, HeaderBlockListsOnlyTheRecipientsThatResolve)
{
    TQuilMessage message;
    message.SetHeaderValue("Subject", "Hi");
    message.SetTo("ann@example.org");
    message.SetCCEntries("17");
    message.SetBCC("carl@example.org");
    // CC holds an entry number and no literal text. With no resolver connected it resolves to
    // nothing and gets no line, not an empty one. Recipient lines have a blank before the colon.
    EXPECT_EQ(message.GetHeaderBlock(), "Subject: Hi\r\nTo : ann@example.org\r\nBCC : carl@example.org\r\n");

    TQuilMessage::SetAddressResolver([](const TQuilMessAddress& field, bool expand) {
        EXPECT_FALSE(expand);
        std::string text = field.GetLiteral();
        if (!field.GetEntries().empty())
            text += Concat(text.empty() ? "" : ", ", "entry", field.GetEntries(), "@example.org");
        return text;
    });
    EXPECT_THAT(message.GetHeaderBlock(), ::testing::HasSubstr("CC : entry17@example.org\r\n"));
    // An empty function disconnects the resolver. It belongs to the class and not to this message,
    // so it would otherwise answer for messages in later tests.
    TQuilMessage::SetAddressResolver({});
}

TEST(QuilMessage, ClearingLeavesAnEmptyUntypedBodyAndKeepsTheSendingProperties)
{
    TQuilMessage message;
    message.SetHeaderValue("Subject", "x");
    message.SetId("00000007");
    message.SetRecordNumber(7);
    message.Properties().type = 1;
    message.Properties().read = true;
    message.Properties().flags = 4;
    message.Properties().cabinetCode = "SENT";
    message.Properties().priority = 3;
    message.SetBodyString("text");
    message.Tags().AddTag(1, "Work", 2);
    message.AttachFile("a.txt");
    message.SetVCardText("BEGIN:VCARD");
    message.Clear();
    EXPECT_TRUE(message.IsEmpty());
    // -1 stands for no record; 7 was set above.
    EXPECT_EQ(message.GetRecordNumber(), -1);
    EXPECT_EQ(message.GetId(), "");
    EXPECT_EQ(message.Properties().type, 0);
    EXPECT_FALSE(message.Properties().read);
    EXPECT_EQ(message.Properties().flags, 0);
    EXPECT_EQ(message.Properties().cabinetCode, "");
    // Priority outlives Clear, while type, read mark, flags and cabinet code go back to zero,
    // false or empty.
    EXPECT_EQ(message.Properties().priority, 3);
    EXPECT_FALSE(message.Body().HasContent());
    EXPECT_EQ(message.Body().GetType(), "");
    EXPECT_EQ(message.Body().GetSubtype(), "");
    EXPECT_TRUE(message.Tags().IsEmpty());
    EXPECT_EQ(message.GetAttachmentCount(), 0u);
    EXPECT_EQ(message.GetVCardText(), "");
}

TEST(QuilMessBody, SettersGiveTypesAndTheTermination)
{
    TQuilMessage message;
    message.SetBodyText("abc");
    // Three characters and the terminating NUL, which SetBodyText stores as part of the body.
    EXPECT_EQ(message.Body().GetLength(), 4u);
    EXPECT_EQ(*message.Body().GetData(), std::string("abc\0", 4));
    EXPECT_TRUE(message.Body().IsTextPlain());
    // A null text removes the content and the type as well, so the body is not left as an empty
    // text/plain.
    message.SetBodyText(nullptr);
    EXPECT_FALSE(message.Body().HasContent());
    EXPECT_EQ(message.Body().GetType(), "");
    message.SetTxBodyBytes("\x01\x02", 2);
    EXPECT_TRUE(message.Body().IsTx());
    // Bytes given with a length are stored as they are, with no terminator: two in, two counted.
    // The plain buffer below gets none either.
    EXPECT_EQ(message.Body().GetLength(), 2u);
    message.SetPlainBodyBuffer("plain");
    EXPECT_TRUE(message.Body().IsTextPlain());
    EXPECT_EQ(message.Body().GetBytes(), "plain");

    TQuilMessBody body;
    const struct {
        std::string_view type, subtype;
        bool (TQuilMessBody::*test)() const;
    } types[] = {{"APPLICATION", "X-TX", &TQuilMessBody::IsTx},
                 {"application", "RTF", &TQuilMessBody::IsRtf},
                 {"Text", "HTML", &TQuilMessBody::IsHtml},
                 {"application", "x-tarnel", &TQuilMessBody::IsTarnel},
                 {"TEXT", "Plain", &TQuilMessBody::IsTextPlain}};
    for (const auto& entry : types) {
        body.SetType(entry.type, entry.subtype);
        EXPECT_TRUE((body.*entry.test)()) << entry.type << "/" << entry.subtype;
        // Moving to an unrelated type proves that the predicate follows the current type and keeps
        // no earlier answer.
        body.SetType("image", "png");
        EXPECT_FALSE((body.*entry.test)());
    }
}

TEST(QuilMessBody, ReferencesAreReadOnUseAndCopiedAsBytes)
{
    TScratchDirectory scratch;
    const Path file = scratch.Write("memo", "....Hello, world....");
    TQuilMessBody body;
    // Offset 4 skips the leading dots and 12 is the length of "Hello, world", so the trailing dots
    // must not show up either.
    body.SetReference(file, 4, 12);
    body.SetType("text", "plain");
    EXPECT_TRUE(body.IsReferenced());
    EXPECT_TRUE(body.HasContent());
    // A referenced body has content but no buffer in memory until Load is called; callers of
    // GetData must expect null here.
    EXPECT_EQ(body.GetData(), nullptr);
    EXPECT_EQ(ReadAll(*body.OpenTextStream(true)), "Hello, world");
    // Copying reads the referenced range, so the copy owns its bytes and no longer needs the file.
    // The original stays a reference until Load below.
    const TQuilMessBody copy(body);
    EXPECT_TRUE(copy.IsLoaded());
    EXPECT_EQ(*copy.GetData(), "Hello, world");
    EXPECT_TRUE(copy.IsTextPlain());
    EXPECT_TRUE(body.Load());
    EXPECT_EQ(*body.GetData(), "Hello, world");

    TQuilMessBody gone;
    gone.SetReference(scratch / "missing", 0, 5);
    // An unreadable reference gives empty bytes rather than an exception; Load is the call that
    // reports the failure.
    EXPECT_EQ(gone.GetBytes(), "");
    EXPECT_FALSE(gone.Load());

    TQuilMessBody empty;
    const TQuilMessBody emptyCopy(empty);
    EXPECT_FALSE(emptyCopy.HasContent());
    // An empty body streams a placeholder text with its NUL, 8 bytes, and is text/plain
    // afterwards.
    EXPECT_EQ(ReadAll(*empty.OpenTextStream(false)), std::string("No data\0", 8));
    EXPECT_TRUE(empty.IsTextPlain());
}

TEST(QuilMessBody, OutputStreamAppendsToTheBody)
{
    TQuilMessBody body;
    body.SetText("ab");
    body.SetType("text", "html");
    {
        // The inner scope destroys the stream before the body is checked, so nothing can still
        // wait in its buffer. Output goes behind the NUL that SetText stored, giving "ab", NUL,
        // "cd": 5 bytes.
        oQuilMessBodyStream out(body);
        out << "cd";
    }
    EXPECT_EQ(body.GetBytes(), std::string("ab\0cd", 5));
    EXPECT_TRUE(body.IsHtml());
    iQuilMessBodyStream in(body, true);
    EXPECT_EQ(ReadAll(in), std::string("ab\0cd", 5));
}

TEST(QuilMessTagList, KeepsOneTagForEachIdInOrder)
{
    TQuilMessTagList tags;
    EXPECT_TRUE(tags.AddTag(9, "  Late ", 1));
    EXPECT_TRUE(tags.AddTag(2, "Early", 5));
    // The first tag of an id wins: Find(9) still gives value 1 at the end. Id 0 and a name of
    // blanks are refused as well.
    EXPECT_FALSE(tags.AddTag(9, "Again", 2));
    EXPECT_FALSE(tags.AddTag(0, "Zero", 1));
    EXPECT_FALSE(tags.AddTag(3, "   ", 1));
    const auto all = tags.GetTags();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, 2);
    EXPECT_EQ(all[1].name, "Late");
    EXPECT_EQ(tags.Find(9)->value, 1);
}

TEST(QuilAttachments, KeepTheCountOfInlinePictures)
{
    TQuilMessage message;
    TQuilAttachment picture("pic.png", "A picture");
    picture.inlineImage = true;
    message.AddAttachment(picture);
    message.AttachFile("/tmp/notes.txt");
    // Adding a picture that already carries the mark leaves the count at 0; SetInline is the call
    // that moves it.
    EXPECT_EQ(message.GetFlaggedAttachmentCount(), 0);
    const TQuilAttachment& notes = message.Attachments().At(1);
    EXPECT_EQ(notes.type, "application");
    EXPECT_EQ(notes.subtype, "octet-stream");
    EXPECT_EQ(notes.encoding, 8);
    message.Attachments().SetInline(0, true);
    // Marking the same picture twice must count it once. Removing a marked picture takes it out of
    // the count again.
    message.Attachments().SetInline(0, true);
    EXPECT_EQ(message.GetFlaggedAttachmentCount(), 1);
    const TQuilAttachments copy(message.Attachments());
    EXPECT_EQ(copy.GetFlaggedCount(), 1);
    EXPECT_TRUE(copy.At(0).inlineImage);
    EXPECT_TRUE(message.Attachments().Remove(0));
    EXPECT_EQ(message.GetFlaggedAttachmentCount(), 0);
    // Equality goes by the file; the differing descriptions are ignored.
    EXPECT_TRUE(TQuilAttachment("a", "x") == TQuilAttachment("a", "y"));
}

TEST(QuilMessHelper, ShowsTheBodyUnlessThereIsNoneOrItIsEncrypted)
{
    TQuilMessage message;
    TQuilMessHelper helper(&message);
    // With no content in the message the helper shows a body of its own, holding a single NUL, so
    // its callers have a body to display.
    EXPECT_NE(&helper.GetBody(), &message.Body());
    EXPECT_EQ(helper.GetBody().GetBytes(), std::string(1, '\0'));
    message.SetBodyString("Hello");
    // The message is handed over again after a change, so the test does not count on the helper
    // noticing it.
    helper.SetMessage(&message);
    EXPECT_EQ(&helper.GetBody(), &message.Body());
    message.Properties().encryptionMethod = 1;
    helper.SetMessage(&message);
    // 20 characters and the NUL. The ciphertext itself is not shown.
    EXPECT_EQ(helper.GetBody().GetBytes(), std::string("Content is Encrypted\0", 21));
    helper.SetMessage(nullptr);
    EXPECT_FALSE(helper.GetBody().GetBytes().empty());
}

TEST(QuilMessage, KnowsAnUnsentReply)
{
    TQuilMessage message;
    // The type stays 1 throughout, so the two later results depend on the sent flag and on the
    // parent id alone.
    message.Properties().type = 1;
    message.SetParentId("00000012");
    EXPECT_TRUE(message.IsUnsentReply());
    message.Properties().flags = TQuilMessage::kFlagReplySent;
    EXPECT_FALSE(message.IsUnsentReply());
    message.Properties().flags = 0;
    message.SetParentId("");
    EXPECT_FALSE(message.IsUnsentReply());
}

} // namespace
} // namespace quillet
