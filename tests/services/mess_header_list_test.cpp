/*
 * Follows the list of messages still on the server through saving, loading and a second session. A
 * header that is listed again keeps the mark the user gave it, and Compact drops the entries that
 * are not marked as kept. A file that cannot be read is moved out of the way and the user is told.
 */
#include "platform/text.h"
#include "services/mail_server.h"
#include "services/mess_header_list.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

TMessFields Header(const char* id, const char* subject, const char* serverId = "")
{
    TMessFields fields;
    fields.AddLine(Concat("Message-ID: ", id));
    fields.AddLine(Concat("Subject: ", subject));
    // Without a server identifier the field is not set at all, rather than set to an empty text.
    if (*serverId)
        fields.SetValue(qlClientMailBase::kServerIdField, serverId);
    return fields;
}

class MessHeaderList : public ::testing::Test {
protected:
    TScratchHome home_;
    TScriptedPrompter prompter_;
};

TEST_F(MessHeaderList, KeepsMarksAcrossSavesAndAgainstRepeatedHeaders)
{
    TMessHeaderList list;
    // No file exists yet, and loading then leaves the list empty.
    list.Load();
    EXPECT_TRUE(list.Entries().empty());
    list.AddHeader(Header("<a@x>", "First", "box/1"), THeaderDisposition::Hold, 2048, 1);
    list.AddHeader(Header("<b@x>", "Second", "box/2"), THeaderDisposition::Download, 10, 2);
    // Changes the entry in place, so Save writes Delete and not the Download it was added with.
    list.Entries()[1].disposition = THeaderDisposition::Delete;
    ASSERT_TRUE(list.Save());

    TMessHeaderList again;
    again.Load();
    ASSERT_EQ(again.Entries().size(), 2u);
    EXPECT_EQ(again.Entries()[0].fields.GetValue("Subject"), "First");
    EXPECT_EQ(again.Entries()[0].size, 2048);
    EXPECT_EQ(again.Entries()[0].number, 1);
    EXPECT_THAT(again.MarksByServerId(),
                ElementsAre(Pair("box/1", THeaderDisposition::Hold), Pair("box/2", THeaderDisposition::Delete)));

    // The next session sees the second message again, now as number 1: its mark stays.
    again.SetAllKept(false);
    again.AddHeader(Header("<b@x>", "Second", "box/2"), THeaderDisposition::Hold, 10, 1);
    again.Compact();
    // SetAllKept(false) cleared both entries and AddHeader set the second one again, so Compact
    // removed just the first.
    ASSERT_EQ(again.Entries().size(), 1u);
    // The Hold passed with the repeated header loses to the saved Delete, while the number does
    // change, from 2 to 1.
    EXPECT_EQ(again.Entries()[0].disposition, THeaderDisposition::Delete);
    EXPECT_EQ(again.Entries()[0].number, 1);

    // Entries are found here by their Message-ID, not by the server's identifier.
    again.MarkKept("<b@x>", false);
    again.Compact();
    EXPECT_TRUE(again.Entries().empty());
}

TEST_F(MessHeaderList, ADamagedFileIsSetAsideNotOverwritten)
{
    home_.Write("pending.dat", "not a list");
    TMessHeaderList list;
    list.Load();
    EXPECT_TRUE(list.Entries().empty());
    EXPECT_FALSE(FileExists(home_ / "pending.dat"));
    EXPECT_FALSE(prompter_.TakeTexts().empty());
}

} // namespace
} // namespace quillet
