/*
 * Times the path of a received message from its raw lines through TMessData and
 * MessageFromMessData to a TQuilMessage, with and without the append to the table. MessageLines
 * makes small messages for the first two benchmarks, while the third builds one large base64
 * attachment and also measures memory through the Linux /proc files. TStore supplies the table and
 * the download directory; that directory is a static setting of TMimeObject, so only one TStore
 * should live at a time.
 */
#include "fhtool/datadic.h"
#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "platform/text.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/mime_to_message.h"
#include "store/quil_message.h"
#include "support/scratch.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

// Received messages from raw text into the message table, as a get-mail session stores them.

namespace quillet {
namespace {

constexpr size_t kMessageBytes = 4096;
constexpr int kBlock = 10'000;
constexpr int kStored = 100'000;
constexpr size_t kAttachmentBytes = 25u << 20;

/// A data directory with an open message table and the system cabinets.
struct TStore {
    TScratchHome home;
    TScratchDirectory downloads;
    DataDictionary dictionary;
    TFilingCabinetTable cabinets;
    // Declared last so that it is destroyed first, while the cabinets it points to and the
    // dictionary that opened its table still exist.
    std::unique_ptr<Data4Mess> mess;

    TStore()
    {
        ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
        dictionary.Reset(0);
        cabinets.AddSystemCabinets();
        mess = std::make_unique<Data4Mess>(dictionary.Open("MESS", false, true), &cabinets);
        TMimeObject::SetDownloadDirectory(downloads.GetPath());
    }
    // The setting outlives this object, so it is emptied here, before the downloads member is
    // destroyed.
    ~TStore() { TMimeObject::SetDownloadDirectory({}); }
};

/// The lines of a message of about 4 KB: a plain one, or plain text and HTML as alternatives.
std::vector<std::string> MessageLines(int number, bool alternative)
{
    std::vector<std::string> lines = {
        Concat("Received: from mx", std::to_string(number % 7), ".example.net by mail.example.org"),
        "Received: from client.example.net by mx.example.net",
        Concat("From: Sender ", std::to_string(number % 300), " <sender", std::to_string(number % 300),
               "@example.net>"),
        "To: reader@example.org",
        Concat("Subject: Message ", std::to_string(number), " about the weekly figures"),
        "Date: Mon, 2 Mar 2026 10:00:00 +0000",
        Concat("Message-ID: <", std::to_string(number), "@example.net>"),
    };
    if (alternative) {
        lines.insert(lines.end(), {"MIME-Version: 1.0", "Content-Type: multipart/alternative; boundary=\"b\"", "",
                                   "--b", "Content-Type: text/plain; charset=utf-8", ""});
    } else {
        // The empty line ends the headers; what follows is the body.
        lines.push_back("");
    }
    // Counts two bytes more per line for the line end, which the strings themselves do not hold.
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    const std::string text = "The figures of this week are in; sales rose in the north and fell a little.";
    // The room left after the headers goes to the text, halved when there are two parts: 500 bytes
    // of headers leave 3596, or 1798 for each part. The loops write whole lines, so a part can run
    // over by less than one line. The headers must stay below kMessageBytes, as the subtraction is
    // unsigned.
    const size_t textBytes = alternative ? (kMessageBytes - size) / 2 : kMessageBytes - size;
    for (size_t written = 0; written < textBytes; written += text.size() + 2)
        lines.push_back(text);
    if (alternative) {
        lines.insert(lines.end(), {"--b", "Content-Type: text/html; charset=utf-8", ""});
        // The 9 is seven characters of tags and two for the line end.
        for (size_t written = 0; written < textBytes; written += text.size() + 9)
            lines.push_back(Concat("<p>", text, "</p>"));
        lines.push_back("--b--");
    }
    return lines;
}

// Finish comes after the last raw line and before the conversion. The result is that of
// AppendMessage; the callers take zero or less as a failure.
int32_t StoreMessage(Data4Mess& mess, const std::vector<std::string>& lines)
{
    TMessData raw;
    for (const std::string& line : lines)
        raw.AddRawLine(line);
    raw.Finish();
    raw.SetCabinetCode(kInBoxCode);
    TQuilMessage message;
    MessageFromMessData(message, raw);
    return mess.AppendMessage(message);
}

/// Stores 100,000 messages and tells the rate of the first and the last ten thousand.
void BM_StoreReceivedMessages(benchmark::State& state)
{
    const bool alternative = state.range(0) != 0;
    // The lines are built before the timed loop, so the rates cover only conversion and storing.
    // The 16 samples are used in turn, 625 times each in a block of 10000, so subjects and
    // Message-IDs repeat in the table.
    std::vector<std::vector<std::string>> samples;
    samples.reserve(16);
    for (int number = 0; number < 16; ++number)
        samples.push_back(MessageLines(number, alternative));
    for (auto _ : state) {
        // Made anew for each iteration, before the first block's clock starts, so its setup is in
        // the total time but not in the rates.
        TStore store;
        std::vector<double> rates;
        for (int block = 0; block < kStored / kBlock; ++block) {
            const auto start = std::chrono::steady_clock::now();
            for (int at = 0; at < kBlock; ++at) {
                if (StoreMessage(*store.mess, samples[static_cast<size_t>(at) % samples.size()]) <= 0)
                    state.SkipWithError("a message was not stored");
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            rates.push_back(kBlock / took.count());
        }
        state.counters["first_per_s"] = rates.front();
        state.counters["last_per_s"] = rates.back();
        state.counters["slowest_per_s"] = *std::min_element(rates.begin(), rates.end());
    }
    state.SetItemsProcessed(state.iterations() * kStored);
}
BENCHMARK(BM_StoreReceivedMessages)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

/// The conversion alone, from lines to a message object, without the table.
void BM_ConvertReceivedMessages(benchmark::State& state)
{
    const std::vector<std::string> lines = MessageLines(1, state.range(0) != 0);
    for (auto _ : state) {
        TMessData raw;
        for (const std::string& line : lines)
            raw.AddRawLine(line);
        raw.Finish();
        TQuilMessage message;
        MessageFromMessData(message, raw);
        benchmark::DoNotOptimize(message.Body().GetLength());
    }
    state.SetItemsProcessed(state.iterations());
    // Counts the nominal 4096 bytes per message, not the exact length of the lines.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMessageBytes));
}
BENCHMARK(BM_ConvertReceivedMessages)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// The peak resident memory since the last reset, in bytes.
uint64_t PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives the value in kB after the label's six characters, hence the factor
        // 1024. Without such a line, or without the file, the result is 0.
        if (line.starts_with("VmHWM:"))
            return static_cast<uint64_t>(ParseLong(TrimLeft(line.substr(6), " \t"))) * 1024;
    }
    return 0;
}

uint64_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            return static_cast<uint64_t>(ParseLong(TrimLeft(line.substr(6), " \t"))) * 1024;
    }
    return 0;
}

