/*
 * Plays scripted POP3 sessions against the pop3 module and checks the commands it sends, what it
 * reports and what it remembers. A transcript is put together from Opening, a listing and further
 * steps with Then; the peer sends its "S:" lines at once and waits at a "C:" line, and Mismatch
 * keeps the first command that differs. Tests about memory run two sessions in the same scratch
 * home, the second peer on the port of the first, so that the account keeps its address. The
 * recording client plays the message store and can be told to refuse or fail.
 */
#include "modules/harness.h"
#include "modules/real_servers.h"
#include "platform/file.h"
#include "services/mess_header_list.h"
#include "support/scratch.h"

#include <QSslSocket>

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

namespace quillet::testing_modules {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The same word stands in the PASS lines of the transcripts, so a change here has to be made there
// too.
constexpr const char* kPassword = "s3cret-word";

class Pop3Transcript : public ::testing::Test {
protected:
    // The timeout of two seconds bounds the wait when the module and the transcript disagree and
    // each side waits for the other.
    void Prepare(TLoadedServer& server, const TTranscriptServer& peer)
    {
        server->settings.receiveHost = peer.Address();
        server->settings.loginUserName = "ann";
        server->settings.password = kPassword;
        server->SetTimeout(std::chrono::milliseconds(2000));
    }

    TScratchHome home_;
};

// The capabilities are separated by commas and become one line each: "UIDL,TOP" sends "UIDL",
// "TOP" and the closing dot. The steps run up to the accepted login, so a test goes on with the
// first command after it.
std::vector<TTranscriptServer::TStep> Opening(const char* capabilities)
{
    std::vector<TTranscriptServer::TStep> steps = Lines({"S: +OK ready", "C: CAPA", "S: +OK"});
    for (const auto& line : Split(capabilities, ','))
        steps.push_back({Concat("S: ", line), {}});
    for (const auto& step : Lines({"S: .", "C: USER ann", "S: +OK", "C: PASS s3cret-word", "S: +OK logged in"}))
        steps.push_back(step);
    return steps;
}

// Takes the steps by value and returns them longer, so calls can be nested and a shared beginning
// is not altered.
std::vector<TTranscriptServer::TStep> Then(std::vector<TTranscriptServer::TStep> steps,
                                           std::initializer_list<const char*> more)
{
    for (const auto& step : Lines(more))
        steps.push_back(step);
    return steps;
}

// Two messages of 40 and 30 bytes with the identifiers aaa and bbb. At namespace scope the array
// behind the list lives as long as the program, so the list can be handed around freely.
const std::initializer_list<const char*> kTwoListed = {
    "C: LIST", "S: +OK 2 messages", "S: 1 40", "S: 2 30", "S: .", "C: UIDL", "S: +OK", "S: 1 aaa", "S: 2 bbb", "S: ."};
/// Both listed messages fetched one after the other, and the end of the session.
const std::initializer_list<const char*> kTwoFetched = {"C: RETR 1", "S: +OK", "S: Subject: one", "S: .",
                                                        "C: RETR 2", "S: +OK", "S: Subject: two", "S: .",
                                                        "C: QUIT",   "S: +OK"};

TEST_F(Pop3Transcript, FetchesInAPipelineAndDeletesOnlyAfterTheBatchIsStored)
{
    // Both RETR commands stand before the first answer, so a client that waited after "RETR 1"
    // would get nothing and run into the timeout. The same holds for the two DELE commands. "S: "
    // sends an empty line, and "..dotted" must arrive as ".dotted".
    TTranscriptServer peer(Then(Opening("PIPELINING,UIDL,TOP"), {"C: LIST",   "S: +OK 2 messages",
                                                                 "S: 1 40",   "S: 2 30",
                                                                 "S: .",      "C: UIDL",
                                                                 "S: +OK",    "S: 1 aaa",
                                                                 "S: 2 bbb",  "S: .",
                                                                 "C: RETR 1", "C: RETR 2",
                                                                 "S: +OK",    "S: Subject: one",
                                                                 "S: ",       "S: ..dotted",
                                                                 "S: body",   "S: .",
                                                                 "S: +OK",    "S: Subject: two",
                                                                 "S: ",       "S: x",
                                                                 "S: .",      "C: DELE 1",
                                                                 "C: DELE 2", "S: +OK",
                                                                 "S: +OK",    "C: QUIT",
                                                                 "S: +OK bye"}));
    TLoadedServer server("pop3");
    Prepare(server, peer);
    server->settings.removeOffServer = true;
    size_t heardAtStore = 0;
    // Notes how many commands the peer had heard when the store was asked to write. The last of
    // them, at index heardAtStore - 1, must be "RETR 2"; a DELE there would mean that mail was
    // given up before it was stored.
    server.client.onStore = [&] { heardAtStore = peer.Heard().size(); };

    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_TRUE(peer.IsDone());
    EXPECT_THAT(server.client.messages,
                ElementsAre("Subject: one\r\n\r\n.dotted\r\nbody\r\n", "Subject: two\r\n\r\nx\r\n"));
    // One store covers the whole batch, not one for each message.
    EXPECT_EQ(server.client.stores, 1);
    EXPECT_EQ(peer.Heard().at(heardAtStore - 1), "RETR 2") << "DELE was sent before the messages were stored";
    EXPECT_EQ(server.client.finished, 1);
    EXPECT_THAT(server.client.errors, IsEmpty());
}

TEST_F(Pop3Transcript, MailLeftOnTheServerIsFetchedOnce)
{
    // Kept outside the block, because the second peer has to listen on the same port after the
    // first has closed it.
    uint16_t port = 0;
    {
        // Without PIPELINING each command waits for the answer to the one before.
        TTranscriptServer peer(Then(Then(Opening("UIDL"), kTwoListed), kTwoFetched));
        port = peer.Port();
        TLoadedServer server("pop3");
        Prepare(server, peer);
        ASSERT_TRUE(server.Run());
        ASSERT_EQ(peer.Mismatch(), "");
        ASSERT_EQ(server.client.messages.size(), 2u);
    }
    // The third message is the only new one, so the transcript allows just "RETR 3". Asking for 1
    // or 2 again would show as a mismatch.
    TTranscriptServer peer(
        Then(Opening("UIDL"),
             {"C: LIST", "S: +OK", "S: 1 40", "S: 2 30", "S: 3 10", "S: .", "C: UIDL", "S: +OK", "S: 1 aaa", "S: 2 bbb",
              "S: 3 ccc", "S: .", "C: RETR 3", "S: +OK", "S: Subject: three", "S: .", "C: QUIT", "S: +OK"}),
        port);
    // A newly loaded server holds nothing in memory from the first session; what it knows comes
    // from the files in home_.
    TLoadedServer server("pop3");
    Prepare(server, peer);
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.messages, ElementsAre("Subject: three\r\n"));
}

