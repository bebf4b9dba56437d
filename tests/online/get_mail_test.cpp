/*
 * Runs qlGetMail sessions against TDovecot, scripted peers and an SMTP client, then checks the
 * message table, the pending headers and what is left on the server. Each test prepares the
 * account and settings before it builds a session, and RunToEnd carries that session to its end.
 * Tests that step in midway call SetupWindow, spin the event loop and call CleanupWindow
 * themselves. Several run a second session over the same data, because the rows and lists left by
 * the first decide what the next one fetches.
 */
#include "online/get_mail.h"
#include "online/session_fixture.h"
#include "rules/spam_rules.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;
using testing_modules::TDovecot;

class GetMail : public SessionTest {
protected:
    int Added() const
    {
        // Counts the announcements and not the rows: in the test of the rules three letters
        // arrive, but only the one left in the in box is counted.
        return int(std::count_if(notices_.begin(), notices_.end(), [](const TNotice& notice) {
            return notice.notice == Notice::RowAdded && notice.audience == Audience::Messages;
        }));
    }
};

/// The server's list of fetched messages in the data directory.
Path FetchedIdsFile()
{
    // The tests run with the data directory as the current one. The first match is returned, which
    // is enough where a single server is used; with no list yet the path is empty.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".ids")
            return entry.path();
    return {};
}

/// A receive session whose server is killed right after it wrote the row of its `after`th message. `OnDisk` is the
/// server's list of fetched messages as the kill left it, before the server could note that row.
class TKilledGetMail : public qlGetMail {
public:
    TKilledGetMail(Data4Mess& table, int after) : qlGetMail(table, -1, false), after_(after) {}
    bool MessageArrived(TMessData* raw) override
    {
        // The base class goes first, so the row is stored and the count raised before the test
        // below looks at it.
        const bool stored = qlGetMail::MessageArrived(raw);
        if (GetMessageCount() == after_) {
            // Read ahead of the Kill, so that nothing written while the server ends can get into
            // the copy.
            onDisk_ = ReadFile(FetchedIdsFile());
            GetServer()->Kill();
        }
        return stored;
    }
    const std::string& OnDisk() const { return onDisk_; }

private:
    int after_;
    std::string onDisk_;
};

TEST_F(GetMail, FilesEachMessageInTheInBoxOnceAndAnnouncesIt)
{
    TDovecot dovecot;
    // Just the first letter asks for a receipt and just the second has an attachment, so a
    // property that lands on the wrong message is noticed.
    dovecot.Deliver(Letter(1, "X-Confirm-Reading-To: sender@example.net\n"));
    dovecot.Deliver(Letter(2, "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n") +
                    "--b\nContent-Type: text/plain\n\nBody\n--b\nContent-Type: application/octet-stream\n"
                    "Content-Disposition: attachment; filename=\"data.bin\"\nContent-Transfer-Encoding: base64\n\n"
                    "AAECAwQ=\n--b--\n");
    SetAccount(dovecot.Address(), "", TDovecot::kPassword);

    // The id -1 serves every account that checks mail; false fetches whole messages, where true
    // would fetch headers only.
    qlGetMail session(Mess(), -1, false);
    // Starting at -1 tells a signal that never came from one that reported no messages.
    int endedMessages = -1;
    QObject::connect(&session, &qlGetMail::Ended, [&](int messages, int) { endedMessages = messages; });
    ASSERT_TRUE(RunToEnd(session));
    EXPECT_THAT(session.GetWarningsText(), IsEmpty());
    EXPECT_EQ(endedMessages, 2);
    EXPECT_THAT(SubjectsIn(kInBoxCode), UnorderedElementsAre("Letter 1", "Letter 2"));
    EXPECT_EQ(Added(), 2);
    EXPECT_EQ(Unread(kInBoxCode), 2);
    // Records count from 1. Go moves the table to a record and ReadMessage then reads the one it
    // stands on.
    for (int32_t record = 1; record <= Mess().RecordCount(); ++record) {
        TQuilMessage message;
        Mess().Go(record);
        ASSERT_TRUE(Mess().ReadMessage(message));
        EXPECT_TRUE(message.IsIncoming());
        EXPECT_EQ(message.Properties().readReceipt, message.GetHeaderValue("Subject") == "Letter 1")
            << "the sender's receipt request was lost";
        EXPECT_EQ(message.GetAttachmentCount(), message.GetHeaderValue("Subject") == "Letter 2" ? 1u : 0u);
    }

    // Deleting from the server was not asked for, so both letters are still there. The second
    // session must know them as fetched and store nothing.
    qlGetMail again(Mess(), -1, false);
    ASSERT_TRUE(RunToEnd(again));
    EXPECT_EQ(again.GetMessageCount(), 0);
    EXPECT_EQ(Mess().RecordCount(), 2) << "mail left on the server was stored again";
}

