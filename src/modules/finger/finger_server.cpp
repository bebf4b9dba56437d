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
    std::string plain;
    for (const char c : ToValidUtf8(line)) {
        if (c == '\t')
            plain += "    ";
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            plain += c;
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