/// The list of fetched messages in the data directory, as it stands on the disk.
Path FetchedIdsFile(const TScratchHome& home)
{
    // The order of a directory listing is not fixed, so the result is definite only while the home
    // holds a single .ids file.
    for (const auto& entry : std::filesystem::directory_iterator(home.GetPath()))
        if (entry.path().extension() == ".ids")
            return entry.path();
    return {};
}

// One moment at which the program is killed, and what the next session then has to ask for.
struct TKillCase {
    /// The program dies just after this many rows were written, before anything else reaches the disk.
    size_t rowsWritten;
    // Message numbers as they stand in the listing, in the order of the expected RETR commands.
    std::vector<std::string> fetchedNext;
};

class Pop3Kill : public Pop3Transcript, public ::testing::WithParamInterface<TKillCase> {};

// The first session is stopped inside the handover of a message, and the disk is put back to what
// it held at that instant. The second session has to work out from the rows and the list together
// which messages are still missing.
TEST_P(Pop3Kill, WhatWasStoredBeforeTheKillIsFetchedNeitherAgainNorNever)
{
    const std::initializer_list<const char*> listing = {"C: LIST",  "S: +OK",   "S: 1 10",  "S: 2 10",
                                                        "S: 3 10",  "S: .",     "C: UIDL",  "S: +OK",
                                                        "S: 1 aaa", "S: 2 bbb", "S: 3 ccc", "S: ."};
    uint16_t port = 0;
    std::string onDisk;
    std::vector<std::string> rows;
    {
        // All three answers arrive without a pause, so later messages may already be waiting when
        // the kill comes. They must not count as fetched.
        TTranscriptServer peer(
            Then(Then(Opening("PIPELINING,UIDL"), listing),
                 {"C: RETR 1", "C: RETR 2", "C: RETR 3", "S: +OK", "S: Subject: one", "S: .", "S: +OK",
                  "S: Subject: two", "S: .", "S: +OK", "S: Subject: three", "S: .", "S: <silence>"}));
        port = peer.Port();
        TLoadedServer server("pop3");
        Prepare(server, peer);
        // Runs inside MessageTextArrived, after the row was added. The identifiers therefore
        // include the current message, while the list on the disk may not have it yet.
        server.client.onMessage = [&] {
            if (server.client.messages.size() != GetParam().rowsWritten)
                return;
            // What a kill leaves: the rows so far, and the list as it was when the last of them was written.
            onDisk = ReadFile(FetchedIdsFile(home_));
            rows = server.client.serverIds;
            // Ends the session without the usual farewell. Run then sees it finished and returns.
            server->Kill();
        };
        ASSERT_TRUE(server.Run());
    }
    // The session may have written the list again while it was ending. Putting the saved copy back
    // undoes that, as after a real kill.
    ReplaceFile(FetchedIdsFile(home_), onDisk);
    // Each row names its message on the server, for the next session to find.
    ASSERT_EQ(rows.size(), GetParam().rowsWritten);
    // A set drops duplicates, so equal sizes mean that no two rows share an identifier.
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()).size(), rows.size());
    EXPECT_TRUE(std::ranges::none_of(rows, [](const std::string& id) { return id.empty(); }));

    // PIPELINING is not offered here, so each RETR follows the complete answer to the one before,
    // and the steps can be added message by message.
    std::vector<TTranscriptServer::TStep> steps = Then(Opening("UIDL"), listing);
    for (const auto& number : GetParam().fetchedNext) {
        const std::string command = Concat("C: RETR ", number);
        // Lines copies the text into the steps, so the pointer into `command` needs to last only
        // for this call.
        for (const auto& step : Lines({command.c_str(), "S: +OK", "S: Subject: again", "S: ."}))
            steps.push_back(step);
    }
    for (const auto& step : Lines({"C: QUIT", "S: +OK"}))
        steps.push_back(step);
    TTranscriptServer peer(steps, port);
    TLoadedServer server("pop3");
    Prepare(server, peer);
    // The store now answers for the rows of the first session. This is how a message is recognized
    // whose row was written before the list was.
    server.client.storedIds.insert(rows.begin(), rows.end());
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_EQ(server.client.messages.size(), GetParam().fetchedNext.size());
}