TEST_F(GetMail, EveryAccountThatChecksMailIsServedThePrimaryFirst)
{
    TDovecot first, second;
    first.Deliver(Letter(1));
    second.Deliver(Letter(2));
    // The current account gets the server that holds Letter 2, so the order of the letters shows
    // the order of the accounts and cannot match by their numbers alone.
    SetAccount(second.Address(), "", TDovecot::kPassword);
    TAccountTable& table = GetAccountTable();
    TAccount& other = table.AddAccount("Other");
    other.user.receiveServer = first.Address();
    other.user.login = "ann";
    other.user.password = TDovecot::kPassword;
    const int32_t otherId = other.GetID();
    ASSERT_TRUE(table.Save());
    ASSERT_NE(otherId, table.GetCurrentAccountId());

    qlGetMail session(Mess(), -1, false);
    EXPECT_EQ(session.GetAccountIds(), (std::vector<int32_t>{table.GetCurrentAccountId(), otherId}));
    ASSERT_TRUE(RunToEnd(session));
    EXPECT_THAT(session.GetWarningsText(), IsEmpty());
    // This matcher checks the order too: the letter of the current account has to be stored first.
    EXPECT_THAT(SubjectsIn(kInBoxCode), ElementsAre("Letter 2", "Letter 1"));
}

TEST_F(GetMail, AKillInTheMiddleStoresNothingTwiceAndLosesNothing)
{
    TDovecot dovecot;
    for (int i = 1; i <= 5; ++i)
        dovecot.Deliver(Letter(i));
    TAccount& account = SetAccount(dovecot.Address(), "", TDovecot::kPassword);
    // With deletion on, a letter removed before it was safely stored would be lost for good, and
    // the checks at the end would miss it.
    account.user.deleteFromServer = true;
    ASSERT_TRUE(GetAccountTable().Save());

    {
        // The program dies: the server ends where it is and reports nothing more.
        TKilledGetMail killed(Mess(), 2);
        // A killed server reports no end, so RunToEnd would wait in vain; the test does the
        // set-up, the waiting and the clean-up itself.
        killed.SetupWindow();
        ASSERT_TRUE(testing_modules::SpinUntil([&] { return killed.GetMessageCount() >= 2; }));
        killed.CleanupWindow();
        // Puts the list back as the kill left it: the second letter has its row in the table but
        // is not yet noted as fetched. The next session has to recognise it by what is stored.
        ReplaceFile(FetchedIdsFile(), killed.OnDisk());
    }
    EXPECT_GE(Mess().RecordCount(), 2);

    qlGetMail rest(Mess(), -1, false);
    ASSERT_TRUE(RunToEnd(rest));
    // The matcher wants each letter exactly once, so a doubled Letter 2 fails just as a lost one
    // does.
    EXPECT_THAT(SubjectsIn(kInBoxCode),
                UnorderedElementsAre("Letter 1", "Letter 2", "Letter 3", "Letter 4", "Letter 5"));
    EXPECT_EQ(dovecot.Count(), 0u) << "stored messages stay on the server";
}

