/*
 * Times how long the address book window takes to open, list 50,000 people and paint. The table is
 * filled once through the ASCII importer before the loop, and the iterations then build a new
 * window on the same tables. Closing the window is kept off the clock.
 */
#include "addrbook/address_books.h"
#include "addrbook/importers.h"
#include "addrbook/ui/address_book_window.h"
#include "fhtool/datadic.h"
#include "platform/text.h"
#include "support/scratch.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace quillet {
namespace {

constexpr int kAddresses = 50'000;

/// Opens the address book window on 50,000 addresses and lets it paint, as the frame's command does.
void BM_OpenAddressBookWindow(benchmark::State& state)
{
    TScratchHome home;
    ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
    std::string text;
    for (int i = 0; i < kAddresses; ++i)
        text += Format("Person %d <person%d@example.org>,Person Number %d,,555-%04d,,,,Notes on %d,\n", i, i, i,
                       i % 10000, i);
    const Path file = home.Write("import.txt", text);
    DataDictionary dictionary;
    dictionary.Reset(0);
    TAddressTables tables{dictionary.Open("ADDR", false, true), dictionary.Open("GRPITEM", false, true)};
    // A short import ends the benchmark before its loop, since a window on fewer rows would give a
    // time that can't be compared.
    if (ImportAsciiAddressBook(tables, file) != kAddresses) {
        state.SkipWithError("the addresses were not imported");
        return;
    }
    tables.addr.Flush();
    TAddressBookTable books;

    for (auto _ : state) {
        TAddrBookDlg window(nullptr, books, tables);
        window.AddPage(new TNullPropertyPage, "");
        window.show();
        QApplication::processEvents();
        window.repaint();
        // The count is checked after the paint and inside the timed part; it costs little beside
        // filling the list.
        if (window.GetList().GetCount() != kAddresses)
            state.SkipWithError("the window does not list every address");
        // Events are processed once more after closing, so that work the close has queued is not
        // charged to the next window.
        state.PauseTiming();
        window.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAddresses);
}
BENCHMARK(BM_OpenAddressBookWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quillet
