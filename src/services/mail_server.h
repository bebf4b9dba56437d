#pragma once

#include "services/session_log.h"
#include "services/session_socket.h"
#include "services/session_thread.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace quillet {

class TMessData;
class TMessFields;

/// What a server reports to the session that runs it. Every operation may be called on any session: the base part
/// ignores the reports (slots 0 to 2) and refuses the data (the rest), so a receive session ignores send results and
/// a send session ignores received messages. They run in the server's session thread.
class qlClientMailBase {
public:
    /// The program's own field of a pending header, and of a stored message, that names the message on the server.
    static constexpr std::string_view kServerIdField = "_UIDL";

    virtual ~qlClientMailBase() = default;

    virtual void StatusLine(const std::string&) {}
    virtual void Warning(const std::string&) {}
    virtual void ErrorLine(const std::string&) {}
    /// True when the session has written the message to its store, so that it survives a kill of the program from
    /// then on; the server then remembers it as fetched. False leaves it on the server.
    virtual bool MessageArrived(TMessData*) { return false; }
    virtual bool HeaderArrived(int16_t /*number*/, int32_t /*size*/, TMessFields*) { return false; }
    virtual bool MessageFailed(int32_t /*recordNumber*/) { return false; }
    virtual bool MessageSent(int32_t /*recordNumber*/) { return false; }
    /// The server's last report; the session unloads it later, never from inside this call.
    virtual bool Finished() { return false; }

    /// The messages that `MessageArrived` took since the last call are stored and forced to the disk. Only after a
    /// true answer does a server remember them as fetched or tell its peer to delete them, so it is asked once for a
    /// batch of messages.
    virtual bool StoreReceived() { return false; }

    /// A received message as the server read it: lines ending in CR LF, dots unstuffed. The base builds the raw
    /// message, with the server's identifier of it in `kServerIdField` when it has one, and hands it to
    /// `MessageArrived`.
    virtual bool MessageTextArrived(std::string_view wireText, std::string_view serverId = {});
    /// Of these server identifiers, those whose message the store holds. A server asks after its last session ended
    /// without confirming what it handed over; the base part knows of none.
    virtual std::set<std::string> FindStoredMessages(const std::set<std::string>& /*serverIds*/) { return {}; }
    /// The header of a message left on the server, with the server's identifier of it. The base builds the header
    /// list, with the identifier in `kServerIdField`, and hands it to `HeaderArrived`.
    virtual bool HeaderTextArrived(int16_t number, int32_t size, std::string_view uniqueId, std::string_view header);
};

/// Where a server is: "host" or "host:port", an IPv6 address in brackets.
struct TServerAddress {
    std::string host;
    uint16_t port = 0;
};
/// The port is `defaultPort` when the name gives none or an invalid one.
TServerAddress ParseServerAddress(std::string_view name, uint16_t defaultPort);

/// What the session writes into a server before starting it.
struct TServerSettings {
    bool socketLog = true;
    /// Kept from the account; they have no effect.
    std::string winsockDirectory;
    std::string winsockDefaultDirectory;
    /// For finger, the host to ask.
    std::string receiveHost;
    std::string sendHost;
    std::string dialUpConnection;
    std::string timeZone;
    /// For finger, the user to ask about.
    std::string loginUserName;
    std::string emailAddress;
    std::string password;
    bool removeOffServer = false;
    /// In kilobytes; 0 for no limit.
    int32_t downloadSizeLimit = 0;
    std::string spoolDrive;
    bool headersOnly = false;
    bool useRpa = false;
};

/// A protocol server, made by a module's "CreateServer". Its protocol runs as a session thread; reports go to the
/// session's callback interface.
class TMailServerBase {
public:
    using State = TSessionThread::State;

    explicit TMailServerBase(qlClientMailBase* client);
    TMailServerBase(const TMailServerBase&) = delete;
    TMailServerBase& operator=(const TMailServerBase&) = delete;
    virtual ~TMailServerBase();

    TServerSettings settings;

    /// Starts the protocol with the settings written so far; false when it runs already.
    bool Start();
    void RequestStop() { thread_.RequestStop(); }
    void Kill() { thread_.Kill(); }
    State PollState() const { return thread_.GetState(); }

    /// Takes a message to send; the base hands its wire form and record number to `QueueMessageText`. False when
    /// the message cannot be put on the wire or the server does not take it.
    virtual bool QueueMessage(TMessData* message);
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the servers that override it keep the text
    virtual bool QueueMessageText(std::string /*wireText*/, int32_t /*recordNumber*/) { return false; }

    /// For tests and for slow links.
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    void SetLogPath(Path path) { logPath_ = std::move(path); }

protected:
    /// The protocol. A `TSessionError` it throws is reported as an error line; the server then reports its end.
    virtual TTask<> Run() = 0;

    qlClientMailBase& Client() { return *client_; }
    TSessionThread& Thread() { return thread_; }
    TSessionLog& Log() { return *log_; }
    bool IsStopRequested() const { return thread_.IsStopRequested(); }
    std::chrono::milliseconds GetTimeout() const { return timeout_; }
    /// A connection of this server's thread, with its time-out and log.
    std::unique_ptr<TSessionSocket> MakeSocket();
    /// Opens the connection to `name`, encrypted from the first byte on `implicitTlsPort`.
    TTask<std::unique_ptr<TSessionSocket>> ConnectTo(std::string_view name, uint16_t defaultPort,
                                                     uint16_t implicitTlsPort);

private:
    TTask<> RunAndReport();

    qlClientMailBase* client_;
    std::unique_ptr<TSessionLog> log_;
    Path logPath_;
    std::chrono::milliseconds timeout_ = TSessionSocket::kDefaultTimeout;
    TSessionThread thread_;
};

/// The entry that every server module exports.
using TCreateServer = TMailServerBase*(qlClientMailBase* client);

} // namespace quillet
