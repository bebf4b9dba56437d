/*
 * Writes numbers, strings and framed objects into a growing block of bytes, and reads them back in
 * the same order. On the reading side numbers, strings and marks all pass through ReadBytes, which
 * checks what remains before it takes from memory or the stream buffer and moves the position. An
 * object must be read in step with how it was written, since its closing mark is expected exactly
 * where its body ends.
 */
#include "platform/pstream.h"

#include "platform/bytes.h"
#include "platform/text.h"

#include <limits>
#include <streambuf>
#include <utility>

namespace quillet {
namespace {

constexpr char kObjectStart = '[';
constexpr char kObjectEnd = ']';
constexpr const char* kEndsEarly = "The stored data ends too early.";

} // namespace

void opstream::WriteLong(int32_t value)
{
    AppendLittle(bytes_, value);
}

void opstream::WriteShortWord(uint16_t value)
{
    AppendLittle(bytes_, value);
}

void opstream::WriteString(std::string_view text)
{
    // The length is stored as a signed long. cmp_greater compares the two by value although only
    // one of them is signed.
    if (std::cmp_greater(text.size(), std::numeric_limits<int32_t>::max()))
        throw TStreamError("The text is too long to store.");
    WriteLong(static_cast<int32_t>(text.size()));
    WriteBytes(text);
}

void opstream::WriteTime(TTime time)
{
    AppendLittle(bytes_, time.UnixSeconds());
}

void opstream::BeginObject(const TStreamClass& streamClass)
{
    bytes_ += kObjectStart;
    WriteString(streamClass.name);
    WriteLong(streamClass.version);
}

void opstream::EndObject()
{
    bytes_ += kObjectEnd;
}

std::string opstream::TakeBlock()
{
    return std::exchange(bytes_, {});
}

template <class T>
T ipstream::ReadNumber()
{
    char bytes[sizeof(T)];
    ReadBytes(bytes);
    return LoadLittle<T>(bytes);
}

void ipstream::ReadBytes(std::span<char> bytes)
{
    // Checked first, so a read past the end takes nothing and leaves the position as it was.
    Require(bytes.size());
    if (!buffer_)
        memory_.copy(bytes.data(), bytes.size(), position_);
    else if (buffer_->sgetn(bytes.data(), std::ssize(bytes)) != std::ssize(bytes))
        throw TStreamError(kEndsEarly);
    position_ += bytes.size();
}

std::string ipstream::ReadBytes(uint64_t count)
{
    // Comes before the allocation, so that a damaged length cannot ask for more memory than the
    // stream has bytes.
    Require(count);
    std::string bytes(count, '\0');
    ReadBytes(bytes);
    return bytes;
}

void ipstream::Skip(uint64_t count)
{
    Require(count);
    if (buffer_ && buffer_->pubseekoff(static_cast<std::streamoff>(count), std::ios_base::cur, std::ios_base::in) < 0)
        throw TStreamError(kEndsEarly);
    position_ += count;
}

int32_t ipstream::ReadLong()
{
    return ReadNumber<int32_t>();
}

uint16_t ipstream::ReadShortWord()
{
    return ReadNumber<uint16_t>();
}

size_t ipstream::ReadCount()
{
    // Read unsigned: a stored -1 becomes 4294967295 and fails the check unless that many bytes
    // remain.
    const auto count = ReadNumber<uint32_t>();
    Require(count);
    return count;
}

TTime ipstream::ReadTime()
{
    return TTime::FromUnixSeconds(ReadNumber<int64_t>());
}

int ipstream::BeginObject(const TStreamClass& streamClass)
{
    ReadMark(kObjectStart);
    if (ReadString() != streamClass.name)
        throw TStreamError(Concat("The stored data is not a ", streamClass.name, "."));
    const int version = ReadLong();
    // For a class at version 3, 0 to 3 pass and 4 throws.
    if (version < 0 || version > streamClass.version)
        throw TStreamError(Concat("Version ", std::to_string(version), " of ", streamClass.name, " is not known."));
    return version;
}

void ipstream::EndObject()
{
    ReadMark(kObjectEnd);
}

void ipstream::Require(uint64_t count) const
{
    // Compares with what remains instead of adding to the position, a sum that could overflow for
    // a huge count.
    if (count > Remaining())
        throw TStreamError(kEndsEarly);
}

void ipstream::ReadMark(char mark)
{
    if (ReadNumber<char>() != mark)
        throw TStreamError("The stored data is damaged.");
}

} // namespace quillet
