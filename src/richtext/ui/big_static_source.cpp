/*
 * Reads single paragraphs of a stream by byte position, so that a caller need not hold the whole
 * text. A paragraph is found by searching backwards to the line feed before the position, then
 * read forwards as one line. The methods share the stream's read position and error state, so a
 * paragraph read clears the state and seeks before it reads.
 */
#include "platform/text.h"
#include "richtext/ui/big_static.h"

#include <algorithm>
#include <fstream>

namespace quillet {
namespace {

constexpr size_t kBackChunk = 4096;
constexpr char kEndOfFile = 26;

} // namespace

// The text the viewer shows, read in lines and paragraphs from a stream.

int64_t TBigStaticData::Size()
{
    if (!stream_)
        return 0;
    // A stream that has met its end gives no position, so the state is cleared first; the old read
    // position is put back afterwards.
    stream_->clear();
    const auto here = stream_->tellg();
    stream_->seekg(0, std::ios_base::end);
    const auto size = stream_->tellg();
    stream_->seekg(here);
    return size < 0 ? 0 : static_cast<int64_t>(size);
}

int64_t TBigStaticData::Tell()
{
    return stream_ ? static_cast<int64_t>(stream_->tellg()) : 0;
}

int64_t TBigStaticData::Seek(int64_t offset, std::ios_base::seekdir direction)
{
    if (!stream_)
        return 0;
    stream_->seekg(offset, direction);
    return Tell();
}

bool TBigStaticData::Fail() const
{
    return !stream_ || stream_->fail();
}

void TBigStaticData::Clear()
{
    if (stream_)
        stream_->clear();
}

int TBigStaticData::Peek()
{
    if (!stream_)
        return -1;
    const auto c = stream_->peek();
    return c == std::char_traits<char>::eof() ? -1 : c;
}

size_t TBigStaticData::ReadLine(std::string& text)
{
    text.clear();
    if (!stream_)
        return 0;
    std::getline(*stream_, text);
    while (!text.empty() && text.back() == '\r')
        text.pop_back();
    while (!text.empty() && text.back() == kEndOfFile)
        text.pop_back();
    return text.size();
}

int64_t TBigStaticData::ReadParagraph(std::string& text, int64_t& end, int64_t position)
{
    text.clear();
    if (position < 0 || !IsOpen())
        return -1;
    Clear();
    Seek(position, std::ios_base::beg);
    if (Fail())
        return -1;
    // The paragraph starts behind the last line feed before the position; the bytes are searched a chunk at a
    // time, backwards.
    int64_t start = 0;
    std::string chunk;
    // The bytes searched stop short of the position, so a position on a line feed belongs to the
    // paragraph that feed ends. In "ab\ncd", position 4 finds the feed at 2 and starts at 3;
    // position 2 finds none and starts at 0.
    for (int64_t stop = position; stop > 0 && start == 0;) {
        const int64_t from = std::max<int64_t>(0, stop - static_cast<int64_t>(kBackChunk));
        chunk.resize(static_cast<size_t>(stop - from));
        Seek(from, std::ios_base::beg);
        stream_->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (stream_->gcount() != static_cast<std::streamsize>(chunk.size())) {
            Clear();
            break;
        }
        const size_t found = chunk.rfind('\n');
        if (found != std::string::npos)
            start = from + static_cast<int64_t>(found) + 1;
        stop = from;
    }
    Clear();
    Seek(start, std::ios_base::beg);
    ReadLine(text);
    end = stream_->fail() ? -1 : Tell();
    // A last line without a line feed runs into the end of the stream, where Tell gives -1. The
    // end then counts a line feed that is not there: "cd" at 3 ends at 3 + 2 + 1 = 6.
    if (end < 0) {
        Clear();
        end = start + static_cast<int64_t>(text.size()) + 1;
    }
    return start;
}

TBigStaticFileData::TBigStaticFileData(std::string_view fileName)
{
    const std::string_view name = Trim(fileName);
    // Binary mode keeps stream offsets equal to bytes of the file.
    if (!name.empty())
        SetStream(std::make_unique<std::ifstream>(std::string(name), std::ios_base::binary));
}

bool TBigStaticFileData::IsOpen() const
{
    // The stream object exists even when the file could not be opened, so the file itself is
    // asked.
    const auto* file = dynamic_cast<const std::ifstream*>(stream_.get());
    return file && file->is_open();
}

} // namespace quillet
