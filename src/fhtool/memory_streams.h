#pragma once

#include "fhtool/data4.h"
#include "services/stream_buffers.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

// Streams over blocks of memory and over the memos of a table's memo file.

namespace quillet {

/// Holds the buffer of a memory stream, so that it is built before the stream that uses it.
class hmemstreambase {
protected:
    hmemstreambase() = default;
    explicit hmemstreambase(std::string_view block) : buffer_(block) {}

    hmemstreambuf buffer_;
};

/// Reads a block that it does not own.
class ihmemstream : private hmemstreambase, public std::istream {
public:
    explicit ihmemstream(std::string_view block) : hmemstreambase(block), std::istream(&buffer_) {}
    ihmemstream(const char* block, uint64_t length) : ihmemstream(std::string_view(block, length)) {}
};

/// Writes into a block of its own that grows.
class ohmemstream : private hmemstreambase, public std::ostream {
public:
    ohmemstream() : std::ostream(&buffer_) {}

    /// What was written so far.
    std::string_view View() const { return buffer_.View(); }
    /// Flushes the stream and hands its block, whose length is what was written, to the caller; the stream goes on
    /// with a new one.
    TGlobalBlock TakeBlock();
};

/// Writes into a block of its own that grows, and reads it back.
class hmemstream : private hmemstreambase, public std::iostream {
public:
    hmemstream() : std::iostream(&buffer_) {}

    std::string_view View() const { return buffer_.View(); }
    TGlobalBlock TakeBlock();
};

/// Holds the buffer of a global block stream.
class hglbstreambase {
protected:
    hglbstreambase(const TGlobalBlock& block, uint64_t length) : buffer_(block, length) {}

    hglbstreambuf buffer_;
};

/// Reads the first `length` bytes of a global block, or the whole block when it is shorter.
class ihglbstream : private hglbstreambase, public std::istream {
public:
    ihglbstream(const TGlobalBlock& block, uint64_t length) : hglbstreambase(block, length), std::istream(&buffer_) {}
};

/// Reads a memo straight from the memo file, through a handle of its own: the table says where the memo of the
/// current record lies, and the buffer reads its data.
class memobuf : public fileblockbuf {
public:
    memobuf() = default;
    explicit memobuf(const Field4& field) { Attach(&field); }

    /// Locates the memo of the current record of the memo column, or without one of the column last given. Gives the
    /// offset of the memo's data in the file; 0 when there is no memo, or a negative kit error when it cannot be read,
    /// and then the stream is empty.
    int64_t Attach(const Field4* field = nullptr);
    /// The same, where the caller has located the memo already.
    int64_t Attach(const Field4& field, const TMemoLocation& memo);
    bool IsReady() const { return ready_; }

private:
    std::optional<Field4> field_;
    TFile memoFile_;
    bool ready_ = false;
};

/// Holds the buffer of a memo stream.
class memostreambase {
public:
    int64_t Attach(const Field4* field = nullptr) { return buffer_.Attach(field); }

protected:
    memostreambase() = default;
    explicit memostreambase(const Field4& field) : buffer_(field) {}

    memobuf buffer_;
};

/// Reads one memo.
class imemostream : public memostreambase, public std::istream {
public:
    imemostream() : std::istream(&buffer_) {}
    explicit imemostream(const Field4& field) : memostreambase(field), std::istream(&buffer_) {}

    /// Reads the memo of the column's current record from its start.
    int64_t Attach(const Field4* field = nullptr);
};

} // namespace quillet
