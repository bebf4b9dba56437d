/*
 * Writes messages and their parts to byte streams and reads them back, for the current layout and
 * for older ones. Round trips go through WriteObject() and ReadObject(), which deal with the class
 * name and version; other tests call Read() with a version number on bytes they built or cut
 * themselves. Items follow each other without names, so besides comparing values several tests
 * check that no byte is left over.
 */
#include "mime/mime_object.h"
#include "store/quil_message.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

// Needs a type that can be built empty. Leftover bytes fail the test even if the values match,
// since an object that reads too little would throw off whatever follows it in a longer stream.
template <class T>
T RoundTrip(const T& object)
{
    opstream out;
    out.WriteObject(object);
    const std::string bytes = out.TakeBlock();
    ipstream in(bytes);
    T read;
    in.ReadObject(read);
    EXPECT_EQ(in.Remaining(), 0u);
    return read;
}

// Sets nearly every part to a value that differs from its default, so that a part lost on the way
// shows up as a difference. A part added to the message should be added here and in
// ExpectSameMessage() as well.
TQuilMessage FullMessage()
{
    TQuilMessage message;
    message.SetHeaderValue("Subject", "Every part");
    message.SetHeaderValue("X-Extra", "ünïcode");
    message.SetAccountId(3);
    message.SetRecordNumber(12);
    message.SetId("00000012");
    message.SetParentId("00000004");
    message.SetNet("INT");
    message.SetSentTime(TTime::FromUnixSeconds(1700000000));
    message.SetReceivedTime(TTime::FromUnixSeconds(1700000100));
    message.Properties().type = 1;
    message.Properties().read = true;
    message.Properties().flags = 5;
    message.Properties().cabinetCode = "SENT";
    message.Properties().priority = 2;
    message.Properties().sendAsHtml = true;
    message.SetTo("ann@example.org");
    message.SetCCEntries("3,4");
    message.SetBCC("bcc@example.org");
    // The zero byte in the middle shows that the body goes by its length of 3 and not by a
    // terminator.
    message.SetTxBodyBytes(std::string("\x01\x00\x02", 3).data(), 3);
    message.Tags().AddTag(7, "Work", 2);
    message.SetExtraText("extra");
    TQuilAttachment picture("pic.png", "Picture");
    message.AddAttachment(picture);
    // Only the first of the two attachments is marked, so a flagged count of 1 tells a kept flag
    // from none and from a flag on both.
    message.Attachments().SetInline(0, true);
    message.AttachFile("notes.txt");
    auto tree = std::make_unique<TMimeMultipartObject>("mixed");
    tree->Add(std::make_unique<TMimeTextObject>()).SetText("inner", "8Bit");
    message.SetMimeTree(std::move(tree));
    message.SetVCardText("BEGIN:VCARD\r\nEND:VCARD");
    return message;
}

void ExpectSameMessage(const TQuilMessage& read, const TQuilMessage& written)
{
    EXPECT_EQ(read.GetHeaderBlock(), written.GetHeaderBlock());
    EXPECT_EQ(read.GetAccountId(), written.GetAccountId());
    EXPECT_EQ(read.GetId(), written.GetId());
    EXPECT_EQ(read.GetParentId(), written.GetParentId());
    EXPECT_EQ(read.GetNet(), written.GetNet());
    EXPECT_EQ(read.GetSentTime(), written.GetSentTime());
    EXPECT_EQ(read.GetReceivedTime(), written.GetReceivedTime());
    EXPECT_EQ(read.Properties(), written.Properties());
    EXPECT_EQ(read.To(), written.To());
    EXPECT_EQ(read.CC(), written.CC());
    EXPECT_EQ(read.BCC(), written.BCC());
    EXPECT_EQ(read.Body().GetBytes(), written.Body().GetBytes());
    EXPECT_TRUE(read.Body().IsTx());
    EXPECT_EQ(read.Tags(), written.Tags());
    EXPECT_EQ(read.GetExtraText(), written.GetExtraText());
    // ASSERT leaves only this function, not the calling test. It keeps At(0) from being reached
    // when the attachments are missing, as the later one guards the tree pointer.
    ASSERT_EQ(read.GetAttachmentCount(), 2u);
    EXPECT_EQ(read.GetFlaggedAttachmentCount(), 1);
    EXPECT_EQ(read.Attachments().At(0).description, "Picture");
    EXPECT_TRUE(read.Attachments().At(0).inlineImage);
    ASSERT_NE(read.GetMimeTree(), nullptr);
    EXPECT_EQ(read.GetMimeTree()->GetPart(0).GetText(), "inner");
    EXPECT_EQ(read.GetVCardText(), written.GetVCardText());
}

TEST(MessageStreams, CarryEveryPartOfAMessage)
{
    const TQuilMessage message = FullMessage();
    ExpectSameMessage(RoundTrip(message), message);
    // The copy is held to the same checks as the stream, part tree included.
    ExpectSameMessage(TQuilMessage(message), message);
}

