#pragma once

#include "services/session_task.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class QSslSocket;
class QTcpSocket;
class QTimer;

namespace quillet {

class TSessionLog;
class TSessionThread;

/// Why a session cannot go on: a time-out, a dropped connection, a failed handshake or a reply out of bounds. Its
/// text is fit to show.
class TSessionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How a connection is secured.
enum class TlsStart {
    /// Encrypted from the first byte.
    Implicit,
    /// Starts in the clear; the protocol may upgrade it with `StartTls`.
    Upgrade,
};

/// The connection of one session thread to its server, read by lines. Every wait is bounded by the time-out, every
/// line by the length its caller gives. Certificates are checked against the system's authorities and those in the
/// file named by SSL_CERT_FILE, and the name against the host.
class TSessionSocket {
public:
    static constexpr std::chrono::seconds kDefaultTimeout{60};

    TSessionSocket(TSessionThread& thread, TSessionLog& log);
    TSessionSocket(const TSessionSocket&) = delete;
    TSessionSocket& operator=(const TSessionSocket&) = delete;
    ~TSessionSocket();

    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    TTask<> Connect(std::string host, uint16_t port, TlsStart start);
    /// Takes over a connection that a listener accepted.
    void Adopt(std::unique_ptr<QSslSocket> socket);
    TTask<> StartTls();
    bool IsEncrypted() const;
    /// Closes the connection once what is queued is sent.
    void Close();

    /// The next line without its line break. Throws `TSessionError` when it would be longer than `longest`.
    TTask<std::string> ReadLine(size_t longest, bool logged = true);
    /// Nothing when the peer has closed the connection and every line was read.
    TTask<std::optional<std::string>> ReadLineOrEnd(size_t longest, bool logged = true);
    /// Queues bytes to send; `WaitForSent` waits until the system has taken most of them.
    void Write(std::string_view bytes);
    /// Sends a line, logged as it stands.
    void WriteLine(std::string_view line);
    /// Sends a line, logged as `shownAs`.
    void WriteSecretLine(std::string_view line, std::string_view shownAs);
    TTask<> WaitForSent();

    std::string PeerAddress() const;

private:
    void Attach();
    bool TakeLine(std::string& line);
    TTask<> WaitForEvent();
    void Fill();
    std::string FailureText() const;

    TSessionThread& thread_;
    TSessionLog& log_;
    /// A plain connection is a QTcpSocket, so that the TLS library is loaded only for a connection that uses it.
    std::unique_ptr<QTcpSocket> socket_;
    std::unique_ptr<QTimer> timer_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    std::string host_;
    std::string input_;
    size_t inputStart_ = 0;
    bool timedOut_ = false;
};

} // namespace quillet
