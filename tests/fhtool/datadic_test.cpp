/*
 * Checks how table definitions are parsed and how the dictionary creates, reopens and migrates the
 * tables they describe. Most tests write a definition file, call Open and then look at the rows,
 * the files and the prompts that result. A migration runs inside Open when the definition no
 * longer matches the table on disk; the tests stop or obstruct it at several points and expect the
 * old rows to be still there.
 */
#include "fhtool/datadic.h"
#include "platform/text.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <thread>
#include <tuple>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(TableDefinitions, ReadTokensAsTheFileGivesThem)
{
    const std::string text =
        "[T]\nf1 = NAME  |  C | 12 | 0 \nf2=ABCDEFGHIJKL|N|5|2\nf4=LOST|C|1|0\n"
        "k1=Plain|NAME|.NOT. DELETED()\nk2=Down|NAME|.T.|D|U\nk3=ABCDEFGHIJKLMNOPQRST|NAME|.T.|a|c\n"
        "k4=Err|NAME|.T.|d|e\nk5=Collapsed|NAME||D\n";
    const auto definition = ParseDBStruct(text, "T");
    ASSERT_TRUE(definition);
    // The number f3 is missing, so reading stops there and f4 is not taken.
    ASSERT_EQ(definition->fields.size(), 2u);
    EXPECT_EQ(definition->fields[0].name, "NAME");
    EXPECT_EQ(definition->fields[0].type, 'C');
    EXPECT_EQ(definition->fields[0].width, 12);
    // Field names are cut to 10 characters and, further down, tag names to 15.
    EXPECT_EQ(definition->fields[1].name, "ABCDEFGHIJ");
    EXPECT_EQ(definition->fields[1].decimals, 2);
    const auto& tags = definition->tags;
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[0].filter, ".NOT. DELETED()");
    EXPECT_FALSE(tags[0].descending);
    EXPECT_EQ(tags[0].unique, 0);
    EXPECT_TRUE(tags[1].descending);
    // The fifth token chooses the value of `unique`: here U gives 20, c gives 25 and e gives -340.
    // The token before it makes a tag descending when it is D or d, and any other letter, such as
    // the a of k3, does not.
    EXPECT_EQ(tags[1].unique, 20);
    EXPECT_EQ(tags[2].name, "ABCDEFGHIJKLMNO");
    EXPECT_FALSE(tags[2].descending);
    EXPECT_EQ(tags[2].unique, 25);
    EXPECT_TRUE(tags[3].descending);
    EXPECT_EQ(tags[3].unique, -340);
    // Separators collapse: "D" is the filter.
    EXPECT_EQ(tags[4].filter, "D");
    EXPECT_FALSE(tags[4].descending);
}

TEST(TableDefinitions, RefuseWhatCannotBeATable)
{
    std::string many = "[T]\n";
    for (int i = 1; i <= 254; ++i)
        many += Format("f%d=C%d|C|1|0\n", i, i);
    // 254 fields are the most that a table may have; one more makes the whole definition invalid.
    EXPECT_TRUE(ParseDBStruct(many, "T"));
    EXPECT_FALSE(ParseDBStruct(many + "f255=X|C|1|0\n", "T"));
    // A definition needs at least one field, four tokens for each field and three for each tag.
    // Tags may be missing altogether.
    EXPECT_FALSE(ParseDBStruct("[T]\nk1=A|B|C\n", "T"));
    EXPECT_FALSE(ParseDBStruct("[T]\nf1=A|C|1\n", "T"));
    EXPECT_FALSE(ParseDBStruct("[T]\nf1=A|C|1|0\nk1=A|B\n", "T"));
    EXPECT_FALSE(ParseDBStruct("", "T"));
    const auto noTags = ParseDBStruct("[T]\nf1=A|C|1|0\n", "T");
    ASSERT_TRUE(noTags);
    EXPECT_TRUE(noTags->tags.empty());
}

TEST(DatabaseErrors, HaveTheirTexts)
{
    TDbContext context;
    try {
        // Records the code in the context and then throws. A code of 0 means success and throws
        // nothing, as the check further down shows.
        ReportDbKitError(&context, -60, 90109, "the description");
        FAIL() << "nothing raised";
    } catch (const TDbKitError& error) {
        EXPECT_STREQ(error.what(), "Error -60(90109)\nthe description\n");
    }
    EXPECT_EQ(context.errorCode, -60);
    EXPECT_NO_THROW(ReportDbKitError(&context, 0, 0, "nothing"));
    const TError bare("Only this", -1, "", 0);
    EXPECT_EQ(bare.Text(), "Only this");
    EXPECT_EQ(bare.Caption(), "Error :   -1");
    EXPECT_EQ(TError("M", -1, "f", 12).Text(), "M\r\nFile :f\r\nLine :      12");
}

