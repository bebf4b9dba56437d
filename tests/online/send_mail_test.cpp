/*
 * Sends outgoing messages from a test table through qlSendMail to a test relay and compares what
 * the relay kept with the cabinet and the held flag each message ends up with. Outgoing() puts
 * messages in the table, SetAccount() names the servers, and RunToEnd() drives a session until it
 * asks to close. Signal handlers are connected before the run so that early lines are caught. Some
 * tests call the session's report methods directly, with no server involved.
 */
#include "online/send_mail.h"
#include "online/session_fixture.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing_modules::TRelay;

class SendMail : public SessionTest {
protected:
    int32_t Outgoing(std::string_view subject, std::string_view to, int32_t flags = 0)
    {
        TQuilMessage message;
        message.SetHeaderValue("Subject", subject);
        message.SetHeaderValue("From", "Ann Example <ann@example.org>");
        message.SetTo(to);
        message.Properties().type = TMessProperties::kOutgoing;
        message.Properties().flags = flags;
        message.SetBodyString(Concat("Text of ", subject));
        return Mess().AppendMessage(message, true);
    }
    // Leaves the table positioned on the record, as the flags are read from the current row.
    int32_t FlagsOf(int32_t record)
    {
        Mess().Go(record);
        return Mess().GetFlags();
    }
};

TEST_F(SendMail, SentMessagesGoToSentAndARefusedOneIsHeldInTheOutBox)
{
    TRelay relay;
    // With no send host the receive host is contacted.
    SetAccount(relay.Address(), "", TRelay::kPassword);
    const int32_t good = Outgoing("Going out", "bob@example.org");
    const int32_t refused = Outgoing("Refused", "nobody@example.org");
    const int32_t held = Outgoing("Held back", "bob@example.org", TMessProperties::kFlagHeld);
    EXPECT_TRUE(HasMailToSend(Mess()));
    // Held back is missing from the list: the flag it was stored with takes it out of the queue,
    // so two of the three messages are tried.
    EXPECT_THAT(FindMailToSend(Mess()), ElementsAre(good, refused));

    qlSendMail session(Mess(), -1);
    std::vector<std::string> log;
    QObject::connect(&session, &qlClientMail::LogLineAdded, [&](const std::string& line) { log.push_back(line); });
    ASSERT_TRUE(RunToEnd(session));
    EXPECT_THAT(log, Contains(Concat("Contacting <", relay.Address(), "> ...")));
    EXPECT_EQ(session.GetSentCount(), 1);
    EXPECT_EQ(session.GetFailedCount(), 1);

    ASSERT_EQ(relay.Kept().size(), 1u);
    EXPECT_THAT(relay.Kept()[0], HasSubstr("Going out"));
    EXPECT_THAT(SubjectsIn(kSentCode), ElementsAre("Going out"));
    EXPECT_THAT(SubjectsIn(kOutBoxCode), ElementsAre("Refused", "Held back"));
    // The refusal has set the flag that Outgoing() left at 0. That keeps the later session from
    // offering the message again.
    EXPECT_EQ(FlagsOf(refused) & TMessProperties::kFlagHeld, TMessProperties::kFlagHeld);
    EXPECT_THAT(notices_, Contains(TNotice{Notice::RowChanged, Audience::Messages, refused}));
    Mess().Go(good);
    TQuilMessage sent;
    ASSERT_TRUE(Mess().ReadMessage(sent));
    EXPECT_FALSE(sent.GetHeaderValue("Date").empty());
    EXPECT_FALSE(HasMailToSend(Mess())) << "a held message is not waiting";
    (void)held;

    qlSendMail again(Mess(), -1);
    ASSERT_TRUE(RunToEnd(again));
    EXPECT_EQ(relay.Kept().size(), 1u) << "a message went out twice";
}

/// A send session whose program dies right after the server took the first message.
class TKilledSendMail : public qlSendMail {
public:
    using qlSendMail::qlSendMail;
    // The base class files the message first and the server process is killed after that, so the
    // crash falls between a recorded message and the next one.
    bool MessageSent(int32_t record) override
    {
        const bool filed = qlSendMail::MessageSent(record);
        GetServer()->Kill();
        return filed;
    }
};

TEST_F(SendMail, AKillAfterTheServerTookAMessageSendsItOnlyOnce)
{
    TRelay relay;
    SetAccount("", relay.Address(), TRelay::kPassword);
    for (const char* subject : {"First", "Second", "Third"})
        Outgoing(subject, "bob@example.org");
    {
        TKilledSendMail killed(Mess(), -1);
        // RunToEnd() is not used here: the session is dropped at the end of the block without
        // CleanupWindow(), and the next session has just the table to tell it what is left.
        killed.SetupWindow();
        ASSERT_TRUE(testing_modules::SpinUntil([&] { return killed.GetSentCount() >= 1; }));
    }
    // Compared with the Sent cabinet and not with a fixed number. If both are 1, two messages
    // remain and the final total is 3.
    const size_t before = relay.Kept().size();
    EXPECT_EQ(SubjectsIn(kSentCode).size(), before) << "what the server took and what is filed as sent differ";

    qlSendMail rest(Mess(), -1);
    ASSERT_TRUE(RunToEnd(rest));
    ASSERT_EQ(relay.Kept().size(), 3u) << "a message went out twice or not at all";
    EXPECT_THAT(SubjectsIn(kOutBoxCode), IsEmpty());
}

