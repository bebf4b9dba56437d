#pragma once

#include "services/stream_buffers.h"

#include <cstdint>
#include <functional>
#include <istream>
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

/// Where the memo of a record lies: the table's memo file, its block size, and the memo's first block (0 or less
/// when the record has none).
struct TMemoLocation {
    const TFile* file = nullptr;
    uint32_t blockSize = 0;
    int64_t block = 0;
};

/// Gives the memo of the current record of the column it stands for. A table's memo column makes one.
using TMemoField = std::function<TMemoLocation()>;

// What Attach gives when the memo cannot be located.
constexpr int64_t kMemoUnreadable = -1;
constexpr int64_t kMemoDamaged = -2;

/// Reads a memo straight from the memo file: its header is read once for each record, its data through the buffer.
class memobuf : public fileblockbuf {
public:
    memobuf() = default;
    explicit memobuf(TMemoField field) { Attach(std::move(field)); }

    /// Locates the memo of the current record of `field`, or without one of the field last given. Gives the offset
    /// of the memo's data in the file, 0 when there is no memo (the stream is empty), or a negative error when the
    /// header cannot be read or promises more than the file holds (the stream is empty too).
    int64_t Attach(TMemoField field = {});
    bool IsReady() const { return ready_; }

private:
    int64_t Locate(const TMemoLocation& memo);

    TMemoField field_;
    bool ready_ = false;
};

/// Holds the buffer of a memo stream.
class memostreambase {
public:
    int64_t Attach(TMemoField field = {}) { return buffer_.Attach(std::move(field)); }

protected:
    memostreambase() = default;
    explicit memostreambase(TMemoField field) : buffer_(std::move(field)) {}

    memobuf buffer_;
};

/// Reads one memo.
class imemostream : public memostreambase, public std::istream {
public:
    imemostream() : std::istream(&buffer_) {}
    explicit imemostream(TMemoField field) : memostreambase(std::move(field)), std::istream(&buffer_) {}

    /// Reads the memo of the field's current record from its start.
    int64_t Attach(TMemoField field = {});
};

} // namespace quillet
