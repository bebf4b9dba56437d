/*
 * Times appends to a growing message table, and reads from a small one. Each benchmark opens the
 * MESS table through the dictionary of a new TEmptyStore and gives Data4Mess a pointer to that
 * store's cabinets, so the store is declared first and outlives the table object. Message() builds
 * the input, and its cost counts in the append rates.
 */
#include "fhtool/datadic.h"
#include "platform/text.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/quil_message.h"
#include "support/scratch.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace quillet {
namespace {

#ifndef QUILLET_BENCH_STORED
#define QUILLET_BENCH_STORED 100000
#endif

constexpr size_t kBodyBytes = 4096;
constexpr int kStored = QUILLET_BENCH_STORED;
// The fill loop appends whole batches, so a kStored of 25000 would store 30000 messages. kStored
// must be above zero, because the rates are read with front() and back().
constexpr int kBatch = 10000;

TQuilMessage Message(int number)
{
    TQuilMessage message;
    message.SetHeaderValue("Subject", Format("Re: Meeting number %d of the week", number));
    message.SetHeaderValue("From", "José Grün <jose@example.org>");
    message.SetHeaderValue("Date", "Tue, 29 Dec 2026 08:00:00 +0100");
    message.SetHeaderValue("Message-ID", Format("<%d@example.org>", number));
    message.SetTo("Ann <ann@example.net>, bob@example.net");
    message.Properties().cabinetCode = "__IN";
    std::string text;
    while (text.size() < kBodyBytes)
        text += "The quick brown fox jumps over the lazy dog, and then it naps in the sun for a while.\r\n";
    // The loop overshoots by part of a sentence, so the cut makes each body exactly 4096 bytes.
    text.resize(kBodyBytes);
    message.SetBodyString(text);
    return message;
}

/// A new data directory with the shipped definitions, the system cabinets and an empty message table.
struct TEmptyStore {
    TScratchHome home;
    DataDictionary dictionary;
    TFilingCabinetTable cabinets;

    TEmptyStore()
    {
        ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
        dictionary.Reset(0);
        cabinets.AddSystemCabinets();
    }
    // Runs before the members are destroyed, so the tables are closed while the scratch home still
    // exists.
    ~TEmptyStore() { dictionary.CloseAllTables(); }

    Data4 OpenMessages() { return dictionary.Open("MESS", false, true); }
};

/// Appends 4 KB messages up to 100,000 stored, and tells the rate of the first and of the last ten thousand.
void BM_AppendMessages(benchmark::State& state)
{
    for (auto _ : state) {
        TEmptyStore store;
        {
            Data4Mess mess(store.OpenMessages(), &store.cabinets);
            const TCabinetSaveBatch batch(store.cabinets);
            std::vector<double> rates;
            for (int done = 0; done < kStored; done += kBatch) {
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < kBatch; ++i) {
                    TQuilMessage message = Message(done + i);
                    // SkipWithError marks the run as failed but does not leave the loop; the
                    // remaining appends still run.
                    if (mess.AppendMessage(message) < 0)
                        state.SkipWithError("an append failed");
                }
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                // Messages per second for this batch alone: 10000 in 2 seconds gives 5000.
                rates.push_back(kBatch / took.count());
            }
            state.counters["first_per_s"] = rates.front();
            state.counters["last_per_s"] = rates.back();
            state.counters["slowest_per_s"] = *std::min_element(rates.begin(), rates.end());
        }
    }
}
BENCHMARK(BM_AppendMessages)->Iterations(1)->Unit(benchmark::kSecond);

/// Reads rows back, bodies left in the file.
void BM_ReadMessages(benchmark::State& state)
{
    TEmptyStore store;
    Data4Mess mess(store.OpenMessages(), &store.cabinets);
    {
        const TCabinetSaveBatch batch(store.cabinets);
        for (int i = 0; i < 2000; ++i) {
            TQuilMessage message = Message(i);
            mess.AppendMessage(message, true);
        }
    }
    int32_t record = 0;
    for (auto _ : state) {
        // Cycles through the record numbers from 1: with 2000 records, 0 gives 1, 1999 gives 2000,
        // and 2000 wraps to 1.
        record = record % mess.RecordCount() + 1;
        mess.Go(record);
        TQuilMessage message;
        benchmark::DoNotOptimize(mess.ReadMessage(message));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadMessages);

} // namespace
} // namespace quillet
