/*
 * Tests how TClientServiceBase loads a server module by file name, runs its server and hears from
 * it through virtual calls. Sessions derived here record those calls, while a transcript server
 * plays the peer: "C:" lines are what it expects and "S:" lines what it sends. The module name has
 * to be set before LoadServer, and settings can be written only once a server exists.
 * GetServerState reads 0 after loading, 1 while running and 3 when finished.
 */
#include "modules/harness.h"
#include "online/client_service.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using testing_modules::Lines;
using testing_modules::SpinUntil;
using testing_modules::TTranscriptServer;

/// A session in the manner of the finger window: it writes the host and user into the server and starts it.
class TFingerSession : public TClientServiceBase {
public:
    std::vector<std::string> lines;
    // A test sets these before Connect; InitServer copies them into the server's settings.
    std::string host, user;
    bool finished = false;

    bool InitServer() override
    {
        // Without a loaded server there are no settings to write to, so the start is refused.
        if (!GetServer())
            return false;
        GetServer()->settings.receiveHost = host;
        GetServer()->settings.loginUserName = user;
        GetServer()->settings.socketLog = false;
        return GetServer()->Start();
    }
    void StatusLine(const std::string& text) override { lines.push_back(text); }
    // Errors share the list with ordinary lines but carry a prefix, so a check of the whole list
    // also shows that no error came.
    void ErrorLine(const std::string& text) override { lines.push_back("error: " + text); }
    bool Finished() override
    {
        // Lets a test tell a server that ran to its end from one that was unloaded on the way.
        finished = true;
        return true;
    }
};

class ClientService : public ::testing::Test {
protected:
    TScratchHome home_;
    TScriptedPrompter prompter_;
};

TEST_F(ClientService, LoadsTheModuleOnceRunsItsServerAndUnloadsIt)
{
    TTranscriptServer peer(Lines({"C: ann", "S: Plan: none", "S: <close>"}));
    TFingerSession session;
    session.SetModuleFileName(TClientServiceBase::kFingerModule);
    ASSERT_TRUE(session.LoadServer());
    TMailServerBase* server = session.GetServer();
    ASSERT_NE(server, nullptr);
    // A repeated load succeeds but keeps the server it has, so a pointer and settings taken
    // earlier stay good.
    EXPECT_TRUE(session.LoadServer());
    EXPECT_EQ(session.GetServer(), server) << "a second load made another server";
    EXPECT_EQ(session.GetServerState(), 0);

    session.host = peer.Address();
    session.user = "ann";
    EXPECT_EQ(session.Connect(), 0);
    // Connect returns while the server is still at work, so the end has to be awaited by spinning.
    EXPECT_EQ(session.GetServerState(), 1);
    ASSERT_TRUE(SpinUntil([&] { return session.GetServerState() == 3; }));
    EXPECT_TRUE(session.finished);
    EXPECT_THAT(session.lines, ElementsAre("Plan: none"));

    session.UnloadServer();
    EXPECT_EQ(session.GetServer(), nullptr);
    // Unloading with no server left must do nothing and raise no prompt.
    session.UnloadServer();
    EXPECT_THAT(prompter_.TakeTexts(), ::testing::IsEmpty());
}

TEST_F(ClientService, UnloadingARunningServerEndsIt)
{
    // The peer reads the request and never answers, which keeps the server waiting until it is
    // unloaded.
    TTranscriptServer peer(Lines({"C: ann", "S: <silence>"}));
    TFingerSession session;
    session.SetModuleFileName(TClientServiceBase::kFingerModule);
    ASSERT_TRUE(session.LoadServer());
    session.host = peer.Address();
    session.user = "ann";
    session.Connect();
    // Once the peer is done the request has surely arrived, so the unload strikes a server in the
    // middle of its run.
    ASSERT_TRUE(SpinUntil([&] { return peer.IsDone(); }));
    EXPECT_EQ(session.GetServerState(), 1);
    session.UnloadServer();
    EXPECT_EQ(session.GetServer(), nullptr);
    EXPECT_FALSE(session.finished);
}

TEST_F(ClientService, AModuleThatCannotServeIsReportedAndLeavesNothingBehind)
{
    struct TCase {
        const char* fileName;
        const char* caption;
    };
    // The first two names fail at the module itself. The third gets past that step and fails at
    // the next, as its different caption shows.
    for (const TCase& test :
         {TCase{"qlnone16.DLL", "Load Server Module"}, TCase{"../../etc/evil.dll", "Load Server Module"},
          TCase{"rtf.dll", "Load Server Proc"}}) {
        TFingerSession session;
        session.SetModuleFileName(test.fileName);
        EXPECT_FALSE(session.LoadServer()) << test.fileName;
        EXPECT_EQ(session.GetServer(), nullptr);
        ASSERT_FALSE(prompter_.Prompts().empty());
        // The prompts of earlier rounds are not taken out, so the newest is the one to check.
        EXPECT_EQ(prompter_.Prompts().back().caption, test.caption) << test.fileName;
        EXPECT_EQ(prompter_.Prompts().back().icon, PromptIcon::Error);
    }
}

TEST_F(ClientService, TheBaseSessionRefusesReceivedMailSoItStaysOnTheServer)
{
    // The transcript goes from RETR straight to QUIT; a DELE in between would be a mismatch.
    TTranscriptServer peer(
        Lines({"S: +OK",  "C: CAPA",   "S: -ERR", "C: USER ann",   "S: +OK",  "C: PASS pw", "S: +OK",
               "C: LIST", "S: +OK",    "S: 1 10", "S: .",          "C: UIDL", "S: +OK",     "S: 1 a",
               "S: .",    "C: RETR 1", "S: +OK",  "S: Subject: x", "S: .",    "C: QUIT",    "S: +OK"}));
    // Overrides nothing but Finished, so the arriving message is left to the base class, which
    // refuses it. The counter shows that the end is reported exactly once, and its first value
    // converts to true.
    struct TBaseSession : TClientServiceBase {
        int finished = 0;
        bool Finished() override { return ++finished; }
    } session;
    session.SetModuleFileName(TClientServiceBase::kPopModule);
    ASSERT_TRUE(session.LoadServer());
    TServerSettings& settings = session.GetServer()->settings;
    settings.receiveHost = peer.Address();
    settings.loginUserName = "ann";
    settings.password = "pw";
    // Removal has to be switched on, or the missing DELE would prove nothing.
    settings.removeOffServer = true;
    settings.socketLog = false;
    // The settings are filled in here, so the server is started directly and not through Connect.
    ASSERT_TRUE(session.GetServer()->Start());
    ASSERT_TRUE(SpinUntil([&] { return session.GetServerState() == 3; }));
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_TRUE(peer.IsDone()) << "no DELE may follow a refused message";
    EXPECT_EQ(session.finished, 1);
}

TEST(ModuleForFileName, MapsTheSessionsNamesToTheModules)
{
    // Case does not matter in these names. A name such as spell.dll gives its own stem, while a
    // path or an empty name gives an empty result.
    EXPECT_EQ(ModuleForFileName("qlpop16.DLL"), "pop3");
    EXPECT_EQ(ModuleForFileName("QLSMTP16.dll"), "smtp");
    EXPECT_EQ(ModuleForFileName("qlsprv16.DLL"), "smtp_receiver");
    EXPECT_EQ(ModuleForFileName("qlfngr16.dll"), "finger");
    EXPECT_EQ(ModuleForFileName("spell.dll"), "spell");
    EXPECT_EQ(ModuleForFileName("../x.dll"), "");
    EXPECT_EQ(ModuleForFileName(""), "");
}

} // namespace
} // namespace quillet
