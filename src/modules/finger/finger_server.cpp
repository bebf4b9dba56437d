#include "modules/finger/finger_server.h"

#include "platform/module.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace quillet {
namespace {

constexpr size_t kLongestLine = 2048;
constexpr size_t kMostLines = 500;
constexpr size_t kLongestUser = 256;

} // namespace

std::string PlainAnswerLine(std::string_view line)
{
    constexpr char kEscape = 0x1B;
    const std::string valid = ToValidUtf8(line);
    std::string plain;
    for (size_t at = 0; at < valid.size(); ++at) {
        const char c = valid[at];
        if (c == kEscape && at + 1 < valid.size() && valid[at + 1] == '[') {
            // A terminal's control sequence: its parameters, then one final byte from "@" to "~".
            at += 2;
            while (at < valid.size() && (valid[at] < 0x40 || valid[at] > 0x7E))
                ++at;
        } else if (c == '\t') {
            plain += "    ";
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            plain += c;
        }
    }
    return plain;
}

TTask<> TFingerServer::Run()
{
    const std::string& user = settings.loginUserName;
    // The query is one line; a target that could carry another command to the server is not sent.
    if (user.size() > kLongestUser ||
        std::any_of(user.begin(), user.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        throw TSessionError("The user to finger cannot hold control characters or line breaks");
    // The finger window says itself whom it is connecting to.
    const TServerAddress address = ParseServerAddress(settings.receiveHost, kPort);
    if (address.host.empty())
        throw TSessionError("No host is given to finger");
    auto socket = MakeSocket();
    co_await socket->Connect(address.host, address.port, TlsStart::Upgrade);
    socket->WriteLine(user);
    for (size_t count = 0;; ++count) {
        const std::optional<std::string> line = co_await socket->ReadLineOrEnd(kLongestLine);
        if (!line)
            co_return;
        if (count == kMostLines) {
            Client().Warning("The answer is longer than can be shown; the rest is left out");
            co_return;
        }
        Client().StatusLine(PlainAnswerLine(*line));
    }
}

} // namespace quillet

QUILLET_MODULE_ENTRY quillet::TMailServerBase* CreateServer(quillet::qlClientMailBase* client)
{
    return client ? new quillet::TFingerServer(client) : nullptr;
}