// After one row messages 2 and 3 are still to come, after two rows only 3, and after three rows
// the session goes from the listing straight to QUIT.
INSTANTIATE_TEST_SUITE_P(BetweenRowAndJournal, Pop3Kill,
                         ::testing::Values(TKillCase{1, {"2", "3"}}, TKillCase{2, {"3"}}, TKillCase{3, {}}));

TEST_F(Pop3Transcript, ADroppedLineCostsNothing)
{
    uint16_t port = 0;
    {
        // Message 1 arrives whole. Message 2 breaks off in its subject, with no closing dot, and
        // must not be handed over.
        TTranscriptServer peer(
            Then(Then(Opening("UIDL"), kTwoListed), {"C: RETR 1", "S: +OK", "S: Subject: one", "S: .", "C: RETR 2",
                                                     "S: +OK", "S: Subject: tw", "S: <close>"}));
        port = peer.Port();
        TLoadedServer server("pop3");
        Prepare(server, peer);
        // Removal is asked for, but the connection is gone before a DELE can be sent. That
        // deletion falls to the next session.
        server->settings.removeOffServer = true;
        ASSERT_TRUE(server.Run());
        EXPECT_THAT(server.client.AllErrors(), HasSubstr("lost"));
        EXPECT_EQ(server.client.messages.size(), 1u);
        EXPECT_EQ(server.client.stores, 1) << "what arrived before the drop was not forced to the disk";
    }
    // Message 1 is known to be stored, so it is deleted without being fetched again. Message 2 is
    // fetched from its beginning and deleted afterwards.
    TTranscriptServer peer(
        Then(Then(Opening("UIDL"), kTwoListed), {"C: DELE 1", "S: +OK", "C: RETR 2", "S: +OK", "S: Subject: two",
                                                 "S: .", "C: DELE 2", "S: +OK", "C: QUIT", "S: +OK"}),
        port);
    TLoadedServer server("pop3");
    Prepare(server, peer);
    server->settings.removeOffServer = true;
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.messages, ElementsAre("Subject: two\r\n"));
}