// Starts each test with the shipped definitions in a directory of its own. Some tests replace the
// definition file later without another Reset and expect the next Open to follow the new text.
class DataDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
        dictionary_.Reset(0);
    }
    TScratchHome home_;
    DataDictionary dictionary_;
};

TEST_F(DataDictionaryTest, CreatesTheShippedTablesThatOtherToolsRead)
{
    // Spaces around a table name are ignored.
    Data4 mess = dictionary_.Open(" MESS ", false, true);
    ASSERT_TRUE(mess.IsOpen());
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(mess.AppendBlank(), 0);
        // In a table without ids the first value is a right-aligned "1" with spaces before it, and
        // the following ones are filled with zeros. That is why the checks look for "00000002" but
        // for a plain "1" in the first row.
        mess.FieldByName("ID").Assign(NextKeyValue(mess, 8, "All", "ID"));
        mess.FieldByName("FCID").Assign("__IN");
        mess.FieldByName("KEY1").Assign(Format("SUBJECT %d", i));
        mess.FieldByName("RECDATE").SetDate(TDate{2026, 12, i});
        mess.FieldByName("READ").SetLogical(i == 2);
        mess.FieldByName("BODY").Assign(Format("body %d", i));
        mess.Flush();
    }
    EXPECT_EQ(mess.SeekInTag("00000002", "All"), 0);
    EXPECT_EQ(mess.FieldByName("BODY").GetText(), "body 2");
    mess.Close();
    // The other programs read the files directly, so everything has to be written and closed
    // before they run.
    dictionary_.CloseAllTables();

    const std::string keys = RunTool("index_dump", {"--type=char", "--tag=ALL", "MESS.CDX"});
    EXPECT_THAT(keys, HasSubstr("00000003"));
    EXPECT_THAT(keys, HasSubstr("00000002"));
    const std::string rows = RunTool(
        "python3", {"-c", "import dbfread\n"
                          "for r in dbfread.DBF('MESS.DBF'): print(r['ID'], r['FCID'], r['RECDATE'], r['BODY'])"});
    EXPECT_THAT(rows, HasSubstr("00000002 __IN 2026-12-02 body 2"));
    EXPECT_THAT(rows, HasSubstr("1 __IN 2026-12-01 body 1"));
}