TEST_F(GetMail, CancelWaitsForTheServerToStopAndKeepsWhatArrived)
{
    TDovecot dovecot;
    for (int i = 1; i <= 4; ++i)
        dovecot.Deliver(Letter(i));
    SetAccount(dovecot.Address(), "", TDovecot::kPassword);
    {
        // The block destroys this session before the next one is built on the same table.
        qlGetMail session(Mess(), -1, false);
        bool closed = false;
        QObject::connect(&session, &qlClientMail::CloseRequested, [&closed] { closed = true; });
        session.SetupWindow();
        // Waits for one stored message, so that the cancelled session has something to keep.
        ASSERT_TRUE(testing_modules::SpinUntil([&] { return session.GetMessageCount() >= 1; }));
        session.Cancel();
        // Cancel just begins the ending. The session is marked as ending at once, while
        // CloseRequested comes later, when the server has stopped.
        EXPECT_TRUE(session.IsEnding());
        ASSERT_TRUE(testing_modules::SpinUntil([&] { return closed; }));
        EXPECT_EQ(session.GetServerState(), 0) << "the server was not unloaded at the end";
        session.CleanupWindow();
    }
    qlGetMail rest(Mess(), -1, false);
    ASSERT_TRUE(RunToEnd(rest));
    // Holds however many letters arrived before the cancel: those kept are not fetched again and
    // the others are.
    EXPECT_THAT(SubjectsIn(kInBoxCode), UnorderedElementsAre("Letter 1", "Letter 2", "Letter 3", "Letter 4"));
}

TEST_F(GetMail, WhatCannotBeStoredStaysOnTheServerAndTheUserIsTold)
{
    TDovecot dovecot;
    dovecot.Deliver(Letter(1));
    dovecot.Deliver(Letter(2));
    TAccount& account = SetAccount(dovecot.Address(), "", TDovecot::kPassword);
    // Deletion is switched on so that a letter which failed to store would vanish if the server
    // removed it all the same.
    account.user.deleteFromServer = true;
    ASSERT_TRUE(GetAccountTable().Save());

    {
        qlGetMail session(Mess(), -1, false);
        // Built after the session and destroyed before it, so the shortage lasts for the whole run
        // but does not touch the session's construction.
        const TFullDisk full;
        const bool ended = RunToEnd(session);
        ASSERT_TRUE(ended);
        EXPECT_THAT(session.GetWarningsText(), HasSubstr("stays on the server"));
    }
    // Neither letter was stored, so neither may have been deleted, whatever the account asks for.
    EXPECT_EQ(dovecot.Count(), 2u);

    qlGetMail later(Mess(), -1, false);
    ASSERT_TRUE(RunToEnd(later));
    const std::vector<std::string> subjects = SubjectsIn(kInBoxCode);
    // Counting each letter catches both a loss and a second copy left over from the failed
    // attempt.
    for (const char* letter : {"Letter 1", "Letter 2"})
        EXPECT_EQ(std::count(subjects.begin(), subjects.end(), letter), 1) << letter;
    EXPECT_EQ(dovecot.Count(), 0u);
}

