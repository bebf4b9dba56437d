/*
 * Runs range views over one tag of a seven-row table, once with the tag ascending and once
 * descending. The fixture writes the dictionary text, opens the table through it and fills it. The
 * views move that same table object, so a test calls a view and then reads the code from table_.
 * The expected orders are mirrored by the test parameter.
 */
#include "fhtool/datadic.h"
#include "fhtool/key_range_view.h"
#include "platform/file.h"
#include "platform/text.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;

class KeyRangeViewTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ReplaceFile("DATADIC.INI", Concat("[T]\nf1=CODE|C|6|0\nk1=Code|CODE|.T.|", GetParam() ? "D" : "A", "\n"));
        dictionary_.Reset(0);
        table_ = dictionary_.Open("T", false, true);
        for (const char* code : {"A1", "B1", "B2", "C1", "C2", "C3", "D1"}) {
            table_.AppendBlank();
            table_.FieldByName("CODE").Assign(code);
        }
        table_.Flush();
    }

    std::vector<std::string> Walk(TVDB& view)
    {
        std::vector<std::string> codes;
        // A view answers 0 or less when it has no further record; after a successful step table_
        // already stands on the row to read.
        for (int32_t record = view.First(); record > 0; record = view.Skip(1))
            codes.push_back(table_.FieldByName("CODE").GetText());
        return codes;
    }

    TScratchHome home_;
    DataDictionary dictionary_;
    Data4 table_;
};

TEST_P(KeyRangeViewTest, WalksOneOrTwoPrefixesInTagOrder)
{
    const bool descending = GetParam();
    TVDBData4 one(table_);
    one.SetRange("C", "Code");
    EXPECT_THAT(Walk(one), descending ? ElementsAre("C3", "C2", "C1") : ElementsAre("C1", "C2", "C3"));
    EXPECT_GT(one.Last(), 0);
    EXPECT_EQ(table_.FieldByName("CODE").GetText(), descending ? "C1" : "C3");
    EXPECT_EQ(one.Skip(1), -1);

    TVDBData4 two(table_);
    // Two prefixes are in force, B and D, so the three C rows between them must be left out.
    two.SetHighKey("B");
    two.SetRange("D", "Code");
    EXPECT_THAT(Walk(two), descending ? ElementsAre("D1", "B2", "B1") : ElementsAre("B1", "B2", "D1"));
    // Back across the gap, from the first record of the second range to the last of the first.
    table_.SeekInTag(descending ? "B2" : "D1", "Code");
    // The view steps from where the table stands: ascending, from D1 over C3, C2 and C1 to B2.
    EXPECT_GT(two.Skip(-1), 0);
    EXPECT_EQ(table_.FieldByName("CODE").GetText(), descending ? "D1" : "B2");
    two.Last();
    EXPECT_EQ(table_.FieldByName("CODE").GetText(), descending ? "B1" : "D1");
    EXPECT_EQ(two.Skip(1), -1);

    TVDBData4 none(table_);
    none.SetRange("X", "Code");
    EXPECT_EQ(none.First(), -1);
    EXPECT_EQ(none.GoRecord(99), -1);
}

TEST_P(KeyRangeViewTest, PositionsStayOnItsScale)
{
    TVDBData4 all(table_);
    all.SetRange(nullptr, "Code");
    all.First();
    EXPECT_EQ(all.GetPosition(), 0);
    EXPECT_GT(all.SetPosition(500), 0);
    const int middle = all.GetPosition();
    EXPECT_GT(middle, 100);
    EXPECT_LT(middle, 900);
    // The last character moves one step in tag order, B to C ascending or B to A descending; an
    // empty key has none to move.
    EXPECT_EQ(all.KeyAfter("AB"), GetParam() ? "AA" : "AC");
    EXPECT_EQ(all.KeyAfter(""), "");
}

INSTANTIATE_TEST_SUITE_P(BothOrders, KeyRangeViewTest, ::testing::Bool());

} // namespace
} // namespace quillet
