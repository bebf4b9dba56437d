/*
 * Starts the loaded smtp_receiver module on a local port and lets a scripted sender talk to it.
 * Here the scripted peer is the one that delivers: its "S:" lines are the sender's commands and
 * its "C:" lines the replies expected from the receiver. Listen must come first, as it chooses the
 * port and waits until a connection can be made; then the peer connects and WaitForEnd lets the
 * session run out. What was received is read from server.client.
 */
#include "modules/real_servers.h"

#include <gmock/gmock.h>

namespace quillet::testing_modules {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class SmtpReceiver : public ::testing::Test {
protected:
    /// Starts the receiver and waits until it listens.
    void Listen(TLoadedServer& server, int timeoutMs = 3000)
    {
        port_ = FreePort();
        server->settings.receiveHost = Concat("127.0.0.1:", std::to_string(port_));
        // The capital letter matters: the tests write the domain as example.org and EXAMPLE.ORG,
        // and both must count as this one.
        server->settings.emailAddress = "Ann <ann@Example.org>";
        server->SetTimeout(std::chrono::milliseconds(timeoutMs));
        // A failed assertion leaves just this helper; the calling test goes on and fails in its
        // own checks.
        ASSERT_TRUE(server->Start());
        // The first status is the sign that the port is open; a peer that connects sooner could be
        // turned down.
        ASSERT_TRUE(SpinUntil([&] { return !server.client.statuses.empty(); }));
    }
    static bool WaitForEnd(TLoadedServer& server)
    {
        return SpinUntil([&] { return server->PollState() == TMailServerBase::State::Finished; });
    }

    TScratchHome home_;
    uint16_t port_ = 0;
};

TEST_F(SmtpReceiver, TakesMailForItsOwnDomainAndNeverRelays)
{
    TLoadedServer server("smtp_receiver");
    Listen(server);
    // Two recipients belong to the receiver's own domain and one does not. The 550 refuses that
    // one alone, so the session goes on to DATA. The doubled dot in "..dot" is the sender's
    // stuffing and must be stored as ".dot".
    TTranscriptServer peer(Lines({"C: 220 *",
                                  "S: EHLO relay.example.net",
                                  "C: 250-Quillet",
                                  "C: 250 8BITMIME",
                                  "S: MAIL FROM:<bob@example.net>",
                                  "C: 250 *",
                                  "S: RCPT TO:<ann@example.org>",
                                  "C: 250 *",
                                  "S: RCPT TO:<victim@elsewhere.com>",
                                  "C: 550 5.7.1 Relaying denied",
                                  "S: RCPT TO:<carol@EXAMPLE.ORG>",
                                  "C: 250 *",
                                  "S: DATA",
                                  "C: 354 *",
                                  "S: Subject: hi",
                                  "S: ",
                                  "S: ..dot",
                                  "S: .",
                                  "C: 250 2.0.0 Stored",
                                  "S: QUIT",
                                  "C: 221 *"}),
                           "127.0.0.1", port_);
    ASSERT_TRUE(WaitForEnd(server));
    // The receiver can finish before the peer has read the closing 221, so the peer gets its own
    // wait.
    EXPECT_TRUE(SpinUntil([&] { return peer.IsDone(); }, 3000)) << Join(peer.Heard(), "|");
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.messages, ElementsAre("Subject: hi\r\n\r\n.dot\r\n"));
    // Two accepted recipients still make one message and one store.
    EXPECT_EQ(server.client.stores, 1);
    EXPECT_THAT(server.client.errors, IsEmpty());
}

TEST_F(SmtpReceiver, TheSenderHearsAcceptedOnlyWhenTheMessageIsStored)
{
    TLoadedServer server("smtp_receiver");
    server.client.storeWorks = false;
    Listen(server);
    // The store fails, so the text is answered with 451 and not 250: the sender keeps the message
    // and can try again. The empty MAIL FROM is the form used by delivery reports and must be
    // accepted.
    TTranscriptServer peer(
        Lines({"C: 220 *", "S: HELO relay", "C: 250 *", "S: MAIL FROM:<>", "C: 250 *", "S: RCPT TO:<ann@example.org>",
               "C: 250 *", "S: DATA", "C: 354 *", "S: x", "S: .", "C: 451 *", "S: QUIT", "C: 221 *"}),
        "127.0.0.1", port_);
    ASSERT_TRUE(WaitForEnd(server));
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.AllErrors(), HasSubstr("could not be stored"));
}

TEST_F(SmtpReceiver, OtherHostsAreTurnedAwayAndSilenceEndsTheSession)
{
    TLoadedServer server("smtp_receiver");
    Listen(server, 500);
    TTranscriptServer stranger(Lines({"C: 220 *"}), "127.0.0.2", port_);
    ASSERT_TRUE(WaitForEnd(server));
    EXPECT_THAT(stranger.Heard(), IsEmpty());
    EXPECT_THAT(server.client.statuses, Contains("No mail came"));
    EXPECT_THAT(server.client.messages, IsEmpty());
    EXPECT_EQ(server.client.finished, 1);
}

TEST_F(SmtpReceiver, AStopEndsTheWaitForMail)
{
    TLoadedServer server("smtp_receiver");
    Listen(server);
    server->RequestStop();
    // The limit of 1000 ms is below the receiver's time-out of 3000 ms, so it is the stop that
    // ends the wait.
    ASSERT_TRUE(SpinUntil([&] { return server->PollState() == TMailServerBase::State::Finished; }, 1000));
    EXPECT_THAT(server.client.errors, IsEmpty());
    EXPECT_EQ(server.client.finished, 1);
}

TEST_F(SmtpReceiver, APeerThatFallsSilentIsLeftAfterTheTimeOut)
{
    TLoadedServer server("smtp_receiver");
    Listen(server, 500);
    // Silence after a session has begun is an error, unlike a wait in which no mail came.
    TTranscriptServer peer(Lines({"C: 220 *", "S: HELO relay", "C: 250 *", "S: <silence>"}), "127.0.0.1", port_);
    ASSERT_TRUE(WaitForEnd(server));
    EXPECT_THAT(server.client.AllErrors(), HasSubstr("in time"));
    EXPECT_EQ(server.client.finished, 1);
}

} // namespace
} // namespace quillet::testing_modules
