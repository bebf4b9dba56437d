/*
 * Plays scripted SMTP conversations against the loaded smtp module and checks each side of them.
 * In a script the lines with "S:" are sent by the peer, those with "C:" are what it expects to
 * hear, and a star stands for text that may vary. A test builds the script first, because Prepare
 * needs the peer's address, then queues messages and calls Run. Afterwards Mismatch and Heard tell
 * how the conversation went, while server.client holds the ids sent or failed and the warnings and
 * errors. An id in neither list belongs to a message that is still waiting.
 */
#include "modules/harness.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace quillet::testing_modules {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A received message sent on again, with the awkward forms of address fields: a comma inside a
// quoted name, a name in a trailing comment, and a folded Bcc. It should give five recipients:
// bob, carol, dave, hidden and also-hidden. Received, Return-Path, Bcc and _SigRec must not go
// out, and the old Message-ID must be replaced.
constexpr const char* kForwarded = "Received: from relay.example.net by mx.example.org\r\n"
                                   "Return-Path: <someone@example.net>\r\n"
                                   "From: Ann <ann@example.org>\r\n"
                                   "To: Bob <bob@example.com>, \"Smith, Carol\" <carol@example.com>\r\n"
                                   "Cc: dave@example.com (Dave)\r\n"
                                   "Bcc: hidden@example.com,\r\n"
                                   " also-hidden@example.com\r\n"
                                   "Subject: Plans\r\n"
                                   "Message-ID: <old@example.net>\r\n"
                                   "_SigRec: 3\r\n"
                                   "\r\n"
                                   ".A line that starts with a dot\r\n"
                                   "The end\r\n";

// The address text goes into the To field as it stands, so it may hold several addresses with
// commas between them. The scripts below repeat these fields and the body line, so a change here
// must be made there too.
std::string Simple(const char* to, const char* subject)
{
    return Concat("From: ann@example.org\r\nTo: ", to, "\r\nSubject: ", subject, "\r\n\r\nHello\r\n");
}

class SmtpTranscript : public ::testing::Test {
protected:
    void Prepare(TLoadedServer& server, const std::string& address)
    {
        server->settings.sendHost = address;
        // With a display name, unlike the bare address in the scripts' MAIL FROM lines: the module
        // has to take the address out of the angle brackets.
        server->settings.emailAddress = "Ann <ann@example.org>";
        server->settings.loginUserName = "ann";
        server->settings.password = "pw-secret";
        server->SetTimeout(std::chrono::milliseconds(2000));
    }

    TScratchHome home_;
};

// Joins the groups into one script in their given order, which lets a shared opening such as kEhlo
// stand before the lines of a single test. An initializer_list only points at its strings, so the
// groups should be written in the call itself, where they live until Steps has returned its own
// list.
std::vector<TTranscriptServer::TStep> Steps(const std::vector<std::initializer_list<const char*>>& parts)
{
    std::vector<TTranscriptServer::TStep> steps;
    for (const auto& part : parts)
        for (const auto& step : Lines(part))
            steps.push_back(step);
    return steps;
}

// The opening of a server that offers neither PIPELINING nor STARTTLS. Scripts that begin with it
// therefore expect one command at a time, each answered before the next. The hyphen in "250-" says
// that another line of the same reply follows; the space in the last line ends it.
const std::initializer_list<const char*> kEhlo = {"S: 220 mx.example.org ready", "C: EHLO *", "S: 250-mx.example.org",
                                                  "S: 250 AUTH PLAIN LOGIN"};

