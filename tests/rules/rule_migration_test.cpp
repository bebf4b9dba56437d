/*
 * Checks the conversion of the old rule table CLSITEM into the two files rulenew.dat and
 * rulehigh.dat. The fixture puts the data dictionary into a scratch home and installs the
 * converter; a test writes old rows with WriteOldTable, runs MigrateRuleTables and reads the files
 * back through TMessClassManager. A row's MANID decides its destination: _NEW goes to the new-mail
 * rules and _HGH to the highlight rules.
 */
#include "fhtool/datadic.h"
#include "platform/file.h"
#include "rules/rule_migration.h"
#include "rules/rules.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

// One CLSITEM row. The tests fill it by position, so the order of the members must not change;
// deleted comes last and has a default so that live rows can leave it out.
struct OldRule {
    std::string_view desc;
    int where;
    std::string_view text, fields;
    int action;
    std::string_view cabinet, reply;
    int32_t highlight;
    std::string_view prefix, forward, forwardId, run, list;
    bool deleted = false;
};

class RuleMigrationTest : public testing::Test {
protected:
    RuleMigrationTest()
    {
        // The dictionary file has to be in place before Reset is called.
        ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
        dictionary_.Reset(0);
        InstallOldRuleConverter();
    }

    // The converter is installed outside the fixture and would outlive it, so it is taken out
    // again for the tests that follow.
    ~RuleMigrationTest() override { SetOldRuleConverter({}); }

    // A failed ASSERT in here ends only this helper, not the calling test.
    void WriteOldTable(std::initializer_list<OldRule> rows)
    {
        Data4 table = dictionary_.Open("CLSITEM", false, true);
        ASSERT_TRUE(table.IsOpen());
        for (const OldRule& row : rows) {
            ASSERT_EQ(table.AppendBlank(), 0);
            table.FieldByName("DESC").Assign(row.desc);
            table.FieldByName("WHERE").SetInt(static_cast<int16_t>(row.where));
            table.FieldByName("TEXT").Assign(row.text);
            table.FieldByName("FIELDS").Assign(row.fields);
            table.FieldByName("ACTION").SetInt(static_cast<int16_t>(row.action));
            table.FieldByName("FCID").Assign(row.cabinet);
            table.FieldByName("REPLY").Assign(row.reply);
            table.FieldByName("HIGHLIGHT").SetLong(row.highlight);
            table.FieldByName("PREFIX").Assign(row.prefix);
            table.FieldByName("FORWARD").Assign(row.forward);
            table.FieldByName("FORWARDID").Assign(row.forwardId);
            table.FieldByName("RUN").Assign(row.run);
            table.FieldByName("MANID").Assign(row.list);
            // Deleting only marks the row. It stays in the table, and the migration has to pass
            // over it.
            if (row.deleted)
                table.Delete();
        }
        table.Close();
    }

    // Declared first, so the scratch home exists before the other members and outlives them.
    TScratchHome home_;
    TScriptedPrompter prompter_;
    DataDictionary dictionary_;
};

TEST_F(RuleMigrationTest, TheOldRuleTableBecomesTheTwoRuleFilesOnce)
{
    // Of these five rows three survive: Boss and Spam as new-mail rules and the red one as a
    // highlight rule. Orphan names no list and Gone is deleted.
    WriteOldTable({
        {"Boss", 4, "  boss  ", " Subject  From ", 0x46, "C001", "TMPL0002.TPL", 0, "", " me@example.org ", "00000003",
         "  notify boss ", "_NEW"},
        {"R\xe8gles rouges", 1, "list", "", 8, "", "", 255, "[list]  ", "", "", "", "_HGH"},
        {"Orphan", 1, "x", "", 1, "", "", 0, "", "", "", "", ""},
        {"Gone", 1, "y", "", 1, "", "", 0, "", "", "", "", "_NEW", true},
        {"Spam", 2, "viagra", "", 1, "", "", 0, "", "", "", "", "_NEW"},
    });
    MigrateRuleTables(dictionary_);
    EXPECT_TRUE(FileExists(home_ / "CLSITEM.DBF")) << "left in place";

    TMessClassManager newMail;
    newMail.LoadNewMailRules();
    ASSERT_EQ(newMail.Count(), 2);
    const TMessClassification& boss = *newMail.GetRule(0);
    EXPECT_EQ(boss.GetName(), "Boss");
    EXPECT_EQ(boss.condition.flags, RuleFields);
    // Leading blanks belong to the search text and stay; trailing ones go. The forward address and
    // the command lose both.
    EXPECT_EQ(boss.condition.text, "  boss");
    EXPECT_THAT(boss.condition.fieldNames, ElementsAre("Subject", "From"));
    // 0x46 has three bits set and becomes three flags.
    EXPECT_EQ(boss.action.flags, ActFile | ActReply | ActForward);
    EXPECT_EQ(boss.action.cabinetCode, "C001");
    EXPECT_EQ(boss.action.replyTemplate, "TMPL0002.TPL");
    EXPECT_EQ(boss.action.forwardTo, "me@example.org");
    EXPECT_EQ(boss.action.forwardToEntries, "00000003");
    // The command text is carried over even though the flags hold no ActRun.
    EXPECT_EQ(boss.action.command, "notify boss");
    EXPECT_EQ(newMail.GetRule(1)->GetName(), "Spam");

    TMessClassManager highlight;
    highlight.LoadHighlightRules();
    ASSERT_EQ(highlight.Count(), 1);
    // The single byte 0xE8 of the old table arrives as a UTF-8 è.
    EXPECT_EQ(highlight.GetRule(0)->GetName(), "Règles rouges");
    EXPECT_EQ(highlight.GetRule(0)->action.flags, ActHighlight);
    EXPECT_EQ(highlight.GetRule(0)->action.colour, 255U);
    EXPECT_EQ(highlight.GetRule(0)->action.prefix, "[list]");

    // The user's later changes are not converted over again.
    TMessClassManager().SaveNewMailRules();
    // CLSITEM still exists here, so a second conversion would bring Boss and Spam back into the
    // list just saved empty.
    MigrateRuleTables(dictionary_);
    newMail.Clear();
    newMail.LoadNewMailRules();
    EXPECT_EQ(newMail.Count(), 0);
}

TEST_F(RuleMigrationTest, WithoutAnOldTableNothingIsWritten)
{
    MigrateRuleTables(dictionary_);
    EXPECT_FALSE(FileExists(home_ / "rulenew.dat"));
    EXPECT_FALSE(FileExists(home_ / "rulehigh.dat"));

    // The earlier run found no table and must not count as the one conversion: now that a table
    // exists, it is converted.
    WriteOldTable({{"Only highlight", 1, "x", "", 8, "", "", 1, "", "", "", "", "_HGH"}});
    MigrateRuleTables(dictionary_);
    EXPECT_TRUE(FileExists(home_ / "rulenew.dat")) << "both files, even with one list empty";
    EXPECT_TRUE(FileExists(home_ / "rulehigh.dat"));
    EXPECT_TRUE(prompter_.TakeTexts().empty());
}

} // namespace
} // namespace quillet
