#include "fhtool/memory_streams.h"
#include "platform/bytes.h"
#include "platform/pstream.h"
#include "platform/text.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

std::string ReadAll(std::istream& stream)
{
    return {std::istreambuf_iterator<char>(stream), {}};
}

TEST(MemoryStreamTest, TakeBlockGivesWhatWasWritten)
{
    ohmemstream out;
    out << "0123456789";
    const TGlobalBlock block = out.TakeBlock();
    EXPECT_EQ(block, "0123456789");
    out << "more";
    EXPECT_EQ(out.View(), "more");

    hmemstream both;
    both << "round trip";
    EXPECT_EQ(ReadAll(both), "round trip");
    EXPECT_EQ(both.TakeBlock(), "round trip");
}

TEST(MemoryStreamTest, ReadsExactlyTheGivenLength)
{
    const std::string block = "abcdefgh";
    ihmemstream in(block.data(), 5);
    EXPECT_EQ(ReadAll(in), "abcde");
    EXPECT_EQ(in.get(), std::istream::traits_type::eof());
    EXPECT_TRUE(in.eof());

    ihglbstream global(block, 3);
    EXPECT_EQ(ReadAll(global), "abc");
}

/// A memo file of 64-byte blocks in which memos can be laid.
class MemoStreamTest : public testing::Test {
protected:
    static constexpr uint32_t kBlockSize = 64;

    /// Lays a memo at the block with a header that claims `length` bytes.
    void Lay(int64_t block, std::string_view data, std::optional<uint32_t> claimed = std::nullopt)
    {
        std::string header(8, '\0');
        StoreBig<uint32_t>(header.data(), 1);
        StoreBig<uint32_t>(header.data() + 4, claimed.value_or(static_cast<uint32_t>(data.size())));
        file_.WriteAt(block * kBlockSize, Concat(header, data));
    }

    TMemoField Field(int64_t block) const
    {
        return [this, block] { return TMemoLocation{&file_, kBlockSize, block}; };
    }

    TScratchDirectory scratch_;
    TFile file_{scratch_ / "MESS.FPT", TFile::Mode::Create};
};

TEST_F(MemoStreamTest, ReadsTheMemoOfTheRecord)
{
    Lay(12, "the memo's bytes");
    Lay(20, "");
    file_.WriteAt(30 * kBlockSize, "tail");

    memobuf buffer(Field(12));
    EXPECT_TRUE(buffer.IsReady());
    EXPECT_EQ(buffer.GetStart(), 776U);
    EXPECT_EQ(buffer.GetLength(), 16U);
    std::istream in(&buffer);
    EXPECT_EQ(ReadAll(in), "the memo's bytes");

    imemostream empty(Field(20));
    EXPECT_EQ(empty.get(), std::istream::traits_type::eof());
    EXPECT_TRUE(empty.eof());
}

TEST_F(MemoStreamTest, AttachingAgainReadsTheCurrentRecord)
{
    Lay(2, "first");
    Lay(4, "second");
    int64_t current = 2;
    imemostream stream([&] { return TMemoLocation{&file_, kBlockSize, current}; });
    EXPECT_EQ(ReadAll(stream), "first");
    current = 4;
    EXPECT_EQ(stream.Attach(), 4 * kBlockSize + 8);
    EXPECT_EQ(ReadAll(stream), "second");
    current = 0;
    EXPECT_EQ(stream.Attach(), 0) << "a record without memo";
    EXPECT_EQ(ReadAll(stream), "");
}

TEST_F(MemoStreamTest, ADamagedMemoReadsAsNothing)
{
    Lay(2, "short", 1000);
    struct Case {
        TMemoLocation memo;
        int64_t result;
    };
    for (const Case& c : {Case{{&file_, kBlockSize, 2}, kMemoDamaged}, Case{{&file_, kBlockSize, 90}, kMemoDamaged},
                          Case{{&file_, 0, 2}, kMemoDamaged}, Case{{&file_, kBlockSize, INT64_MAX}, kMemoDamaged},
                          Case{{nullptr, kBlockSize, 2}, 0}}) {
        imemostream stream([&] { return c.memo; });
        EXPECT_EQ(stream.Attach(), c.result);
        EXPECT_EQ(ReadAll(stream), "");
    }
}

TEST_F(MemoStreamTest, CarriesAPersistentStream)
{
    opstream out;
    out.WriteString("subject");
    out.WriteLong(42);
    Lay(3, out.Bytes());
    memobuf buffer(Field(3));
    ipstream in(buffer, buffer.GetLength());
    in.Skip(4 + 7);
    EXPECT_EQ(in.ReadLong(), 42);
    EXPECT_THROW(in.ReadLong(), TStreamError);
}

} // namespace
} // namespace quillet
