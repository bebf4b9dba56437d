/*
 * Checks field access, memos, tags and sharing on tables opened through a data dictionary. The
 * fixture writes a definition file, lets the dictionary create the table "T" from it and appends
 * one blank row, which most tests then fill and read back by field name.
 */
#include "fhtool/datadic.h"
#include "platform/file.h"
#include "platform/text.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

class Data4Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The definition has to be written before the dictionary is reset and asked for the table.
        ReplaceFile("DATADIC.INI", "[T]\nf1=NAME|C|10|0\nf2=DAY|D|8|0\nf3=TIME|C|6|0\nf4=COUNT|N|6|0\nf5=NOTE|M|10|0\n"
                                   "f6=SEEN|L|1|0\nk1=Name|NAME|.T.\n");
        dictionary_.Reset(0);
        table_ = dictionary_.Open("T", false, true);
        ASSERT_TRUE(table_.IsOpen());
        table_.AppendBlank();
    }
    // The order of the members matters: they are destroyed from the last to the first, so the
    // table and the dictionary go before the directory that holds their files.
    TScratchHome home_;
    DataDictionary dictionary_;
    Data4 table_;
};

TEST_F(Data4Test, TypedFieldsRoundTrip)
{
    Field4 day = table_.FieldByName("DAY");
    day.SetDate(TDate{2026, 2, 28});
    day.SetDate(TDate{2026, 2, 30});
    // February 2026 has 28 days, so the second date is refused and the first one stays.
    EXPECT_EQ(day.GetDate(), (TDate{2026, 2, 28}));
    table_.FieldByName("TIME").SetTime(TClockTime{{}, 7, 5, 9});
    const TClockTime time = table_.FieldByName("TIME").GetTime();
    EXPECT_EQ(time.hour * 10000 + time.minute * 100 + time.second, 70509);
    EXPECT_EQ(table_.FieldByName("TIME").GetText(), "070509");
    table_.FieldByName("COUNT").SetLong(-42);
    EXPECT_EQ(table_.FieldByName("COUNT").GetLong(), -42);
    // Numbers are stored right-aligned: -42 in a field of width 6 has three spaces before it.
    EXPECT_TRUE(table_.FieldByName("COUNT").EqualsString("   -42"));
    for (const auto& [stored, flag] :
         std::vector<std::pair<const char*, bool>>{{"T", true}, {"y", true}, {"F", false}, {" ", false}}) {
        table_.FieldByName("SEEN").Assign(stored);
        EXPECT_EQ(table_.FieldByName("SEEN").IsTrue(), flag) << stored;
    }
    table_.FieldByName("NAME").Assign("a name that is too long");
    EXPECT_EQ(table_.FieldByName("NAME").GetText(), "a name tha");
    // A cut never splits a character.
    table_.FieldByName("NAME").Assign("abcdefghi\xC3\xA9");
    // The accented letter takes two bytes in UTF-8. Only one would fit into the ten, so the whole
    // letter is dropped and nine remain.
    EXPECT_EQ(table_.FieldByName("NAME").GetText(), "abcdefghi");
}

TEST_F(Data4Test, LargeMemosAndTheirPlaceInTheFile)
{
    std::string big(100'000, 'm');
    // A distinct first byte reveals a location that is off by one, which equal letters would hide.
    big[0] = 'A';
    ASSERT_TRUE(table_.FieldByName("NOTE").WriteMemoBlock(big));
    // The location is checked against the file on disk, so the memo has to be written out first.
    table_.Flush();
    EXPECT_EQ(table_.FieldByName("NOTE").GetText(), big);
    const auto location = table_.FieldByName("NOTE").MemoLocation();
    ASSERT_TRUE(location);
    EXPECT_EQ(location->length, big.size());
    EXPECT_EQ(ReadFile(location->file).substr(location->offset, location->length), big);
    table_.FieldByName("NOTE").Assign("");
    EXPECT_FALSE(table_.FieldByName("NOTE").MemoLocation());
}

TEST_F(Data4Test, SharesATableOpenTwice)
{
    Data4 second = dictionary_.Open("T", false, true);
    EXPECT_TRUE(second.IsBorrowed());
    second.FieldByName("NAME").Assign("shared");
    // Closing a borrowed table leaves the shared one open, together with the change made through
    // it.
    second.Close();
    EXPECT_TRUE(second.IsOpen());
    EXPECT_EQ(table_.FieldByName("NAME").GetText(), "shared");
    table_.SelectTag("Name");
    EXPECT_EQ(table_.Seek("sh"), 0);
    EXPECT_TRUE(table_.KeyStartsWith("sha"));
    table_.GoBottom();
    table_.Skip(1);
    // Behind the last row there is no key, so not even the empty prefix matches.
    EXPECT_FALSE(table_.KeyStartsWith(""));
    // An unknown tag is an error that the context may keep to a result.
    EXPECT_THROW(table_.SelectTag("NoSuchTag"), TDbKitError);
    table_.Context()->reportTagName = false;
    EXPECT_FALSE(table_.SelectTag("NoSuchTag"));
    table_.Seek("shared");
    EXPECT_EQ(table_.CurrentKey(), PadRight("shared", 10));
    EXPECT_THROW(table_.FieldByName("NOSUCH"), TDbKitError);
}

TEST_F(Data4Test, ClosedTablesAnswerWithoutCrashing)
{
    Data4 none;
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.RecordCount(), 0);
    EXPECT_LT(none.Go(1), 0);
    EXPECT_FALSE(none.KeyStartsWith("x"));
    EXPECT_EQ(none.CurrentKey(), "");
}

} // namespace
} // namespace quillet
