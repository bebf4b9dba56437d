/*
 * Gives session coroutines a line-based connection, plain or TLS, over Qt's event-driven sockets.
 * Socket signals and the timer only wake the session; each waiting method loops, testing its own
 * condition again after `WaitForEvent`. Received bytes gather in `input_`, where `inputStart_`
 * marks the first one not yet taken. `Connect` or `Adopt` must come before any reading or writing,
 * since they supply the socket.
 */
#include "services/session_socket.h"

#include "platform/text.h"
#include "services/session_log.h"
#include "services/session_thread.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <unistd.h>

#include <cstdlib>

namespace quillet {
namespace {

constexpr qint64 kSendBacklog = 256 * 1024;
constexpr size_t kReadChunk = 256 * 1024;

QSslConfiguration TrustedConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The system's list is read once: reading it takes longer than a whole session on a fast server.
    static const QList<QSslCertificate> systemAuthorities = QSslConfiguration::systemCaCertificates();
    QList<QSslCertificate> authorities = systemAuthorities;
    // The file named by the variable adds to the system's authorities and does not replace them;
    // an empty value is ignored.
    if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file)
        authorities += QSslCertificate::fromPath(QString::fromLocal8Bit(file), QSsl::Pem);
    configuration.setCaCertificates(authorities);
    // A certificate that fails verification ends the handshake. The `sslErrors` signal is
    // connected only to wake the session, so no error is waived.
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::SecureProtocols);
    return configuration;
}

} // namespace

TSessionSocket::TSessionSocket(TSessionThread& thread, TSessionLog& log)
    : thread_(thread), log_(log), timer_(std::make_unique<QTimer>())
{
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        // The flag is set before the wake, so that `WaitForEvent` can tell a timeout from a socket
        // event.
        timedOut_ = true;
        thread_.Wake();
    });
}

TSessionSocket::~TSessionSocket()
{
    if (!socket_)
        return;
    // The connected lambdas hold `this`, so they are cut before the socket can outlive this
    // object.
    socket_->disconnect();
    if (socket_->state() == QAbstractSocket::UnconnectedState)
        return;
    // The last reply may still be on its way out: the connection closes once it is sent.
    QTcpSocket* closing = socket_.release();
    // The released socket now owns itself and is deleted when the connection ends or fails, which
    // needs an event loop still running in its thread.
    QObject::connect(closing, &QTcpSocket::disconnected, closing, &QObject::deleteLater);
    QObject::connect(closing, &QTcpSocket::errorOccurred, closing, &QObject::deleteLater);
    closing->disconnectFromHost();
}

void TSessionSocket::Attach()
{
    // These connections have no context object and last as long as the socket. Whoever lets the
    // socket go must disconnect them first, as the destructor and `StartTls` do.
    const auto wake = [this] { thread_.Wake(); };
    QTcpSocket* socket = socket_.get();
    QObject::connect(socket, &QTcpSocket::readyRead, wake);
    QObject::connect(socket, &QTcpSocket::connected, wake);
    QObject::connect(socket, &QTcpSocket::disconnected, wake);
    QObject::connect(socket, &QTcpSocket::bytesWritten, wake);
    QObject::connect(socket, &QTcpSocket::errorOccurred, wake);
    if (auto* secure = qobject_cast<QSslSocket*>(socket)) {
        QObject::connect(secure, &QSslSocket::encrypted, wake);
        QObject::connect(secure, &QSslSocket::sslErrors, wake);
    }
}

void TSessionSocket::Adopt(std::unique_ptr<QSslSocket> socket)
{
    socket_ = std::move(socket);
    // A parent would delete the socket as well, so the unique pointer is made its only owner.
    socket_->setParent(nullptr);
    Attach();
}