TEST_F(Pop3Transcript, WhatCouldNotBeStoredStaysOnTheServerAndIsFetchedAgain)
{
    // The same transcript serves both sessions: two RETR and no DELE. That the second session can
    // follow it shows that the failed store left no message marked as fetched.
    const auto session = Then(Then(Opening("UIDL"), kTwoListed), kTwoFetched);
    uint16_t port = 0;
    {
        TTranscriptServer peer(session);
        port = peer.Port();
        TLoadedServer server("pop3");
        Prepare(server, peer);
        server->settings.removeOffServer = true;
        // The messages are accepted one by one, and only the final StoreReceived answers false.
        server.client.storeWorks = false;
        ASSERT_TRUE(server.Run());
        EXPECT_EQ(peer.Mismatch(), "") << "no DELE may follow a failed store";
        EXPECT_THAT(server.client.AllErrors(), HasSubstr("stay on the server"));
    }
    TTranscriptServer peer(session, port);
    TLoadedServer server("pop3");
    Prepare(server, peer);
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_EQ(server.client.messages.size(), 2u);
}

TEST_F(Pop3Transcript, AMessageTheSessionRefusedIsFetchedAgainWhateverRowItLeft)
{
    uint16_t port = 0;
    {
        TTranscriptServer peer(Then(Then(Opening("UIDL"), kTwoListed), kTwoFetched));
        port = peer.Port();
        TLoadedServer server("pop3");
        Prepare(server, peer);
        // The first message is taken and the second refused. The session still runs to its QUIT,
        // and the refusal has to be remembered for the next one.
        server.client.takes = 1;
        ASSERT_TRUE(server.Run());
        EXPECT_EQ(peer.Mismatch(), "");
    }
    // The table keeps the half-written row of the refused message, in the Trash.
    TTranscriptServer peer(Then(Then(Opening("UIDL"), kTwoListed),
                                {"C: RETR 2", "S: +OK", "S: Subject: two", "S: .", "C: QUIT", "S: +OK"}),
                           port);
    TLoadedServer server("pop3");
    Prepare(server, peer);
    // The store now claims a row for whatever it is asked about. The expected "RETR 2" shows that
    // a row alone does not make a refused message count as fetched, while message 1 is still
    // skipped.
    server.client.storeHoldsAnyRow = true;
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_EQ(server.client.messages.size(), 1u);
}

TEST_F(Pop3Transcript, WhenTheFetchedListCannotBeSavedNothingIsDeleted)
{
    // Without a record of what was fetched, fetching stops: nothing more comes, and nothing is deleted.
    TTranscriptServer peer(Then(Then(Opening("UIDL"), kTwoListed),
                                {"C: RETR 1", "S: +OK", "S: Subject: one", "S: .", "C: QUIT", "S: +OK"}));
    TLoadedServer server("pop3");
    Prepare(server, peer);
    // Removal is switched on, so a DELE would be due if the record of the fetched message could be
    // kept.
    server->settings.removeOffServer = true;
    server->settings.socketLog = false;
    // Declared last, so the module is loaded and set up before it takes effect, and it lasts
    // through the whole session.
    const TFullDisk full;
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "") << "a message was deleted that would be fetched again";
    EXPECT_THAT(server.client.AllErrors(), HasSubstr("could not be saved"));
}

TEST_F(Pop3Transcript, UpgradesToTlsWhenOfferedAndFailsRatherThanFallingBack)
{
    // The peer cannot speak TLS: the handshake fails, and USER and PASS are never sent in the clear.
    TTranscriptServer peer(Lines({"S: +OK ready", "C: CAPA", "S: +OK", "S: STLS", "S: USER", "S: .", "C: STLS",
                                  "S: +OK go ahead", "S: this is not a handshake", "S: <close>"}));
    TLoadedServer server("pop3");
    Prepare(server, peer);
    ASSERT_TRUE(server.Run());
    // The peer also offers USER, so a login in the clear was open to the client. Hearing nothing
    // after STLS shows that it did not take it.
    EXPECT_THAT(peer.Heard(), ElementsAre("CAPA", "STLS"));
    EXPECT_THAT(server.client.AllErrors(), HasSubstr("secure connection"));
    EXPECT_EQ(server.client.finished, 1);
}

/// A peer that offers STLS and sends, in the clear with its "go ahead", forged answers to the next two commands. A
/// client that read them after the handshake would take the forged "+OK" for the answer to USER and send the password.
class TInjectingPeer : public QTcpServer {
public:
    // Keeps only a reference, so the certificate must outlive the peer.
    explicit TInjectingPeer(const TCertificate& certificate) : certificate_(certificate)
    {
        listen(QHostAddress::LocalHost);
    }

