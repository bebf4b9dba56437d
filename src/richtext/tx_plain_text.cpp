/*
 * Delivers the plain text of a native document as one string or through a stream buffer. Opening
 * decodes the document once and lists its text pieces with running offsets; underflow then copies
 * one stretch at a time into the buffer, and a seek only moves the position and empties that
 * buffer. The pieces are views into document_, which must stay unchanged while they are in use.
 */
#include "richtext/tx_plain_text.h"

#include "richtext/tx_format.h"

#include <algorithm>
#include <iterator>

namespace quillet {
namespace {

constexpr std::string_view kBlockEnd(&kTXParagraphEnd, 1);

/// The pieces of the plain text of a decoded document, and their total length.
template <class Add>
void ForEachPiece(const TTXDecodedDocument& decoded, Add add)
{
    for (size_t i = 0; i < decoded.blocks.size(); ++i) {
        const std::string_view text = decoded.blocks[i].text;
        add(text);
        // Keeps the texts of two blocks from running together: "ab" and "cd" give 5 bytes. The
        // last block and empty ones get no extra end.
        if (i + 1 < decoded.blocks.size() && !text.empty() && text.back() != kTXParagraphEnd)
            add(kBlockEnd);
    }
}

} // namespace

void txbuf::Open(std::string document)
{
    // The string is moved into place before decoding, because the pieces point into the member's
    // own storage.
    document_ = std::move(document);
    pieces_.clear();
    total_ = position_ = 0;
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    ForEachPiece(DecodeTXDocument(document_), [this](std::string_view text) {
        if (text.empty())
            return;
        pieces_.push_back({total_, text});
        total_ += text.size();
    });
}

// Finds the last piece that starts at or before the position. With pieces of 5 and 3 bytes,
// position 5 gives the second, and 8, the end, gives null.
const txbuf::TPiece* txbuf::PieceAt(uint64_t position) const
{
    const auto after = std::ranges::upper_bound(pieces_, position, {}, &TPiece::offset);
    if (after == pieces_.begin())
        return nullptr;
    const TPiece& piece = *std::prev(after);
    return position < piece.offset + piece.text.size() ? &piece : nullptr;
}

txbuf::int_type txbuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const TPiece* piece = PieceAt(position_);
    if (!piece)
        return traits_type::eof();
    const std::string_view rest = piece->text.substr(position_ - piece->offset);
    const size_t count = std::min(rest.size(), kFill);
    std::copy_n(rest.data(), count, buffer_.data());
    setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
    // From here position_ stands past the buffered bytes, not at the next byte to read, so seekoff
    // and sync subtract the unread rest.
    position_ += count;
    return traits_type::to_int_type(buffer_[0]);
}

txbuf::pos_type txbuf::seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode)
{
    const auto held = static_cast<off_type>(egptr() - gptr());
    const off_type base = direction == std::ios_base::beg   ? 0
                          : direction == std::ios_base::cur ? static_cast<off_type>(position_) - held
                                                            : static_cast<off_type>(total_);
    const off_type target = base + offset;
    // A refused target leaves position and buffer as they were; the end itself is allowed.
    if (target < 0 || target > static_cast<off_type>(total_))
        return pos_type(off_type(-1));
    position_ = static_cast<uint64_t>(target);
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return pos_type(target);
}

txbuf::pos_type txbuf::seekpos(pos_type position, std::ios_base::openmode mode)
{
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

int txbuf::sync()
{
    position_ -= static_cast<uint64_t>(egptr() - gptr());
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return 0;
}

void txstream::Open(std::istream& source, std::streamoff offset)
{
    // A failure flag left from earlier reading would keep seekg from moving.
    source.clear();
    source.seekg(offset);
    OpenDocument(source ? std::string(std::istreambuf_iterator<char>(source), {}) : std::string());
}

void txstream::OpenDocument(std::string document)
{
    buffer_.Open(std::move(document));
    clear();
}

txfstream::txfstream(const Path& file, uint64_t offset, uint64_t length)
{
    std::string document;
    try {
        const TFile source(file, TFile::Mode::Read);
        const uint64_t size = source.Size();
        // Testing the offset first keeps the subtraction from wrapping. In a file of 100 bytes,
        // offset 90 with length 50 gives 10.
        document.resize(offset < size ? std::min(length, size - offset) : 0);
        document.resize(source.ReadAt(offset, document));
    } catch (const TFileError&) {
        // A file error ends as an empty document, so the stream still opens and its first read
        // meets the end.
        document.clear();
    }
    OpenDocument(std::move(document));
}

std::string PlainTextOf(std::string_view document)
{
    std::string text;
    ForEachPiece(DecodeTXDocument(document), [&text](std::string_view piece) { text += piece; });
    return text;
}

} // namespace quillet
