#include "services/stream_buffers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace quillet {
namespace {

constexpr uint64_t kFirstGrowth = 256;

const std::streambuf::pos_type kSeekFailed = std::streambuf::off_type(-1);

/// Where a seek lands, or nothing when it would leave the `size` bytes there are.
std::optional<uint64_t> SeekTarget(int64_t offset, std::ios_base::seekdir from, uint64_t current, uint64_t size)
{
    const uint64_t base = from == std::ios_base::beg ? 0 : from == std::ios_base::cur ? current : size;
    const uint64_t distance = offset < 0 ? 0 - static_cast<uint64_t>(offset) : static_cast<uint64_t>(offset);
    if (offset < 0 ? distance > base : distance > size - base)
        return std::nullopt;
    return offset < 0 ? base - distance : base + distance;
}

} // namespace

std::optional<TGlobalBlock> AllocGlobalBlock(uint64_t size)
{
    try {
        return TGlobalBlock(size, '\0');
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

void ReleaseGlobalBlock(TGlobalBlock& block)
{
    TGlobalBlock().swap(block);
}

hmemstreambuf::hmemstreambuf() : writable_(true)
{
    setp(Begin(), Begin());
    setg(Begin(), Begin(), Begin());
}

hmemstreambuf::hmemstreambuf(std::string_view block) : borrowed_(block), writable_(false)
{
    setg(Begin(), Begin(), Begin() + block.size());
}

char* hmemstreambuf::Begin() const
{
    // A borrowed block is only read: the put area stays empty.
    return writable_ ? const_cast<char*>(owned_.data()) : const_cast<char*>(borrowed_.data());
}

std::string_view hmemstreambuf::View() const
{
    if (!writable_)
        return borrowed_;
    return {owned_.data(), std::max<uint64_t>(length_, pptr() - Begin())};
}

TGlobalBlock hmemstreambuf::TakeBlock()
{
    if (!writable_)
        return TGlobalBlock(borrowed_);
    MarkWritten();
    owned_.resize(length_);
    TGlobalBlock block = std::move(owned_);
    owned_ = {};
    length_ = 0;
    setp(Begin(), Begin());
    setg(Begin(), Begin(), Begin());
    return block;
}

void hmemstreambuf::MarkWritten()
{
    if (writable_)
        length_ = std::max<uint64_t>(length_, pptr() - Begin());
}

bool hmemstreambuf::Reserve(uint64_t extra)
{
    const uint64_t putAt = pptr() - Begin();
    if (extra <= owned_.size() - putAt)
        return true;
    MarkWritten();
    const uint64_t getAt = gptr() - Begin();
    try {
        owned_.resize(std::max({putAt + extra, kFirstGrowth, 2 * owned_.size()}));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    setp(Begin() + putAt, Begin() + owned_.size());
    setg(Begin(), Begin() + getAt, Begin() + length_);
    return true;
}

hmemstreambuf::int_type hmemstreambuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    if (!writable_ || !Reserve(1))
        return traits_type::eof();
    return sputc(traits_type::to_char_type(c));
}

std::streamsize hmemstreambuf::xsputn(const char* bytes, std::streamsize count)
{
    if (!writable_ || count <= 0 || !Reserve(count))
        return 0;
    std::memcpy(pptr(), bytes, count);
    setp(pptr() + count, epptr());
    return count;
}

hmemstreambuf::int_type hmemstreambuf::underflow()
{
    MarkWritten();
    char* const end = Begin() + (writable_ ? length_ : borrowed_.size());
    if (gptr() >= end)
        return traits_type::eof();
    setg(Begin(), gptr(), end);
    return traits_type::to_int_type(*gptr());
}

hmemstreambuf::pos_type hmemstreambuf::seekoff(off_type offset, std::ios_base::seekdir from,
                                               std::ios_base::openmode which)
{
    MarkWritten();
    const bool in = (which & std::ios_base::in) != 0;
    const bool out = (which & std::ios_base::out) != 0;
    const uint64_t size = writable_ ? length_ : borrowed_.size();
    const uint64_t current = (in ? gptr() : pptr()) - Begin();
    const std::optional<uint64_t> target = SeekTarget(offset, from, current, size);
    if (!target || (!in && !out) || (out && !writable_))
        return kSeekFailed;
    if (in)
        setg(Begin(), Begin() + *target, Begin() + size);
    if (out)
        setp(Begin() + *target, Begin() + owned_.size());
    return off_type(*target);
}

hmemstreambuf::pos_type hmemstreambuf::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

void fileblockbuf::SetStretch(const TFile* file, uint64_t start, uint64_t length)
{
    file_ = file;
    start_ = file ? start : 0;
    length_ = file ? length : 0;
    bufferStart_ = 0;
    setg(nullptr, nullptr, nullptr);
}

uint64_t fileblockbuf::Position() const
{
    return bufferStart_ + (gptr() - eback());
}

size_t fileblockbuf::ReadStretch(uint64_t position, char* bytes, size_t count) const
{
    return file_->ReadAt(start_ + position, {bytes, count});
}

fileblockbuf::int_type fileblockbuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const uint64_t position = Position();
    if (position >= length_)
        return traits_type::eof();
    buffer_.resize(kBufferSize);
    const size_t read = ReadStretch(position, buffer_.data(), std::min<uint64_t>(kBufferSize, length_ - position));
    bufferStart_ = position;
    setg(buffer_.data(), buffer_.data(), buffer_.data() + read);
    return read == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

std::streamsize fileblockbuf::xsgetn(char* bytes, std::streamsize count)
{
    std::streamsize done = 0;
    while (done < count) {
        if (gptr() == egptr()) {
            const uint64_t position = Position();
            const uint64_t wanted = std::min<uint64_t>(count - done, length_ - std::min(position, length_));
            if (wanted == 0)
                break;
            if (wanted >= kBufferSize) {
                // A long read goes straight to the caller.
                const size_t read = ReadStretch(position, bytes + done, wanted);
                bufferStart_ = position + read;
                setg(nullptr, nullptr, nullptr);
                if (read == 0)
                    break;
                done += static_cast<std::streamsize>(read);
                continue;
            }
            if (traits_type::eq_int_type(underflow(), traits_type::eof()))
                break;
        }
        const std::streamsize step = std::min<std::streamsize>(egptr() - gptr(), count - done);
        std::memcpy(bytes + done, gptr(), step);
        gbump(static_cast<int>(step));
        done += step;
    }
    return done;
}

fileblockbuf::pos_type fileblockbuf::seekoff(off_type offset, std::ios_base::seekdir from,
                                             std::ios_base::openmode which)
{
    const std::optional<uint64_t> target = SeekTarget(offset, from, Position(), length_);
    if (!target || (which & std::ios_base::in) == 0)
        return kSeekFailed;
    if (eback() && *target >= bufferStart_ && *target <= bufferStart_ + (egptr() - eback())) {
        setg(eback(), eback() + (*target - bufferStart_), egptr());
    } else {
        bufferStart_ = *target;
        setg(nullptr, nullptr, nullptr);
    }
    return off_type(*target);
}

fileblockbuf::pos_type fileblockbuf::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

} // namespace quillet
