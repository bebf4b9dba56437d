/*
 * Times two views on large content: a viewer on a 50 MB text file and the rich text control on a
 * native document of about 1 MB. The viewer benchmarks share one window and file through a
 * fixture, and reopen the file before measuring a first screen or a jump. The control is timed
 * once for loading and painting, and once for saving. Windows that get painted must be exposed
 * first, and a failure to do so throws.
 */
#include "richtext/tx_reader.h"
#include "richtext/ui/big_static.h"
#include "richtext/ui/tx_control.h"
#include "support/scratch.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace quillet {
namespace {

constexpr size_t kPlainSize = 50 << 20;
constexpr size_t kDocumentSize = 1 << 20;

/// Mail-like lines: some short, some long enough to wrap, some quoted, some with addresses.
std::string PlainText(size_t size)
{
    const std::string piece = "Dear reader, the figures for the third quarter are in the report below.\n"
                              "> Quoted: see http://example.com/report?id=42 for the whole story of it all.\n"
                              "A long paragraph that goes on and on past the width of any window, so that it "
                              "wraps over several lines before it ends, as mail written without line breaks does. "
                              "Прибыль выросла — 日本語の文章 too.\n\n";
    std::string text;
    // The loop may overshoot by up to one piece, so reserving that much extra avoids a
    // reallocation of the large string.
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

/// A native document of about a megabyte with styles, links and paragraphs.
std::string RichDocument(size_t size)
{
    TTXDocExternals externals;
    TParser_TX writer(externals);
    size_t written = 0;
    for (int i = 0; written < size; ++i) {
        // Every third paragraph starts bold, beginning with the first, so neighbouring paragraphs
        // differ in style.
        writer.Block().SetBold(i % 3 == 0);
        writer.Document().AddText("Some words of the paragraph, ");
        writer.Block().SetBold(false);
        writer.Block().SetItalic(true);
        writer.Document().AddText("a few in italics, ");
        writer.Block().SetItalic(false);
        writer.BeginLink("http://example.com/page");
        writer.Document().AddText("a link");
        writer.EndLink();
        writer.Document().AddText(" and the rest of the sentence that closes it.");
        writer.NewParagraph();
        // The size is estimated rather than measured: at 220 bytes a paragraph, 1,048,576 bytes
        // take 4,767 paragraphs. BM_ControlShowsA1MBDocument reports the real size as a counter.
        written += 220; // what a paragraph takes in the document, with its tables
    }
    return FinishConversion(writer);
}

/// A viewer on a file of 50 MB of text, opened afresh for each iteration.
class TViewerFixture {
public:
    // Members are initialized in the order they are declared, so scratch_ has to stand before
    // file_, which is written into it here.
    TViewerFixture() : file_(scratch_.Write("big.txt", PlainText(kPlainSize)))
    {
        viewer_.resize(800, 600);
        viewer_.show();
        if (!QTest::qWaitForWindowExposed(&viewer_))
            throw std::runtime_error("the viewer is not shown");
    }

    // Puts the viewer back to a freshly opened state: new source, then metrics, then the scroll
    // position. The order matters to callers that measure from the top of the text.
    void Open()
    {
        viewer_.SetSource(new TBigStaticFileData(file_.string()), true);
        viewer_.RecalcMetrics();
        viewer_.ResetScroll();
    }

    TBigStatic& Viewer() { return viewer_; }

private:
    TScratchDirectory scratch_;
    Path file_;
    TBigStatic viewer_;
};

TViewerFixture& Fixture()
{
    // Made on first use and kept until the process ends, so the 50 MB file is written once.
    // Callers fetch it before their loops, which keeps that cost off the clock.
    static TViewerFixture fixture;
    return fixture;
}

void BM_ViewerFirstScreenOf50MB(benchmark::State& state)
{
    TViewerFixture& fixture = Fixture();
    for (auto _ : state) {
        fixture.Open();
        fixture.Viewer().viewport()->repaint();
        benchmark::DoNotOptimize(fixture.Viewer().LineWindow().size());
    }
    // How many lines the window held after the last iteration, as a check that the screen was
    // really filled.
    state.counters["shown"] = static_cast<double>(fixture.Viewer().LineWindow().size());
}
BENCHMARK(BM_ViewerFirstScreenOf50MB)->Unit(benchmark::kMillisecond);

/// Times the jump of a freshly opened viewer's thumb to its track's end divided by `divisor`.
void JumpInto50MB(benchmark::State& state, int divisor)
{
    TViewerFixture& fixture = Fixture();
    for (auto _ : state) {
        // Opening and the first paint are off the clock; without them a jump would start from
        // where the last iteration ended.
        state.PauseTiming();
        fixture.Open();
        fixture.Viewer().viewport()->repaint();
        state.ResumeTiming();
        // With a track maximum of 1000, divisor 1 goes to 1000 and divisor 2 to 500.
        fixture.Viewer().ScrollToThumb(fixture.Viewer().verticalScrollBar()->maximum() / divisor);
        fixture.Viewer().viewport()->repaint();
        benchmark::DoNotOptimize(fixture.Viewer().LineWindow().size());
    }
}

void BM_ViewerJumpToTheEndOf50MB(benchmark::State& state)
{
    JumpInto50MB(state, 1);
    TViewerFixture& fixture = Fixture();
    // Shows how far the jump reached, as the end of the last line held; an empty window gives 0
    // and isn't dereferenced.
    state.counters["last"] =
        fixture.Viewer().LineWindow().empty() ? 0.0 : static_cast<double>(fixture.Viewer().LineWindow().back()->end);
}
BENCHMARK(BM_ViewerJumpToTheEndOf50MB)->Unit(benchmark::kMillisecond);

void BM_ViewerJumpToTheMiddleOf50MB(benchmark::State& state)
{
    JumpInto50MB(state, 2);
}
BENCHMARK(BM_ViewerJumpToTheMiddleOf50MB)->Unit(benchmark::kMillisecond);

void BM_ControlShowsA1MBDocument(benchmark::State& state)
{
    const std::string document = RichDocument(kDocumentSize);
    TTX control;
    control.resize(800, 600);
    control.show();
    if (!QTest::qWaitForWindowExposed(&control))
        throw std::runtime_error("the control is not shown");
    for (auto _ : state) {
        // The same document is set again each time, so from the second iteration on the time also
        // includes replacing the old content.
        control.SetTXDocument(document);
        control.viewport()->repaint();
        benchmark::DoNotOptimize(control.document()->blockCount());
    }
    state.counters["bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_ControlShowsA1MBDocument)->Unit(benchmark::kMillisecond);

void BM_ControlSavesA1MBDocument(benchmark::State& state)
{
    const std::string document = RichDocument(kDocumentSize);
    TTX control;
    // The control is neither shown nor painted here; it is loaded once, and the loop times just
    // turning its content back into a document.
    control.SetTXDocument(document);
    for (auto _ : state)
        benchmark::DoNotOptimize(control.GetTXDocument().size());
}
BENCHMARK(BM_ControlSavesA1MBDocument)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillet
