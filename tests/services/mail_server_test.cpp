/*
 * Tests the pieces around a mail session without a network: the reading of server addresses, the
 * client base that turns wire text into messages and header lists, and the server base that runs a
 * protocol as a coroutine. TScriptedServer supplies a protocol of a few steps, steered by flags,
 * and TLines writes down its reports in order. Start sets the protocol going, the Qt event loop
 * carries it on, and PollState tells how far it is. The tests therefore turn the loop themselves
 * and then compare the list of lines.
 */
#include "mime/mess_data.h"
#include "services/mail_server.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(ParseServerAddress, TakesAPortOnlyWhenItIsOne)
{
    struct TCase {
        const char* name;
        const char* host;
        uint16_t port;
    };
    // The default port 110 stands in when the text after the colon is 0, is above 65535 (70000) or
    // is no number (x1), and that text is still cut from the host. Blanks at the ends go. Brackets
    // part an IPv6 address from its port, while "::1" without them is all host.
    for (const TCase& test :
         {TCase{"mail.example.org", "mail.example.org", 110}, TCase{" mail.example.org:995 ", "mail.example.org", 995},
          TCase{"mail.example.org:0", "mail.example.org", 110},
          TCase{"mail.example.org:70000", "mail.example.org", 110},
          TCase{"mail.example.org:x1", "mail.example.org", 110}, TCase{"[::1]:2110", "::1", 2110},
          TCase{"::1", "::1", 110}, TCase{"", "", 110}}) {
        const TServerAddress address = ParseServerAddress(test.name, 110);
        EXPECT_EQ(address.host, test.host) << test.name;
        EXPECT_EQ(address.port, test.port) << test.name;
    }
}

/// A session that keeps what the base conversions hand it.
class TKeepingClient : public qlClientMailBase {
public:
    // Filled by the callbacks below and read by the test after they return.
    std::string subject, body, headerSubject, headerId, headerPrivate;
    int16_t number = 0;
    int32_t size = 0;

    // The strings are copied out during the call, so the test needs no access to the message
    // afterwards.
    bool MessageArrived(TMessData* message) override
    {
        subject = message->GetFields().GetValue("Subject");
        body = message->GetText();
        return true;
    }
    bool HeaderArrived(int16_t n, int32_t bytes, TMessFields* fields) override
    {
        number = n;
        size = bytes;
        headerSubject = fields->GetValue("Subject");
        headerId = fields->GetValue(kServerIdField);
        headerPrivate = fields->GetValue("_SigRec");
        return true;
    }
};

TEST(ClientMailBase, TurnsWireTextIntoRawMessagesAndHeaderLists)
{
    TKeepingClient client;
    EXPECT_TRUE(client.MessageTextArrived("Subject: Hello\r\n  there\r\n\r\nFirst line\r\nSecond line\r\n"));
    // Unfolding takes away the line break alone; the two blanks that began the next line stay.
    EXPECT_EQ(client.subject, "Hello  there");
    EXPECT_THAT(client.body, HasSubstr("First line"));
    EXPECT_THAT(client.body, HasSubstr("Second line"));

    // A server cannot set the program's private fields, the identifier among them.
    EXPECT_TRUE(client.HeaderTextArrived(7, 4096, "uid-7", "Subject: Big\r\n_SigRec: 9\r\n_UIDL: forged\r\n"));
    EXPECT_EQ(client.number, 7);
    EXPECT_EQ(client.size, 4096);
    EXPECT_EQ(client.headerSubject, "Big");
    // The identifier is the one passed as an argument, "uid-7", and not the "_UIDL: forged" of the
    // header text.
    EXPECT_EQ(client.headerId, "uid-7");
    // An empty value is what a missing field gives: "_SigRec: 9" was dropped on the way in.
    EXPECT_EQ(client.headerPrivate, "");
}

TEST(ClientMailBase, TheBaseRefusesEverything)
{
    // A client that overrides nothing accepts nothing, so a session must override a callback to
    // say that it took the message or header.
    qlClientMailBase base;
    EXPECT_FALSE(base.MessageTextArrived("Subject: x\r\n\r\ny\r\n"));
    EXPECT_FALSE(base.HeaderTextArrived(1, 10, "a", "Subject: x\r\n"));
    EXPECT_FALSE(base.MessageSent(1));
    EXPECT_FALSE(base.MessageFailed(1));
    EXPECT_FALSE(base.StoreReceived());
    EXPECT_FALSE(base.Finished());
}

/// A server whose protocol is a script of steps, to try the thread around it.
class TScriptedServer : public TMailServerBase {
public:
    using TMailServerBase::TMailServerBase;
    // Texts and record numbers are pushed in pairs, so the same index in both lists belongs to one
    // message.
    std::vector<std::string> queued;
    std::vector<int32_t> records;
    // Makes Run end in a TSessionError instead of a "done" or "stopped" line.
    bool throws = false;
    // Makes Run sleep until a stop is requested.
    bool waits = false;

