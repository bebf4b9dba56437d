/*
 * Times the POP3 module fetching a mailbox from a scripted peer. The script is built first as a
 * list of steps, alternating the commands expected from the client with the replies to send; the
 * module then runs against it and must deliver every letter. Comparing the two registered runs
 * shows what writing the socket log costs.
 */
#include "modules/harness.h"
#include "support/scratch.h"

#include <benchmark/benchmark.h>

namespace quillet::testing_modules {
namespace {

/// A mailbox of `count` letters of about 3 KB, served over a pipeline, as a transcript.
std::vector<TTranscriptServer::TStep> Mailbox(int count)
{
    // The capability reply offers PIPELINING and UIDL, and the rest of the script relies on the
    // client using UIDL.
    std::vector<TTranscriptServer::TStep> steps =
        Lines({"S: +OK ready", "C: CAPA", "S: +OK", "S: PIPELINING", "S: UIDL", "S: .", "C: USER ann", "S: +OK",
               "C: PASS pw", "S: +OK", "C: LIST", "S: +OK"});
    std::string letter;
    for (int line = 0; line < 40; ++line)
        letter += Concat("Line ", std::to_string(line), " of a letter that is about as long as a letter is\r\n");
    std::string listing, ids;
    for (int i = 1; i <= count; ++i) {
        listing += Concat(std::to_string(i), " ", std::to_string(letter.size() + 60), "\r\n");
        ids += Concat(std::to_string(i), " id", std::to_string(i), "\r\n");
    }
    // Sends a whole block in one write instead of a step per line. The lambda keeps its own copy
    // of the text, because it runs after this function has returned.
    const auto send = [](const std::string& text) {
        return TTranscriptServer::TStep{"",
                                        [text](QTcpSocket& socket) { socket.write(text.data(), qint64(text.size())); }};
    };
    steps.push_back(send(listing + ".\r\n"));
    steps.push_back({"C: UIDL", {}});
    steps.push_back(send("+OK\r\n" + ids + ".\r\n"));
    // Letters are expected in ascending order. Every letter ends with a line end, so the closing
    // dot stands on its own line, and no line of it starts with a dot that would need doubling.
    for (int i = 1; i <= count; ++i) {
        steps.push_back({Concat("C: RETR ", std::to_string(i)), {}});
        steps.push_back(send(Concat("+OK\r\nSubject: Letter ", std::to_string(i), "\r\n\r\n", letter, ".\r\n")));
    }
    for (const auto& step : Lines({"C: QUIT", "S: +OK"}))
        steps.push_back(step);
    return steps;
}

/// The first argument is the count of letters, the second whether "winsock.log" is written.
void FetchLetters(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TScratchHome home;
        // Building the script for 5,000 letters happens with the clock stopped, as do loading the
        // module and its settings.
        TTranscriptServer peer(Mailbox(count));
        TLoadedServer server("pop3");
        server->settings.receiveHost = peer.Address();
        server->settings.loginUserName = "ann";
        server->settings.password = "pw";
        server->settings.socketLog = state.range(1) != 0;
        state.ResumeTiming();
        if (!server.Run(600000) || server.client.messages.size() != size_t(count))
            state.SkipWithError("the letters did not all arrive");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FetchLetters)->Args({5000, 1})->Args({5000, 0})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillet::testing_modules
