/*
 * Runs the pop3 module against a real Dovecot server, covering fetching, deletion, a refused login
 * and TLS. Fetch performs one whole session with a freshly loaded module, so what one session
 * knows of an earlier one comes from the scratch home that the fixture keeps for the length of a
 * test.
 */
#include "modules/real_servers.h"

#include <gmock/gmock.h>

namespace quillet::testing_modules {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The last line starts with a dot, which POP3 doubles on the way. It must arrive with a single
// one.
std::string Letter(int number)
{
    return Concat("From: sender@example.net\nTo: ann@example.org\nSubject: Letter ", std::to_string(number),
                  "\n\nLine one of letter ", std::to_string(number), "\n.a line with a dot\n");
}

class Pop3Dovecot : public ::testing::Test {
protected:
    // Returns how many messages arrived. Without `errors` the session must report none; with it,
    // the caller judges them. `messages` is overwritten and not added to.
    static size_t Fetch(TDovecot& dovecot, bool remove = false, std::vector<std::string>* messages = nullptr,
                        std::string* errors = nullptr)
    {
        TLoadedServer server("pop3");
        server->settings.receiveHost = dovecot.Address();
        server->settings.loginUserName = "ann";
        server->settings.password = TDovecot::kPassword;
        server->settings.removeOffServer = remove;
        EXPECT_TRUE(server.Run());
        if (messages)
            *messages = server.client.messages;
        if (errors)
            *errors = server.client.AllErrors();
        else
            EXPECT_THAT(server.client.errors, IsEmpty());
        return server.client.messages.size();
    }

    TScratchHome home_;
};

TEST_F(Pop3Dovecot, FetchesNewMailOnceAndDeletesWhenAsked)
{
    TDovecot dovecot;
    for (int i = 1; i <= 3; ++i)
        dovecot.Deliver(Letter(i));

    std::vector<std::string> messages;
    EXPECT_EQ(Fetch(dovecot, false, &messages), 3u);
    // The letters were delivered with LF and come back with CR LF.
    EXPECT_THAT(messages, Contains(AllOf(HasSubstr("Subject: Letter 2\r\n"), HasSubstr("\r\n.a line with a dot\r\n"))));
    EXPECT_EQ(Fetch(dovecot), 0u) << "mail left on the server came again";

    dovecot.Deliver(Letter(4));
    // Only letter 4 is new, but letters 1 to 3 were stored by the first session, so all four are
    // deleted.
    EXPECT_EQ(Fetch(dovecot, true, &messages), 1u);
    EXPECT_THAT(messages, Contains(HasSubstr("Subject: Letter 4")));
    EXPECT_EQ(dovecot.Count(), 0u) << "stored messages, of this session or an earlier one, stay on the server";
}

TEST_F(Pop3Dovecot, AWrongPasswordIsReported)
{
    TDovecot dovecot;
    dovecot.Deliver(Letter(1));
    TLoadedServer server("pop3");
    server->settings.receiveHost = dovecot.Address();
    server->settings.loginUserName = "ann";
    // The account exists and has mail, so the password alone is the cause of the refusal.
    server->settings.password = "not-the-password";
    ASSERT_TRUE(server.Run());
    EXPECT_THAT(server.client.AllErrors(), HasSubstr("refused the login"));
    EXPECT_THAT(server.client.messages, IsEmpty());
}

TEST_F(Pop3Dovecot, TlsIsUsedWhenTrustedAndTheLoginNeverReachesAnUntrustedServer)
{
    TScratchDirectory tls;
    const TCertificate certificate(tls);
    TDovecot dovecot(&certificate);
    dovecot.Deliver(Letter(1));

    std::string errors;
    // The certificate is not trusted yet. The session must give up before logging in, which the
    // server's own log confirms.
    EXPECT_EQ(Fetch(dovecot, false, nullptr, &errors), 0u);
    EXPECT_THAT(errors, HasSubstr("secure connection"));
    EXPECT_THAT(dovecot.LogText(), Not(HasSubstr("Login:")));

    // Trust lasts while this object lives. Nothing else changes between the two sessions.
    const TTrustedCertificate trusted(certificate.certificate);
    EXPECT_EQ(Fetch(dovecot), 1u);
    EXPECT_THAT(dovecot.LogText(), HasSubstr("TLS"));
}

TEST_F(Pop3Dovecot, Port995IsEncryptedFromTheFirstByte)
{
    constexpr uint16_t kTlsPort = 995;
    // The port is fixed, so another program may hold it, and ports below 1024 often need special
    // rights. In both cases the test is skipped and does not fail.
    if (IsListening(kTlsPort))
        GTEST_SKIP() << "port 995 is taken";
    TScratchDirectory tls;
    const TCertificate certificate(tls);
    TDovecot dovecot(&certificate, kTlsPort);
    // Dovecot needs a moment to start listening, hence the wait of up to five seconds.
    if (!SpinUntil([] { return IsListening(kTlsPort); }, 5000))
        GTEST_SKIP() << "port 995 cannot be used here";
    dovecot.Deliver(Letter(1));
    const TTrustedCertificate trusted(certificate.certificate);
    TLoadedServer server("pop3");
    // The port is spelled out because it is what selects encryption from the start, without STLS.
    server->settings.receiveHost = "127.0.0.1:995";
    server->settings.loginUserName = "ann";
    server->settings.password = TDovecot::kPassword;
    ASSERT_TRUE(server.Run());
    EXPECT_THAT(server.client.errors, IsEmpty());
    EXPECT_EQ(server.client.messages.size(), 1u);
}

} // namespace
} // namespace quillet::testing_modules
