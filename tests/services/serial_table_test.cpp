/*
 * Fills tables of tree records, saves and loads them, and checks ids, order, fields and the
 * handling of bad files. A table gives out ids from a counter that is stored with the records, so
 * ids stay unique across sessions. Loading reports Loaded, Missing or Damaged, and a damaged file
 * leaves the records in memory as they were. The last tests look at single records: how they
 * compare, their byte layout and their defaults.
 */
#include "platform/bytes.h"
#include "platform/text.h"
#include "services/serial_table.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using TTreeTable = TSerialTable<TTreeSerialStreamRecord>;

// The id 0 is a placeholder; Add and Insert put the table's next id in its place.
TTreeSerialStreamRecord Record(std::string name, int32_t parent = TTreeSerialStreamRecord::kNoParent)
{
    TTreeSerialStreamRecord record(0, std::move(name));
    record.SetParentID(parent);
    return record;
}

// Lists the ids in the order of the table, which need not be the order of the numbers.
std::vector<int32_t> Ids(const TTreeTable& table)
{
    std::vector<int32_t> ids;
    for (const TTreeSerialStreamRecord& record : table)
        ids.push_back(record.GetID());
    return ids;
}

class SerialTableTest : public testing::Test {
protected:
    TScratchHome home_;
    TScriptedPrompter prompter_;
};

TEST_F(SerialTableTest, IdsAreNeverGivenTwice)
{
    TTreeTable table;
    EXPECT_EQ(table.begin(), table.end());
    EXPECT_EQ(table.Add(Record("a")), 1);
    EXPECT_EQ(table.Add(Record("b")), 2);
    EXPECT_EQ(table.Add(Record("c")), 3);
    EXPECT_TRUE(table.Remove(3));
    EXPECT_FALSE(table.Remove(3));
    EXPECT_EQ(table.Add(Record("d")), 4) << "not the id of the record removed";
    // The position is 0, but the id is still the next one, 5: place and id do not depend on each
    // other.
    EXPECT_EQ(table.Insert(0, Record("first")), 5);
    EXPECT_THAT(Ids(table), ElementsAre(5, 1, 2, 4));

    TTreeSerialStreamRecord placed(10, "placed");
    table.Put(placed);
    placed.SetName("again");
    // Put keeps the id the record brings. The second call finds 10 taken and replaces that record,
    // so the count is 4 + 1 = 5.
    table.Put(placed);
    EXPECT_EQ(table.Find(10)->GetName(), "again");
    EXPECT_EQ(table.GetCount(), 5U);
    // Putting id 10 moved the counter up from 5, so the next id is 11 and cannot meet it later.
    EXPECT_EQ(table.Add(Record("after")), 11);

    ASSERT_TRUE(table.SaveToFile("ids.dat"));
    TTreeTable loaded;
    ASSERT_EQ(loaded.LoadFromFile("ids.dat"), LoadResult::Loaded);
    // The highest id left is now 10. A counter worked out from the records would give 11 again.
    loaded.Remove(11);
    EXPECT_EQ(loaded.Add(Record("later")), 12) << "the last id given is kept in the file";
}

TEST_F(SerialTableTest, SavesAndLoadsRecordsInTheirOrder)
{
    TTreeTable table;
    const int32_t parent = table.Add(Record("Parent"));
    TTreeSerialStreamRecord child = Record("Child — ünïcode", parent);
    // These values differ from a new record's defaults, so a field lost in the file would show.
    child.SetExpanded(false);
    child.SetValue(-7);
    const int32_t childId = table.Add(child);
    // Puts the child ahead of its parent, so the file names a parent that has not been read yet.
    table.Move(1, 0);
    ASSERT_TRUE(table.SaveToFile("tree.dat"));

    TTreeTable loaded;
    ASSERT_EQ(loaded.LoadFromFile("tree.dat"), LoadResult::Loaded);
    EXPECT_THAT(Ids(loaded), ElementsAre(childId, parent));
    const TTreeSerialStreamRecord& back = *loaded.Find(childId);
    EXPECT_EQ(back.GetName(), "Child — ünïcode");
    EXPECT_EQ(back.GetParentID(), parent);
    EXPECT_FALSE(back.IsExpanded());
    EXPECT_EQ(back.GetValue(), -7);
    EXPECT_EQ(loaded.Find(parent)->GetParentID(), TTreeSerialStreamRecord::kNoParent);
    EXPECT_EQ(loaded.Find(999), nullptr);

    const TTreeTable copy(loaded);
    // The copy has records of its own at other addresses, with equal contents.
    EXPECT_NE(&copy.At(0), &loaded.At(0));
    EXPECT_EQ(copy.At(0).GetName(), loaded.At(0).GetName());
}

