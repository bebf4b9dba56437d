#pragma once

#include "platform/file.h"

#include <array>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

// The characters of a native document without its formatting: the texts of its blocks one after another, with a
// line feed where a block ends a paragraph that has none. The control bytes of the text (paragraph end, line break,
// rule, picture) are served as they are.

namespace quillet {

/// A read-only stream buffer over the plain text of a document. It holds the document's bytes.
class txbuf : public std::streambuf {
public:
    txbuf() = default;
    explicit txbuf(std::string document) { Open(std::move(document)); }

    /// Replaces the document; what the check refuses after its last whole block is not served.
    void Open(std::string document);
    uint64_t TotalLength() const { return total_; }

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
    int sync() override;

private:
    struct TPiece {
        uint64_t offset; // in the character sequence
        std::string_view text;
    };
    static constexpr size_t kFill = 512;

    const TPiece* PieceAt(uint64_t position) const;

    std::string document_;
    std::vector<TPiece> pieces_;
    uint64_t total_ = 0;
    /// Just past what the get area holds.
    uint64_t position_ = 0;
    std::array<char, kFill> buffer_{};
};

/// An input stream of the plain text of a document that a source stream holds from `offset` to its end.
class txstream : public std::istream {
public:
    txstream() : std::istream(&buffer_) {}
    txstream(std::istream& source, std::streamoff offset) : txstream() { Open(source, offset); }

    void Open(std::istream& source, std::streamoff offset);
    void Close() { buffer_.Open({}); }

protected:
    void OpenDocument(std::string document);

private:
    txbuf buffer_;
};

/// The plain text of a document stored in a file at `offset`, `length` bytes long.
class txfstream : public txstream {
public:
    txfstream(const Path& file, uint64_t offset, uint64_t length);
};

/// The plain text of a document held in memory.
class txhmemstream : public txstream {
public:
    explicit txhmemstream(std::string document) { OpenDocument(std::move(document)); }
};

/// The whole plain text of a document.
std::string PlainTextOf(std::string_view document);

} // namespace quillet