TEST_F(GetMail, MailReceivedOverSmtpIsFiledInTheInBox)
{
    // The port is picked beforehand because both sides need it: here the session listens on the
    // account's address and the peer connects to it.
    const uint16_t port = testing_modules::FreePort();
    TAccount& account = SetAccount(Concat("127.0.0.1:", std::to_string(port)), "", "");
    account.user.receiveProtocol = TAccountUser::kReceiveOverSmtp;
    ASSERT_TRUE(GetAccountTable().Save());

    qlGetMail session(Mess(), -1, false);
    bool closed = false;
    bool listening = false;
    QObject::connect(&session, &qlClientMail::CloseRequested, [&closed] { closed = true; });
    // Probing the port would be taken for the peer itself.
    QObject::connect(&session, &qlClientMail::StatusShown, [&](TSessionPane, const std::string& text, bool) {
        // Once set, the flag stays set, so a later status line cannot undo it before the loop
        // looks.
        listening = listening || text.starts_with("Waiting for mail");
    });
    session.SetupWindow();
    EXPECT_EQ(session.GetProtocol(), "SMTP");
    ASSERT_TRUE(testing_modules::SpinUntil([&] { return listening; }, 5000));
    // Started only after the session says it is waiting, or the connection could be refused.
    QProcess peer;
    peer.start("/usr/bin/python3", {"-c",
                                    "import smtplib,sys\n"
                                    "s=smtplib.SMTP('127.0.0.1',int(sys.argv[1]))\n"
                                    "s.sendmail('peer@example.net',['ann@example.org'],"
                                    "'Subject: Over SMTP\\r\\nMessage-ID: <o@example.net>\\r\\n\\r\\nHello\\r\\n')\n"
                                    "s.quit()\n",
                                    QString::number(port)});
    // The session is spun to its end before the wait for the peer, because waitForFinished blocks
    // without running the application's event loop.
    ASSERT_TRUE(testing_modules::SpinUntil([&] { return closed; }));
    session.CleanupWindow();
    peer.waitForFinished(5000);
    // The script ends with an error if the session refuses any step, and its error output then
    // explains the failure.
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    EXPECT_THAT(session.GetWarningsText(), IsEmpty());
    EXPECT_THAT(SubjectsIn(kInBoxCode), ElementsAre("Over SMTP"));
}

TEST_F(GetMail, HeadersOnlyKeepsThePendingHeadersWithTheirServerIdentifiers)
{
    TDovecot dovecot;
    dovecot.Deliver(Letter(1));
    dovecot.Deliver(Letter(2));
    SetAccount(dovecot.Address(), "", TDovecot::kPassword);

    // With true the session fetches headers only, so the table stays empty and both letters become
    // pending entries.
    qlGetMail session(Mess(), -1, true);
    int endedHeaders = -1;
    QObject::connect(&session, &qlGetMail::Ended, [&](int, int headers) { endedHeaders = headers; });
    ASSERT_TRUE(RunToEnd(session));
    EXPECT_EQ(endedHeaders, 2);
    EXPECT_EQ(Mess().RecordCount(), 0);

    TMessHeaderList pending;
    pending.Load();
    ASSERT_EQ(pending.Entries().size(), 2u);
    for (const TPendingHeader& entry : pending.Entries()) {
        EXPECT_FALSE(entry.fields.GetValue(qlClientMailBase::kServerIdField).empty());
        // With no download limit set, every message of some size is held.
        EXPECT_EQ(entry.disposition, THeaderDisposition::Hold);
    }

    // The user marks one for download; an ordinary session fetches it and keeps only the other.
    pending.Entries()[0].disposition = THeaderDisposition::Download;
    // The subject is read from the entry and not assumed, so the test does not depend on the order
    // of the list. It is copied because the Load below replaces the entries.
    const std::string downloaded = pending.Entries()[0].fields.GetValue("Subject");
    ASSERT_TRUE(pending.Save());
    qlGetMail fetch(Mess(), -1, false);
    ASSERT_TRUE(RunToEnd(fetch));
    EXPECT_THAT(SubjectsIn(kInBoxCode), ElementsAre(downloaded));
    pending.Load();
    // The same list object is loaded again and must then hold one entry, so Load replaces what it
    // held and does not add to it.
    ASSERT_EQ(pending.Entries().size(), 1u);
    EXPECT_NE(pending.Entries()[0].fields.GetValue("Subject"), downloaded);
}

