#include "modules/smtp/smtp_server.h"

#include "platform/module.h"
#include "platform/text.h"

#include <QByteArray>
#include <QHostInfo>

namespace quillet {
namespace {

constexpr size_t kReplyLength = 4096;
constexpr size_t kMostReplyLines = 100;
/// The answer to MAIL of a server that takes mail only after a login: the account, not the message, is at fault.
constexpr int kLoginRequired = 530;

std::string Base64(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size())).toBase64().toStdString();
}

bool IsSafeAddress(std::string_view address)
{
    return !address.empty() && address.size() <= 256 && std::none_of(address.begin(), address.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == '<' || c == '>' || c == 0x7F;
    });
}

std::string BareAddress(std::string_view text)
{
    const auto addresses = ParseAddressList(text);
    return addresses.empty() ? std::string(Trim(text)) : addresses.front();
}

} // namespace

bool TSmtpServer::QueueMessageText(std::string wireText, int32_t recordNumber)
{
    if (PollState() == State::Running)
        return false;
    queue_.push_back({std::move(wireText), recordNumber});
    return true;
}

std::string TSmtpServer::Domain() const
{
    const std::string address = BareAddress(settings.emailAddress);
    const size_t at = address.rfind('@');
    return at == std::string::npos ? std::string() : address.substr(at + 1);
}

TTask<TSmtpServer::TReply> TSmtpServer::ReadReply(std::string_view command)
{
    TReply reply;
    for (size_t count = 0;; ++count) {
        const std::string line = co_await socket_->ReadLine(kReplyLength);
        if (line.size() < 3 || !IsAsciiDigit(line[0]) || !IsAsciiDigit(line[1]) || !IsAsciiDigit(line[2]) ||
            (line.size() > 3 && line[3] != ' ' && line[3] != '-'))
            throw TSessionError(Concat("The server gave an answer that is not SMTP to ", command, ": ", line));
        const int code = ParseInt(line.substr(0, 3));
        if (count > 0 && code != reply.code)
            throw TSessionError(Concat("The server's answer to ", command, " changes its code midway"));
        if (count == kMostReplyLines)
            throw TSessionError(Concat("The server's answer to ", command, " does not end"));
        reply.code = code;
        if (!reply.text.empty())
            reply.text += '\n';
        reply.text += line.size() > 4 ? line.substr(4) : std::string();
        if (line.size() == 3 || line[3] == ' ')
            co_return reply;
    }
}

TTask<TSmtpServer::TReply> TSmtpServer::Command(std::string command)
{
    socket_->WriteLine(command);
    const std::string verb = command.substr(0, command.find(' '));
    co_return co_await ReadReply(verb);
}

TTask<> TSmtpServer::Hello()
{
    std::string name = QHostInfo::localHostName().toStdString();
    if (name.empty() || !IsSafeAddress(name) || name.find('.') == std::string::npos)
        name = "[127.0.0.1]";
    extensions_.clear();
    authMechanisms_.clear();
    TReply reply = co_await Command(Concat("EHLO ", name));
    if (reply.code == 250) {
        for (const auto& line : Split(reply.text, '\n')) {
            const auto words = SplitTokens(line, " ");
            if (words.empty())
                continue;
            extensions_.insert(ToUpper(words.front()));
            if (EqualsNoCase(words.front(), "AUTH"))
                authMechanisms_ = ToUpper(line);
        }
        co_return;
    }
    reply = co_await Command(Concat("HELO ", name));
    if (reply.code != 250)
        throw TSessionError(Concat("The server would not greet us: ", reply.text));
}

TTask<> TSmtpServer::Authenticate()
{
    const std::string& user = settings.loginUserName;
    if (user.empty() || settings.password.empty() || authMechanisms_.empty())
        co_return;
    if (!socket_->IsEncrypted()) {
        Log().Note("The server offers a login only in the clear; the password is not sent");
        co_return;
    }
    const auto mechanisms = SplitTokens(authMechanisms_, " ");
    const auto offers = [&](std::string_view name) {
        return std::find(mechanisms.begin(), mechanisms.end(), name) != mechanisms.end();
    };
    TReply reply;
    if (offers("PLAIN")) {
        socket_->WriteSecretLine(
            Concat("AUTH PLAIN ", Base64(Concat(std::string(1, '\0'), user, std::string(1, '\0'), settings.password))),
            "AUTH PLAIN ********");
        reply = co_await ReadReply("AUTH");
    } else if (offers("LOGIN")) {
        reply = co_await Command("AUTH LOGIN");
        if (reply.code == 334) {
            socket_->WriteSecretLine(Base64(user), "********");
            reply = co_await ReadReply("AUTH");
        }
        if (reply.code == 334) {
            socket_->WriteSecretLine(Base64(settings.password), "********");
            reply = co_await ReadReply("AUTH");
        }
    } else {
        co_return;
    }
    if (reply.code != 235)
        throw TSessionError(Concat("The server refused the login of ", user, ": ", reply.text));
}

TTask<TSmtpServer::Outcome> TSmtpServer::Refused(const TOutgoingMessage& message, const TReply& reply,
                                                 std::string_view what)
{
    co_await Command("RSET");
    if (reply.IsPermanent()) {
        Client().ErrorLine(
            Concat("The message \"", message.subject, "\" was not sent: the server refused ", what, ": ", reply.text));
        co_return Outcome::Failed;
    }
    Client().Warning(Concat("The message \"", message.subject, "\" waits to be sent again: ", reply.text));
    co_return Outcome::Waiting;
}