TEST_F(DataDictionaryTest, ATableOpenedAgainKeepsItsIndex)
{
    // The index file lists its tags by name, which is not the order of the definitions.
    const auto identity = [] {
        // A new index file would have another inode, and one rewritten in place a later
        // modification time. Together they show either way of building it again.
        struct stat status {};
        EXPECT_EQ(stat("MESS.CDX", &status), 0);
        return std::tuple(status.st_ino, status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    };
    Data4 mess = dictionary_.Open("MESS", false, true);
    ASSERT_TRUE(mess.IsOpen());
    ASSERT_EQ(mess.AppendBlank(), 0);
    mess.FieldByName("ID").Assign("00000001");
    mess.Flush();
    mess.Close();
    // Without this, the second Open could share the table that is still open and would not read
    // the index file at all.
    dictionary_.CloseAllTables();
    const auto before = identity();
    // Gives the clock time to move on, so that a rewritten file cannot end up with the same time
    // stamp.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    mess = dictionary_.Open("MESS", false, true);
    ASSERT_TRUE(mess.IsOpen());
    EXPECT_EQ(mess.SeekInTag("00000001", "All"), 0);
    mess.Close();
    dictionary_.CloseAllTables();
    EXPECT_EQ(identity(), before) << "the index was built again";
}

TEST_F(DataDictionaryTest, MigratesByPositionKeepingDeletionMarks)
{
    ReplaceFile("DATADIC.INI", "[OLD]\nf1=NAME|C|10|0\nf2=NOTE|M|10|0\nk1=Name|NAME|.T.\n");
    {
        Data4 old = dictionary_.Open("OLD", false, true);
        ASSERT_TRUE(old.IsOpen());
        for (const char* name : {"kept", "gone"}) {
            old.AppendBlank();
            old.FieldByName("NAME").Assign(name);
            old.FieldByName("NOTE").Assign(Concat(name, " note"));
        }
        // The mark goes to the row appended last, "gone", which is record 2.
        old.Delete();
        old.Close();
    }
    ReplaceFile("DATADIC.INI", "[OLD]\nf1=NAME|C|10|0\nf2=NOTE|M|10|0\nf3=MORE|C|5|0\nk1=Name|NAME|.T.\n");
    std::vector<int> phases;
    // The callback has to be set before Open, because the migration runs within it.
    dictionary_.SetProgressCallback([&](const std::string& alias, int phase) {
        EXPECT_EQ(alias, "OLD");
        phases.push_back(phase);
    });
    Data4 table = dictionary_.Open("OLD", false, true);
    ASSERT_TRUE(table.IsOpen());
    EXPECT_THAT(phases, ElementsAre(1, 2));
    EXPECT_EQ(table.FieldCount(), 3);
    ASSERT_EQ(table.RecordCount(), 2);
    table.Go(1);
    EXPECT_EQ(table.FieldByName("NOTE").GetText(), "kept note");
    EXPECT_FALSE(table.IsDeleted());
    // The deleted row is carried over with its mark and keeps its number, so the record count
    // stays at 2.
    table.Go(2);
    EXPECT_EQ(table.FieldByName("NAME").GetText(), "gone");
    EXPECT_TRUE(table.IsDeleted());
    EXPECT_EQ(table.FieldByName("MORE").GetText(), "");
    // The table as it was before the migration stays available under its holding name.
    EXPECT_TRUE(FileExists("~OLD.DBF"));
    // The tag's expression is plain NAME, so case counts. "GONE" matches nothing, and as capitals
    // sort before small letters, the seek stops at "gone".
    EXPECT_EQ(table.SeekInTag("GONE", "Name"), kit::kAfter);
}

TEST_F(DataDictionaryTest, AMigrationKilledWhileSwappingLeavesTheOldTableInUse)
{
    ReplaceFile("DATADIC.INI", "[OLD]\nf1=NAME|C|10|0\nf2=NOTE|M|10|0\n");
    {
        Data4 old = dictionary_.Open("OLD", false, true);
        old.AppendBlank();
        old.FieldByName("NAME").Assign("only copy");
        old.FieldByName("NOTE").Assign("its note");
        old.Close();
    }
    // As a kill leaves it after the old files took their holding names and before the new ones took theirs.
    RenameFile("OLD.DBF", "~OLD.DBF");
    RenameFile("OLD.FPT", "~OLD.FPT");
    // The unfinished new table must not be mistaken for a usable one.
    ReplaceFile("OLD.migrating.DBF", "half a table");
    // Open now has two things to do: bring the old files back from their holding names, and then
    // migrate them to three fields.
    ReplaceFile("DATADIC.INI", "[OLD]\nf1=NAME|C|10|0\nf2=NOTE|M|10|0\nf3=MORE|C|5|0\n");
    Data4 table = dictionary_.Open("OLD", false, true);
    ASSERT_TRUE(table.IsOpen());
    EXPECT_EQ(table.FieldCount(), 3);
    ASSERT_EQ(table.RecordCount(), 1);
    table.Go(1);
    EXPECT_EQ(table.FieldByName("NAME").GetText(), "only copy");
    EXPECT_EQ(table.FieldByName("NOTE").GetText(), "its note");
}

TEST_F(DataDictionaryTest, AMissingTableIsCreatedOnlyWhenTheUserSaysSo)
{
    // Table names are cut to eight characters, so " ADDRESSBOOK " refers to this section.
    ReplaceFile("DATADIC.INI", "[ADDRESSB]\nf1=NAME|C|10|0\n");
    TScriptedPrompter prompter;
    // The answer is queued before the Open that asks for it. The last argument of Open, false
    // here, makes it ask; the other tests pass true and get the table created without a question.
    prompter.WillAnswer(Answer::No);
    EXPECT_FALSE(dictionary_.Open(" ADDRESSBOOK ", false, false).IsOpen());
    EXPECT_FALSE(FileExists("ADDRESSB.DBF"));
    prompter.WillAnswer(Answer::Yes);
    EXPECT_TRUE(dictionary_.Open(" ADDRESSBOOK ", false, false).IsOpen());
    EXPECT_TRUE(FileExists("ADDRESSB.DBF"));
    prompter.WillAnswer(Answer::Yes);
    // Agreeing does not help when there is no definition: the user is told so in a second prompt,
    // and no file appears.
    EXPECT_FALSE(dictionary_.Open("NOSUCH", false, false).IsOpen());
    EXPECT_FALSE(FileExists("NOSUCH.DBF"));

    std::vector<std::string> captions;
    for (const TPrompt& prompt : prompter.Prompts())
        captions.push_back(prompt.caption);
    // Three calls ask whether to create the table, and the last one adds its refusal, which makes
    // four prompts.
    EXPECT_THAT(captions,
                ElementsAre("Open Error : Create", "Open Error : Create", "Open Error : Create", "Unknown Database"));
    EXPECT_EQ(prompter.Prompts()[0].text, "ADDRESSB");
}

TEST(DataDictionary, AMigrationThatCannotFinishLeavesTheOldTableOpenAndWhole)
{
    // Each case puts a directory, which no file operation can replace or remove, where the migration must write.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"OLD.migrating.DBF", "Update Creation Error OLD"},
        {"~OLD.DBF", "Cannot remove "},
    };
    // Each case needs a fresh directory and dictionary, as the obstacle and the old table of one
    // would disturb the next. This is why the test does not use the fixture.
    for (const auto& [obstacle, message] : cases) {
        TScratchHome home;
        ReplaceFile("DATADIC.INI", "[OLD]\nf1=NAME|C|10|0\nf2=NOTE|M|10|0\n");
        DataDictionary dictionary;
        dictionary.Reset(0);
        {
            Data4 old = dictionary.Open("OLD", false, true);
            old.AppendBlank();
            old.FieldByName("NAME").Assign("only copy");
            old.FieldByName("NOTE").Assign("its note");
            old.Close();
        }
        // The inner directory keeps the obstacle from being empty, so it cannot be removed as an
        // empty directory either.
        MakeDirectory(Path(obstacle) / "in the way");
        ReplaceFile("DATADIC.INI", "[OLD]\nf1=NAME|C|10|0\nf2=NOTE|M|10|0\nf3=MORE|C|5|0\n");
        TScriptedPrompter prompter;
        Data4 table = dictionary.Open("OLD", false, true);
        // The user must get exactly one message, which names the step that failed.
        EXPECT_THAT(prompter.TakeTexts(), ElementsAre(HasSubstr(message))) << obstacle;
        ASSERT_TRUE(table.IsOpen()) << obstacle;
        // Two fields mean that this is the old table in its old layout, not a partly migrated one.
        EXPECT_EQ(table.FieldCount(), 2);
        ASSERT_EQ(table.RecordCount(), 1);
        table.Go(1);
        EXPECT_EQ(table.FieldByName("NOTE").GetText(), "its note");
        // The memo file of the abandoned copy must be cleaned up as well.
        EXPECT_FALSE(FileExists("OLD.migrating.FPT")) << obstacle;
        // It is still the context's, so that the next open shares it and the end of the run closes it.
        EXPECT_THAT(dictionary.Context()->Tables(), ElementsAre(testing::Pointer(table.Table())));
    }
}

