/*
 * Checks how a whole edited list of signatures becomes the table kept in "sig.dat": an entry with
 * id 0 is added, one with a known id is changed, and one left out is removed. Results are compared
 * with the shared table and with a fresh read of the file, so memory and disk have to agree.
 */
#include "shell/signature_source.h"
#include "store/signatures.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::Field;

class SignatureSourceTest : public testing::Test {
protected:
    // The signature table is shared by the whole process, so it is emptied before and after each
    // test to keep entries from leaking into the next.
    SignatureSourceTest() { SignatureTable() = TSigTable(); }
    ~SignatureSourceTest() override { SignatureTable() = TSigTable(); }

    /// The names and texts that "sig.dat" holds, read afresh.
    static std::vector<TSignatureEntry> OnDisk()
    {
        // A table of its own does the reading, so the result owes nothing to what the shared table
        // holds in memory.
        TSigTable read;
        read.Load();
        return TSigTableSource(read).List();
    }

    TScratchHome home_;
    TScriptedPrompter prompter_;
};

TEST_F(SignatureSourceTest, SavingAddsChangesAndRemovesAndKeepsTheIds)
{
    TSigTableSource source(SignatureTable());
    EXPECT_TRUE(source.List().empty());
    ASSERT_TRUE(source.Save({{0, "Work", "Ann, at work"}, {0, "Home", "Ann"}, {0, "Short", "A."}}));
    const std::vector<TSignatureEntry> first = OnDisk();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first, source.List());

    // The list dialog hands back what stays, changed, and a new one.
    ASSERT_TRUE(
        source.Save({{first[2].id, "Short", "-- A."}, {first[0].id, "Office", "Ann, at work"}, {0, "New", "n"}}));
    const std::vector<TSignatureEntry> second = OnDisk();
    EXPECT_THAT(second, ElementsAre(Field(&TSignatureEntry::name, "Office"), Field(&TSignatureEntry::name, "Short"),
                                    Field(&TSignatureEntry::name, "New")));
    EXPECT_EQ(second[0].id, first[0].id);
    EXPECT_EQ(second[1].id, first[2].id);
    EXPECT_EQ(second[1].text, "-- A.");
    // "Home" had this id and was left out of the second list.
    EXPECT_NE(second[2].id, first[1].id) << "a removed signature's id is not given again";
    EXPECT_EQ(SignatureTable().Find(first[1].id), nullptr);
}

TEST_F(SignatureSourceTest, AFailedWriteLeavesTheTableAsItWas)
{
    TSigTableSource source(SignatureTable());
    ASSERT_TRUE(source.Save({{0, "Work", "Ann, at work"}}));
    const std::vector<TSignatureEntry> saved = source.List();
    {
        // Writing fails while this object lives. Its block ends before the file is read again.
        TFullDisk full;
        EXPECT_FALSE(source.Save({{0, "Other", "x"}}));
    }
    EXPECT_FALSE(prompter_.TakeTexts().empty()) << "the failure was not shown";
    EXPECT_EQ(source.List(), saved);
    EXPECT_EQ(OnDisk(), saved);
}

} // namespace
} // namespace quillet