TEST_F(SmtpTranscript, SendsToEveryRecipientButLeavesOutBccAndTraceFields)
{
    // The peer offers PIPELINING, so MAIL and the five RCPT commands arrive together before the
    // first answer, and six replies follow: one for MAIL and five for the recipients. DATA waits
    // until those have been read. In the text the leading dot is doubled, as SMTP demands, since a
    // line with just a dot ends the message.
    TTranscriptServer peer(Steps({{"S: 220 mx.example.org ready",
                                   "C: EHLO *",
                                   "S: 250-mx.example.org",
                                   "S: 250-PIPELINING",
                                   "S: 250 AUTH PLAIN LOGIN",
                                   "C: MAIL FROM:<ann@example.org>",
                                   "C: RCPT TO:<bob@example.com>",
                                   "C: RCPT TO:<carol@example.com>",
                                   "C: RCPT TO:<dave@example.com>",
                                   "C: RCPT TO:<hidden@example.com>",
                                   "C: RCPT TO:<also-hidden@example.com>",
                                   "S: 250 OK",
                                   "S: 250 OK",
                                   "S: 250 OK",
                                   "S: 250 OK",
                                   "S: 250 OK",
                                   "S: 250 OK",
                                   "C: DATA",
                                   "S: 354 go on",
                                   "C: From: Ann <ann@example.org>",
                                   "C: To: Bob <bob@example.com>, \"Smith, Carol\" <carol@example.com>",
                                   "C: Cc: dave@example.com (Dave)",
                                   "C: Subject: Plans",
                                   "C: Date: *",
                                   "C: Message-ID: <*",
                                   "C: ",
                                   "C: ..A line that starts with a dot",
                                   "C: The end",
                                   "C: .",
                                   "S: 250 queued",
                                   "C: QUIT",
                                   "S: 221 bye"}}));
    TLoadedServer server("smtp");
    Prepare(server, peer.Address());
    ASSERT_TRUE(server->QueueMessageText(kForwarded, 7));
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    // No mismatch alone would also fit a conversation that broke off early; this shows that the
    // script was played to its end.
    EXPECT_TRUE(peer.IsDone());
    EXPECT_THAT(server.client.sent, ElementsAre("7"));
    EXPECT_THAT(server.client.failed, IsEmpty());
    // The login is not offered in the clear.
    EXPECT_THAT(peer.Heard(), Not(Contains(HasSubstr("AUTH"))));
    const auto id = std::find_if(peer.Heard().begin(), peer.Heard().end(),
                                 [](const std::string& line) { return line.starts_with("Message-ID:"); });
    // Must stop the test here, because the next lines read through the iterator.
    ASSERT_NE(id, peer.Heard().end());
    EXPECT_THAT(*id, HasSubstr("@example.org>"));
    EXPECT_THAT(*id, Not(HasSubstr("old@example.net")));
}

TEST_F(SmtpTranscript, GroupsAndEmptyGroupsGiveTheirMembers)
{
    // A group gives its members as recipients, so Team yields a and b, and the comma in "B, the
    // second" splits nothing. The empty group in Cc yields no RCPT at all, yet its field still
    // goes out as written. The third recipient, c, comes from the Bcc field, where a comment
    // stands before the address.
    TTranscriptServer peer(Steps({kEhlo,
                                  {"C: MAIL FROM:<ann@example.org>",
                                   "S: 250 OK",
                                   "C: RCPT TO:<a@example.com>",
                                   "S: 250 OK",
                                   "C: RCPT TO:<b@example.com>",
                                   "S: 250 OK",
                                   "C: RCPT TO:<c@example.com>",
                                   "S: 250 OK",
                                   "C: DATA",
                                   "S: 354 go on",
                                   "C: From: ann@example.org",
                                   "C: To: Team: a@example.com, \"B, the second\" <b@example.com>;",
                                   "C: Cc: undisclosed-recipients:;",
                                   "C: Subject: group",
                                   "C: Date: *",
                                   "C: Message-ID: *",
                                   "C: ",
                                   "C: Hello",
                                   "C: .",
                                   "S: 250 OK",
                                   "C: QUIT",
                                   "S: 221 bye"}}));
    TLoadedServer server("smtp");
    Prepare(server, peer.Address());
    ASSERT_TRUE(server->QueueMessageText("From: ann@example.org\r\nTo: Team: a@example.com, \"B, the second\" "
                                         "<b@example.com>;\r\nCc: undisclosed-recipients:;\r\nBcc: (hidden) "
                                         "c@example.com\r\nSubject: group\r\n\r\nHello\r\n",
                                         3));
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.sent, ElementsAre("3"));
}

