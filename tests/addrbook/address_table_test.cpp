/*
 * Checks the address table underneath groups, lists and importers: how IDs are given, which
 * derived columns a write fills, how rows are found, and in what order the iterator walks them.
 * Several table objects may work on the same open table, as AddRow makes its own for each call.
 * Find loads a row into the object's buffer, which Buffer then shows.
 */
#include "addrbook/address_table.h"
#include "address_fixture.h"

namespace quillet {
namespace {

using ::testing::ElementsAre;

using AddressTableTest = AddressTablesTest;

TEST_F(AddressTableTest, GivesNewIdsThatNoRowEverHad)
{
    // The first ID is padded with blanks and later ones with zeros, so code that compares IDs must
    // take them as the column holds them.
    EXPECT_EQ(AddRow("Ann", "ann@example.org"), "       1");
    EXPECT_EQ(AddRow("Bob", "bob@example.org"), "00000002");
    const std::string third = AddRow("Cy", "cy@example.org");
    EXPECT_EQ(third, "00000003");

    // The highest row goes: a group or queued message that names it must not reach the next new address.
    TAddressTableBase table(tables_.addr);
    table.Remove(3);
    const std::string fourth = AddRow("Dee", "dee@example.org");
    EXPECT_EQ(fourth, "00000004");
    EXPECT_EQ(tables_.addr.RecordCount(), 3) << "the deleted row is reused, under a new ID";

    table.Remove(1);
    table.Remove(2);
    table.Remove(3);
    EXPECT_EQ(AddRow("Eve", "eve@example.org"), "00000005") << "all rows deleted";

    // Packing forgets the deleted rows; the IDs they had stay given.
    tables_.addr.Pack();
    table.Remove(1);
    tables_.addr.Pack();
    // The table is empty by now, so the number cannot come from the rows left in it: five IDs were
    // given before, and the next is 6.
    EXPECT_EQ(AddRow("Fay", "fay@example.org"), "00000006");
    EXPECT_EQ(table.GetNewId(), 7);
}

TEST_F(AddressTableTest, WritesTheColumnsThatOthersSeekBy)
{
    TAddressTableBase table(tables_.addr);
    TAddressRecord record("José Núñez");
    record.internet = "**José <jose@example.org>";
    // The 19 letters and the two bytes of "é" make 21, one more than the column holds, so the key
    // ends before the "é".
    record.notes = std::string(19, 'n') + "éz";
    record.bookId = 7;
    record.workPhone = "  555 ";
    const int32_t number = table.Add(record);
    ASSERT_EQ(number, 1);
    EXPECT_EQ(Column(number, addr::kInternet), "José <jose@example.org>");
    EXPECT_EQ(Column(number, addr::kBareInternet), "jose@example.org");
    EXPECT_EQ(Column(number, addr::kNotesKey), std::string(19, 'n')) << "the column's 20 bytes, no character split";
    // Reads the current row, which the Column call above has moved to.
    EXPECT_EQ(tables_.addr.FieldByName(addr::kBookId).GetLong(), 7);
    // A result of 0 means found. The key is built from the bare address, so another display name
    // still leads to José's row.
    EXPECT_EQ(tables_.addr.SeekInTag(BareAddressKey("Other Name <jose@example.org>"), addr::kTagBareAddress), 0);

    TAddressRecord read;
    ASSERT_TRUE(table.FindInto(number, read));
    EXPECT_EQ(read.GetID(), number);
    EXPECT_EQ(read.realName, "José Núñez");
    EXPECT_EQ(read.workPhone, "555") << "texts are read trimmed";
    EXPECT_EQ(read.bookId, 7);

    // Writing again updates the same row.
    read.realName = "José";
    read.notes = std::string(20, 'x');
    EXPECT_EQ(table.WriteRecord(read), number);
    EXPECT_EQ(tables_.addr.RecordCount(), 1);
    EXPECT_EQ(Column(number, addr::kNotesKey), std::string(20, 'x'));
    EXPECT_EQ(Column(number, addr::kId), "       1") << "an update keeps the ID";
}

TEST_F(AddressTableTest, FindsOnlyRowsThatExist)
{
    TAddressTableBase table(tables_.addr);
    AddRow("Ann", "ann@example.org");
    ASSERT_NE(table.Find(1), nullptr);
    // With one row stored, these are zero, a negative number and the first number past the end.
    for (const int32_t number : {0, -1, 2}) {
        EXPECT_EQ(table.Find(number), nullptr) << number;
        EXPECT_EQ(table.Buffer().realName, "Ann") << "the buffer is left as it was";
        TAddressRecord record;
        EXPECT_FALSE(table.FindInto(number, record));
    }
    EXPECT_EQ(table.NewRecord("Named"), 2);
    EXPECT_EQ(table.Find(2)->type, addr::kTypeAddress);
}

TEST(AddressRecord, NamesItselfForLists)
{
    TAddressRecord group("Team");
    group.type = addr::kTypeGroup;
    EXPECT_EQ(group.GetName(), "*Team");
    TAddressRecord unnamed;
    unnamed.internet = "x@example.org";
    EXPECT_EQ(unnamed.GetName(), "x@example.org");
    EXPECT_EQ(unnamed.SetName("Xena"), "Xena");
    unnamed.SetID(42);
    EXPECT_EQ(unnamed.GetIDText(6), "    42");
}

TEST_F(AddressTableTest, IteratesGroupsBeforeAddressesByName)
{
    AddRow("carol", "c@example.org");
    AddRow("Alice", "a@example.org");
    AddGroup("Zeta", {});
    AddGroup("beta", {});
    AddRow("Bob", "b@example.org");
    TAddressTableBase table(tables_.addr);
    table.Remove(5);

    // The first character of the start key picks the type and keeps the walk within it, "1" for
    // groups and "2" for addresses; the rest is where the names begin. "2C" therefore skips Alice
    // and starts at carol.
    const auto walk = [&](std::string startKey) {
        std::vector<std::string> names;
        for (TAddressTableBaseIterator it(table, std::move(startKey)); it.IsValid(); it.Next())
            names.push_back(it.Current().GetName());
        return names;
    };
    EXPECT_THAT(walk(""), ElementsAre("*beta", "*Zeta", "Alice", "carol"));
    EXPECT_THAT(walk("1"), ElementsAre("*beta", "*Zeta"));
    EXPECT_THAT(walk("2C"), ElementsAre("carol"));
    EXPECT_TRUE(walk("3").empty());

    // Bob's row is deleted, so Next goes from Alice straight to carol.
    TAddressTableBaseIterator it(table, "2");
    it.Next();
    EXPECT_EQ(it.Current().realName, "carol");
    it.Prev();
    EXPECT_EQ(it.Current().realName, "Alice");
}

} // namespace
} // namespace quillet
