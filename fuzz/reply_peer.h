#pragma once

// A peer on loopback that answers a protocol client with the bytes of one input, all at once, whatever the client
// says, and then closes the line; and a session that takes whatever the server reports.

#include "mime/mess_data.h"
#include "mime/mess_fields.h"
#include "platform/text.h"
#include "services/mail_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdlib>
#include <string>
#include <string_view>

namespace quillet::fuzz {

class TReplyPeer {
public:
    TReplyPeer()
    {
        if (!server_.listen(QHostAddress::LocalHost))
            std::abort();
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                socket->write(replies_.data(), static_cast<qint64>(replies_.size()));
                socket->disconnectFromHost();
            }
        });
    }

    void SetReplies(std::string_view replies) { replies_ = replies; }
    std::string Address() const { return Concat("127.0.0.1:", std::to_string(server_.serverPort())); }

private:
    QTcpServer server_;
    std::string replies_;
};

/// The one peer of the run.
inline TReplyPeer& Peer()
{
    static TReplyPeer peer;
    return peer;
}

/// Takes every message and header, and stores every batch.
class TTakingClient : public qlClientMailBase {
public:
    bool MessageArrived(TMessData* message) override { return message != nullptr; }
    bool HeaderArrived(int16_t, int32_t, TMessFields* fields) override { return fields != nullptr; }
    bool MessageFailed(int32_t) override { return true; }
    bool MessageSent(int32_t) override { return true; }
    bool StoreReceived() override { return true; }
    bool Finished() override { return true; }
};

/// Runs the server to its end; a server that outlives `limitMs` is a hang.
inline void RunToEnd(TMailServerBase& server, int limitMs = 10000)
{
    server.SetLogPath({});
    server.SetTimeout(std::chrono::milliseconds(2000));
    if (!server.Start())
        std::abort();
    QElapsedTimer clock;
    clock.start();
    while (server.PollState() != TMailServerBase::State::Finished) {
        if (clock.elapsed() > limitMs)
            std::abort();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace quillet::fuzz
