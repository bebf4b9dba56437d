/*
 * Appends stamped lines to a file that is opened at the first write, with `size_` marking where
 * the next line goes. A file past half the limit is renamed to ".old" and a new one begun. After a
 * file error the file is closed, and the next line tries to open it again.
 */
#include "services/session_log.h"

#include "platform/text.h"
#include "services/config.h"

#include <ctime>

namespace quillet {
namespace {

constexpr size_t kLongestLoggedLine = 400;

/// A line from a server cannot forge further lines of the log, nor fill it.
std::string Printable(std::string_view line)
{
    std::string shown;
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and turning
    // into question marks.
    for (const char c : line.substr(0, kLongestLoggedLine))
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    if (line.size() > kLongestLoggedLine)
        shown += "...";
    return shown;
}

} // namespace

TSessionLog::TSessionLog(Path path, uint64_t limit) : path_(std::move(path)), limit_(limit) {}

Path TSessionLog::DefaultPath()
{
    return BuildDataFilePath("winsock.log");
}

const std::string& TSessionLog::Stamp()
{
    const std::time_t now = std::time(nullptr);
    // Lines within the same second reuse the formatted stamp.
    if (now != stampSecond_) {
        std::tm local{};
        localtime_r(&now, &local);
        char text[32];
        stamp_.assign(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S ", &local));
        stampSecond_ = now;
    }
    return stamp_;
}

void TSessionLog::Write(std::string_view mark, std::string_view line)
{
    if (path_.empty())
        return;
    try {
        if (!file_.IsOpen()) {
            file_ = TFile(path_, TFile::Mode::OpenOrCreate);
            size_ = file_.Size();
        }
        // The test precedes the write, so with the default limit a file may pass 256 KiB by one
        // line before it is replaced.
        if (size_ > limit_ / 2) {
            file_ = TFile();
            RenameFile(path_, Concat(path_.string(), ".old"));
            file_ = TFile(path_, TFile::Mode::OpenOrCreate);
            size_ = file_.Size();
        }
        const std::string text = Concat(Stamp(), mark, Printable(line), "\n");
        file_.WriteAt(size_, text);
        size_ += text.size();
    } catch (const TFileError&) {
        // The log only helps support; a session never fails for it.
        file_ = TFile();
    }
}

} // namespace quillet