    std::string Address() const { return Concat("127.0.0.1:", std::to_string(serverPort())); }
    const std::vector<std::string>& Heard() const { return heard_; }

protected:
    // QTcpServer would make a plain socket here. Taking over the descriptor gives a QSslSocket
    // instead, which can talk in the clear first and switch to TLS on the same connection.
    void incomingConnection(qintptr descriptor) override
    {
        socket_ = std::make_unique<QSslSocket>();
        socket_->setSocketDescriptor(descriptor);
        // The certificate and its key are loaded from their files now, since the handshake that
        // begins in Read needs both.
        socket_->setLocalCertificate(QString::fromStdString(certificate_.certificate.string()));
        socket_->setPrivateKey(QString::fromStdString(certificate_.key.string()));
        QObject::connect(socket_.get(), &QSslSocket::readyRead, [this] { Read(); });
        socket_->write("+OK ready\r\n");
    }

private:
    // Handles the complete lines received so far and leaves an unfinished one in input_ for the
    // next call. Lines are recorded in the order they come, whether they were encrypted or not.
    void Read()
    {
        input_ += socket_->readAll().toStdString();
        for (size_t end; (end = input_.find("\r\n")) != std::string::npos;) {
            const std::string line = input_.substr(0, end);
            input_.erase(0, end + 2);
            heard_.push_back(line);
            if (line == "CAPA") {
                // STLS is offered only while the connection is in the clear, so the client's
                // second CAPA, sent under TLS, leads on to the login.
                socket_->write(socket_->isEncrypted() ? "+OK\r\nUSER\r\n.\r\n" : "+OK\r\nSTLS\r\nUSER\r\n.\r\n");
            } else if (line == "STLS") {
                // The first line answers STLS. The next three pose as the answer to the second
                // CAPA, and the last as the answer to USER. Encryption starts only after this
                // call, so all of it travels in the clear.
                socket_->write("+OK go ahead\r\n+OK\r\nUSER\r\n.\r\n+OK send the password\r\n");
                socket_->startServerEncryption();
            } else {
                // The true answer to USER. A client that reads it stops there, and no PASS is
                // heard.
                socket_->write("-ERR no\r\n");
            }
        }
    }

    const TCertificate& certificate_;
    std::unique_ptr<QSslSocket> socket_;
    std::string input_;
    std::vector<std::string> heard_;
};

TEST_F(Pop3Transcript, WhatCameInTheClearBeforeTheHandshakeIsNotReadAfterIt)
{
    TScratchDirectory tls;
    const TCertificate certificate(tls);
    // With the certificate trusted the handshake succeeds, so the session gets as far as the point
    // where the early lines could be mistaken for answers.
    const TTrustedCertificate trusted(certificate.certificate);
    TInjectingPeer peer(certificate);
    TLoadedServer server("pop3");
    // Set by hand because Prepare takes a TTranscriptServer. The longer timeout leaves room for a
    // real handshake.
    server->settings.receiveHost = peer.Address();
    server->settings.loginUserName = "ann";
    server->settings.password = kPassword;
    server->SetTimeout(std::chrono::milliseconds(5000));
    ASSERT_TRUE(server.Run());
    // CAPA is asked again after the handshake, and USER is the last command. A PASS at the end
    // would mean that the forged lines had been read.
    EXPECT_THAT(peer.Heard(), ElementsAre("CAPA", "STLS", "CAPA", "USER ann"));
    EXPECT_THAT(server.client.AllErrors(), Not(IsEmpty()));
}

