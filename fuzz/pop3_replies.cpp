// A POP3 server's replies, fed to the receiving module over a real connection. The first byte picks the account's
// options (delete after fetching, headers only, a size limit); the rest is what the server says.

#include "fuzz_support.h"
#include "modules/pop3/pop3_server.h"
#include "reply_peer.h"

#include <filesystem>

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    if (size == 0)
        return 0;
    // What the last input left: the fetched list and the pending headers.
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::Home()))
        if (entry.path().extension() == ".ids" || entry.path().filename() == "pending.dat")
            std::filesystem::remove(entry.path());

    fuzz::Peer().SetReplies(fuzz::AsText(data + 1, size - 1));
    fuzz::TTakingClient client;
    TPop3Server server(&client);
    server.settings.receiveHost = fuzz::Peer().Address();
    server.settings.loginUserName = "ann";
    server.settings.password = "s3cret-word";
    server.settings.removeOffServer = (data[0] & 1) != 0;
    server.settings.headersOnly = (data[0] & 2) != 0;
    server.settings.downloadSizeLimit = (data[0] & 4) != 0 ? 1 : 0;
    fuzz::RunToEnd(server);
    return 0;
}