TEST_F(GetMail, AWarningOnTheLastAccountKeepsEveryPendingHeader)
{
    TDovecot dovecot;
    dovecot.Deliver(Letter(1));
    {
        // This header belongs to no message on the server. A complete scan may drop it, but one
        // cut short cannot know that it is gone.
        TMessHeaderList pending;
        TMessFields fields;
        fields.SetValue("Message-ID", "<earlier@example.net>");
        pending.AddHeader(fields, THeaderDisposition::Hold, 5000, 1);
        ASSERT_TRUE(pending.Save());
    }
    // Loads a new list on each call, so the count comes from what was saved and not from an object
    // kept in memory.
    const auto pendingCount = [] {
        TMessHeaderList pending;
        pending.Load();
        return pending.Entries().size();
    };
    for (const bool headersOnly : {true, false}) {
        // The wrong password stops the scan before any message is listed, with headers only as
        // well as with whole messages.
        SetAccount(dovecot.Address(), "", "wrong");
        qlGetMail failed(Mess(), -1, headersOnly);
        ASSERT_TRUE(RunToEnd(failed));
        EXPECT_TRUE(failed.WarningShown());
        EXPECT_EQ(pendingCount(), 1u) << "dropped after an incomplete scan, headers only: " << headersOnly;
    }
    // With the right password the scan is complete. The earlier header is then dropped because it
    // was not listed, and Letter 1 is fetched whole and leaves no entry.
    SetAccount(dovecot.Address(), "", TDovecot::kPassword);
    qlGetMail complete(Mess(), -1, false);
    ASSERT_TRUE(RunToEnd(complete));
    EXPECT_EQ(pendingCount(), 0u) << "a header no server listed any more was kept";
}

TEST_F(GetMail, TheDownloadLimitHoldsOnlyWhatIsOverIt)
{
    // The limit counts units of 1024 bytes: 102400 bytes is still marked for download, and 102401
    // is held.
    TQuilletConfig::WriteInt("Config", "QueryDLSize", 100);
    qlGetMail session(Mess(), -1, true);
    const struct {
        int32_t size;
        THeaderDisposition disposition;
    } cases[] = {{100 * 1024, THeaderDisposition::Download}, {100 * 1024 + 1, THeaderDisposition::Hold}};
    int16_t number = 0;
    for (const auto& [size, disposition] : cases) {
        TMessFields fields;
        // The counter gives each header its own Message-ID, <m1@x> and then <m2@x>, so the second
        // is not taken for the first.
        fields.SetValue("Message-ID", Concat("<m", std::to_string(++number), "@x>"));
        // The header is handed in directly, so the limit is tested without a server. The newest
        // entry is at the back of the list, which is the one checked next.
        ASSERT_TRUE(session.HeaderArrived(number, size, &fields));
        EXPECT_EQ(session.GetPendingHeaders().Entries().back().disposition, disposition) << size;
    }
}

TEST_F(GetMail, AWrongPasswordEndsTheSessionWithItsWarning)
{
    TDovecot dovecot;
    dovecot.Deliver(Letter(1));
    SetAccount(dovecot.Address(), "", "wrong");
    qlGetMail session(Mess(), -1, false);
    std::vector<std::string> warnings;
    QObject::connect(&session, &qlClientMail::StatusShown, [&](TSessionPane, const std::string& text, bool warning) {
        if (warning)
            warnings.push_back(text);
    });
    ASSERT_TRUE(RunToEnd(session));
    // The warning carries the account's name, since one session may serve several accounts.
    EXPECT_THAT(session.GetWarningsText(), HasSubstr(Concat(GetCurrentAccount().GetName(), " : ")));
    EXPECT_THAT(session.GetWarningsText(), HasSubstr("refused the login"));
    // Counts the warnings as they were shown, while GetWarningsText above holds the collected
    // text.
    EXPECT_EQ(warnings.size(), 1u) << "a later status line replaced the warning";
    EXPECT_EQ(Mess().RecordCount(), 0);
}

