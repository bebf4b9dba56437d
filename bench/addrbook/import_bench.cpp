/*
 * Times two address importers on generated books of 50,000 people. The text is built in memory
 * first; the shared template then writes it to a scratch home, opens the address and group tables
 * and runs the importer it was instantiated with. The clock covers the import and both flushes, so
 * writing the tables out is part of the result.
 */
#include "addrbook/importers.h"
#include "fhtool/datadic.h"
#include "platform/text.h"
#include "support/scratch.h"

#include <benchmark/benchmark.h>

namespace quillet {
namespace {

constexpr int kAddresses = 50'000;
constexpr int kGroups = 50;

std::string AsciiBook()
{
    // The group is the person's number modulo 50, which gives a group 1,000 members: person 123
    // goes to Group 23.
    std::string text;
    for (int i = 0; i < kAddresses; ++i)
        text += Format("Person %d <person%d@example.org>,Person Number %d,,555-%04d,,,,A few notes on %d,Group %d\n", i,
                       i, i, i % 10000, i, i % kGroups);
    return text;
}

std::string VCards()
{
    std::string text;
    for (int i = 0; i < kAddresses; ++i)
        text += Format("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Person %d\r\nORG:Firm %d\r\nTEL;WORK:555-%04d\r\n"
                       "EMAIL;PREF:person%d@example.org\r\nEND:VCARD\r\n",
                       i, i % 100, i % 10000, i);
    return text;
}

template <int (*Import)(TAddressTables&, const Path&)>
void ImportAddresses(benchmark::State& state, const std::string& contents)
{
    for (auto _ : state) {
        state.PauseTiming();
        TScratchHome home;
        ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
        const Path file = home.Write("import.txt", contents);
        DataDictionary dictionary;
        dictionary.Reset(0);
        TAddressTables tables{dictionary.Open("ADDR", false, true), dictionary.Open("GRPITEM", false, true)};
        state.ResumeTiming();
        // The importer's result is compared with the number of people generated, so a run that
        // stores fewer is reported as an error instead of as a fast time.
        if (Import(tables, file) != kAddresses)
            state.SkipWithError("not every address was stored");
        tables.addr.Flush();
        tables.groupItems.Flush();
        state.PauseTiming();
        dictionary.ReleaseKit();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAddresses);
}

void BM_ImportAsciiAddresses(benchmark::State& state)
{
    ImportAddresses<ImportAsciiAddressBook>(state, AsciiBook());
}
BENCHMARK(BM_ImportAsciiAddresses)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportVCards(benchmark::State& state)
{
    ImportAddresses<ImportVCardAddresses>(state, VCards());
}
BENCHMARK(BM_ImportVCards)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace quillet
