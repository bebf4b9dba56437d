/*
 * Builds a message table of a chosen size in a scratch directory and times appending, seeking and
 * reindexing on it. The table is filled with random but repeatable rows before the clock starts,
 * and its index is made last. Appending reports page traffic per row, and both appending and
 * seeking report the memory held by the caches.
 */
#include "dbkit/page_cache.h"
#include "fhtool/datadic.h"
#include "platform/text.h"
#include "support/scratch.h"

#include <benchmark/benchmark.h>

#include <random>

// Appends, seeks and reindexing in a table with the shipped definition of MESS.

namespace quillet {
namespace {

const TTableDefinition& Mess()
{
    // The definition is parsed on the first call and kept for the process. The result is
    // dereferenced unchecked, so the shipped dictionary must contain MESS.
    static const TTableDefinition definition = *ParseDBStruct(ReadFile(TestFile("../resources/DATADIC.INI")), "MESS");
    return definition;
}

const char* const kCabinets[] = {"__IN", "_OUT", "SENT", "TRSH", "0001", "0002"};

void FillRow(TDbfTable& table, uint32_t number, std::mt19937& random)
{
    // Columns are looked up by name for every cell, so BM_Append's time includes these lookups.
    const auto column = [&](std::string_view name) { return table.FieldNumber(name); };
    // Zero padding to eight digits makes text order equal number order: 42 becomes 00000042 and
    // sorts before 00000100. BM_Seek must build its keys in the same form.
    table.Assign(column("ID"), Format("%08u", number));
    table.Assign(column("NET"), "INT");
    table.Assign(column("TYPE"), "    0");
    table.Assign(column("FCID"), kCabinets[random() % 6]);
    // Days stop at 28 so that the date exists in whichever month is drawn.
    table.Assign(column("RECDATE"), Format("2026%02u%02u", static_cast<unsigned>(1 + random() % 12),
                                           static_cast<unsigned>(1 + random() % 28)));
    table.Assign(column("RECTIME"), Format("%06u", static_cast<unsigned>(random() % 240000)));
    table.Assign(column("READ"), random() % 2 ? "T" : "F");
    table.Assign(column("KEY1"), Format("SUBJECT OF MESSAGE %u ABOUT %u", static_cast<unsigned>(random() % 5000),
                                        static_cast<unsigned>(random())));
    table.Assign(column("KEY2"), Format("sender%u@example.org", static_cast<unsigned>(random() % 2000)));
    table.Assign(column("KEY3"), Format("reader%u@example.net", static_cast<unsigned>(random() % 300)));
}

/// A table of `rows` messages, filled without its index and then indexed in one pass.
struct TMessTable {
    TScratchDirectory scratch;
    // Declared after the directory, so it is destroyed first and the table is gone before its
    // directory is. It is a pointer because the table can be opened only once Create has made it.
    std::unique_ptr<TDbfTable> table;
    // The fixed seed gives the same rows in every run; the benchmarks go on drawing from this
    // generator after the table is filled.
    std::mt19937 random{42};

    explicit TMessTable(uint32_t rows)
    {
        const Path path = scratch / "MESS";
        // No tags are given here, which spares the filling loop from updating an index row by row.
        TDbfTable::Create(path, Mess().fields, {});
        table = std::make_unique<TDbfTable>(path);
        for (uint32_t i = 1; i <= rows; ++i) {
            table->AppendBlank();
            FillRow(*table, i, random);
        }
        table->CreateIndex(Mess().tags);
        table->Flush();
    }
};

void BM_Append(benchmark::State& state)
{
    TMessTable mess(static_cast<uint32_t>(state.range(0)));
    // New IDs go on from the last one, so appended rows don't repeat a key: after 10,000 rows the
    // first is 10001.
    uint32_t next = mess.table->RecordCount() + 1;
    // The page counts are totals that already include building the table. Taking them here lets
    // the differences below cover the loop alone.
    const uint64_t read = TPageCache::PagesRead();
    const uint64_t written = TPageCache::PagesWritten();
    for (auto _ : state) {
        mess.table->AppendBlank();
        FillRow(*mess.table, next++, mess.random);
        mess.table->Commit();
    }
    // The library divides such a counter by the iterations, so 300 pages over 100 appends show as
    // 3.
    state.counters["pages_read"] =
        benchmark::Counter(static_cast<double>(TPageCache::PagesRead() - read), benchmark::Counter::kAvgIterations);
    state.counters["pages_written"] = benchmark::Counter(static_cast<double>(TPageCache::PagesWritten() - written),
                                                         benchmark::Counter::kAvgIterations);
    state.counters["cache_bytes"] = static_cast<double>(mess.table->CacheBytes());
    state.counters["kit_cache_bytes"] = static_cast<double>(TPageCache::KitBytes());
}
BENCHMARK(BM_Append)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_Seek(benchmark::State& state)
{
    TMessTable mess(static_cast<uint32_t>(state.range(0)));
    mess.table->SelectTag(mess.table->FindTag("All"));
    const auto rows = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        // The number lies between 1 and the row count, the range of IDs given out when filling, so
        // the seeks look for rows that exist.
        const int result = mess.table->Seek(Format("%08u", 1 + static_cast<uint32_t>(mess.random() % rows)));
        benchmark::DoNotOptimize(result);
    }
    state.counters["cache_bytes"] = static_cast<double>(mess.table->CacheBytes());
    state.counters["kit_cache_bytes"] = static_cast<double>(TPageCache::KitBytes());
}
BENCHMARK(BM_Seek)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_Reindex(benchmark::State& state)
{
    TMessTable mess(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state)
        mess.table->Reindex();
}
BENCHMARK(BM_Reindex)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace quillet
