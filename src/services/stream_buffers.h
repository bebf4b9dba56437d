#pragma once

#include "platform/file.h"

#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

// Stream buffers under the memory and memo streams: over a block of memory, and over a stretch of an open file.

namespace quillet {

/// A block of memory that moves between owners: a document, a body, what a stream wrote.
using TGlobalBlock = std::string;

/// A block of `size` zero bytes, or nothing when there is not so much memory.
std::optional<TGlobalBlock> AllocGlobalBlock(uint64_t size);
/// Frees the block's memory now and leaves it empty.
void ReleaseGlobalBlock(TGlobalBlock& block);

/// Reads a block that it does not own, or writes (and reads back) a block of its own that grows with what is written.
/// Running out of memory while growing shows as the stream's bad state.
class hmemstreambuf : public std::streambuf {
public:
    /// A new, empty block that grows.
    hmemstreambuf();
    /// Reads the bytes, which must outlive the buffer, and refuses to write.
    explicit hmemstreambuf(std::string_view block);
    hmemstreambuf(const hmemstreambuf&) = delete;
    hmemstreambuf& operator=(const hmemstreambuf&) = delete;

    /// The bytes written, or the block read.
    std::string_view View() const;
    /// Hands the written bytes to the caller and starts again with an empty block. A buffer that reads a block it
    /// does not own gives a copy.
    TGlobalBlock TakeBlock();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    /// Makes room for `extra` bytes beyond the put position; false when memory is short.
    bool Reserve(uint64_t extra);
    /// Takes note of how far the writing has come, and lets reading see it.
    void MarkWritten();
    char* Begin() const;

    std::string owned_;
    /// The block read when it is not owned.
    std::string_view borrowed_;
    bool writable_;
    /// The bytes of `owned_` that were written; the rest is room to grow.
    uint64_t length_ = 0;
};

/// Reads a given length of a global block: the length is cut to the block's size.
class hglbstreambuf : public hmemstreambuf {
public:
    hglbstreambuf(const TGlobalBlock& block, uint64_t length) : hmemstreambuf(std::string_view(block).substr(0, length))
    {
    }
};

/// Reads a stretch of an open file through a buffer of its own. A stretch that runs past the end of the file ends
/// there; a failed read throws `TFileError` out of the stream's read, which an iostream turns into its bad state.
class fileblockbuf : public std::streambuf {
public:
    fileblockbuf() = default;
    /// The file must outlive the buffer, or the next `SetStretch`.
    fileblockbuf(const TFile& file, uint64_t start, uint64_t length) { SetStretch(&file, start, length); }
    fileblockbuf(const fileblockbuf&) = delete;
    fileblockbuf& operator=(const fileblockbuf&) = delete;

    /// Reads another stretch from its start; without a file the buffer is empty.
    void SetStretch(const TFile* file, uint64_t start, uint64_t length);
    const TFile* GetFile() const { return file_; }
    uint64_t GetStart() const { return start_; }
    uint64_t GetLength() const { return length_; }

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* bytes, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    static constexpr size_t kBufferSize = 16 * 1024;

    /// Where in the stretch the next byte to read lies.
    uint64_t Position() const;
    /// Reads at most `count` bytes from `position` of the stretch straight into `bytes`.
    size_t ReadStretch(uint64_t position, char* bytes, size_t count) const;

    const TFile* file_ = nullptr;
    uint64_t start_ = 0;
    uint64_t length_ = 0;
    /// The position in the stretch of the buffer's first byte.
    uint64_t bufferStart_ = 0;
    std::string buffer_;
};

} // namespace quillet
