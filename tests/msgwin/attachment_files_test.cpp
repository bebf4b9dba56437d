/*
 * Runs the file helpers on real files, above all a move between file systems and the messages that
 * failures leave for the caller.
 */
#include "msgwin/attachment_files.h"
#include "support/scratch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quillet {
namespace {

// Gives 0 if stat() fails.
dev_t DeviceOf(const Path& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 ? status.st_dev : 0;
}

TEST(AttachmentFiles, AMoveToAnotherFileSystemCopiesWholeThenRemoves)
{
    TScratchDirectory here;
    const Path shared = "/dev/shm";
    // A plain rename cannot cross file systems, so the test needs two different devices.
    if (!std::filesystem::is_directory(shared) || DeviceOf(shared) == DeviceOf(here.GetPath()))
        GTEST_SKIP() << "no second file system to move to";
    // 3 << 20 is 3145728 bytes; the "end" after them shows that the tail was copied too.
    const Path from = here.Write("big.bin", std::string(3 << 20, 'x') + "end");
    std::filesystem::permissions(from, std::filesystem::perms::owner_all);
    // The directory is shared between processes, so the scratch directory's name keeps runs apart.
    const Path to = shared / ("quillet-move-" + here.GetPath().filename().string());
    std::string error;
    ASSERT_TRUE(FileMove(from, to, error)) << error;
    EXPECT_FALSE(FileExists(from));
    EXPECT_EQ(ReadFile(to), std::string(3 << 20, 'x') + "end");
    struct stat status = {};
    ASSERT_EQ(stat(to.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0111, 0u) << "a moved copy cannot be run";
    // Lies outside the scratch directory, so it is removed here.
    std::filesystem::remove(to);
}

TEST(AttachmentFiles, FailuresSayWhy)
{
    TScratchDirectory here;
    std::string error;
    EXPECT_FALSE(FileMove(here / "gone", here / "there", error));
    EXPECT_NE(error.find("gone"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(FileCopy(here / "gone", here / "there", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(FileExists(here / "there"));
    EXPECT_TRUE(FileDelete(here / "gone", error)) << "a file that is gone counts as deleted";
    EXPECT_NE(CheckFileToOpen(here / "gone").find("was not found"), std::string::npos);
}

} // namespace
} // namespace quillet
