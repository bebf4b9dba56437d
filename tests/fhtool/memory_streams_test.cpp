/*
 * Writes and reads blocks of memory and memo fields through standard streams. The memo tests fill
 * a table with Append, place it with Go and read the memo of the record it stands on. With a
 * stream that already exists the order is Go, then Attach, then read. Damaged, empty and absent
 * memos all have to read as no bytes.
 */
#include "fhtool/memory_streams.h"
#include "platform/pstream.h"
#include "platform/text.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

// Reads through the stream buffer, which keeps white space but leaves the stream's own eof flag
// unset; that is why tests of eof() call get() first.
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
    // Taking the block empties the stream but leaves it writable, so the next text stands alone.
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

/// A table with a memo column, whose memos the kit lays in blocks of 64 bytes after a header of 512.
class MemoStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(table_.Create(context_, scratch_ / "NOTES", {{"NAME", 'C', 10}, {"BODY", 'M', 10}}, {}), 0);
    }

    void Append(std::string_view name, std::optional<std::string> body)
    {
        ASSERT_EQ(table_.AppendBlank(), 0);
        table_.FieldByName("NAME").Assign(name);
        // No body means that the memo field is never written, which differs from writing an empty
        // memo.
        if (body) {
            ASSERT_TRUE(table_.FieldByName("BODY").WriteMemoBlock(*body));
        }
        ASSERT_EQ(table_.Flush(), 0);
    }

    TScratchDirectory scratch_;
    TDbContext context_;
    Data4 table_;
};

TEST_F(MemoStreamTest, ReadsTheMemoOfTheCurrentRecord)
{
    // 8 header bytes and 248 of data fill blocks 8 to 11, so the next memo begins at block 12.
    Append("first", std::string(248, 'a'));
    Append("second", "the memo's bytes");
    Append("empty", "");
    Append("none", std::nullopt);

    const Field4 body = table_.FieldByName("BODY");
    ASSERT_EQ(table_.Go(2), 0);
    imemostream stream(body);
    EXPECT_EQ(ReadAll(stream), "the memo's bytes");
    // Attach returns the file offset of the memo's data, past the 8 header bytes: 12 * 64 + 8 =
    // 776.
    EXPECT_EQ(stream.Attach(), 12 * 64 + 8);

    ASSERT_EQ(table_.Go(1), 0);
    EXPECT_EQ(stream.Attach(), 8 * 64 + 8) << "attaching again reads the current record";
    EXPECT_EQ(ReadAll(stream), std::string(248, 'a'));

    ASSERT_EQ(table_.Go(3), 0);
    stream.Attach();
    EXPECT_EQ(stream.get(), std::istream::traits_type::eof());
    EXPECT_TRUE(stream.eof());

    ASSERT_EQ(table_.Go(4), 0);
    EXPECT_EQ(stream.Attach(), 0) << "a record without memo";
    EXPECT_EQ(ReadAll(stream), "");

    memobuf unattached;
    EXPECT_EQ(unattached.Attach(), 0);
    EXPECT_FALSE(unattached.IsReady());
}

TEST_F(MemoStreamTest, FollowsTheMemoFileWhenCompressingReplacesIt)
{
    Append("dropped", std::string(300, 'x'));
    Append("kept", "kept memo");
    ASSERT_EQ(table_.Go(2), 0);
    imemostream stream(table_.FieldByName("BODY"));
    EXPECT_EQ(ReadAll(stream), "kept memo");

    ASSERT_EQ(table_.Go(1), 0);
    table_.FieldByName("BODY").Assign("");
    ASSERT_EQ(table_.Flush(), 0);
    ASSERT_EQ(table_.CompressMemo(), 0);
    ASSERT_EQ(table_.Go(2), 0);
    // The stream was opened before the compression, so it has to attach again to find the memo in
    // the new file.
    stream.Attach();
    EXPECT_EQ(ReadAll(stream), "kept memo");
}

TEST_F(MemoStreamTest, ADamagedMemoReadsAsNothing)
{
    Append("first", "a memo");
    // The memo's header now promises more than the file holds.
    TFile(scratch_ / "NOTES.FPT", TFile::Mode::ReadWrite).WriteAt(8 * 64 + 4, "\x7F\0\0\0");
    ASSERT_EQ(table_.Go(1), 0);
    const Field4 body = table_.FieldByName("BODY");
    memobuf buffer;
    // The error code comes from Attach; a stream over the unready buffer then simply finds no
    // data.
    EXPECT_EQ(buffer.Attach(&body), kit::kMemoCorrupt);
    EXPECT_FALSE(buffer.IsReady());
    std::istream stream(&buffer);
    EXPECT_EQ(ReadAll(stream), "");
}

TEST_F(MemoStreamTest, CarriesAPersistentStream)
{
    opstream out;
    out.WriteString("subject");
    out.WriteLong(42);
    Append("stream", std::string(out.Bytes()));
    ASSERT_EQ(table_.Go(1), 0);
    memobuf buffer(table_.FieldByName("BODY"));
    ipstream in(buffer, buffer.GetLength());
    // Skips 11 bytes, the 4 ahead of the text and the 7 letters of "subject", to reach the number.
    in.Skip(4 + 7);
    EXPECT_EQ(in.ReadLong(), 42);
    // The number was the last thing written, so a further read runs past the memo's length and
    // must throw.
    EXPECT_THROW(in.ReadLong(), TStreamError);
}

} // namespace
} // namespace quillet
