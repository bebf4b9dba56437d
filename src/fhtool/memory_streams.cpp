#include "fhtool/memory_streams.h"

#include "platform/bytes.h"

#include <array>

namespace quillet {
namespace {

/// A memo begins with its type and its length, four big-endian bytes each.
constexpr size_t kMemoHeaderSize = 8;
constexpr size_t kMemoLengthAt = 4;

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

int64_t memobuf::Attach(TMemoField field)
{
    if (field)
        field_ = std::move(field);
    SetStretch(nullptr, 0, 0);
    ready_ = false;
    if (!field_)
        return 0;
    const TMemoLocation memo = field_();
    if (!memo.file || memo.block <= 0)
        return 0;
    return Locate(memo);
}

int64_t memobuf::Locate(const TMemoLocation& memo)
{
    if (memo.blockSize == 0 || static_cast<uint64_t>(memo.block) > UINT64_MAX / memo.blockSize)
        return kMemoDamaged;
    const uint64_t offset = static_cast<uint64_t>(memo.block) * memo.blockSize;
    std::array<char, kMemoHeaderSize> header{};
    uint64_t fileSize = 0;
    try {
        if (memo.file->ReadAt(offset, header) != header.size())
            return kMemoDamaged;
        fileSize = memo.file->Size();
    } catch (const TFileError&) {
        return kMemoUnreadable;
    }
    const uint64_t start = offset + kMemoHeaderSize;
    const uint32_t length = LoadBig<uint32_t>(header.data() + kMemoLengthAt);
    if (length > fileSize - start)
        return kMemoDamaged;
    SetStretch(memo.file, start, length);
    ready_ = true;
    return static_cast<int64_t>(start);
}

int64_t imemostream::Attach(TMemoField field)
{
    clear();
    return memostreambase::Attach(std::move(field));
}

} // namespace quillet
