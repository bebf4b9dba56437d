/*
 * Exercises stream buffers over memory blocks and over a stretch of a file, through the standard
 * stream classes laid on top of them. Expected results come from a repeatable byte pattern, from
 * plain substrings and, for mixed use, from a std::stringstream given the same operations. The
 * file tests share a fixture that writes a 100,000-byte file; positions in a stream count from the
 * start of its stretch, not of the file.
 */
#include "platform/text.h"
#include "services/stream_buffers.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <istream>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>

namespace quillet {
namespace {

// Since 7 and 26 share no factor, the text runs through all 26 letters (a, h, o, v, c, ...) before
// it repeats, so a read that is off by a few bytes does not match.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i * 7 % 26);
    return bytes;
}

std::string ReadAll(std::istream& stream)
{
    return {std::istreambuf_iterator<char>(stream), {}};
}

TEST(GlobalBlockTest, IsZeroFilledOrNothing)
{
    std::optional<TGlobalBlock> block = AllocGlobalBlock(40);
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, std::string(40, '\0'));
    ReleaseGlobalBlock(*block);
    EXPECT_TRUE(block->empty());
    EXPECT_FALSE(AllocGlobalBlock(std::numeric_limits<uint64_t>::max()));
}

TEST(MemoryStreamBufferTest, GrowsAndHandsOverWhatWasWritten)
{
    hmemstreambuf buffer;
    std::ostream out(&buffer);
    const std::string bytes = Pattern(100'000);
    // Three ways of writing, a single formatted character, one large block and 300 single puts,
    // add up to 1 + 100,000 + 300 = 100,301 bytes.
    out << 'x';
    out.write(bytes.data(), std::ssize(bytes));
    for (int i = 0; i < 300; ++i)
        out.put('y');
    EXPECT_TRUE(out);
    EXPECT_EQ(buffer.View().size(), 100'301U);

    const TGlobalBlock block = buffer.TakeBlock();
    EXPECT_EQ(block, Concat("x", bytes, std::string(300, 'y')));
    EXPECT_TRUE(buffer.View().empty()) << "a new block begins";
    out << "next";
    EXPECT_EQ(buffer.TakeBlock(), "next");
}

TEST(MemoryStreamBufferTest, ReadsBackAndSeeksWithinWhatWasWritten)
{
    hmemstreambuf buffer;
    std::iostream stream(&buffer);
    stream << "hello world";
    EXPECT_EQ(ReadAll(stream), "hello world");
    stream.clear();
    stream.seekg(6);
    EXPECT_EQ(ReadAll(stream), "world");
    stream.clear();
    stream.seekp(0);
    stream << "J";
    EXPECT_EQ(buffer.View(), "Jello world") << "overwriting keeps the length";
    // The text has 11 characters, so position 12 is one beyond its end.
    EXPECT_EQ(stream.seekg(12).fail(), true) << "no seeking past the end";
}

TEST(MemoryStreamBufferTest, ReadsABorrowedBlockAndNeverWritesIt)
{
    const std::string block = "borrowed";
    hmemstreambuf buffer(std::string_view(block).substr(0, 6));
    std::iostream stream(&buffer);
    stream << "x";
    EXPECT_TRUE(stream.bad());
    stream.clear();
    EXPECT_EQ(ReadAll(stream), "borrow");
    EXPECT_EQ(block, "borrowed");

    hglbstreambuf cut(block, 100);
    std::istream whole(&cut);
    EXPECT_EQ(ReadAll(whole), "borrowed") << "a length past the block ends with it";
}

class FileBlockBufferTest : public testing::Test {
protected:
    FileBlockBufferTest() : bytes_(Pattern(100'000)), file_(scratch_.Write("data", bytes_), TFile::Mode::Read) {}

    // Members are built in this order, which the constructor needs: the directory and the bytes
    // must exist before the file is written from them and opened.
    TScratchDirectory scratch_;
    std::string bytes_;
    TFile file_;
};

TEST_F(FileBlockBufferTest, ReadsExactlyItsStretch)
{
    for (const auto& [start, length] : {std::pair<uint64_t, uint64_t>{0, 0}, {5, 3}, {1000, 40'000}, {0, 100'000}}) {
        fileblockbuf buffer(file_, start, length);
        std::istream stream(&buffer);
        EXPECT_EQ(ReadAll(stream), bytes_.substr(start, length)) << start << "+" << length;
    }
    fileblockbuf big(file_, 10, 60'000);
    std::string read(60'000, '\0');
    EXPECT_EQ(big.sgetn(read.data(), 70'000), 60'000) << "a long read stops at the end";
    EXPECT_EQ(read, bytes_.substr(10, 60'000));
}

TEST_F(FileBlockBufferTest, EndsWhereTheFileEnds)
{
    // The stretch claims 500 bytes from 99,990, but the file has only 10 left, and those are all
    // that may be read.
    fileblockbuf buffer(file_, 99'990, 500);
    std::istream stream(&buffer);
    EXPECT_EQ(ReadAll(stream), bytes_.substr(99'990));
}

TEST(MemoryStreamBufferTest, AgreesWithAStringStreamUnderMixedUse)
{
    std::mt19937 random(5);
    hmemstreambuf buffer;
    std::iostream ours(&buffer);
    std::stringstream model;
    for (int step = 0; step < 3000; ++step) {
        // The model's length bounds the seeks, which pick from 0 to length inclusive; anything
        // further would fail and end the run at the good() check.
        const auto length = static_cast<int64_t>(model.str().size());
        switch (random() % 4) {
        case 0: {
            const std::string bytes = Pattern(random() % 700);
            ours.write(bytes.data(), std::ssize(bytes));
            model.write(bytes.data(), std::ssize(bytes));
            break;
        }
        case 1: {
            std::string mine(random() % 500, '\0');
            std::string theirs(mine.size(), '\0');
            ours.read(mine.data(), std::ssize(mine));
            model.read(theirs.data(), std::ssize(theirs));
            ASSERT_EQ(ours.gcount(), model.gcount());
            ASSERT_EQ(mine, theirs);
            // A read that runs short sets the eof and fail bits on both streams; left in place,
            // they would make the next write or seek do nothing.
            ours.clear();
            model.clear();
            break;
        }
        case 2: {
            const int64_t at = length == 0 ? 0 : random() % (length + 1);
            ours.seekg(at);
            model.seekg(at);
            break;
        }
        default: {
            const int64_t at = length == 0 ? 0 : random() % (length + 1);
            ours.seekp(at);
            model.seekp(at);
        }
        }
        ASSERT_TRUE(ours.good());
        ASSERT_EQ(ours.tellg(), model.tellg());
        ASSERT_EQ(ours.tellp(), model.tellp());
    }
    EXPECT_EQ(buffer.View(), model.str());
}

TEST_F(FileBlockBufferTest, SeeksWithinItsStretch)
{
    fileblockbuf buffer(file_, 100, 50'000);
    std::istream stream(&buffer);
    char first[4] = {};
    // Four bytes read and two skipped leave position 6, which is file byte 100 + 6 = 106; in the
    // same way 30,000 is byte 30,100 and the last position, 49,999, is byte 50,099.
    stream.read(first, 4);
    stream.seekg(2, std::ios_base::cur);
    EXPECT_EQ(stream.get(), bytes_[106]);
    stream.seekg(30'000);
    EXPECT_EQ(stream.get(), bytes_[30'100]);
    stream.seekg(-1, std::ios_base::end);
    EXPECT_EQ(stream.get(), bytes_[50'099]);
    EXPECT_EQ(stream.get(), std::istream::traits_type::eof());
    stream.clear();
    EXPECT_TRUE(stream.seekg(50'001).fail());

    buffer.SetStretch(nullptr, 0, 10);
    stream.clear();
    EXPECT_EQ(ReadAll(stream), "");
}

TEST_F(FileBlockBufferTest, RandomReadsAndSeeksAgreeWithTheBytes)
{
    std::mt19937 random(11);
    const uint64_t start = 777;
    const uint64_t length = 90'000;
    fileblockbuf buffer(file_, start, length);
    std::istream stream(&buffer);
    uint64_t at = 0;
    for (int step = 0; step < 2000; ++step) {
        if (random() % 3 == 0) {
            at = random() % (length + 1);
            stream.seekg(static_cast<std::streamoff>(at));
        } else {
            const uint64_t wanted = random() % (random() % 5 == 0 ? 40'000 : 300);
            std::string read(wanted, '\0');
            stream.read(read.data(), std::ssize(read));
            read.resize(static_cast<size_t>(stream.gcount()));
            ASSERT_EQ(read, bytes_.substr(start + at, std::min(wanted, length - at)));
            at += read.size();
            // tellg() gives -1 on a failed stream, so the flags of a read cut short go before the
            // position is compared. With at = 89,900 and 300 wanted, 100 bytes arrive and at
            // becomes 90,000.
            stream.clear();
        }
        ASSERT_EQ(static_cast<uint64_t>(stream.tellg()), at);
    }
}

} // namespace
} // namespace quillet
