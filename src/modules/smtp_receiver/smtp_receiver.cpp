#include "modules/smtp_receiver/smtp_receiver.h"

#include "platform/module.h"
#include "platform/text.h"

#include <QHostInfo>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <deque>

namespace quillet {

/// Hands out its connections as sockets that a session socket can adopt.
class TSslListener : public QTcpServer {
public:
    std::deque<std::unique_ptr<QSslSocket>> accepted;
    std::function<void()> onConnection;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto socket = std::make_unique<QSslSocket>();
        if (!socket->setSocketDescriptor(descriptor))
            return;
        accepted.push_back(std::move(socket));
        if (onConnection)
            onConnection();
    }
};

namespace {

constexpr size_t kCommandLength = 4096;
constexpr size_t kDataLineLength = 1024 * 1024;
constexpr size_t kLargestMessage = 64 * 1024 * 1024;
constexpr size_t kMostRecipients = 100;
constexpr int kMostMistakes = 20;
constexpr std::chrono::seconds kSilence{60};

/// The address between the angle brackets of "FROM:<...>" or "TO:<...>"; nothing when the argument is malformed.
std::optional<std::string> PathArgument(std::string_view argument, std::string_view keyword)
{
    if (!StartsWithNoCase(argument, keyword))
        return std::nullopt;
    argument = Trim(argument.substr(keyword.size()));
    const size_t close = argument.find('>');
    if (!argument.starts_with('<') || close == std::string_view::npos)
        return std::nullopt;
    return std::string(argument.substr(1, close - 1));
}

} // namespace

TSmtpReceiver::TSmtpReceiver(qlClientMailBase* client)
    : TMailServerBase(client), listener_(std::make_unique<TSslListener>())
{
    SetTimeout(kSilence);
}

TSmtpReceiver::~TSmtpReceiver() = default;

bool TSmtpReceiver::IsOwnDomain(std::string_view address) const
{
    const std::string& own = settings.emailAddress;
    const size_t ownAt = own.rfind('@');
    const size_t at = address.rfind('@');
    if (ownAt == std::string::npos || at == std::string_view::npos)
        return false;
    std::string_view domain = TrimRight(std::string_view(own).substr(ownAt + 1), "> ");
    return !domain.empty() && EqualsNoCase(address.substr(at + 1), domain);
}

TTask<QHostAddress> TSmtpReceiver::ResolvePeer(const std::string& host)
{
    if (QHostAddress address(QString::fromStdString(host)); !address.isNull())
        co_return address;
    std::optional<QHostAddress> found;
    bool answered = false;
    QHostInfo::lookupHost(QString::fromStdString(host), listener_.get(), [&](const QHostInfo& info) {
        answered = true;
        if (!info.addresses().isEmpty())
            found = info.addresses().first();
        Thread().Wake();
    });
    while (!answered)
        co_await WaitOrTimeOut();
    if (!found)
        throw TSessionError(Concat("The receive host ", host, " cannot be found"));
    co_return *found;
}

TTask<> TSmtpReceiver::WaitOrTimeOut()
{
    QTimer timer;
    timer.setSingleShot(true);
    timedOut_ = false;
    QObject::connect(&timer, &QTimer::timeout, [this] {
        timedOut_ = true;
        Thread().Wake();
    });
    timer.start(GetTimeout());
    co_await Thread().WaitForWake();
    if (timedOut_)
        throw TSessionError("Nothing happened in time");
}

TTask<std::unique_ptr<TSessionSocket>> TSmtpReceiver::AcceptPeer(const QHostAddress& peer)
{
    for (;;) {
        while (listener_->accepted.empty()) {
            if (IsStopRequested())
                throw TSessionError("The session was stopped");
            co_await WaitOrTimeOut();
        }
        std::unique_ptr<QSslSocket> socket = std::move(listener_->accepted.front());
        listener_->accepted.pop_front();
        if (socket->peerAddress().isEqual(peer, QHostAddress::TolerantConversion)) {
            auto session = MakeSocket();
            session->Adopt(std::move(socket));
            co_return session;
        }
        Log().Note(Concat("A connection from ", socket->peerAddress().toString().toStdString(), " was refused"));
        socket->abort();
    }
}

TTask<bool> TSmtpReceiver::TakeMessage(TSessionSocket& socket)
{
    std::string text;
    bool tooLarge = false;
    for (;;) {
        std::string line = co_await socket.ReadLine(kDataLineLength, false);
        if (line == ".")
            break;
        if (line.starts_with('.'))
            line.erase(0, 1);
        tooLarge = tooLarge || text.size() + line.size() > kLargestMessage;
        if (!tooLarge) {
            text += line;
            text += "\r\n";
        }
    }
    if (tooLarge) {
        socket.WriteLine("552 5.3.4 The message is too large");
        co_return false;
    }
    Log().Note(Concat("Message of ", std::to_string(text.size()), " bytes"));
    // The sender hears "accepted" only once the message is on the disk.
    if (Client().MessageTextArrived(text) && Client().StoreReceived()) {
        socket.WriteLine("250 2.0.0 Stored");
        co_return true;
    }
    Client().ErrorLine("A received message could not be stored; the sender was asked to try again");
    socket.WriteLine("451 4.3.0 The message cannot be stored now");
    co_return false;
}

