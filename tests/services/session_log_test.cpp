/*
 * Checks that a session log keeps both of its files within the size limit, keeps line breaks in
 * quoted server text from starting an entry of their own, and writes no file when it has no path.
 */
#include "platform/file.h"
#include "services/session_log.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(SessionLog, StaysBoundedAndCannotBeForgedByWhatItQuotes)
{
    TScratchDirectory folder;
    const Path path = folder / "winsock.log";
    TSessionLog log(path, 4096);
    log.Received("+OK ready\r\n2026-01-01 00:00:00 > PASS forged");
    log.Received(std::string(10000, 'x'));
    EXPECT_THAT(ReadFile(path), Not(HasSubstr("\n2026-01-01")));
    EXPECT_LT(ReadFile(path).size(), 1000u) << "one long line filled the log";

    // Written like the last entry, with "> " and a newline, these 500 commands take 5390 bytes, so
    // the 4096-byte limit is crossed and the .old file comes into play.
    for (int i = 0; i < 500; ++i)
        log.Sent("RETR " + std::to_string(i));
    EXPECT_LE(std::filesystem::file_size(path), 4096u);
    EXPECT_LE(std::filesystem::file_size(folder / "winsock.log.old"), 4096u);
    EXPECT_THAT(ReadFile(path), HasSubstr("> RETR 499\n"));
}

TEST(SessionLog, AnEmptyPathLogsNothing)
{
    TScratchHome home;
    TSessionLog log{Path()};
    EXPECT_FALSE(log.IsOn());
    log.Sent("USER ann");
    EXPECT_FALSE(FileExists(home / "winsock.log"));
}

} // namespace
} // namespace quillet
