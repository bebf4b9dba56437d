/*
 * Encrypts message bodies under a pass phrase and opens them again, both in memory and through the
 * message store. The fixture installs two conversions with SetMimeConversion: one builds a MIME
 * tree from body and attachments, the other rebuilds them from such a tree, and encrypting and
 * opening depend on this pair. The pair outlives a single fixture object, so the destructor
 * replaces it with empty functions. The stored case also searches the raw memo file, because clear
 * text could remain there after the record itself is encrypted.
 */
#include "mime/mime_object.h"
#include "services/cipher.h"
#include "store/encrypted_body.h"
#include "store_fixture.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

/// A small MIME form of a message: its text and its attachments as parts.
class EncryptedBodyTest : public StoreTest {
protected:
    EncryptedBodyTest()
    {
        SetMimeConversion(
            [](const TQuilMessage& message, int options) -> std::unique_ptr<TMimeObject> {
                EXPECT_EQ(options, kEncryptMimeOptions);
                // A null tree means the message has no MIME form, and EncryptMessageBody then has
                // to return false.
                if (!message.Body().HasContent())
                    return nullptr;
                auto tree = std::make_unique<TMimeMultipartObject>("mixed");
                std::string text = message.Body().GetBytes();
                // Zero bytes at the end of the body are dropped, or they would become part of the
                // MIME text.
                while (!text.empty() && text.back() == '\0')
                    text.pop_back();
                tree->Add(std::make_unique<TMimeTextObject>()).SetText(text, "Quoted-Printable");
                for (const TQuilAttachment& attachment : message.Attachments()) {
                    auto part = std::make_unique<TMimeApplicationObject>();
                    // The attached file is not opened: its name alone supplies the data, so the
                    // tests can attach a plans.pdf that does not exist.
                    part->SetData("bytes of " + attachment.file);
                    part->SetSuggestedName(attachment.file);
                    part->SetParameter("name", attachment.file);
                    tree->Add(std::move(part));
                }
                return tree;
            },
            [](const TMimeObject& tree, TQuilMessage& message) {
                message.SetBodyString(tree.GetPart(0).GetText());
                // Clearing first keeps a message that still lists its attachments from holding
                // them twice after it is opened.
                message.Attachments().Clear();
                // Part 0 is the text, so attachments start at 1.
                for (size_t at = 1; at < tree.GetCount(); ++at)
                    message.AttachFile(tree.GetPart(at).GetParameter("name"));
            });
    }
    ~EncryptedBodyTest() override { SetMimeConversion({}, {}); }

    static constexpr std::string_view kSecret = "The launch code is 0000, and nobody may know.";
};

TEST_F(EncryptedBodyTest, RoundTripsBodyAndAttachmentsUnderThePassPhrase)
{
    TQuilMessage message = Incoming("secret");
    message.SetBodyString(kSecret);
    message.AttachFile("plans.pdf");
    ASSERT_TRUE(EncryptMessageBody(message, kCipherMethod, "correct horse"));
    EXPECT_TRUE(message.IsEncrypted());
    EXPECT_EQ(message.Body().GetType(), "multipart");
    EXPECT_EQ(message.Body().GetSubtype(), "encrypted");
    EXPECT_EQ(message.Body().GetBytes().find("launch code"), std::string::npos);
    // Emptied by hand, so the attachment found after opening can only have come out of the
    // encrypted body.
    message.Attachments().Clear();

    // A failed opening must leave type and bytes untouched, so that another pass phrase can still
    // be tried.
    TQuilMessage wrong = message;
    EXPECT_FALSE(OpenEncryptedMessage(wrong, "wrong horse"));
    EXPECT_TRUE(wrong.IsEncrypted());
    EXPECT_EQ(wrong.Body().GetBytes(), message.Body().GetBytes());

    ASSERT_TRUE(OpenEncryptedMessage(message, "correct horse"));
    EXPECT_FALSE(message.IsEncrypted());
    EXPECT_THAT(message.Body().GetBytes(), ::testing::HasSubstr(std::string(kSecret)));
    ASSERT_EQ(message.GetAttachmentCount(), 1u);
    EXPECT_EQ(message.Attachments().At(0).file, "plans.pdf");
}

TEST_F(EncryptedBodyTest, AMessageWithoutAMimeFormIsNotEncrypted)
{
    TQuilMessage message;
    // Starts at 1 so that the 0 expected below proves a reset by the failed call.
    message.Properties().encryptionMethod = 1;
    EXPECT_FALSE(EncryptMessageBody(message, kCipherMethod, "x"));
    EXPECT_EQ(message.Properties().encryptionMethod, 0);
}

TEST_F(EncryptedBodyTest, EncryptingAStoredMessageLeavesNoClearCopyInTheMemoFile)
{
    TQuilMessage message = Incoming("secret");
    message.SetBodyString(kSecret);
    const int32_t record = mess_->AppendMessage(message, true);
    // Shows that the secret really was in the file in clear; without this the later search for its
    // absence would prove nothing.
    ASSERT_THAT(ReadFile(home_ / "MESS.FPT"), ::testing::HasSubstr(std::string(kSecret)));

    TQuilMessage stored = Read(record);
    ASSERT_TRUE(EncryptMessageBody(stored, kCipherMethod, "pass"));
    // WriteMessage takes no record number and writes to the current record, so the table is
    // positioned first.
    mess_->Go(record);
    ASSERT_TRUE(mess_->WriteMessage(stored));
    Reopen();
    // Looks for a short piece of the secret, which also catches an old copy that was only partly
    // overwritten.
    EXPECT_THAT(ReadFile(home_ / "MESS.FPT"), ::testing::Not(::testing::HasSubstr("launch code")));

    TQuilMessage read = Read(record);
    EXPECT_TRUE(read.IsEncrypted());
    ASSERT_TRUE(OpenEncryptedMessage(read, "pass"));
    EXPECT_THAT(read.Body().GetBytes(), ::testing::HasSubstr(std::string(kSecret)));
    // Stored again decrypted, the message is in clear.
    mess_->Go(record);
    ASSERT_TRUE(mess_->WriteMessage(read));
    EXPECT_FALSE(Read(record).IsEncrypted());
    EXPECT_THAT(Read(record).Body().GetBytes(), ::testing::HasSubstr(std::string(kSecret)));
}

} // namespace
} // namespace quillet
