// An SMTP server's replies, fed to the sending module over a real connection while it sends two queued messages. The
// first byte picks whether the account logs in; the rest is what the server says.

#include "fuzz_support.h"
#include "modules/smtp/smtp_server.h"
#include "reply_peer.h"

using namespace quillet;

namespace {

constexpr std::string_view kFirst = "From: ann@example.org\r\nTo: bob@example.org, Cy <cy@example.org>\r\n"
                                    "Subject: One\r\n\r\nText\r\n.leading dot\r\n";
constexpr std::string_view kSecond = "From: ann@example.org\r\nTo: dee@example.org\r\nBcc: eve@example.org\r\n"
                                     "Subject: Two\r\n\r\nMore text\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    if (size == 0)
        return 0;
    fuzz::Peer().SetReplies(fuzz::AsText(data + 1, size - 1));
    fuzz::TTakingClient client;
    TSmtpServer server(&client);
    server.settings.sendHost = fuzz::Peer().Address();
    server.settings.emailAddress = "Ann <ann@example.org>";
    if ((data[0] & 1) != 0) {
        server.settings.loginUserName = "ann";
        server.settings.password = "s3cret-word";
    }
    server.QueueMessageText(std::string(kFirst), 1);
    server.QueueMessageText(std::string(kSecond), 2);
    fuzz::RunToEnd(server);
    return 0;
}