TEST_F(DataDictionaryTest, NextKeyValueSkipsDeletedRows)
{
    Data4 addr = dictionary_.Open("ADDR", false, true);
    ASSERT_TRUE(addr.IsOpen());
    // Without any id the value is 1, right-aligned to the width of 8.
    EXPECT_EQ(NextKeyValue(addr, 8, "Key2", "ID"), "       1");
    for (const char* id : {"00000005", "00000017"}) {
        addr.AppendBlank();
        addr.FieldByName("ID").Assign(id);
    }
    // The next value is one more than the highest id, 17, and not the first gap after 5.
    EXPECT_EQ(NextKeyValue(addr, 8, "Key2", "ID"), "00000018");
    addr.Go(2);
    addr.Delete();
    // With the row of id 17 deleted, the highest remaining id is 5. The id of a deleted row can
    // therefore be given out again.
    EXPECT_EQ(NextKeyValue(addr, 8, "Key2", "ID"), "00000006");
    // A deleted row is found again for reuse, not appended.
    EXPECT_EQ(addr.ReuseDeletedOrAppend(), 0);
    // The deleted record 2 is used again, so the count stays at 2.
    EXPECT_EQ(addr.RecordNumber(), 2);
    EXPECT_EQ(addr.RecordCount(), 2);
}

} // namespace
} // namespace quillet