TEST_F(SendMail, AMessageWhoseAttachmentIsGoneIsNotSentAndTheNextStillIs)
{
    TRelay relay;
    SetAccount("", relay.Address(), TRelay::kPassword);
    {
        TQuilMessage message;
        message.SetHeaderValue("Subject", "With attachment");
        message.SetTo("bob@example.org");
        message.Properties().type = TMessProperties::kOutgoing;
        // Nothing creates gone.pdf in the scratch directory, so the file is absent when the
        // session needs it.
        message.AddAttachment(TQuilAttachment((home_ / "gone.pdf").string(), "gone.pdf"));
        ASSERT_GT(Mess().AppendMessage(message, true), 0);
    }
    Outgoing("Plain", "bob@example.org");
    qlSendMail session(Mess(), -1);
    std::vector<std::string> warnings;
    QObject::connect(&session, &qlClientMail::StatusShown, [&](TSessionPane, const std::string& text, bool warning) {
        if (warning)
            warnings.push_back(text);
    });
    ASSERT_TRUE(RunToEnd(session));
    EXPECT_THAT(warnings, Contains("Error sending message to server (With attachment)"));
    ASSERT_EQ(relay.Kept().size(), 1u);
    EXPECT_THAT(relay.Kept()[0], HasSubstr("Plain"));
    EXPECT_THAT(SubjectsIn(kOutBoxCode), ElementsAre("With attachment"));
}

TEST_F(SendMail, NothingWaitingContactsNoServer)
{
    // A send server is named, so a missing address cannot be the reason that no connection is
    // tried.
    SetAccount("", "127.0.0.1:1", "");
    Outgoing("Held back", "bob@example.org", TMessProperties::kFlagHeld);
    qlSendMail session(Mess(), -1);
    std::vector<std::string> statuses;
    QObject::connect(&session, &qlClientMail::StatusShown, [&](TSessionPane pane, const std::string& text, bool) {
        EXPECT_EQ(pane, TSessionPane::Send);
        statuses.push_back(text);
    });
    ASSERT_TRUE(RunToEnd(session, 5000));
    EXPECT_THAT(statuses, Contains(std::string(qlSendMail::kNoMailToSend)));
    EXPECT_THAT(statuses, Not(Contains(HasSubstr("Connecting"))));
    EXPECT_THAT(session.GetWarningsText(), IsEmpty());
}

TEST_F(SendMail, AnAcceptedMessageIsFiledAsSentEvenWhileTheSessionEnds)
{
    SetAccount("", "127.0.0.1:1", "");
    const int32_t record = Outgoing("Taken", "bob@example.org");
    qlSendMail session(Mess(), -1);
    // The report arrives after the session was told to end. The message must still leave the
    // OutBox, or a later session would send it a second time.
    session.EndSession();
    EXPECT_TRUE(session.MessageSent(record));
    EXPECT_THAT(SubjectsIn(kSentCode), ElementsAre("Taken"));

    // The table holds one record, so 999 is past its end, and 0 is below the first record number,
    // 1.
    EXPECT_FALSE(session.MessageSent(999));
    EXPECT_FALSE(session.MessageFailed(0));
}

TEST_F(SendMail, AReportForAnUnknownRecordIsLogged)
{
    SetAccount("", "127.0.0.1:1", "");
    qlSendMail session(Mess(), -1);
    EXPECT_FALSE(session.MessageSent(999));
    EXPECT_THAT(session.GetWarningsText(),
                HasSubstr("SYS:Received bad message record (999) for Sent Message notification"));
}

TEST_F(SendMail, OneAccountIsServedTheOneAskedForElseTheCurrentOne)
{
    TAccountTable& table = GetAccountTable();
    // The fallback check below tells something only if the current account is not Other, so the
    // current one is asked for before Other is added.
    table.GetCurrentAccount();
    const int32_t other = table.AddAccount("Other").GetID();
    ASSERT_TRUE(table.Save());
    EXPECT_THAT(qlSendMail(Mess(), other).GetAccountIds(), ElementsAre(other));
    // No account here has the id 4711, so the session falls back to the current one.
    EXPECT_THAT(qlSendMail(Mess(), 4711).GetAccountIds(), ElementsAre(table.GetCurrentAccountId()));
}

} // namespace
} // namespace quillet
