#include "services/session_log.h"

#include "platform/text.h"
#include "services/config.h"

#include <QDateTime>

namespace quillet {
namespace {

constexpr size_t kLongestLoggedLine = 400;

/// A line from a server cannot forge further lines of the log, nor fill it.
std::string Printable(std::string_view line)
{
    std::string shown;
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

void TSessionLog::Write(std::string_view mark, std::string_view line)
{
    if (path_.empty())
        return;
    const std::string stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss ").toStdString();
    try {
        TFile file(path_, TFile::Mode::OpenOrCreate);
        if (file.Size() > limit_ / 2) {
            file = TFile();
            RenameFile(path_, Concat(path_.string(), ".old"));
            file = TFile(path_, TFile::Mode::OpenOrCreate);
        }
        file.Append(Concat(stamp, mark, Printable(line), "\n"));
    } catch (const TFileError&) {
        // The log only helps support; a session never fails for it.
    }
}

} // namespace quillet
