#pragma once

#include "platform/file.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

/// "winsock.log" in the data directory: what a session said to its server and heard back, for support. It never
/// holds a password or the text of a message, and it stays bounded: when it grows past its limit the older half is
/// moved to "winsock.log.old".
class TSessionLog {
public:
    static constexpr uint64_t kDefaultLimit = 512 * 1024;

    /// An empty path logs nothing.
    explicit TSessionLog(Path path = {}, uint64_t limit = kDefaultLimit);

    static Path DefaultPath();

    bool IsOn() const { return !path_.empty(); }
    void Sent(std::string_view line) { Write("> ", line); }
    void Received(std::string_view line) { Write("< ", line); }
    void Note(std::string_view line) { Write("* ", line); }

private:
    void Write(std::string_view mark, std::string_view line);
    const std::string& Stamp();

    Path path_;
    uint64_t limit_;
    /// Open from the first line on.
    TFile file_;
    /// The size of the open file: this log is its only writer.
    uint64_t size_ = 0;
    int64_t stampSecond_ = -1;
    std::string stamp_;
};

} // namespace quillet