    bool QueueMessageText(std::string wireText, int32_t recordNumber) override
    {
        queued.push_back(std::move(wireText));
        records.push_back(recordNumber);
        return true;
    }

private:
    // Says "running", sleeps if waits is set, then either throws or says how it ended. The flags
    // are read as the coroutine runs, so a test sets them before Start.
    TTask<> Run() override
    {
        Client().StatusLine("running");
        // The stop is looked at again after each wake, so a wake for another reason just leads to
        // another wait.
        while (waits && !IsStopRequested())
            co_await Thread().WaitForWake();
        if (throws)
            throw TSessionError("it broke");
        Client().StatusLine(IsStopRequested() ? "stopped" : "done");
    }
};

class TLines : public qlClientMailBase {
public:
    // Reports of every kind go into one list, which lets a test check their order as well as their
    // text.
    std::vector<std::string> lines;
    void StatusLine(const std::string& text) override { lines.push_back(text); }
    void Warning(const std::string& text) override { lines.push_back("warning: " + text); }
    void ErrorLine(const std::string& text) override { lines.push_back("error: " + text); }
    bool Finished() override
    {
        lines.push_back("finished");
        return true;
    }
};

// Turns the event loop until the server has finished. The limit of 1000 turns makes a server that
// never ends fail the checks that follow instead of hanging the test.
void RunUntilFinished(TMailServerBase& server)
{
    for (int i = 0; i < 1000 && server.PollState() != TMailServerBase::State::Finished; ++i)
        QCoreApplication::processEvents();
}

TEST(MailServerBase, RunsItsProtocolAndReportsItsEndOnce)
{
    TLines client;
    TScriptedServer server(&client);
    server.settings.socketLog = false;
    EXPECT_EQ(server.PollState(), TMailServerBase::State::NotStarted);
    ASSERT_TRUE(server.Start());
    EXPECT_FALSE(server.Start()) << "a running server started again";
    // Still running, as the event loop has not turned since Start.
    EXPECT_EQ(server.PollState(), TMailServerBase::State::Running);
    RunUntilFinished(server);
    EXPECT_THAT(client.lines, ElementsAre("running", "done", "finished"));

    client.lines.clear();
    // The same server is used again: once finished, it may be started anew.
    server.throws = true;
    server.settings.useRpa = true;
    ASSERT_TRUE(server.Start());
    RunUntilFinished(server);
    // The RPA warning comes before the protocol's first line. The exception skips "done" and
    // becomes an error line, yet "finished" is still reported.
    EXPECT_THAT(client.lines, ElementsAre(HasSubstr("warning: RPA"), "running", "error: it broke", "finished"));
}

TEST(MailServerBase, StopsWhenAskedAndDiesWhenKilled)
{
    TLines client;
    TScriptedServer server(&client);
    server.settings.socketLog = false;
    server.waits = true;
    ASSERT_TRUE(server.Start());
    // A fixed number of turns, as a waiting server has no end to poll for; they give it time to
    // reach its wait.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(server.PollState(), TMailServerBase::State::Running);
    server.RequestStop();
    RunUntilFinished(server);
    EXPECT_THAT(client.lines, ElementsAre("running", "stopped", "finished"));

    client.lines.clear();
    // The earlier stop request must not carry over, or this run would end with "stopped" as well.
    ASSERT_TRUE(server.Start());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    server.Kill();
    // Kill takes effect at once, with no turn of the loop between, whereas RequestStop lets the
    // protocol come to its own end.
    EXPECT_EQ(server.PollState(), TMailServerBase::State::Finished);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Neither "stopped" nor "finished" appears: a killed server reports nothing more.
    EXPECT_THAT(client.lines, ElementsAre("running")) << "a killed server went on";
}

TEST(MailServerBase, AServerKilledFromItsOwnReportEndsThere)
{
    // Kills the server from inside its own call to StatusLine, while Run is still in the middle of
    // a step.
    struct TKillingClient : TLines {
        TMailServerBase* server = nullptr;
        void StatusLine(const std::string& text) override
        {
            TLines::StatusLine(text);
            server->Kill();
        }
    } client;
    TScriptedServer server(&client);
    // Set afterwards because the server needs the client's address first.
    client.server = &server;
    server.settings.socketLog = false;
    server.waits = true;
    ASSERT_TRUE(server.Start());
    RunUntilFinished(server);
    // More turns after the end, so that a late "finished" would have its chance to show up.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(server.PollState(), TMailServerBase::State::Finished);
    EXPECT_THAT(client.lines, ElementsAre("running"));
}

TEST(MailServerBase, QueuesTheWireFormOfARawMessageWithItsRecordNumber)
{
    TLines client;
    TScriptedServer server(&client);
    TMessData message;
    // Raw lines are added without line ends; the wire form puts CRLF after them, and the empty
    // line becomes the break between header and body.
    message.AddRawLine("From: ann@example.org");
    message.AddRawLine("To: bob@example.com");
    message.AddRawLine("Subject: Queued");
    message.AddRawLine("");
    message.AddRawLine("Body");
    message.Finish();
    message.SetRecordNumber(42);
    ASSERT_TRUE(server.QueueMessage(&message));
    EXPECT_THAT(server.records, ElementsAre(42));
    EXPECT_THAT(server.queued.at(0), HasSubstr("Subject: Queued\r\n"));
    EXPECT_THAT(server.queued.at(0), HasSubstr("\r\n\r\nBody"));
    // A null message is refused with false and not dereferenced.
    EXPECT_FALSE(server.QueueMessage(nullptr));
}

} // namespace
} // namespace quillet
