/*
 * Runs rule actions on a message table and checks what the message, address and group tables and
 * the disk hold afterwards. The fixture sets up one account, opens the tables and files one
 * received message. A test then fills in a TMessAction and passes it to Perform, which goes to the
 * row, calls PerformRuleAction and returns its verdict: true when the message was filed or
 * deleted, false for the other actions checked here. Row and CodeOf read the result back and move
 * the table while doing so, which is why each helper starts with its own Go.
 */
#include "modules/harness.h"
#include "rules/rule_actions.h"
#include "store/account.h"
#include "store/filing_cabinet.h"
#include "store/skein_fixture.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::IsEmpty;

class RuleActions : public DataObjectTest {
protected:
    RuleActions()
    {
        GetAccountTable() = TAccountTable();
        TAccount& account = GetAccountTable().GetCurrentAccount();
        account.user.emailAddress = "me@example.org";
        // The trailing blanks are deliberate: the forwarding test expects the Reply-To header
        // without them.
        account.user.replyTo = "replies@example.org  ";
        Open();
        received_ = Received("Weekly news", "List <news@example.net>");
    }

    // Files a message in the in-box and returns its record number. To, CC and BCC are all filled
    // so that a forwarded copy which kept an old recipient would show it.
    int32_t Received(std::string_view subject, std::string_view from)
    {
        TQuilMessage message;
        message.SetHeaderValue("Subject", subject);
        message.SetHeaderValue("From", from);
        message.SetTo("me@example.org");
        message.SetCC("carol@example.org");
        message.SetBCC("dave@example.org");
        message.Properties().cabinetCode = std::string(kInBoxCode);
        message.SetBodyString("Text");
        return Mess().AppendMessage(message, true);
    }

    // The action is taken by non-const reference because performing it can change it: subscribing
    // fills in an empty senderFields.
    bool Perform(TMessAction& action, int32_t record)
    {
        Mess().Go(record);
        const bool handled = PerformRuleAction(action, Mess());
        EXPECT_EQ(Mess().RecordNumber(), record) << "the table left the message's row";
        return handled;
    }

    TQuilMessage Row(int32_t record)
    {
        Mess().Go(record);
        TQuilMessage message;
        EXPECT_TRUE(Mess().ReadMessage(message));
        return message;
    }

    // A deleted row reports the trash code whatever its FCID says, so the deletion mark has to be
    // looked at before the field.
    std::string CodeOf(int32_t record)
    {
        Mess().Go(record);
        return Mess().IsDeleted() ? std::string(kTrashCode)
                                  : NormalizeCabinetCode(Mess().FieldByName("FCID").GetText(), Mess().IsIncoming());
    }

    int32_t received_ = 0;
};

TEST_F(RuleActions, FilingAndDeletingHandleTheMessageAndNothingElseDoes)
{
    TMessAction none;
    EXPECT_FALSE(Perform(none, received_));
    EXPECT_EQ(CodeOf(received_), kInBoxCode);
    EXPECT_EQ(Mess().RecordCount(), 1);

    TMessAction fileAndDelete;
    // With both flags set deletion wins: the message ends in the trash and not in the spam
    // cabinet.
    fileAndDelete.flags = ActFile | ActDelete;
    fileAndDelete.cabinetCode = std::string(kSpamCode);
    EXPECT_TRUE(Perform(fileAndDelete, received_));
    EXPECT_EQ(CodeOf(received_), kTrashCode);

    TMessAction fileNowhere;
    fileNowhere.flags = ActFile;
    // This code leads to no move, so the message stays in the in-box although the call returns
    // true.
    fileNowhere.cabinetCode = "NONE";
    const int32_t other = Received("Other", "a@example.net");
    EXPECT_TRUE(Perform(fileNowhere, other)) << "filing counts as handled whatever its outcome";
    EXPECT_EQ(CodeOf(other), kInBoxCode);
}

TEST_F(RuleActions, AForwardedCopyGoesToTheRulesRecipientsAloneAndWaitsUnsent)
{
    TMessAction action;
    // Marking as read is combined with forwarding to show that it reaches the original row only.
    // Neither flag files or deletes, hence the false result.
    action.flags = ActForward | ActMarkRead;
    action.forwardTo = "boss@example.org";
    EXPECT_FALSE(Perform(action, received_));
    ASSERT_EQ(Mess().RecordCount(), 2);
    // The table held one row before, so the appended copy is row 2.
    const int32_t copyRecord = 2;
    EXPECT_EQ(CodeOf(copyRecord), kOutBoxCode);
    TQuilMessage copy = Row(copyRecord);
    EXPECT_TRUE(copy.IsOutgoing());
    EXPECT_FALSE(copy.Properties().read) << "the copy was filed as sent";
    EXPECT_EQ(copy.To().GetLiteral(), "boss@example.org");
    // carol and dave were on the original and must not receive the copy.
    EXPECT_THAT(copy.CC().GetLiteral(), IsEmpty());
    EXPECT_THAT(copy.BCC().GetLiteral(), IsEmpty());
    // From now names the account, so this header is where the original sender survives.
    EXPECT_EQ(copy.GetHeaderValue("X-Previous-Sender"), "List <news@example.net>");
    EXPECT_EQ(copy.GetHeaderValue("From"), "me@example.org");
    EXPECT_EQ(copy.GetHeaderValue("Reply-To"), "replies@example.org");
    EXPECT_EQ(copy.GetHeaderValue("Subject"), "Weekly news");
    EXPECT_TRUE(Row(received_).Properties().read);
}

