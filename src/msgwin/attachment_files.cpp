/*
 * Moves, copies and deletes files for callers that want a result instead of an exception: a
 * TFileError becomes false plus its text in error, which is left untouched on success. Moving
 * tries a rename first and falls back to copy and delete.
 */
#include "msgwin/attachment_files.h"

#include "platform/text.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace quillet {
namespace {

// One read takes at most 1,048,576 bytes, so memory use does not grow with the file.
constexpr size_t kCopyBlock = 1 << 20;

// Clears the three execute bits, so mode 755 becomes 644. A failure is ignored and the copy still
// counts as done.
void RemoveExecutableBits(const Path& file)
{
    using std::filesystem::perms;
    std::error_code ignored;
    std::filesystem::permissions(file, perms::owner_exec | perms::group_exec | perms::others_exec,
                                 std::filesystem::perm_options::remove, ignored);
}

// Commit is reached only after the whole source has been read and written; an exception on the way
// skips it.
void CopyContents(const Path& from, const Path& to)
{
    const TFile source(from, TFile::Mode::Read);
    TFileReplacement target(to);
    std::string block(kCopyBlock, '\0');
    for (uint64_t offset = 0;;) {
        const size_t read = source.ReadAt(offset, block);
        if (read == 0)
            break;
        // The last block is usually shorter, and the buffer still holds older bytes behind it, so
        // only the bytes just read are written.
        target.Write(std::string_view(block.data(), read));
        offset += read;
    }
    target.Commit();
    RemoveExecutableBits(to);
}

} // namespace

// Compares the files themselves, not the spelling of the paths, so a link to a file matches it. A
// lookup error, such as a missing target, counts as different.
bool IsSameFile(const Path& first, const Path& second)
{
    std::error_code error;
    return std::filesystem::equivalent(first, second, error) && !error;
}

bool FileMove(const Path& from, const Path& to, std::string& error)
{
    // Without this, source and target of the copy could be one file, and removing the source would
    // take the result with it.
    if (IsSameFile(from, to))
        return true;
    try {
        RenameFile(from, to);
        return true;
    } catch (const TFileError& failure) {
        // EXDEV means that a rename cannot cross file systems. Other errors are final.
        if (failure.Code() != EXDEV) {
            error = failure.what();
            return false;
        }
    }
    // Another file system: the copy is whole before the original goes.
    try {
        CopyContents(from, to);
        // If this throws, the move reports failure although the finished copy stays beside the
        // original.
        RemoveFile(from);
        return true;
    } catch (const TFileError& failure) {
        error = failure.what();
        return false;
    }
}

bool FileCopy(const Path& from, const Path& to, std::string& error)
{
    if (IsSameFile(from, to))
        return true;
    try {
        CopyContents(from, to);
        return true;
    } catch (const TFileError& failure) {
        error = failure.what();
        return false;
    }
}

bool FileDelete(const Path& file, std::string& error)
{
    try {
        RemoveFile(file);
        return true;
    } catch (const TFileError& failure) {
        error = failure.what();
        return false;
    }
}

// An empty result means the file exists and can be read; otherwise it is the message to show.
std::string CheckFileToOpen(const Path& file)
{
    std::error_code status;
    if (!std::filesystem::exists(file, status))
        return Concat("The file ", file.string(), " was not found.");
    if (access(file.c_str(), R_OK) != 0)
        return Concat("The file ", file.string(), " cannot be opened: ", std::strerror(errno));
    return {};
}

} // namespace quillet
