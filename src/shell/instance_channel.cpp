/*
 * Decides by a lock file which start is first, and by a local socket passes one line each way
 * between a later start and the first. `Claim` comes first; when it fails, the caller stores its
 * request and calls `NotifyRunningInstance`, which blocks for the answer. `Serve` runs from
 * signals, so the first instance answers only while its event loop runs.
 */
#include "shell/instance_channel.h"

#include "platform/qt_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace quillet {

namespace {

constexpr char kLockFileName[] = "quillet.lock";
// The line break is part of the message: both sides wait for a whole line and compare it with its
// ending.
constexpr QByteArrayView kAlreadyStarted = "RWmQuilletAlreadyStarted\n";
constexpr QByteArrayView kHandled = "1\n";
/// How long a later start waits for the running instance to read its request: the first may still be starting.
constexpr int kAnswerTimeoutMs = 30000;
constexpr int kConnectTimeoutMs = 5000;

} // namespace

TInstanceChannel::TInstanceChannel(const Path& dataDirectory) : dataDirectory_(dataDirectory)
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &TInstanceChannel::Serve);
}

TInstanceChannel::~TInstanceChannel() = default;

std::string TInstanceChannel::ServerName(const Path& dataDirectory)
{
    std::error_code error;
    // Resolves links and relative parts, so different spellings of one directory lead to the same
    // socket.
    Path canonical = std::filesystem::weakly_canonical(dataDirectory, error);
    if (error)
        canonical = std::filesystem::absolute(dataDirectory);
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(canonical.native()), QCryptographicHash::Sha256).toHex();
    // 24 hex digits of the hash keep the name short, however long the path is.
    return "quillet-" + std::to_string(getuid()) + "-" + hash.left(24).toStdString();
}

bool TInstanceChannel::Claim()
{
    lock_ = std::make_unique<QLockFile>(ToQ((dataDirectory_ / kLockFileName).native()));
    // Only a lock whose process has ended is stale, however old it is.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    // Reached only with the lock held, so the socket removed next cannot belong to a live instance
    // that holds it.
    const QString name = ToQ(ServerName(dataDirectory_));
    // A socket left by a run that was killed.
    QLocalServer::removeServer(name);
    server_.listen(name);
    return true;
}

bool TInstanceChannel::NotifyRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(ToQ(ServerName(dataDirectory_)));
    // The running instance may hold the lock but not listen yet.
    for (int waited = 0; !socket.waitForConnected(kConnectTimeoutMs / 10); waited += kConnectTimeoutMs / 10) {
        if (waited >= kConnectTimeoutMs)
            return false;
        socket.connectToServer(ToQ(ServerName(dataDirectory_)));
    }
    socket.write(kAlreadyStarted.data(), kAlreadyStarted.size());
    if (!socket.waitForBytesWritten(kConnectTimeoutMs))
        return false;
    // An answer may arrive in pieces, and the time limit applies to each wait, not to the sum.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kAnswerTimeoutMs))
            return false;
    return socket.readLine() == kHandled;
}

void TInstanceChannel::Serve()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const bool handOver = socket->readLine() == kAlreadyStarted;
            // Directly connected handlers finish before the answer is written, so "1" tells the
            // sender that its request has been dealt with.
            if (handOver)
                Q_EMIT AlreadyStarted();
            socket->write(handOver ? kHandled.data() : "0\n");
            socket->disconnectFromServer();
        });
    }
}

} // namespace quillet