// The host is taken by value so that it lives in the coroutine's frame across the waits.
TTask<> TSessionSocket::Connect(std::string host, uint16_t port, TlsStart start)
{
    host_ = host;
    QSslSocket* secure = nullptr;
    if (start == TlsStart::Implicit) {
        auto made = std::make_unique<QSslSocket>();
        made->setSslConfiguration(TrustedConfiguration());
        secure = made.get();
        socket_ = std::move(made);
    } else {
        socket_ = std::make_unique<QTcpSocket>();
    }
    socket_->setReadBufferSize(0);
    Attach();
    log_.Note(Concat("Connecting to ", host, ":", std::to_string(port), secure ? " (TLS)" : ""));
    if (secure)
        secure->connectToHostEncrypted(QString::fromStdString(host), port);
    else
        socket_->connectToHost(QString::fromStdString(host), port);
    // For TLS a connected socket is not enough: the handshake must have finished too.
    const auto ready = [this, secure] {
        return secure ? secure->isEncrypted() : socket_->state() == QAbstractSocket::ConnectedState;
    };
    while (!ready()) {
        // Connecting leaves the unconnected state at once, so finding it here means that the
        // attempt failed.
        if (socket_->state() == QAbstractSocket::UnconnectedState)
            throw TSessionError(Concat("Cannot connect to ", host, ": ", FailureText()));
        co_await WaitForEvent();
    }
}

TTask<> TSessionSocket::StartTls()
{
    // A connection already held by a `QSslSocket`, such as an adopted one, is upgraded in place;
    // only a plain one has to change sockets.
    auto* secure = qobject_cast<QSslSocket*>(socket_.get());
    if (!secure) {
        // The plain connection passes to a TLS socket; closing the old descriptor leaves the connection open.
        const int descriptor = ::dup(int(socket_->socketDescriptor()));
        auto made = std::make_unique<QSslSocket>();
        made->setReadBufferSize(0);
        // The new socket takes over the duplicate only on success. On failure it is closed here,
        // and the old socket stays in place.
        if (descriptor < 0 || !made->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState)) {
            if (descriptor >= 0)
                ::close(descriptor);
            throw TSessionError(Concat("The secure connection to ", host_, " could not be started"));
        }
        // The signals are cut before `abort`, so that dropping the old socket does not wake the
        // session. `Attach` works on `socket_` and therefore comes after the replacement.
        socket_->disconnect();
        socket_->abort();
        secure = made.get();
        socket_ = std::move(made);
        Attach();
    }
    // What came before the handshake was not protected: none of it is read as if it were.
    input_.clear();
    inputStart_ = 0;
    secure->setSslConfiguration(TrustedConfiguration());
    // A socket made from a descriptor was never told the host's name, so the name that the
    // certificate must match is given here.
    secure->setPeerVerifyName(QString::fromStdString(host_));
    secure->startClientEncryption();
    while (!secure->isEncrypted()) {
        if (socket_->state() == QAbstractSocket::UnconnectedState)
            throw TSessionError(Concat("The secure connection to ", host_, " failed: ", FailureText()));
        co_await WaitForEvent();
    }
    log_.Note("The connection is encrypted");
}

bool TSessionSocket::IsEncrypted() const
{
    const auto* secure = qobject_cast<const QSslSocket*>(socket_.get());
    return secure && secure->isEncrypted();
}

void TSessionSocket::Close()
{
    // Returns at once; Qt sends what is still queued before it closes the connection.
    if (socket_)
        socket_->disconnectFromHost();
}

std::string TSessionSocket::FailureText() const
{
    // A handshake error names what is wrong with the certificate, so it is preferred to the
    // socket's general message.
    if (const auto* secure = qobject_cast<const QSslSocket*>(socket_.get())) {
        const auto handshake = secure->sslHandshakeErrors();
        if (!handshake.isEmpty())
            return handshake.first().errorString().toStdString();
    }
    return socket_->errorString().toStdString();
}

