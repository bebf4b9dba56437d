/*
 * Runs the finger module against a scripted peer and checks the request it sends and the lines it
 * reports. Prepare points the loaded server at the peer and must run before Run, which starts the
 * session and waits for its end.
 */
#include "modules/harness.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace quillet::testing_modules {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class Finger : public ::testing::Test {
protected:
    static void Prepare(TLoadedServer& server, const TTranscriptServer& peer, const char* user)
    {
        server->settings.receiveHost = peer.Address();
        server->settings.loginUserName = user;
        // One second keeps a test short when the peer stays silent.
        server->SetTimeout(std::chrono::milliseconds(1000));
    }

    TScratchHome home_;
};

TEST_F(Finger, AsksForTheUserAndReportsTheAnswerAsPlainText)
{
    TTranscriptServer peer({{"C: ann", {}},
                            {"",
                             [](QTcpSocket& socket) {
                                 // The tab becomes four spaces, the colour sequence disappears,
                                 // the lone byte E9 is read as é, and the last line counts
                                 // although no line break ends it.
                                 socket.write("Login: ann\tName: Ann\r\nPlan:\x1b[31m red\xe9\r\nlast line, no break");
                             }},
                            {"S: <close>", {}}});
    TLoadedServer server("finger");
    Prepare(server, peer, "ann");
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.statuses,
                ElementsAre("Login: ann    Name: Ann", "Plan: red\u00e9", "last line, no break"));
    EXPECT_THAT(server.client.errors, IsEmpty());
    EXPECT_EQ(server.client.finished, 1);
}

TEST_F(Finger, ATargetWithALineBreakIsNotSent)
{
    // Lines that arrive after the silence step are still recorded, so an empty Heard() shows that
    // no request line was sent.
    TTranscriptServer peer(Lines({"S: <silence>"}));
    TLoadedServer server("finger");
    Prepare(server, peer, "ann\r\nroot");
    ASSERT_TRUE(server.Run());
    EXPECT_THAT(peer.Heard(), IsEmpty());
    EXPECT_THAT(server.client.AllErrors(), HasSubstr("line breaks"));
}

TEST_F(Finger, AnEndlessAnswerIsCutShort)
{
    // An empty user name sends an empty line. Of the 2000 lines in the answer 500 are reported,
    // followed by one warning.
    TTranscriptServer peer({{"C: ", {}}, {"", [](QTcpSocket& socket) {
                                              for (int i = 0; i < 2000; ++i)
                                                  socket.write("more\r\n");
                                          }}});
    TLoadedServer server("finger");
    Prepare(server, peer, "");
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(server.client.statuses.size(), 500u);
    EXPECT_THAT(server.client.warnings, ElementsAre(HasSubstr("longer")));
}

} // namespace
} // namespace quillet::testing_modules
