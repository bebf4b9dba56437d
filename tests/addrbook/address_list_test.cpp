/*
 * Checks the row lists behind the address list: filtering by book, sorting by a named order,
 * searching the texts, and moving rows between books. The functions pass record numbers around,
 * and the five rows added by the fixture get the numbers 1 to 5 in the order of its constructor,
 * which the expectations rely on.
 */
#include "addrbook/address_list.h"
#include "address_fixture.h"

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class AddressListTest : public AddressTablesTest {
protected:
    // table_ is initialized before this body runs, on the table that the base class has opened.
    // Book 0 in a listing means every book; the group Team itself has book 0.
    AddressListTest()
    {
        Add("Carol", "zed@example.org", 1, "alpha");
        Add("alice", "Alice <mid@example.org>", 2, "zulu");
        Add("Bob", "abe@example.org", 1, "Phones: 555");
        AddGroup("Team", {});
        Add("Rebuilt", "r@example.org", 1, "", "R");
    }

    void Add(const std::string& name, const std::string& internet, int32_t book, const std::string& notes,
             const char* type = addr::kTypeAddress)
    {
        TAddressRecord record(name);
        record.internet = internet;
        record.bookId = book;
        record.notes = notes;
        record.type = type;
        table_.Add(record);
    }

    TAddressTableBase table_{tables_.addr};
};

TEST_F(AddressListTest, ListsABookInTheChosenOrder)
{
    EXPECT_THAT(ListAddressRows(table_, 0, "Order", true), ElementsAre(4, 2, 3, 1)) << "groups first, no rebuilt rows";
    EXPECT_THAT(ListAddressRows(table_, 0, "Order", false), ElementsAre(1, 3, 2, 4));
    EXPECT_THAT(ListAddressRows(table_, 0, "Order2", true), ElementsAre(4, 3, 2, 1));
    // By notes without regard to case: "alpha", "Phones: 555", "zulu".
    EXPECT_THAT(ListAddressRows(table_, 0, "Order3", true), ElementsAre(4, 1, 3, 2));
    EXPECT_THAT(ListAddressRows(table_, 1, "Bogus", true), ElementsAre(3, 1)) << "an unknown order is by name";
    EXPECT_THAT(ListAddressRows(table_, 9, "Order", true), IsEmpty());
    EXPECT_EQ(AddressListTag("Order2"), "Order2");
    EXPECT_EQ(AddressListTag("order2"), "Order");
}

TEST_F(AddressListTest, FindsRowsByAnyOfTheirTexts)
{
    // The rows are 4, 2, 3, 1. FindAddressRow gives a position in this list, not a record number:
    // "ALICE" is record 2 at position 1.
    const std::vector<int32_t> rows = ListAddressRows(table_, 0, "Order", true);
    EXPECT_EQ(FindAddressRow(table_, rows, "ALICE", 0, true), 1);
    // The start position is itself examined, in both directions.
    EXPECT_EQ(FindAddressRow(table_, rows, "example", 2, true), 2);
    EXPECT_EQ(FindAddressRow(table_, rows, "example", 2, false), 2);
    EXPECT_EQ(FindAddressRow(table_, rows, "example", 1, false), 1);
    EXPECT_EQ(FindAddressRow(table_, rows, "555", 0, true), 2) << "in the notes";
    EXPECT_EQ(FindAddressRow(table_, rows, "nowhere", 0, true), -1);
    EXPECT_EQ(FindAddressRow(table_, rows, "team", 9, true), -1);
}

TEST_F(AddressListTest, MovesRowsBetweenBooks)
{
    const std::string groupKey = Column(4, addr::kBareInternet);
    // Number 99 has no row and is passed over.
    MoveAddressesToBook(table_, {2, 4, 99}, 1);
    EXPECT_THAT(ListAddressRows(table_, 1, "Order", true), ElementsAre(4, 2, 3, 1));
    EXPECT_EQ(Column(4, addr::kBareInternet), groupKey) << "only the book changes";
    ReleaseBookAddresses(table_, 1);
    EXPECT_THAT(ListAddressRows(table_, 1, "Order", true), IsEmpty());
    EXPECT_EQ(table_.Find(5)->bookId, 0) << "rows that no list shows are released too";
    EXPECT_THAT(ListAddressRows(table_, 0, "Order", true), ElementsAre(4, 2, 3, 1));
}

} // namespace
} // namespace quillet