TTask<> TSmtpReceiver::Converse(TSessionSocket& socket)
{
    socket.WriteLine("220 Quillet ready");
    bool haveSender = false;
    std::vector<std::string> recipients;
    int mistakes = 0;
    int received = 0;
    for (;;) {
        const std::string line = co_await socket.ReadLine(kCommandLength);
        const std::string verb = ToUpper(line.substr(0, line.find(' ')));
        const std::string_view argument = Trim(std::string_view(line).substr(std::min(line.size(), verb.size())));
        if (verb == "HELO" || verb == "EHLO") {
            haveSender = false;
            recipients.clear();
            socket.WriteLine(verb == "EHLO" ? "250-Quillet\r\n250 8BITMIME" : "250 Quillet");
        } else if (verb == "MAIL") {
            const auto sender = PathArgument(argument, "FROM:");
            haveSender = sender.has_value();
            recipients.clear();
            socket.WriteLine(haveSender ? "250 2.1.0 OK" : "501 5.5.4 Syntax: MAIL FROM:<address>");
        } else if (verb == "RCPT") {
            const auto recipient = PathArgument(argument, "TO:");
            if (!haveSender)
                socket.WriteLine("503 5.5.1 MAIL first");
            else if (!recipient)
                socket.WriteLine("501 5.5.4 Syntax: RCPT TO:<address>");
            else if (!IsOwnDomain(*recipient))
                socket.WriteLine("550 5.7.1 Relaying denied");
            else if (recipients.size() == kMostRecipients)
                socket.WriteLine("452 4.5.3 Too many recipients");
            else {
                recipients.push_back(*recipient);
                socket.WriteLine("250 2.1.5 OK");
            }
        } else if (verb == "DATA") {
            if (recipients.empty()) {
                socket.WriteLine("503 5.5.1 RCPT first");
            } else {
                socket.WriteLine("354 End data with <CR><LF>.<CR><LF>");
                received += co_await TakeMessage(socket) ? 1 : 0;
                haveSender = false;
                recipients.clear();
            }
        } else if (verb == "RSET") {
            haveSender = false;
            recipients.clear();
            socket.WriteLine("250 2.0.0 OK");
        } else if (verb == "NOOP") {
            socket.WriteLine("250 2.0.0 OK");
        } else if (verb == "QUIT") {
            socket.WriteLine("221 2.0.0 Bye");
            co_await socket.WaitForSent();
            socket.Close();
            Client().StatusLine(Concat(std::to_string(received), " messages received"));
            co_return;
        } else {
            socket.WriteLine("502 5.5.2 Command not implemented");
            if (++mistakes == kMostMistakes)
                throw TSessionError("The sending server made too many mistakes");
        }
    }
}

TTask<> TSmtpReceiver::Run()
{
    const TServerAddress address = ParseServerAddress(settings.receiveHost, kPort);
    if (address.host.empty())
        throw TSessionError("No receive host is given for this account");
    const QHostAddress peer = co_await ResolvePeer(address.host);
    listener_->onConnection = [this] { Thread().Wake(); };
    // A peer on this machine is heard on the loopback alone.
    const QHostAddress where = !peer.isLoopback() ? QHostAddress(QHostAddress::Any)
                               : peer.protocol() == QAbstractSocket::IPv6Protocol
                                   ? QHostAddress(QHostAddress::LocalHostIPv6)
                                   : QHostAddress(QHostAddress::LocalHost);
    if (!listener_->listen(where, address.port))
        throw TSessionError(Concat("Cannot listen on port ", std::to_string(address.port), ": ",
                                   listener_->errorString().toStdString()));
    Client().StatusLine(Concat("Waiting for mail from ", address.host));
    std::unique_ptr<TSessionSocket> socket;
    try {
        socket = co_await AcceptPeer(peer);
    } catch (const TSessionError&) {
        listener_->close();
        Client().StatusLine("No mail came");
        co_return;
    }
    listener_->close();
    co_await Converse(*socket);
}

} // namespace quillet

QUILLET_MODULE_ENTRY quillet::TMailServerBase* CreateServer(quillet::qlClientMailBase* client)
{
    return client ? new quillet::TSmtpReceiver(client) : nullptr;
}