TEST_F(RuleActions, SenderAddressesComeFromTheBracketsOrTheWholeValue)
{
    // Brackets win over the rest of the text. Without them the whole value is the address if it
    // can be one; "Nobody at all" cannot, so its address is empty and only the display text
    // remains. Empty brackets give neither.
    const struct {
        const char* value;
        const char* address;
        const char* display;
    } cases[] = {
        {"  Ann Example <ann@example.org> ", "ann@example.org", "ann@example.org"},
        {"bob@example.org", "bob@example.org", "bob@example.org"},
        {"Nobody at all", "", "Nobody at all"},
        {"< >", "", ""},
    };
    for (const auto& [value, address, display] : cases) {
        const TRuleAddress found = ExtractRuleAddress(value);
        EXPECT_EQ(found.address, address) << value;
        EXPECT_EQ(found.display, display) << value;
    }
}

TEST_F(RuleActions, SubscribingTwiceMakesOneMemberAndUnsubscribingKeepsTheAddress)
{
    Data4& addresses = skein_.GetAddressTable();
    Data4& links = skein_.GetGroupTable();
    ASSERT_EQ(addresses.AppendBlank(), 0);
    addresses.FieldByName("ID").Assign("00000001");
    // Row 1 is the group that the actions name by its ID; the address rows below carry type 2.
    addresses.FieldByName("TYPE").Assign("1");
    addresses.FieldByName("REALNAME").Assign("Readers");
    addresses.Flush();
    // A removed address: its ID is not given again, and its row is used again.
    ASSERT_EQ(addresses.AppendBlank(), 0);
    addresses.FieldByName("ID").Assign("00000005");
    addresses.FieldByName("TYPE").Assign("2");
    addresses.Delete();
    addresses.Flush();

    TMessAction subscribe;
    subscribe.flags = ActSubscribe;
    subscribe.groupId = "00000001";
    EXPECT_FALSE(Perform(subscribe, received_));
    // The action named no sender fields, so the default list was written back into it.
    EXPECT_EQ(subscribe.senderFields, "reply-to from");
    EXPECT_FALSE(Perform(subscribe, received_));
    ASSERT_EQ(addresses.RecordCount(), 2);
    addresses.Go(2);
    EXPECT_EQ(addresses.FieldByName("TYPE").GetText(), "2");
    EXPECT_FALSE(addresses.IsDeleted());
    // The new ID follows the removed row's 00000005, although the new address takes over that very
    // row; the table therefore still has two rows.
    EXPECT_EQ(addresses.FieldByName("ID").GetText(), "00000006");
    EXPECT_EQ(addresses.FieldByName("INTERNET").GetText(), "news@example.net");
    EXPECT_EQ(addresses.FieldByName("PINTERNET").GetText(), "news@example.net");
    ASSERT_EQ(links.RecordCount(), 1);
    links.Go(1);
    EXPECT_EQ(links.FieldByName("ADDRID").GetText(), addresses.FieldByName("ID").GetText());

    // The copy brings along the group and the sender fields filled in above.
    TMessAction unsubscribe = subscribe;
    unsubscribe.flags = ActUnsubscribe;
    EXPECT_FALSE(Perform(unsubscribe, received_));
    links.Go(1);
    // Only the link between group and address is deleted; the address row stays live.
    EXPECT_TRUE(links.IsDeleted());
    addresses.Go(2);
    EXPECT_FALSE(addresses.IsDeleted());

    TMessAction toNoGroup = subscribe;
    toNoGroup.groupId = "00000002";
    const int32_t stranger = Received("Hello", "stranger@example.net");
    Perform(toNoGroup, stranger);
    EXPECT_EQ(addresses.RecordCount(), 2) << "an address was made for a group that is not there";
}

TEST_F(RuleActions, TheCommandLineRunsWithoutAShell)
{
    // A path cut at the semicolon would end in "ran", which the last check looks for.
    const Path made = home_ / "ran;touch";
    TMessAction action;
    action.flags = ActRun;
    action.command = Concat("/usr/bin/touch \"", made.string(), "\"");
    Perform(action, received_);
    // The command may still be running when Perform returns, so the file is waited for. The check
    // for the wrong file must come after this wait, or it could pass merely because nothing had
    // run yet.
    EXPECT_TRUE(testing_modules::SpinUntil([&] { return FileExists(made); }, 5000))
        << "the command was not started with its argument whole";
    EXPECT_FALSE(FileExists(home_ / "ran"));
}

} // namespace
} // namespace quillet