// Writing 5 to clear_refs makes Linux set the peak back to the present resident size, so that a
// later peak reading leaves out earlier use.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// A message with a 25 MB attachment, from its lines to a stored row and a saved file.
void BM_StoreLargeAttachment(benchmark::State& state)
{
    std::string content(kAttachmentBytes, '\0');
    // A fixed formula gives varied bytes that are the same in every run.
    for (size_t at = 0; at < content.size(); ++at)
        content[at] = static_cast<char>((at * 2654435761u) >> 13);
    const std::string encoded = QByteArray::fromStdString(content).toBase64().toStdString();
    content.clear();
    // clear() alone keeps the capacity; this asks for the 25 MB to be given back before memory is
    // measured.
    content.shrink_to_fit();
    std::vector<std::string> lines = {"From: ann@example.org",
                                      "Subject: Large",
                                      "Content-Type: multipart/mixed; boundary=\"b\"",
                                      "",
                                      "--b",
                                      "Content-Type: text/plain",
                                      "",
                                      "The file is attached.",
                                      "--b",
                                      "Content-Type: application/octet-stream; name=\"large.bin\"",
                                      "Content-Transfer-Encoding: base64",
                                      ""};
    std::vector<std::string> body;
    // Base64 lines in MIME hold at most 76 characters; substr makes the last one shorter when the
    // length does not divide evenly.
    for (size_t at = 0; at < encoded.size(); at += 76)
        body.push_back(encoded.substr(at, 76));
    for (auto _ : state) {
        state.PauseTiming();
        TStore store;
        std::vector<std::string> all = lines;
        all.insert(all.end(), body.begin(), body.end());
        all.push_back("--b--");
        // Read once the store and all the lines exist, so the counter shows only what StoreMessage
        // adds at its peak, its own copy of the lines included. The peak must be reset before the
        // call, or the memory used to build the attachment would count.
        const uint64_t before = ResidentBytes();
        ResetPeak();
        state.ResumeTiming();
        if (StoreMessage(*store.mess, all) <= 0)
            state.SkipWithError("the message was not stored");
        state.PauseTiming();
        state.counters["extra_memory_MB"] = static_cast<double>(PeakResidentBytes() - before) / (1u << 20);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreLargeAttachment)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quillet