TEST_F(SmtpTranscript, FallsBackToHeloAndRefusedRecipientsStopTheWholeMessage)
{
    // Two messages share one connection. The 502 to EHLO leads to HELO. For the first message bob
    // is accepted and nobody gets 550, so RSET drops the half-made envelope before any DATA;
    // without it the accepted bob would still be pending when the second MAIL FROM comes. The
    // second message then goes through as usual.
    TTranscriptServer peer(Steps({{"S: 220 old.example.org",
                                   "C: EHLO *",
                                   "S: 502 what?",
                                   "C: HELO *",
                                   "S: 250 hi",
                                   "C: MAIL FROM:<ann@example.org>",
                                   "S: 250 OK",
                                   "C: RCPT TO:<bob@example.com>",
                                   "S: 250 OK",
                                   "C: RCPT TO:<nobody@example.com>",
                                   "S: 550 5.1.1 no such user",
                                   "C: RSET",
                                   "S: 250 OK",
                                   "C: MAIL FROM:<ann@example.org>",
                                   "S: 250 OK",
                                   "C: RCPT TO:<bob@example.com>",
                                   "S: 250 OK",
                                   "C: DATA",
                                   "S: 354 go on",
                                   "C: From: ann@example.org",
                                   "C: To: bob@example.com",
                                   "C: Subject: second",
                                   "C: Date: *",
                                   "C: Message-ID: *",
                                   "C: ",
                                   "C: Hello",
                                   "C: .",
                                   "S: 250 OK",
                                   "C: QUIT",
                                   "S: 221 bye"}}));
    TLoadedServer server("smtp");
    Prepare(server, peer.Address());
    ASSERT_TRUE(server->QueueMessageText(Simple("bob@example.com, nobody@example.com", "first"), 1));
    ASSERT_TRUE(server->QueueMessageText(Simple("bob@example.com", "second"), 2));
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.failed, ElementsAre("1"));
    EXPECT_THAT(server.client.sent, ElementsAre("2"));
    // The server's own words are passed on, so the user can learn why the message was refused.
    EXPECT_THAT(server.client.AllErrors(), HasSubstr("no such user"));
}

TEST_F(SmtpTranscript, TemporaryRefusalLeavesTheMessageWaiting)
{
    // A reply that starts with 4 means a passing trouble, even when it comes after the whole text.
    // The message is then neither sent nor failed, and the reply's text reaches the client as a
    // warning instead of an error.
    TTranscriptServer peer(Steps(
        {kEhlo,
         {"C: MAIL FROM:<ann@example.org>", "S: 250 OK", "C: RCPT TO:<bob@example.com>", "S: 250 OK", "C: DATA",
          "S: 354 go on", "C: From: ann@example.org", "C: To: bob@example.com", "C: Subject: later", "C: Date: *",
          "C: Message-ID: *", "C: ", "C: Hello", "C: .", "S: 451 4.3.0 try again later", "C: QUIT", "S: 221 bye"}}));
    TLoadedServer server("smtp");
    Prepare(server, peer.Address());
    ASSERT_TRUE(server->QueueMessageText(Simple("bob@example.com", "later"), 4));
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.sent, IsEmpty());
    EXPECT_THAT(server.client.failed, IsEmpty());
    EXPECT_THAT(server.client.warnings, ElementsAre(HasSubstr("try again later")));
}

TEST_F(SmtpTranscript, AServerThatWantsALoginLeavesEveryMessageWaiting)
{
    // The 530 answers the MAIL command but concerns the whole connection, so it must not count
    // against message 1. The script holds a single MAIL FROM: message 2 is not tried, as it would
    // meet the same answer.
    TTranscriptServer peer(Steps(
        {kEhlo, {"C: MAIL FROM:<ann@example.org>", "S: 530 5.7.0 Authentication required", "C: RSET", "S: 250 OK"}}));
    TLoadedServer server("smtp");
    Prepare(server, peer.Address());
    ASSERT_TRUE(server->QueueMessageText(Simple("bob@example.com", "one"), 1));
    ASSERT_TRUE(server->QueueMessageText(Simple("carol@example.com", "two"), 2));
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.failed, IsEmpty());
    EXPECT_THAT(server.client.sent, IsEmpty());
    // One warning covers both waiting messages; ElementsAre would refuse a second.
    EXPECT_THAT(server.client.warnings, ElementsAre(HasSubstr("wait")));
    EXPECT_THAT(server.client.AllErrors(), HasSubstr("wants a login"));
}

TEST_F(SmtpTranscript, WithoutAConnectionEveryMessageWaits)
{
    uint16_t port = 0;
    {
        // Opened just to learn a port number. The peer is gone at the end of the block, so the
        // module should find nobody listening there.
        TTranscriptServer closed({});
        port = closed.Port();
    }
    TLoadedServer server("smtp");
    Prepare(server, Concat("127.0.0.1:", std::to_string(port)));
    ASSERT_TRUE(server->QueueMessageText(Simple("bob@example.com", "one"), 1));
    ASSERT_TRUE(server.Run());
    EXPECT_THAT(server.client.sent, IsEmpty());
    EXPECT_THAT(server.client.failed, IsEmpty());
    EXPECT_THAT(server.client.warnings, ElementsAre(HasSubstr("wait")));
    EXPECT_THAT(server.client.AllErrors(), HasSubstr("Cannot connect"));
    // The end is reported once even though no conversation took place, so a host that waits for it
    // does not hang.
    EXPECT_EQ(server.client.finished, 1);
}

