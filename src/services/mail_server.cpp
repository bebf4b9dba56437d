/*
 * Holds what the protocol servers share: building messages and headers from received text, reading
 * server addresses, and running a protocol from start to last report. `Start` makes the log and
 * launches `RunAndReport`, which awaits the derived class's `Run` and turns its session errors
 * into an error line. `Run` can open its connection with `ConnectTo`, and received text goes back
 * through the client's `MessageTextArrived` and `HeaderTextArrived`.
 */
#include "services/mail_server.h"

#include "mime/mail_text.h"
#include "mime/mess_data.h"
#include "platform/text.h"

#include <charconv>

namespace quillet {

bool qlClientMailBase::MessageTextArrived(std::string_view wireText, std::string_view serverId)
{
    TMessData message;
    message.SetInitialTextLength(wireText.size());
    // `TakeLine` shortens the view it is given, which is what ends the loop.
    while (!wireText.empty())
        message.AddRawLine(TakeLine(wireText));
    message.Finish();
    // Set after the sender's fields were read, which never include a private one.
    if (!serverId.empty())
        message.GetFields().SetValue(kServerIdField, serverId);
    // The message lives on this stack frame, so the receiver must not keep the pointer after it
    // returns. The same holds for the fields in `HeaderTextArrived`.
    return MessageArrived(&message);
}

bool qlClientMailBase::HeaderTextArrived(int16_t number, int32_t size, std::string_view uniqueId,
                                         std::string_view header)
{
    TMessFields fields;
    while (!header.empty())
        fields.AddLine(TakeLine(header));
    if (!uniqueId.empty())
        fields.SetValue(kServerIdField, uniqueId);
    return HeaderArrived(number, size, &fields);
}

TServerAddress ParseServerAddress(std::string_view name, uint16_t defaultPort)
{
    name = Trim(name);
    TServerAddress address{std::string(name), defaultPort};
    std::string_view host = name;
    std::string_view port;
    if (name.starts_with('[')) {
        const size_t close = name.find(']');
        // Without a closing bracket the whole trimmed name stays the host, with the default port.
        if (close == std::string_view::npos)
            return address;
        // "[host]:995" has its bracket at 5, so the host is the 4 characters from 1 and the port
        // starts at 7. Other text after the bracket is ignored.
        host = name.substr(1, close - 1);
        if (name.substr(close + 1).starts_with(':'))
            port = name.substr(close + 2);
    } else if (const size_t colon = name.rfind(':'); colon != std::string_view::npos && name.find(':') == colon) {
        host = name.substr(0, colon);
        port = name.substr(colon + 1);
    }
    address.host = std::string(host);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The digits must fill the whole port text: "25x", "0", "70000" and an empty port all keep the
    // default.
    if (error == std::errc() && end == port.data() + port.size() && value > 0 && value <= 65535)
        address.port = static_cast<uint16_t>(value);
    return address;
}

TMailServerBase::TMailServerBase(qlClientMailBase* client) : client_(client) {}

TMailServerBase::~TMailServerBase()
{
    // Done while the log and settings still exist, because the protocol uses both.
    thread_.Kill();
}

bool TMailServerBase::Start()
{
    if (thread_.GetState() == State::Running)
        return false;
    // Replaced only while no session runs, since sockets are given a reference to it. With logging
    // off it gets an empty path but still exists, as `RunAndReport` writes to it regardless.
    log_ = std::make_unique<TSessionLog>(settings.socketLog ? (logPath_.empty() ? TSessionLog::DefaultPath() : logPath_)
                                                            : Path());
    return thread_.Start(RunAndReport());
}

bool TMailServerBase::QueueMessage(TMessData* message)
{
    if (!message)
        return false;
    std::string wireText;
    try {
        wireText = message->ToWireText();
    } catch (const TMimeError&) {
        return false;
    }
    // The wire text leaves out the blind copies, but the sending module takes its envelope from the header and
    // removes that field itself before the text goes out.
    if (const std::string bcc = message->GetFields().GetValue("bcc"); !Trim(bcc).empty())
        wireText.insert(0, EncodeHeaderField("Bcc", bcc));
    return QueueMessageText(std::move(wireText), message->GetRecordNumber());
}

std::unique_ptr<TSessionSocket> TMailServerBase::MakeSocket()
{
    auto socket = std::make_unique<TSessionSocket>(thread_, *log_);
    socket->SetTimeout(timeout_);
    return socket;
}

TTask<std::unique_ptr<TSessionSocket>> TMailServerBase::ConnectTo(std::string_view name, uint16_t defaultPort,
                                                                  uint16_t implicitTlsPort)
{
    const TServerAddress address = ParseServerAddress(name, defaultPort);
    // A name such as ":25" also ends here. `RunAndReport` reports the error when `Run` lets it
    // through.
    if (address.host.empty())
        throw TSessionError("No server is given for this account");
    auto socket = MakeSocket();
    Client().StatusLine(Concat("Connecting to ", address.host));
    // The port alone decides: with 995 as the implicit port and 110 as the default, "host:995" is
    // encrypted from the first byte, while "host" starts on 110 and upgrades.
    co_await socket->Connect(address.host, address.port,
                             address.port == implicitTlsPort ? TlsStart::Implicit : TlsStart::Upgrade);
    co_return socket;
}

TTask<> TMailServerBase::RunAndReport()
{
    if (settings.useRpa)
        Client().Warning("RPA login is not supported; the ordinary login is used");
    try {
        co_await Run();
    } catch (const TSessionError& error) {
        log_->Note(error.what());
        Client().ErrorLine(error.what());
    }
    log_->Note("Finished");
    // Comes last, after any error line, because the session takes it as the server's end.
    Client().Finished();
}

} // namespace quillet