void TSessionSocket::Fill()
{
    // The consumed front is dropped only when it is at least half of the buffer, so a move never
    // copies more bytes than were consumed. With 1000 bytes and a start of 600, 400 bytes move;
    // with a start of 400, none do.
    if (inputStart_ > 0 && inputStart_ * 2 >= input_.size()) {
        input_.erase(0, inputStart_);
        inputStart_ = 0;
    }
    while (socket_->bytesAvailable() > 0) {
        const size_t before = input_.size();
        const auto wanted = static_cast<size_t>(std::min<qint64>(socket_->bytesAvailable(), kReadChunk));
        input_.resize(before + wanted);
        const qint64 got = socket_->read(input_.data() + before, qint64(wanted));
        // Shrinks the buffer to what was really read; a result of -1 counts as zero, so no filler
        // bytes remain.
        input_.resize(before + static_cast<size_t>(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
    }
}

bool TSessionSocket::TakeLine(std::string& line)
{
    const size_t end = input_.find('\n', inputStart_);
    if (end == std::string::npos)
        return false;
    size_t length = end - inputStart_;
    // The length test keeps an empty line from looking at the byte before its start. "ab\r\n"
    // gives "ab", and a lone "\n" gives an empty line.
    if (length > 0 && input_[end - 1] == '\r')
        --length;
    line.assign(input_, inputStart_, length);
    inputStart_ = end + 1;
    return true;
}

TTask<std::string> TSessionSocket::ReadLine(size_t longest, bool logged)
{
    std::optional<std::string> line = co_await ReadLineOrEnd(longest, logged);
    // For callers that need a line, an orderly end of the connection is an error as well.
    if (!line)
        throw TSessionError(Concat("The connection to ", host_, " was lost: ", FailureText()));
    co_return std::move(*line);
}

TTask<std::optional<std::string>> TSessionSocket::ReadLineOrEnd(size_t longest, bool logged)
{
    std::string line;
    while (!TakeLine(line)) {
        Fill();
        if (TakeLine(line))
            break;
        // Bounds the buffer while no line end has come, so an endless line cannot grow it without
        // limit.
        if (input_.size() - inputStart_ > longest)
            throw TSessionError(
                Concat("The server ", host_, " sent a line longer than ", std::to_string(longest), " bytes"));
        // The state is tested only after `Fill`, so lines that arrived before the connection
        // closed are still delivered.
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            if (inputStart_ == input_.size())
                co_return std::nullopt;
            // The last line, cut off by the end of the connection.
            line.assign(input_, inputStart_);
            inputStart_ = input_.size();
            break;
        }
        co_await WaitForEvent();
    }
    // A line that arrived together with its end never reached the test in the loop, so its length
    // is checked here.
    if (line.size() > longest)
        throw TSessionError(
            Concat("The server ", host_, " sent a line longer than ", std::to_string(longest), " bytes"));
    if (logged)
        log_.Received(line);
    co_return line;
}

void TSessionSocket::Write(std::string_view bytes)
{
    // This only queues the bytes and does not wait; a caller sending much uses `WaitForSent` to
    // hold the queue down.
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void TSessionSocket::WriteLine(std::string_view line)
{
    log_.Sent(line);
    Write(Concat(line, "\r\n"));
}

void TSessionSocket::WriteSecretLine(std::string_view line, std::string_view shownAs)
{
    // Only the substitute text reaches the log; `line` itself goes to the socket alone.
    log_.Sent(shownAs);
    Write(Concat(line, "\r\n"));
}

TTask<> TSessionSocket::WaitForSent()
{
    // Up to 256 KiB may still be queued on return, so the socket stays busy while the caller
    // prepares more. It does not mean that everything was sent.
    while (socket_->bytesToWrite() > kSendBacklog) {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            throw TSessionError(Concat("The connection to ", host_, " was lost: ", FailureText()));
        co_await WaitForEvent();
    }
}

TTask<> TSessionSocket::WaitForEvent()
{
    timedOut_ = false;
    // Each wait starts the timer afresh, so the limit applies to the silence between two events
    // and not to a whole reply.
    timer_->start(timeout_);
    co_await thread_.WaitForWake();
    // Stopped at once, so that it cannot fire while the session works between waits.
    timer_->stop();
    if (timedOut_)
        throw TSessionError(Concat("The server ", host_, " did not answer in time"));
}

std::string TSessionSocket::PeerAddress() const
{
    return socket_ ? socket_->peerAddress().toString().toStdString() : std::string();
}

} // namespace quillet