TEST_F(Pop3Transcript, OverTheLimitAndInHeadersOnlyModeOnlyTheHeaderIsAskedFor)
{
    // "TOP 2 0" asks for the header of message 2 and no lines of its body.
    TTranscriptServer peer(Then(Opening("UIDL,TOP"), {"C: LIST",
                                                      "S: +OK",
                                                      "S: 1 300",
                                                      "S: 2 5000",
                                                      "S: .",
                                                      "C: UIDL",
                                                      "S: +OK",
                                                      "S: 1 aaa",
                                                      "S: 2 bbb",
                                                      "S: .",
                                                      "C: RETR 1",
                                                      "S: +OK",
                                                      "S: Subject: small",
                                                      "S: .",
                                                      "C: TOP 2 0",
                                                      "S: +OK",
                                                      "S: Subject: large",
                                                      "S: From: x@example.org",
                                                      "S: .",
                                                      "C: QUIT",
                                                      "S: +OK"}));
    TLoadedServer server("pop3");
    Prepare(server, peer);
    // The limit is not counted in bytes: with 4, the message of 300 bytes is fetched whole and the
    // one of 5000 is not.
    server->settings.downloadSizeLimit = 4;
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.messages, ElementsAre("Subject: small\r\n"));
    ASSERT_EQ(server.client.headers.size(), 1u);
    EXPECT_EQ(server.client.headers[0].number, 2);
    EXPECT_EQ(server.client.headers[0].size, 5000);
    // The identifier reported is longer than the one the server gave: a slash and "bbb" end it.
    EXPECT_THAT(server.client.headers[0].id, ::testing::EndsWith("/bbb"));
    EXPECT_EQ(server.client.headers[0].text, "Subject: large\r\nFrom: x@example.org\r\n");

    // The identifier zzz is new to this home, so nothing remembered from the session above can
    // affect the result.
    TTranscriptServer headersPeer(
        Then(Opening("UIDL,TOP"), {"C: LIST", "S: +OK", "S: 1 300", "S: .", "C: UIDL", "S: +OK", "S: 1 zzz", "S: .",
                                   "C: TOP 1 0", "S: +OK", "S: Subject: only", "S: .", "C: QUIT", "S: +OK"}));
    TLoadedServer headersOnly("pop3");
    Prepare(headersOnly, headersPeer);
    // Message 1 has just 300 bytes and no limit is set, yet its header alone is asked for.
    headersOnly->settings.headersOnly = true;
    ASSERT_TRUE(headersOnly.Run());
    EXPECT_EQ(headersPeer.Mismatch(), "");
    EXPECT_THAT(headersOnly.client.messages, IsEmpty());
    EXPECT_EQ(headersOnly.client.headers.size(), 1u);
}

// A first session fetches only headers, the test marks them as a user would, and the second
// session has to act on the marks before its own settings.
TEST_F(Pop3Transcript, ThePendingListsMarksAreCarriedOut)
{
    const std::initializer_list<const char*> listing = {"C: LIST",  "S: +OK",   "S: 1 100", "S: 2 9000",
                                                        "S: 3 200", "S: .",     "C: UIDL",  "S: +OK",
                                                        "S: 1 aaa", "S: 2 bbb", "S: 3 ccc", "S: ."};
    uint16_t port = 0;
    TMessHeaderList pending;
    {
        TTranscriptServer peer(
            Then(Then(Opening("UIDL,TOP"), listing),
                 {"C: TOP 1 0", "S: +OK", "S: Subject: one", "S: .", "C: TOP 2 0", "S: +OK", "S: Subject: two", "S: .",
                  "C: TOP 3 0", "S: +OK", "S: Subject: three", "S: .", "C: QUIT", "S: +OK"}));
        port = peer.Port();
        TLoadedServer server("pop3");
        Prepare(server, peer);
        server->settings.headersOnly = true;
        ASSERT_TRUE(server.Run());
        ASSERT_EQ(peer.Mismatch(), "");
        // The loop below reads three headers by index, so a smaller number must end the test here.
        ASSERT_EQ(server.client.headers.size(), 3u);
        // What the session and the pending-headers window make of them: delete one, download one, hold one.
        const THeaderDisposition marks[] = {THeaderDisposition::Delete, THeaderDisposition::Download,
                                            THeaderDisposition::Hold};
        for (size_t i = 0; i < 3; ++i) {
            TMessFields fields;
            fields.AddLine(server.client.headers[i].text);
            // The server's identifier goes into the entry, since that is what ties a mark to a
            // message in a later session.
            fields.SetValue(qlClientMailBase::kServerIdField, server.client.headers[i].id);
            pending.AddHeader(fields, marks[i], server.client.headers[i].size, int16_t(i + 1));
        }
        // The second session shares no objects with this list and can learn of the marks only from
        // what is saved here.
        ASSERT_TRUE(pending.Save());
    }
    // Message 1 is deleted unread although removeOffServer was not set. Message 2 is fetched in
    // spite of its 9000 bytes and the limit of 4. Message 3 is on hold, so its header comes once
    // more although its 200 bytes are under the limit.
    TTranscriptServer peer(Then(Then(Opening("UIDL,TOP"), listing),
                                {"C: DELE 1", "S: +OK", "C: RETR 2", "S: +OK", "S: Subject: two", "S: .", "C: TOP 3 0",
                                 "S: +OK", "S: Subject: three", "S: .", "C: QUIT", "S: +OK"}),
                           port);
    TLoadedServer server("pop3");
    Prepare(server, peer);
    server->settings.downloadSizeLimit = 4;
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.messages, ElementsAre("Subject: two\r\n"));
    ASSERT_EQ(server.client.headers.size(), 1u);
    EXPECT_EQ(server.client.headers[0].number, 3);
}