TEST_F(SmtpTranscript, NothingQueuedMeansNoConnection)
{
    // The greeting is ready, but with an empty queue Run has to finish without saying anything to
    // the peer.
    TTranscriptServer peer(Lines({"S: 220 ready"}));
    TLoadedServer server("smtp");
    Prepare(server, peer.Address());
    ASSERT_TRUE(server.Run());
    EXPECT_THAT(peer.Heard(), IsEmpty());
    EXPECT_EQ(server.client.finished, 1);
}

TEST_F(SmtpTranscript, Port587WithoutStartTlsSendsNothing)
{
    constexpr uint16_t kSubmissionPort = 587;
    // The EHLO reply offers a login but no STARTTLS. On port 587 this must end the session,
    // whereas the scripts that start with kEhlo go on to MAIL without encryption on their own
    // ports.
    TTranscriptServer peer(
        Lines({"S: 220 submit.example.org", "C: EHLO *", "S: 250-submit.example.org", "S: 250 AUTH PLAIN"}),
        kSubmissionPort);
    // The system may refuse the wanted port, as it is below 1024 or may be taken; the peer then
    // does not have 587 and the test would prove nothing.
    if (peer.Port() != kSubmissionPort)
        GTEST_SKIP() << "port 587 cannot be used here";
    TLoadedServer server("smtp");
    Prepare(server, "127.0.0.1:587");
    ASSERT_TRUE(server->QueueMessageText(Simple("bob@example.com", "one"), 1));
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    // The one line is EHLO itself, so neither a login nor an envelope left the module.
    EXPECT_EQ(peer.Heard().size(), 1u) << "something went out after EHLO";
    EXPECT_THAT(server.client.AllErrors(), HasSubstr("587"));
    EXPECT_THAT(server.client.sent, IsEmpty());
}

// One way for a server to misbehave. The name becomes the end of the test's name, so it must be
// unique and made of letters, digits or underscores. The error is a part of the text that the
// client must be shown.
struct THostileCase {
    const char* name;
    std::vector<TTranscriptServer::TStep> steps;
    const char* error;
};

class SmtpHostile : public SmtpTranscript, public ::testing::WithParamInterface<THostileCase> {};

// Runs once for each case below. However the server misbehaves, Run has to come back, the error
// has to name the trouble, the message may not count as sent, and the end is reported once.
TEST_P(SmtpHostile, EndsWithAnErrorAndReportsNothingSent)
{
    TTranscriptServer peer(GetParam().steps);
    TLoadedServer server("smtp");
    Prepare(server, peer.Address());
    // Has to follow Prepare, which sets 2000 ms; the silent case waits this time out in full.
    server->SetTimeout(std::chrono::milliseconds(300));
    ASSERT_TRUE(server->QueueMessageText(Simple("bob@example.com", "one"), 1));
    ASSERT_TRUE(server.Run(10000));
    EXPECT_THAT(server.client.AllErrors(), HasSubstr(GetParam().error));
    EXPECT_THAT(server.client.sent, IsEmpty());
    EXPECT_EQ(server.client.finished, 1);
}

// Builds a reply of 200 lines that all carry the hyphen of "another line follows", 2000 bytes in
// all, and never the closing line. A reader that waits for that line without a limit would collect
// text for as long as the server sends it.
std::vector<TTranscriptServer::TStep> EndlessReply()
{
    auto steps = Lines({"S: 220 ready", "C: EHLO *"});
    // A step with a function in place of text: it writes straight to the peer's socket.
    steps.push_back({"", [](QTcpSocket& socket) {
                         for (int i = 0; i < 200; ++i)
                             socket.write("250-more\r\n");
                     }});
    return steps;
}

// The cases fail at different stages: a greeting of another protocol, no greeting, a reply to EHLO
// without an end, and a connection closed after 354. In the last one the server had already agreed
// to take the text, but without its final 250 the message must not count as sent.
INSTANTIATE_TEST_SUITE_P(Servers, SmtpHostile,
                         ::testing::Values(THostileCase{"NotSmtp", Lines({"S: +OK POP3 ready"}), "not SMTP"},
                                           THostileCase{"Silent", Lines({"S: <silence>"}), "did not answer in time"},
                                           THostileCase{"EndlessReply", EndlessReply(), "does not end"},
                                           THostileCase{"DroppedAfterData",
                                                        Steps({kEhlo,
                                                               {"C: MAIL FROM:<ann@example.org>", "S: 250 OK",
                                                                "C: RCPT TO:<bob@example.com>", "S: 250 OK", "C: DATA",
                                                                "S: 354 go on", "S: <close>"}}),
                                                        "lost"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet::testing_modules
