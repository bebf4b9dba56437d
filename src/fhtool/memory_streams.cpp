/*
 * Lets callers take the block a memory stream has written, and points a memo stream at one stretch
 * of the memo file. Attaching locates the memo through the field, opens the file if needed and
 * limits the buffer to the memo's offset and length.
 */
#include "fhtool/memory_streams.h"

#include <sys/stat.h>

namespace quillet {
namespace {

/// Whether the open file is still the one under its name: packing and compressing swap new files in.
bool IsCurrent(const TFile& file, const Path& path)
{
    // Device and inode identify the file itself, so a new file under the old name is noticed.
    struct stat open = {};
    struct stat named = {};
    return file.IsOpen() && file.GetPath() == path && fstat(file.Descriptor(), &open) == 0 &&
           stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

TGlobalBlock ohmemstream::TakeBlock()
{
    flush();
    return buffer_.TakeBlock();
}

TGlobalBlock hmemstream::TakeBlock()
{
    flush();
    return buffer_.TakeBlock();
}

int64_t memobuf::Attach(const Field4* field)
{
    if (field)
        field_ = *field;
    // Emptied before anything can fail, so that no failure leaves the previous memo readable.
    SetStretch(nullptr, 0, 0);
    ready_ = false;
    if (!field_ || !field_->IsValid())
        return 0;
    try {
        const std::optional<TMemoLocation> memo = field_->MemoLocation();
        if (!memo)
            return 0;
        return Attach(*field_, *memo);
    } catch (const TDbKitError& error) {
        return error.Code();
    }
}

int64_t memobuf::Attach(const Field4& field, const TMemoLocation& memo)
{
    field_ = field;
    SetStretch(nullptr, 0, 0);
    ready_ = false;
    try {
        // The handle is kept from memo to memo and reopened only when it no longer matches the
        // file.
        if (!IsCurrent(memoFile_, memo.file))
            memoFile_ = TFile(memo.file, TFile::Mode::Read);
        SetStretch(&memoFile_, memo.offset, memo.length);
        ready_ = true;
        return static_cast<int64_t>(memo.offset);
    } catch (const TFileError&) {
        return kit::kOpen;
    }
}

int64_t imemostream::Attach(const Field4* field)
{
    // Reading a memo to its end sets the stream's end state, which would make reads of the next
    // memo fail.
    clear();
    return memostreambase::Attach(field);
}

} // namespace quillet
