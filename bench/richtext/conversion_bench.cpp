/*
 * Measures the conversions between HTML, the native document format, plain text and RTF. Inputs
 * are generated, and where a benchmark needs a document or RTF, it is converted once before the
 * loop. The long and short paragraph cases share nearly the same text, so a difference between
 * them shows how the reader copes with paragraph length. Throughput is given in bytes of the input
 * to the timed conversion.
 */
#include "platform/locations.h"
#include "richtext/html_reader.h"
#include "richtext/tx_plain_text.h"
#include "richtext/tx_rtf.h"
#include "richtext/tx_writers.h"

#include <benchmark/benchmark.h>

#include <string>

namespace quillet {
namespace {

constexpr size_t kBodySize = 4 << 20;
constexpr size_t kParagraphSize = 10 << 20;

/// Mail-like HTML: paragraphs with styles, links, entities and lists.
std::string MailHtml(size_t size)
{
    // The piece mixes entities, nested tags, a list and text outside ASCII, so that the reader's
    // various paths are all fed.
    const std::string piece = "<p>Dear <b>reader</b>, the <i>figures</i> for &quot;Q3&quot; are in "
                              "<a href=\"http://example.com/report\">the report</a> &amp; below.<br>"
                              "<font face=\"Arial\" size=+1 color=#336699>Прибыль выросла</font> — 日本語の文章 "
                              "<ul><li>one</li><li>two &euro;</li></ul></p>\n";
    std::string html = "<html><head><title>t</title><style>p{}</style></head><body>";
    // Whole pieces are added, so no tag or character is cut; the result may exceed the size by up
    // to one piece plus the closing tags.
    while (html.size() < size)
        html += piece;
    return html + "</body></html>";
}

/// One paragraph of `size` bytes, or the same text in short paragraphs.
std::string Paragraphs(size_t size, bool one)
{
    const std::string words = "lorem ipsum dolor sit amet, consectetur <b>adipiscing</b> elit ";
    std::string html = "<p>";
    // With `one` set, no break is added. Otherwise words get a break when the length modulo 2000
    // is 100 or less: at 70 bytes they do, at 137 they don't, until the length passes 2000. A step
    // adds 63 or 67 bytes, less than that window, so no window is jumped over.
    while (html.size() < size)
        html += one || html.size() % 2000 > 100 ? words : "<br>" + words;
    return html;
}

void ConvertHtml(benchmark::State& state, const std::string& html)
{
    // The entity table is loaded once per process and before the loop, so reading the file isn't
    // timed.
    static const bool entities = LoadHTMLEntities(GetResourceDirectory() / "htmlchar.chr");
    benchmark::DoNotOptimize(entities);
    TTXDocExternals externals;
    for (auto _ : state) {
        const std::string document = ConvertHTMLToTX(html, externals);
        benchmark::DoNotOptimize(document.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
}

void BM_HtmlToDocument(benchmark::State& state)
{
    // The library may call a benchmark several times to find its iteration count; the static text
    // is built on the first call alone.
    static const std::string html = MailHtml(kBodySize);
    ConvertHtml(state, html);
}
BENCHMARK(BM_HtmlToDocument)->Unit(benchmark::kMillisecond);

void BM_OneLongParagraph(benchmark::State& state)
{
    static const std::string html = Paragraphs(kParagraphSize, true);
    ConvertHtml(state, html);
}
BENCHMARK(BM_OneLongParagraph)->Unit(benchmark::kMillisecond);

void BM_ShortParagraphs(benchmark::State& state)
{
    static const std::string html = Paragraphs(kParagraphSize, false);
    ConvertHtml(state, html);
}
BENCHMARK(BM_ShortParagraphs)->Unit(benchmark::kMillisecond);

void BM_DocumentToHtml(benchmark::State& state)
{
    TTXDocExternals externals;
    static const std::string document = ConvertHTMLToTX(MailHtml(kBodySize), externals);
    for (auto _ : state) {
        std::string html;
        // Output and externals start empty in every iteration, so nothing piles up from one
        // conversion to the next.
        TTXDocExternals pictures;
        ConvertTXToHTML(html, document, pictures);
        benchmark::DoNotOptimize(html.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(BM_DocumentToHtml)->Unit(benchmark::kMillisecond);

void BM_PlainText(benchmark::State& state)
{
    TTXDocExternals externals;
    static const std::string document = ConvertHTMLToTX(MailHtml(kBodySize), externals);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainTextOf(document).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);

void BM_DocumentToRtf(benchmark::State& state)
{
    TTXDocExternals externals;
    static const std::string document = ConvertHTMLToTX(MailHtml(kBodySize), externals);
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfFilter().Export(document)->size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(BM_DocumentToRtf)->Unit(benchmark::kMillisecond);

void BM_RtfToDocument(benchmark::State& state)
{
    TTXDocExternals externals;
    // The input is made by this program's own exporter. Its result is dereferenced unchecked, so
    // the export has to succeed.
    static const std::string rtf = *RtfFilter().Export(ConvertHTMLToTX(MailHtml(kBodySize), externals));
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfFilter().Import(rtf).size());
    // The bytes counted are those of the RTF, not of the document it came from, so this rate can't
    // be compared directly with that of the export.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_RtfToDocument)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillet
