#pragma once

#include "fhtool/data4.h"
#include "fhtool/memory_streams.h"
#include "platform/pstream.h"

#include <cstdint>
#include <optional>

// The persistent streams that carry a BODY memo of the message table.

namespace quillet {

/// A persistent output stream into a block that grows with what is written.
class ohmempstream : public opstream {
public:
    /// The block written; its length is what was written.
    std::string TakeBlock() { return opstream::TakeBlock(); }
};

/// Holds the memo buffer of an `impstream`, so that it is built before the stream reads through it.
class mpbase {
protected:
    explicit mpbase(const Field4& field);

    memobuf memo_;
    std::optional<TMemoLocation> location_;
};

/// Reads the memo of a table's current record in place, from the memo file. Bodies read from it with deferred
/// loading stay in the file, as references to where their bytes lie.
class impstream : private mpbase, public ipstream {
public:
    impstream(const Field4& field, bool loadAtOnce);

    bool HasMemo() const { return location_.has_value() && location_->length > 0; }
    bool DefersBodies() const { return !loadAtOnce_; }
    /// The memo file, or empty when bodies are loaded at once.
    Path GetFile() const;
    /// Where in the memo file the stream stands; -1 when bodies are loaded at once.
    int64_t GetFileOffset() const;

private:
    bool loadAtOnce_;
};

} // namespace quillet