TTask<TSmtpServer::Outcome> TSmtpServer::Send(const TQueued& queued)
{
    const TOutgoingMessage message = PrepareOutgoing(queued.wireText, Domain());
    if (message.recipients.empty()) {
        Client().ErrorLine(Concat("The message \"", message.subject, "\" has no recipient"));
        co_return Outcome::Failed;
    }
    for (const auto& recipient : message.recipients) {
        if (!IsSafeAddress(recipient)) {
            Client().ErrorLine(Concat("The message \"", message.subject,
                                      "\" has an address that cannot be sent to: ", recipient.substr(0, 80)));
            co_return Outcome::Failed;
        }
    }
    const std::string sender = BareAddress(settings.emailAddress);
    const std::string body = message.eightBit && extensions_.contains("8BITMIME") ? " BODY=8BITMIME" : "";
    const bool pipelined = extensions_.contains("PIPELINING");

    // MAIL and the RCPTs go in one pipeline when the server allows it; DATA waits for all of their answers, so a
    // refused recipient stops the message before any recipient gets it.
    socket_->WriteLine(Concat("MAIL FROM:<", sender, ">", body));
    std::vector<TReply> replies;
    if (!pipelined)
        replies.push_back(co_await ReadReply("MAIL"));
    for (const auto& recipient : message.recipients) {
        if (!pipelined && !replies.back().IsPositive())
            break;
        socket_->WriteLine(Concat("RCPT TO:<", recipient, ">"));
        if (!pipelined)
            replies.push_back(co_await ReadReply("RCPT"));
    }
    if (pipelined)
        for (size_t i = 0; i <= message.recipients.size(); ++i)
            replies.push_back(co_await ReadReply(i == 0 ? "MAIL" : "RCPT"));
    if (replies.front().code == kLoginRequired) {
        co_await Command("RSET");
        throw TSessionError(Concat("The server wants a login before it takes mail: ", replies.front().text));
    }
    for (size_t i = 0; i < replies.size(); ++i) {
        if (replies[i].IsPositive())
            continue;
        // Kept out of the co_await expression: GCC 12 mishandles temporaries there.
        std::string what = "the sender";
        if (i > 0)
            what = Concat("the recipient ", message.recipients[i - 1]);
        co_return co_await Refused(message, replies[i], what);
    }

    TReply reply = co_await Command("DATA");
    if (reply.code != 354)
        co_return co_await Refused(message, reply, "the message");
    Log().Note(Concat("Message of ", std::to_string(message.text.size()), " bytes"));
    socket_->Write(DotStuffed(message.text));
    co_await socket_->WaitForSent();
    reply = co_await ReadReply("the message");
    if (reply.code == 250)
        co_return Outcome::Sent;
    if (reply.IsPermanent()) {
        Client().ErrorLine(Concat("The message \"", message.subject, "\" was not sent: ", reply.text));
        co_return Outcome::Failed;
    }
    Client().Warning(Concat("The message \"", message.subject, "\" waits to be sent again: ", reply.text));
    co_return Outcome::Waiting;
}

TTask<> TSmtpServer::Run()
{
    if (queue_.empty())
        co_return;
    size_t done = 0;
    try {
        co_await SendQueue(done);
    } catch (const TSessionError&) {
        queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(done));
        Client().Warning("The messages that were not sent wait to be sent");
        throw;
    }
    queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(done));
}

TTask<> TSmtpServer::SendQueue(size_t& done)
{
    const std::string host = settings.sendHost.empty() ? settings.receiveHost : settings.sendHost;
    if (!IsSafeAddress(BareAddress(settings.emailAddress)))
        throw TSessionError("The account has no e-mail address to send from");
    const TServerAddress address = ParseServerAddress(host, kPort);
    socket_ = co_await ConnectTo(host, kPort, kTlsPort);
    if (const TReply greeting = co_await ReadReply("the greeting"); greeting.code != 220)
        throw TSessionError(Concat("The server would not take mail: ", greeting.text));
    co_await Hello();
    if (!socket_->IsEncrypted() && extensions_.contains("STARTTLS")) {
        if (const TReply reply = co_await Command("STARTTLS"); reply.code != 220)
            throw TSessionError(Concat("The server offered a secure connection and then refused it: ", reply.text));
        co_await socket_->StartTls();
        co_await Hello();
    } else if (!socket_->IsEncrypted() && address.port == kSubmissionPort) {
        throw TSessionError("The server does not offer the secure connection that port 587 requires");
    }
    co_await Authenticate();
    for (; done < queue_.size() && !IsStopRequested(); ++done) {
        const TQueued& queued = queue_[done];
        Client().StatusLine(
            Concat("Sending message ", std::to_string(done + 1), " of ", std::to_string(queue_.size())));
        const Outcome outcome = co_await Send(queued);
        // A message the server took is reported, whatever the session is doing meanwhile.
        if (outcome == Outcome::Sent)
            Client().MessageSent(queued.recordNumber);
        else if (outcome == Outcome::Failed)
            Client().MessageFailed(queued.recordNumber);
    }
    co_await Command("QUIT");
    socket_->Close();
}

} // namespace quillet

QUILLET_MODULE_ENTRY quillet::TMailServerBase* CreateServer(quillet::qlClientMailBase* client)
{
    return client ? new quillet::TSmtpServer(client) : nullptr;
}
