#include "richtext/ui/print_control.h"
#include "support/scratch.h"

#include <benchmark/benchmark.h>

#include <string>

namespace quillet {
namespace {

/// About a hundred pages of mail-like lines, printed to a PDF file without the dialog.
void BM_PrintHundredPages(benchmark::State& state)
{
    TScratchDirectory scratch;
    TTX control;
    std::string text;
    for (int i = 1; i <= 6000; ++i)
        text += "Line " + std::to_string(i) + " of a long report that someone wants on paper.\n";
    control.SetText(text);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((scratch / "bench.pdf").string()));
    for (auto _ : state)
        if (!PrintTX(control, printer, "Report", false))
            state.SkipWithError("printing failed");
    state.counters["pages"] = control.PageCount();
}
BENCHMARK(BM_PrintHundredPages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quillet