TEST_F(SerialTableTest, ADamagedFileIsSetAsideAndTheTableKept)
{
    TTreeTable table;
    table.Add(Record("kept"));
    ASSERT_TRUE(table.SaveToFile("fc.dat"));
    const std::string good = ReadFile(home_ / "fc.dat");

    // Three kinds of damage: a file cut in half, one byte changed at position 20 with the length
    // kept, and a text that was never a table.
    for (const std::string& damaged :
         {good.substr(0, good.size() / 2), Concat(good.substr(0, 20), "X", good.substr(21)), std::string("junk")}) {
        home_.Write("fc.dat", damaged);
        TTreeTable other;
        other.Add(Record("mine"));
        // A failed load must not leave a half-filled table, hence the record put in beforehand and
        // checked below.
        EXPECT_EQ(other.LoadFromFile("fc.dat"), LoadResult::Damaged);
        EXPECT_THAT(Ids(other), ElementsAre(1)) << "the records stay as they were";
        EXPECT_EQ(other.At(0).GetName(), "mine");
        EXPECT_THAT(prompter_.TakeTexts(), ElementsAre(HasSubstr("cannot be read")));
        EXPECT_FALSE(FileExists(home_ / "fc.dat"));
        // The bad file has been moved away, so its name is free and saving works as usual.
        ASSERT_TRUE(other.SaveToFile("fc.dat"));
    }
    EXPECT_EQ(ReadFile(home_ / "fc.dat.damaged"), good.substr(0, good.size() / 2)) << "no damaged copy is overwritten";
    // The first copy keeps the plain name and later ones get a number, so this third one ends in
    // "-3".
    EXPECT_EQ(ReadFile(home_ / "fc.dat.damaged-3"), "junk");

    TTreeTable none;
    // A file that is not there is no damage: nothing is set aside and the user is not bothered.
    EXPECT_EQ(none.LoadFromFile("missing.dat"), LoadResult::Missing);
    EXPECT_TRUE(prompter_.TakeTexts().empty());
}

TEST_F(SerialTableTest, AFailedSaveKeepsTheOldFile)
{
    TTreeTable table;
    table.Add(Record("old"));
    ASSERT_TRUE(table.SaveToFile("acc.dat"));
    const std::string before = ReadFile(home_ / "acc.dat");
    table.Add(Record("new"));
    {
        // Saving fails until the end of this block; the old file must then still hold the same
        // bytes, without the record "new".
        const TFullDisk full;
        EXPECT_FALSE(table.SaveToFile("acc.dat"));
    }
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre(HasSubstr("was not saved")));
    EXPECT_EQ(ReadFile(home_ / "acc.dat"), before);
}

TEST(SerialRecordTest, RecordsCompareByIdAlone)
{
    EXPECT_EQ(TSerialStreamRecord(4, "one"), TSerialStreamRecord(4, "other"));
    // Ids are compared as signed numbers, so -1 comes before 0.
    EXPECT_LT(TSerialStreamRecord(-1), TSerialStreamRecord(0));
    EXPECT_NE(TSerialStreamRecord(1, "same"), TSerialStreamRecord(2, "same"));
}

TEST(SerialRecordTest, TheBasePartLeadsWithItsVersion)
{
    TSerialStreamRecord record(42, "name");
    record.SetValue(9);
    opstream out;
    record.Write(out);
    const std::string bytes(out.Bytes());
    // The first four bytes are the version, 2, in little-endian order; the id and the other fields
    // follow.
    EXPECT_EQ(LoadLittle<int32_t>(bytes.data()), 2);

    ipstream in(bytes);
    TSerialStreamRecord read;
    read.Read(in, 1);
    EXPECT_EQ(read.GetID(), 42);
    EXPECT_EQ(read.GetName(), "name");
    EXPECT_EQ(read.GetValue(), 9);
    // Nothing is left over, so reading takes exactly the bytes that writing made.
    EXPECT_EQ(in.Remaining(), 0U);

    // A stream without versions has none before the base fields.
    const std::string old = bytes.substr(4);
    ipstream oldIn(old);
    // Tells the reader that no version number leads the fields. Otherwise it would take the first
    // four bytes, the id 42, for one.
    oldIn.SetVersion(0);
    TSerialStreamRecord oldRead;
    oldRead.Read(oldIn, 0);
    EXPECT_EQ(oldRead.GetID(), 42);
    EXPECT_EQ(oldIn.Remaining(), 0U);

    std::string newer = bytes;
    // Raises the version from 2 to 3. Reading throws, as a layout from the future cannot be read
    // by guesswork.
    StoreLittle<int32_t>(newer.data(), 3);
    ipstream newerIn(newer);
    EXPECT_THROW(read.Read(newerIn, 1), TStreamError);
}

TEST(SerialRecordTest, ATreeRecordStartsAtTheTopAndExpanded)
{
    const TTreeSerialStreamRecord record(5);
    EXPECT_EQ(record.GetID(), 5);
    // A parent of -1 puts the record at the top level; the same number in the image fields below
    // is their default.
    EXPECT_EQ(record.GetParentID(), -1);
    EXPECT_TRUE(record.IsExpanded());
    EXPECT_TRUE(record.CanMove());
    EXPECT_TRUE(record.CanAdopt());
    EXPECT_EQ(record.GetTreeImage(), -1);
    EXPECT_EQ(record.GetTreeSelectedImage(), -1);
}

} // namespace
} // namespace quillet
