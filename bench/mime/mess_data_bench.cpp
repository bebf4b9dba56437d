/*
 * Times reading a message line by line into TMessData and writing it back as wire text. Small
 * messages of about 4 KB, plain and multipart, measure speed, and a generated 25 MB attachment
 * measures time and peak memory. Messages are split into lines before the small benchmarks start
 * their loops, so the splitting is not counted. In both directions Finish comes after the last
 * line and before anything is read from the message.
 */
#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "platform/text.h"
#include "support/scratch.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <fstream>

namespace quillet {
namespace {

constexpr size_t kMessageBytes = 4096;

std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    // SplitLines yields views into the text; copying them gives strings that stay valid after a
    // temporary message is gone.
    for (const std::string_view line : SplitLines(text))
        lines.emplace_back(line);
    return lines;
}

std::string Headers()
{
    return "Received: from mail.example.org (mail.example.org [192.0.2.1])\r\n\tby mx.example.net with ESMTPS id x1\r\n"
           "From: =?utf-8?Q?Jos=C3=A9_Gr=C3=BCn?= <jose@example.org>\r\nTo: Ann <ann@example.net>, bob@example.net\r\n"
           "Subject: =?iso-8859-1?Q?R=E9union?= of the week\r\nDate: Tue, 29 Dec 2026 08:00:00 +0100\r\n"
           "Message-ID: <1234@example.org>\r\n";
}

std::string Paragraphs(size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += "The quick brown fox jumps over the lazy dog, and then it naps in the sun for a while.\r\n";
    // The loop overshoots, and the cut makes the size exact, even in the middle of a sentence. The
    // line end added afterwards makes the result two bytes longer than asked, and lets a boundary
    // that follows start on a line of its own.
    text.resize(bytes);
    return text + "\r\n";
}

// A plain message and a MIME one with a text and an HTML alternative, each about 4 KB.
std::string PlainMessage()
{
    // The headers must stay shorter than kMessageBytes, as the unsigned subtraction would wrap
    // around. The whole comes to 4100 bytes: 4096 plus the blank line and the final line end.
    return Concat(Headers(), "\r\n", Paragraphs(kMessageBytes - Headers().size()));
}

std::string MimeMessage()
{
    // Each half has 2048 - 400 = 1648 bytes plus its line end; the 400 leave room for headers and
    // part heads. The text has no equals sign, so it is valid as quoted-printable without
    // encoding.
    const std::string half = Paragraphs(kMessageBytes / 2 - 400);
    return Concat(
        Headers(), "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n",
        "--b1\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n",
        half, "--b1\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<html><body><p>", half, "</p></body></html>\r\n",
        "--b1--\r\n");
}

void Parse(benchmark::State& state, const std::string& message)
{
    const std::vector<std::string> lines = Lines(message);
    for (auto _ : state) {
        TMessData data;
        for (const std::string& line : lines)
            data.AddRawLine(line);
        data.Finish();
        // Reading the subject makes the parsed fields count as used.
        benchmark::DoNotOptimize(data.GetFields().GetValue("Subject"));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}

void ParsePlain(benchmark::State& state)
{
    Parse(state, PlainMessage());
}
BENCHMARK(ParsePlain);

void ParseMime(benchmark::State& state)
{
    Parse(state, MimeMessage());
}
BENCHMARK(ParseMime);

// The message is parsed once, outside the loop, so the time is that of ToWireText alone.
void Write(benchmark::State& state, const std::string& message)
{
    TMessData data;
    for (const std::string& line : Lines(message))
        data.AddRawLine(line);
    data.Finish();
    for (auto _ : state)
        benchmark::DoNotOptimize(data.ToWireText());
    state.SetItemsProcessed(state.iterations());
}

void WritePlain(benchmark::State& state)
{
    Write(state, PlainMessage());
}
BENCHMARK(WritePlain);

void WriteMime(benchmark::State& state)
{
    Write(state, MimeMessage());
}
BENCHMARK(WriteMime);

// A field of /proc/self/status in kilobytes.
long StatusKilobytes(std::string_view field)
{
    std::ifstream file("/proc/self/status");
    const std::string status((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The colon ends the name, so a field can't match a longer one that starts alike. The number
    // follows after white space, as in "VmRSS:   1234 kB"; a missing field, or a file that can't
    // be read, gives 0.
    const size_t at = status.find(Concat(field, ":"));
    return at == std::string::npos ? 0
                                   : ParseLong(TrimLeft(std::string_view(status).substr(at + field.size() + 1), " \t"));
}

// A 25 MB attachment read from the wire and written back. Its lines are made as they are fed, so that nothing large
// is resident before; the counter gives the peak memory above the start.
void LargeAttachment(benchmark::State& state)
{
    constexpr size_t kAttachmentBytes = 25 * 1024 * 1024;
    // 57 bytes become 76 base64 characters, the longest line MIME allows for it. As 57 is a
    // multiple of 3, no padding appears before the last line.
    constexpr size_t kBytesPerLine = 57;
    const TScratchDirectory downloads;
    TMimeObject::SetDownloadDirectory(downloads.GetPath());
    const std::string head = "Subject: large\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                             "--b\r\nContent-Type: text/plain\r\n\r\nsee attached\r\n--b\r\n"
                             "Content-Type: application/octet-stream; name=big.bin\r\n"
                             "Content-Transfer-Encoding: base64\r\n\r\n";
    const long before = StatusKilobytes("VmRSS");
    for (auto _ : state) {
        TMessData data;
        for (const std::string_view line : SplitLines(head))
            data.AddRawLine(line);
        char chunk[kBytesPerLine];
        for (size_t at = 0; at < kAttachmentBytes; at += kBytesPerLine) {
            // The last line takes what is left: after 459,901 full lines, 43 bytes remain.
            const size_t size = std::min(kBytesPerLine, kAttachmentBytes - at);
            for (size_t i = 0; i < size; ++i)
                chunk[i] = static_cast<char>((at + i) * 2654435761u >> 13);
            data.AddRawLine(QByteArray(chunk, static_cast<qsizetype>(size)).toBase64().toStdString());
        }
        data.AddRawLine("--b--");
        data.Finish();
        benchmark::DoNotOptimize(data.ToWireText().size());
        // Files the iteration left in the download directory are removed, so that the next one
        // starts with an empty directory and the disk doesn't fill up.
        for (const auto& file : std::filesystem::directory_iterator(downloads.GetPath()))
            RemoveFile(file.path());
    }
    // VmHWM is the peak resident size of the process. Both values are in kilobytes, so a
    // difference of 30,720 shows as 30 MB.
    state.counters["peak_extra_MB"] = static_cast<double>(StatusKilobytes("VmHWM") - before) / 1024.0;
    // The directory is set on the class and outlives this function, so it is taken back before the
    // scratch directory goes.
    TMimeObject::SetDownloadDirectory({});
}
BENCHMARK(LargeAttachment)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace quillet
