/*
 * Sends mail through the loaded smtp module to a running TRelay and compares what the relay kept
 * with what the module told its client. A test fills the settings with Prepare, queues texts under
 * numeric ids, calls Run, and then reads the id lists in server.client and the JSON from Kept.
 * Prepare has to come before Run, since it supplies the relay's address and the login.
 */
#include "modules/real_servers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>

namespace quillet::testing_modules {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

struct TKept {
    std::string sender;
    std::vector<std::string> recipients;
    std::string text;
};

TKept Parse(const std::string& json)
{
    // Text that is not JSON gives an empty object and a missing key an empty string, so a bad
    // record shows up in the expectations of the test, not here.
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    TKept kept{object["sender"].toString().toStdString(), {}, object["text"].toString().toStdString()};
    for (const auto& recipient : object["recipients"].toArray())
        kept.recipients.push_back(recipient.toString().toStdString());
    return kept;
}

class SmtpRelay : public ::testing::Test {
protected:
    static void Prepare(TLoadedServer& server, const TRelay& relay)
    {
        server->settings.sendHost = relay.Address();
        server->settings.emailAddress = "ann@example.org";
        server->settings.loginUserName = "ann";
        // The relay's own constant, so the log check in the TLS test looks for the very password
        // that was set.
        server->settings.password = TRelay::kPassword;
    }

    TScratchHome home_;
};

TEST_F(SmtpRelay, DeliversEachMessageToItsEnvelopeAndRefusesWhollyOnABadRecipient)
{
    TRelay relay;
    TLoadedServer server("smtp");
    Prepare(server, relay);
    ASSERT_TRUE(server->QueueMessageText("From: ann@example.org\r\nTo: bob@example.com\r\nCc: carol@example.com\r\n"
                                         "Bcc: dave@example.com\r\nSubject: Hello\r\n\r\n.dot\r\nbye\r\n",
                                         11));
    // bob is a good address and nobody is refused, so 12 must fail as a whole and may not reach
    // bob either.
    ASSERT_TRUE(server->QueueMessageText(
        "From: ann@example.org\r\nTo: bob@example.com, nobody@example.com\r\nSubject: Partly\r\n\r\nx\r\n", 12));
    ASSERT_TRUE(server.Run());

    EXPECT_THAT(server.client.sent, ElementsAre("11"));
    EXPECT_THAT(server.client.failed, ElementsAre("12"));
    const auto kept = relay.Kept();
    ASSERT_EQ(kept.size(), 1u) << "a message with a refused recipient went to the others";
    const TKept message = Parse(kept[0]);
    EXPECT_EQ(message.sender, "ann@example.org");
    // To, Cc and Bcc all feed the envelope, in that order; dave must then be absent from the text.
    EXPECT_THAT(message.recipients, ElementsAre("bob@example.com", "carol@example.com", "dave@example.com"));
    EXPECT_THAT(message.text, Not(HasSubstr("dave@example.com")));
    // SMTP doubles a leading dot on the wire; the single one here shows that the doubling was
    // undone and the body arrived unchanged.
    EXPECT_THAT(message.text, HasSubstr("\r\n\r\n.dot\r\nbye\r\n"));
    EXPECT_THAT(message.text, HasSubstr("Message-ID: <"));
}

TEST_F(SmtpRelay, LogsInOverStartTlsOnlyWhenTheCertificateIsTrusted)
{
    TScratchDirectory tls;
    const TCertificate certificate(tls);
    TRelay relay(&certificate);
    const std::string letter = "From: ann@example.org\r\nTo: bob@example.com\r\nSubject: Secure\r\n\r\nx\r\n";
    {
        TLoadedServer server("smtp");
        Prepare(server, relay);
        server->SetLogPath(home_ / "winsock.log");
        ASSERT_TRUE(server->QueueMessageText(letter, 5));
        ASSERT_TRUE(server.Run());
        EXPECT_THAT(server.client.AllErrors(), HasSubstr("secure connection"));
        EXPECT_THAT(server.client.sent, IsEmpty());
        EXPECT_THAT(server.client.failed, IsEmpty()) << "a message that could not be tried is not a failure";
        EXPECT_THAT(ReadFile(home_ / "winsock.log"), Not(HasSubstr("AUTH")));
    }
    // Trust starts here, after the first run, and lasts until the test ends; any earlier and
    // message 5 would not meet an untrusted certificate.
    const TTrustedCertificate trusted(certificate.certificate);
    TLoadedServer server("smtp");
    Prepare(server, relay);
    server->SetLogPath(home_ / "winsock.log");
    ASSERT_TRUE(server->QueueMessageText(letter, 6));
    ASSERT_TRUE(server.Run());
    EXPECT_THAT(server.client.errors, IsEmpty());
    EXPECT_THAT(server.client.sent, ElementsAre("6"));
    EXPECT_EQ(relay.Kept().size(), 1u);
    const std::string log = ReadFile(home_ / "winsock.log");
    EXPECT_THAT(log, HasSubstr("AUTH PLAIN ********"));
    EXPECT_THAT(log, Not(HasSubstr(TRelay::kPassword)));
}

TEST_F(SmtpRelay, Port465IsEncryptedFromTheFirstByte)
{
    constexpr uint16_t kTlsPort = 465;
    // Asked twice: before the relay starts, to find a port that something else holds, and
    // afterwards, to find that the relay could not open it.
    if (IsListening(kTlsPort))
        GTEST_SKIP() << "port 465 is taken";
    TScratchDirectory tls;
    const TCertificate certificate(tls);
    TRelay relay(&certificate, kTlsPort);
    if (!IsListening(kTlsPort))
        GTEST_SKIP() << "port 465 cannot be used here";
    const TTrustedCertificate trusted(certificate.certificate);
    TLoadedServer server("smtp");
    Prepare(server, relay);
    ASSERT_TRUE(server->QueueMessageText("From: ann@example.org\r\nTo: bob@example.com\r\nSubject: s\r\n\r\nx\r\n", 9));
    ASSERT_TRUE(server.Run());
    EXPECT_THAT(server.client.errors, IsEmpty());
    EXPECT_THAT(server.client.sent, ElementsAre("9"));
    EXPECT_EQ(relay.Kept().size(), 1u);
}

} // namespace
} // namespace quillet::testing_modules