TEST_F(GetMail, NewMailRulesFileMessagesAndTheSpamTestSeesOnlyTheRest)
{
    TDovecot dovecot;
    for (int i = 1; i <= 3; ++i)
        dovecot.Deliver(Letter(i));
    SetAccount(dovecot.Address(), "", TDovecot::kPassword);
    // The rules have to be saved before the session runs, because it is given no rules object and
    // works from the saved ones.
    TMessClassManager rules;
    TMessClassification rule("To the Trash");
    rule.condition = TMessRule(RuleFields, "Letter 1", "Subject");
    rule.action.flags = ActFile;
    rule.action.cabinetCode = std::string(kTrashCode);
    rules.AppendRule(rule);
    ASSERT_TRUE(rules.SaveNewMailRules());
    // Spam by its subject; the first letter would be too, had the rule not filed it.
    SetSpamOn(1);
    // Letter 1 is on the block list too. Its absence from the spam cabinet shows that the rules
    // ran first and took it away from the spam test.
    home_.Write(TSpamRules::kBlockSubjectsFile, "1\r\nLetter 2\r\nLetter 1\r\n");
    qlGetMail session(Mess(), -1, false);
    ASSERT_TRUE(RunToEnd(session));
    EXPECT_THAT(SubjectsIn(kInBoxCode), ElementsAre("Letter 3"));
    EXPECT_THAT(SubjectsIn(kSpamCode), ElementsAre("Letter 2"));
    // Three letters arrived, but those filed by the rule and by the spam test are not announced.
    EXPECT_EQ(Added(), 1);
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

using testing_modules::Lines;
using testing_modules::TTranscriptServer;

// Gives the common opening of a session with two messages, followed by the steps passed in. The
// identifiers aaa and bbb are the same on each call, so a later session can tell which message it
// already has.
std::vector<TTranscriptServer::TStep> Pop3Session(std::initializer_list<const char*> fetching)
{
    std::vector<TTranscriptServer::TStep> steps = Lines({"S: +OK ready",     "C: CAPA", "S: +OK",
                                                         "S: UIDL",          "S: TOP",  "S: .",
                                                         "C: USER ann",      "S: +OK",  "C: PASS pop-pass",
                                                         "S: +OK logged in", "C: LIST", "S: +OK 2 messages",
                                                         "S: 1 40",          "S: 2 30", "S: .",
                                                         "C: UIDL",          "S: +OK",  "S: 1 aaa",
                                                         "S: 2 bbb",         "S: ."});
    // The temporary list lives until the loop ends, so its steps can be moved out.
    for (auto& step : Lines(fetching))
        steps.push_back(std::move(step));
    return steps;
}

TEST_F(GetMail, AfterADroppedLineTheNextSessionFetchesOnlyWhatIsMissing)
{
    uint16_t port = 0;
    {
        // The line drops inside the headers of the second message, before the lone dot that ends
        // it, so this half must not be stored.
        TTranscriptServer dropping(Pop3Session({"C: RETR 1", "S: +OK", "S: Subject: one", "S: ", "S: Body one", "S: .",
                                                "C: RETR 2", "S: +OK", "S: Subject: two", "S: <close>"}));
        // The second server takes the same port, so the account still points to it. The block ends
        // first, which destroys this server and frees the port.
        port = dropping.Port();
        SetAccount(dropping.Address(), "", "pop-pass");
        qlGetMail session(Mess(), -1, false);
        ASSERT_TRUE(RunToEnd(session));
        EXPECT_THAT(session.GetWarningsText(), Not(IsEmpty()));
    }
    EXPECT_THAT(SubjectsIn(kInBoxCode), ElementsAre("one"));

    // The script goes from the listing straight to RETR 2, so a session that asked for the first
    // message again would not follow it.
    TTranscriptServer again(
        Pop3Session({"C: RETR 2", "S: +OK", "S: Subject: two", "S: ", "S: Body two", "S: .", "C: QUIT", "S: +OK bye"}),
        port);
    qlGetMail session(Mess(), -1, false);
    ASSERT_TRUE(RunToEnd(session));
    EXPECT_THAT(session.GetWarningsText(), IsEmpty());
    // The first message was stored before the drop and the second after it, and neither appears
    // twice.
    EXPECT_THAT(SubjectsIn(kInBoxCode), ElementsAre("one", "two"));
}

} // namespace
} // namespace quillet