TEST(MessageStreams, ReadTheOlderMessageVersions)
{
    const TQuilMessage message = FullMessage();
    // Version 1 holds two bodies; the second wins when it has content.
    for (const bool secondHasContent : {true, false}) {
        opstream out;
        // The name and version go in by hand, because writing the message itself would use the
        // current version. ReadObject() then picks the old layout from the number 1.
        out.BeginObject({"TQuilMessage", 1});
        // Everything up to the body, two bodies, and the items after them without vCard text and tags.
        opstream layout;
        message.WriteBase(layout);
        layout.WriteLong(12);
        layout.WriteString("00000012");
        layout.WriteString("");
        layout.WriteString("INT");
        layout.WriteWord(0);
        layout.WriteBool(false);
        layout.WriteLong(0);
        // Written as an item of its own. The properties block that follows comes from a message
        // filed under "SENT", yet the reader must end up with "__IN".
        layout.WriteString("__IN");
        layout.WriteTime(TTime::FromUnixSeconds(1));
        layout.WriteTime(TTime::FromUnixSeconds(2));
        message.Properties().Write(layout);
        for (int i = 0; i < 3; ++i)
            layout.WriteObject(TQuilMessAddress());
        TQuilMessBody first;
        first.SetText("first");
        TQuilMessBody second;
        if (secondHasContent)
            second.SetText("second");
        layout.WriteObject(first);
        layout.WriteObject(second);
        layout.WriteString("extra");
        layout.WriteObject(TQuilAttachments());
        layout.WriteBool(false);
        out.WriteBytes(layout.Bytes());
        out.EndObject();
        const std::string old = out.TakeBlock();
        ipstream in(old);
        TQuilMessage read;
        in.ReadObject(read);
        // An empty second body must not wipe out the first: with content the result is "second",
        // without it "first", each with the closing zero byte.
        EXPECT_EQ(read.Body().GetBytes(), std::string(secondHasContent ? "second" : "first") + '\0');
        EXPECT_EQ(read.GetVCardText(), "");
        EXPECT_TRUE(read.Tags().IsEmpty());
        EXPECT_EQ(read.GetMimeTree(), nullptr);
        EXPECT_EQ(read.Properties().cabinetCode, "__IN");
    }
}

// Card and tags are the last two items of the current layout, in that order. Cutting the tags off
// the end gives version 4, cutting the card as well gives version 3. An item added after them
// would have to be subtracted here first.
TEST(MessageStreams, VersionsThreeAndFourLackTheirLaterItems)
{
    const TQuilMessage message = FullMessage();
    opstream whole;
    message.Write(whole);
    const std::string bytes = whole.TakeBlock();
    // Version 4 has no tags at the end, version 3 neither the vCard text.
    opstream tags;
    tags.WriteObject(message.Tags());
    opstream card;
    card.WriteString(message.GetVCardText());
    const size_t withoutTags = bytes.size() - tags.Bytes().size();
    const size_t withoutCard = withoutTags - card.Bytes().size();
    for (const auto& [version, length] : {std::pair{4, withoutTags}, std::pair{3, withoutCard}}) {
        ipstream in(std::string_view(bytes).substr(0, length));
        TQuilMessage read;
        // The version is passed directly, since Write() puts out the bare items without name and
        // number. A reader that still expected the missing items would run past the cut.
        read.Read(in, version);
        EXPECT_EQ(in.Remaining(), 0u) << version;
        EXPECT_TRUE(read.Tags().IsEmpty());
        EXPECT_EQ(read.GetVCardText(), version == 4 ? message.GetVCardText() : "");
    }
}

TEST(MessageStreams, DropTagsWithoutIdOnReading)
{
    TQuilMessTagList tags;
    // Puts a tag with id 0 into the list so that there is one to drop.
    tags.PutRaw({0, "Zero", 3});
    tags.AddTag(5, "Five", 9);
    opstream out;
    tags.Write(out);
    // The count is a 16-bit number, low byte first, and still says 2: writing keeps the tag and
    // reading is what leaves it out. Its bytes must be consumed all the same for the next tag to
    // be found.
    EXPECT_EQ(out.Bytes().substr(0, 2), std::string("\x02\x00", 2));
    const TQuilMessTagList read = RoundTrip(tags);
    EXPECT_EQ(read.GetCount(), 1u);
    EXPECT_EQ(read.Find(5)->value, 9);
}

TEST(MessageStreams, AttachmentsOfTheFirstVersionHaveNoInlineFlags)
{
    opstream out;
    // One attachment follows: four strings and a number, without the inline flag of the later
    // layout. A reader looking for the flag would run out of bytes, so it has to be left at false.
    out.WriteLong(1);
    for (std::string_view text : {"pic.png", "Picture", "image", "png"})
        out.WriteString(text);
    out.WriteLong(8);
    const std::string bytes = out.TakeBlock();
    ipstream in(bytes);
    TQuilAttachments attachments;
    attachments.Read(in, 1);
    ASSERT_EQ(attachments.GetCount(), 1u);
    EXPECT_FALSE(attachments.At(0).inlineImage);
    EXPECT_EQ(attachments.GetFlaggedCount(), 0);
    EXPECT_EQ(attachments.At(0).subtype, "png");
}

TEST(MessageStreams, AnEmptyBodyWritesItsLengthAndTypesAlone)
{
    TQuilMessBody body;
    body.SetType("text", "html");
    opstream out;
    body.Write(out);
    // The length 0 is followed at once by the two type strings, with no content bytes between
    // them. The type must survive even so, which is why the body read back is still HTML.
    opstream expected;
    expected.WriteLong(0);
    expected.WriteString("text");
    expected.WriteString("html");
    EXPECT_EQ(out.Bytes(), expected.Bytes());
    const TQuilMessBody read = RoundTrip(body);
    EXPECT_FALSE(read.HasContent());
    EXPECT_TRUE(read.IsHtml());
}

} // namespace
} // namespace quillet