TEST_F(Pop3Transcript, AStopKeepsWhatArrivedAndEndsPolitely)
{
    TTranscriptServer peer(Then(Then(Opening("UIDL"), kTwoListed), {"C: RETR 1", "S: +OK", "S: Subject: one", "S: .",
                                                                    "C: DELE 1", "S: +OK", "C: QUIT", "S: +OK"}));
    TLoadedServer server("pop3");
    Prepare(server, peer);
    server->settings.removeOffServer = true;
    // The stop is requested while the first message is being handed over, before "RETR 2" could be
    // sent.
    server.client.onMessage = [&] { server->RequestStop(); };
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    // The transcript must be played to its end: the message already taken is stored and deleted as
    // usual, and the session says QUIT and does not just hang up.
    EXPECT_TRUE(peer.IsDone());
    EXPECT_EQ(server.client.messages.size(), 1u);
    EXPECT_EQ(server.client.stores, 1);
}

TEST_F(Pop3Transcript, RefusedLoginEndsTheAccountWithTheServersReason)
{
    // Refusing CAPA is no error, since the client goes on with a plain login. Only the answer to
    // PASS ends the session.
    TTranscriptServer peer(Lines({"S: +OK ready", "C: CAPA", "S: -ERR no", "C: USER ann", "S: +OK",
                                  "C: PASS s3cret-word", "S: -ERR [AUTH] wrong password"}));
    TLoadedServer server("pop3");
    Prepare(server, peer);
    // RPA is not used here: the setting brings a warning, and the login goes on with USER and
    // PASS.
    server->settings.useRpa = true;
    ASSERT_TRUE(server.Run());
    EXPECT_EQ(peer.Mismatch(), "");
    EXPECT_THAT(server.client.AllErrors(), HasSubstr("[AUTH] wrong password"));
    EXPECT_THAT(server.client.warnings, ElementsAre(HasSubstr("RPA")));
    EXPECT_EQ(server.client.finished, 1);
}

// Servers that misbehave: each ends the account with an error, stores nothing and never hangs.
struct THostileCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // A function, so the steps are built when the test runs and not when it is registered.
    std::function<std::vector<TTranscriptServer::TStep>()> steps;
    // A part of the message that the session must report.
    const char* error;
    // Short, because silent peers are ended by the timeout alone. A case that sends a lot of data
    // sets a longer one.
    int timeoutMs = 300;
};

class Pop3Hostile : public Pop3Transcript, public ::testing::WithParamInterface<THostileCase> {};

TEST_P(Pop3Hostile, EndsWithAnErrorAndStoresNothing)
{
    TTranscriptServer peer(GetParam().steps());
    TLoadedServer server("pop3");
    Prepare(server, peer);
    // Replaces the two seconds set by Prepare.
    server->SetTimeout(std::chrono::milliseconds(GetParam().timeoutMs));
    // The limit of ten seconds lies well above the session's own timeouts, so a session that hangs
    // fails the test and does not block the run.
    ASSERT_TRUE(server.Run(10000));
    EXPECT_THAT(server.client.AllErrors(), HasSubstr(GetParam().error));
    EXPECT_THAT(server.client.messages, IsEmpty());
    // With no message received there is nothing to write, so the store is not even asked.
    EXPECT_EQ(server.client.stores, 0);
    EXPECT_EQ(server.client.finished, 1);
}

// Sends 40 pieces of 64 KiB, 2621440 bytes in all, without a single line break. The client has to
// give up by length, because the end of the line does not come.
const auto kEndlessLine = [](QTcpSocket& socket) {
    const std::string chunk(64 * 1024, 'x');
    for (int i = 0; i < 40; ++i)
        socket.write(chunk.c_str());
};

