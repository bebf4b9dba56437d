/*
 * Builds tables of filing cabinets, changes them, and checks their codes, their order in the tree
 * and their file, fc.dat. Cabinets are found by code, while names and order keys can change. Save
 * writes at once; RequestSave only marks the table as changed, and the write follows when a batch
 * object goes out of scope or the event loop turns. Cases that touch the file declare the scratch
 * home before the table, so that the home is destroyed after it.
 */
#include "store/filing_cabinet.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

namespace quillet {
namespace {

TEST(FilingCabinets, SystemCabinetsAreMadeOnceAndRestored)
{
    const TScratchHome home;
    TFilingCabinetTable table;
    table.AddSystemCabinets();
    ASSERT_EQ(table.GetCount(), 6u);
    const std::tuple<std::string_view, std::string_view, std::string_view> expected[] = {
        {"TRSH", "Trash", "0"}, {"SPAM", "Spam", "1"},   {"_ALL", "All", "2"},
        {"SENT", "Sent", "3"},  {"_OUT", "OutBox", "4"}, {"__IN", "InBox", "5"},
    };
    for (const auto& [code, name, key] : expected) {
        const TFilingCabinet* cabinet = table.FindByCode(code);
        ASSERT_NE(cabinet, nullptr) << code;
        EXPECT_EQ(cabinet->GetName(), name);
        EXPECT_EQ(cabinet->GetOrderKey(), key);
        EXPECT_EQ(cabinet->GetParentID(), -1);
        EXPECT_TRUE(cabinet->IsSystemCabinet());
    }
    table.FindByCode("SPAM")->SetName("Junk");
    table.FindByCode("SPAM")->SetOrderKey("A");
    // The second call finds the six cabinets by their codes, so it adds none and puts back the
    // name and order key changed above.
    table.AddSystemCabinets();
    EXPECT_EQ(table.GetCount(), 6u);
    // The blank at the end of the code is ignored in the lookup.
    EXPECT_EQ(table.FindByCode("SPAM ")->GetName(), "Spam");
    EXPECT_EQ(table.FindByCode("SPAM")->GetOrderKey(), "1");
}

TEST(FilingCabinets, UserCabinetsGetCodesOfTheirOwnAndSurviveTheFile)
{
    const TScratchHome home;
    TFilingCabinetTable table;
    table.AddSystemCabinets();
    TFilingCabinet& work = table.AddCabinet("Work");
    // work is a reference into the table and is used again after this second addition, so adding a
    // cabinet must not move the ones already there.
    TFilingCabinet& child = table.AddCabinet("Projects", work.GetID());
    EXPECT_NE(work.GetCode(), child.GetCode());
    EXPECT_EQ(work.GetCode().size(), kCabinetCodeLength);
    EXPECT_FALSE(work.IsSystemCabinet());
    // NewCode only proposes a code: no cabinet holds it until one is added.
    EXPECT_EQ(table.FindByCode(table.NewCode()), nullptr);
    // A negative count is stored as 0.
    child.SetUnreadCount(-3);
    EXPECT_EQ(child.GetUnreadCount(), 0);
    child.SetUnreadCount(5);
    child.SetHighlight(true);
    ASSERT_TRUE(table.Save());

    TFilingCabinetTable loaded;
    ASSERT_EQ(loaded.Load(), LoadResult::Loaded);
    const TFilingCabinet* read = loaded.FindByCode(child.GetCode());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), "Projects");
    EXPECT_EQ(read->GetParentID(), work.GetID());
    EXPECT_EQ(read->GetUnreadCount(), 5);
    EXPECT_TRUE(read->IsHighlighted());
    EXPECT_EQ(read->GetOrderKey(), "A");
    EXPECT_LT(loaded.FindByCode("TRSH")->GetValue(), read->GetValue());
    // Parent and child have the same value: it depends on the kind of cabinet and its key, not on
    // the depth in the tree.
    EXPECT_EQ(read->GetValue(), loaded.FindByCode(work.GetCode())->GetValue());
}

