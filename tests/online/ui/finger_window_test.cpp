/*
 * Runs the finger window against a small server in the same process and checks the query sent, the
 * lines listed and the way a target is split. Window and server share one event loop, so nothing
 * travels until a test turns it with SpinUntil. The server gathers a query up to its line feed,
 * answers and closes, and the tests take IsEnding as the sign that they can read both sides.
 */
#include "modules/harness.h"
#include "online/ui/finger_window.h"
#include "platform/qt_text.h"
#include "support/scratch.h"
#include "support/ui/snapshot.h"

#include <QListWidget>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_modules::SpinUntil;

/// A finger server on loopback that answers every query with the same text and keeps the queries.
class TFingerPeer {
public:
    explicit TFingerPeer(QByteArray answer) : answer_(std::move(answer))
    {
        // No port is given, so the system picks a free one and Host() has to read it back.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                query_ += socket->readAll();
                // A query may arrive in pieces, so the answer waits for the line feed that ends
                // it.
                if (!query_.contains('\n'))
                    return;
                socket->write(answer_);
                socket->disconnectFromHost();
            });
        });
    }
    std::string Host() const { return Concat("127.0.0.1:", std::to_string(server_.serverPort())); }
    const QByteArray& Query() const { return query_; }

private:
    QTcpServer server_;
    QByteArray answer_;
    QByteArray query_;
};

std::vector<std::string> Lines(fingerChild& window)
{
    std::vector<std::string> lines;
    for (int row = 0; row < window.Log().count(); ++row)
        lines.push_back(FromQ(window.Log().item(row)->text()));
    return lines;
}

class FingerWindow : public ::testing::Test {
protected:
    TScratchHome home_;
};

TEST_F(FingerWindow, AsksTheHostAboutTheUserAndListsTheAnswerAsPlainText)
{
    TFingerPeer peer("Login: ann\r\nPlan:\t<b>none</b> \x1b[1;31mnow\x1b[0m\x07\r\n");
    QPointer<fingerChild> window = new fingerChild(nullptr, Concat("ann@", peer.Host()));
    EXPECT_EQ(FromQ(window->windowTitle()), Concat("Finger : ann@", peer.Host()));
    EXPECT_EQ(window->GetUser(), "ann");
    EXPECT_EQ(window->GetHost(), peer.Host());
    ASSERT_TRUE(SpinUntil([&] { return window->IsEnding(); }, 10000));
    EXPECT_EQ(peer.Query(), "ann\r\n");
    // The tab turns into four spaces, and the colour sequences and the bell byte vanish; the b
    // tags stay as typed.
    EXPECT_THAT(Lines(*window), ElementsAre(Concat("Connecting to ", peer.Host(), " ..."), "Login: ann",
                                            "Plan:    <b>none</b> now", "Finished"));
    EXPECT_EQ(window->GetServer(), nullptr) << "the module stays loaded after the answer";
    Snapshot(*window, "finger");
    window->close();
    // A widget that deletes itself on closing does so through a posted event, which is delivered
    // here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(FingerWindow, TheTargetIsSplitAtTheFirstAt)
{
    struct TCase {
        const char* target;
        const char* user;
        const char* host;
    };
    for (const TCase& c : {TCase{"example.org", "", "example.org"}, TCase{"a@b@example.org", "a", "b@example.org"},
                           TCase{"@example.org", "", "example.org"}}) {
        fingerChild window(nullptr, c.target);
        EXPECT_EQ(window.GetUser(), c.user) << c.target;
        EXPECT_EQ(window.GetHost(), c.host) << c.target;
    }
}

TEST_F(FingerWindow, AUserWithALineBreakNeverReachesTheServer)
{
    TFingerPeer peer("nothing\r\n");
    // The break sits inside the user part, so the host is still found and an empty query shows
    // that the window held it back.
    fingerChild window(nullptr, Concat("ann\r\nroot@", peer.Host()));
    ASSERT_TRUE(SpinUntil([&] { return window.IsEnding(); }, 10000));
    EXPECT_TRUE(peer.Query().isEmpty());
    EXPECT_THAT(Lines(window), Contains(HasSubstr("line breaks")));
    EXPECT_EQ(Lines(window).back(), "Finished");
}

} // namespace
} // namespace quillet