INSTANTIATE_TEST_SUITE_P(
    Servers, Pop3Hostile,
    ::testing::Values(THostileCase{"WrongGreeting", [] { return Lines({"S: 220 smtp.example.org ESMTP"}); },
                                   "did not welcome"},
                      THostileCase{"Silent", [] { return Lines({"S: <silence>"}); }, "did not answer in time"},
                      THostileCase{"SlowAfterLogin",
                                   [] {
                                       // The login succeeds and the silence begins at LIST, so the
                                       // timeout must hold for later answers as well as for the
                                       // greeting.
                                       return Then(Opening(""), {"C: LIST", "S: <silence>"});
                                   },
                                   "did not answer in time"},
                      THostileCase{"EndlessLine",
                                   [] {
                                       // The step with an empty text runs its action as soon as
                                       // the client connects, so the endless line takes the place
                                       // of the greeting.
                                       return std::vector<TTranscriptServer::TStep>{{"", kEndlessLine}};
                                   },
                                   "longer than"},
                      THostileCase{"EndlessMessageLine",
                                   [] {
                                       // Here the long line lies inside a message, after the "+OK"
                                       // to RETR, so the limit is also checked while message text
                                       // is read.
                                       auto steps = Then(Then(Opening("UIDL"), kTwoListed), {"C: RETR 1", "S: +OK"});
                                       steps.push_back({"", kEndlessLine});
                                       return steps;
                                   },
                                   "longer than"},
                      THostileCase{"HugeCount",
                                   [] {
                                       auto steps = Then(Opening(""), {"C: LIST", "S: +OK"});
                                       // A list of 1000002 entries without the closing dot. The
                                       // client has to stop at its own limit for the number of
                                       // entries and not wait for the end. The lines are joined
                                       // first and written in one call.
                                       steps.push_back({"", [](QTcpSocket& socket) {
                                                            std::string lines;
                                                            for (int i = 1; i <= 1000002; ++i)
                                                                lines += Concat(std::to_string(i), " 10\r\n");
                                                            socket.write(lines.c_str());
                                                        }});
                                       return steps;
                                   },
                                   "longer list", 5000},
                      THostileCase{"GarbledList",
                                   [] {
                                       // The entry has the right shape, but words where the two
                                       // numbers belong.
                                       return Then(Opening(""), {"C: LIST", "S: +OK", "S: one ten", "S: ."});
                                   },
                                   "cannot be read"},
                      THostileCase{"DroppedDuringMessage",
                                   [] {
                                       // The connection closes after a header line and before the
                                       // closing dot, so the part received must not pass for a
                                       // whole message.
                                       return Then(Then(Opening("UIDL"), kTwoListed),
                                                   {"C: RETR 1", "S: +OK", "S: Subject: one", "S: <close>"});
                                   },
                                   "lost"},
                      THostileCase{"ControlCharacterInId",
                                   [] {
                                       // A hex escape takes in all the hex digits that follow, the
                                       // letter b among them, so the identifier is "a" followed by
                                       // the control character 1B.
                                       return Then(Opening("UIDL"), {"C: LIST", "S: +OK", "S: 1 10", "S: .", "C: UIDL",
                                                                     "S: +OK", "S: 1 a\x01b", "S: ."});
                                   },
                                   "identifiers"},
                      THostileCase{"NotPop3Reply",
                                   [] {
                                       // The answer begins with neither "+OK" nor "-ERR", the two
                                       // status words of POP3.
                                       return Then(Opening(""), {"C: LIST", "S: 250 OK"});
                                   },
                                   "not POP3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pop3Transcript, TheLogHoldsNeitherThePasswordNorTheMessage)
{
    // The first message has a header and a body, separated by the empty line, so both kinds of
    // text are looked for in the log.
    TTranscriptServer peer(Then(Then(Opening("UIDL"), kTwoListed),
                                {"C: RETR 1", "S: +OK", "S: Subject: private matters", "S: ", "S: the secret text",
                                 "S: .", "C: RETR 2", "S: +OK", "S: Subject: two", "S: .", "C: QUIT", "S: +OK"}));
    TLoadedServer server("pop3");
    Prepare(server, peer);
    // TLoadedServer clears the log path when it is made, so the path has to be set after that and
    // before Run.
    server->SetLogPath(home_ / "winsock.log");
    ASSERT_TRUE(server.Run());
    ASSERT_EQ(peer.Mismatch(), "");
    const std::string log = ReadFile(home_ / "winsock.log");
    EXPECT_THAT(log, HasSubstr("USER ann"));
    // The mask has eight stars for a password of eleven characters, so it does not give away the
    // length.
    EXPECT_THAT(log, HasSubstr("PASS ********"));
    // The USER line above shows that the log was really written; without it, an empty log would
    // pass these checks.
    for (const char* secret : {kPassword, "private matters", "the secret text"})
        EXPECT_THAT(log, ::testing::Not(HasSubstr(secret)));
}

} // namespace
} // namespace quillet::testing_modules