TEST(FilingCabinets, TheTreeOrderPutsTheInBoxFirstAndTheUsersCabinetsLast)
{
    TFilingCabinetTable table;
    // Added before the system cabinets, so its last place must come from its value and not from
    // the order of adding.
    table.AddCabinet("Work");
    table.AddSystemCabinets();
    std::vector<const TFilingCabinet*> sorted;
    for (const TFilingCabinet& cabinet : table)
        sorted.push_back(&cabinet);
    // User cabinets can share one value, and a stable sort keeps those in table order. The system
    // cabinets sort against their stored keys: InBox has "5" and comes first, Trash has "0" and
    // comes after the other five.
    std::ranges::stable_sort(sorted, {}, &TFilingCabinet::GetValue);
    std::vector<std::string> names;
    for (const TFilingCabinet* cabinet : sorted)
        names.push_back(cabinet->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"InBox", "OutBox", "Sent", "All", "Spam", "Trash", "Work"}));
    // The stored keys stay as they were.
    EXPECT_EQ(table.FindByCode(kInBoxCode)->GetOrderKey(), "5");
}

TEST(FilingCabinets, SavesAreFoldedIntoOneForABatchOrATurnOfTheLoop)
{
    const TScratchHome home;
    const Path file = home / "fc.dat";
    TFilingCabinetTable table;
    table.AddSystemCabinets();
    {
        // While the batch lives, requests are only collected. The inner braces end it, and its
        // destructor writes the file once for both.
        const TCabinetSaveBatch batch(table);
        table.FindByCode("__IN")->SetUnreadCount(1);
        table.RequestSave();
        table.RequestSave();
        EXPECT_FALSE(FileExists(file));
    }
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(table.HasUnsavedChanges());

    table.FindByCode("__IN")->SetUnreadCount(2);
    table.RequestSave();
    EXPECT_TRUE(table.HasUnsavedChanges());
    // Outside a batch the write waits for the event loop, so the loop is run by hand here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(table.HasUnsavedChanges());
    TFilingCabinetTable loaded;
    ASSERT_EQ(loaded.Load(), LoadResult::Loaded);
    EXPECT_EQ(loaded.FindByCode("__IN")->GetUnreadCount(), 2);
}

TEST(FilingCabinets, AFailedSaveIsReportedAndADamagedFileSetAside)
{
    const TScratchHome home;
    TFilingCabinetTable table;
    table.AddSystemCabinets();
    {
        TScriptedPrompter prompter;
        // Writes fail only while this object lives, so the SaveIfChanged after the block can
        // succeed.
        const TFullDisk full;
        EXPECT_FALSE(table.Save());
        EXPECT_THAT(prompter.TakeTexts(), ::testing::Not(::testing::IsEmpty()));
    }
    // The table still counts as changed after the failure, which gives SaveIfChanged something to
    // write.
    EXPECT_TRUE(table.HasUnsavedChanges()) << "a failed save is not retried";
    EXPECT_TRUE(table.SaveIfChanged());
    home.Write("fc.dat", "not a cabinet table");
    TFilingCabinetTable damaged;
    EXPECT_EQ(damaged.Load(), LoadResult::Damaged);
    EXPECT_FALSE(FileExists(home / "fc.dat"));
}

TEST(FilingCabinets, ShortCodesStandForTheSystemBoxOfTheirDirection)
{
    EXPECT_EQ(NormalizeCabinetCode("", true), "__IN");
    // Without its blank, "AB " is shorter than the four characters of a code, so the direction
    // decides: true gives the InBox, false the OutBox. "WORK  " has four left and stands.
    EXPECT_EQ(NormalizeCabinetCode("AB ", false), "_OUT");
    EXPECT_EQ(NormalizeCabinetCode("WORK  ", true), "WORK");
}

} // namespace
} // namespace quillet
