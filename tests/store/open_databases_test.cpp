/*
 * Opens the store over data directories in different states, such as empty, closed properly,
 * killed, outdated, damaged or locked, and checks what the user is asked and what is left on the
 * disk. A test prepares files and settings, opens, then looks at rows, settings and recorded
 * prompts. The setting ExitOk links one run to the next: opening stores 0, a successful
 * MarkCleanExit stores 1, and a start that finds no 1 is treated as following a crash. Most
 * scenarios are therefore an open, a change, MarkCleanExit or Crash, and a second open. Answers
 * and hooks have to be in place before the open that uses them.
 */
#include "skein_fixture.h"
#include "store/rebuild.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Keeps the order of the table, so a comparison with ElementsAre checks the sequence of the
// cabinets as well as their presence.
std::vector<std::string> CabinetCodes(const TFilingCabinetTable& cabinets)
{
    std::vector<std::string> codes;
    for (const TFilingCabinet& cabinet : cabinets)
        codes.push_back(cabinet.GetCode());
    return codes;
}

/// The settings file's value, as the disk holds it.
std::string StoredSetting(std::string_view key)
{
    // Reads the file itself and not TQuilletConfig, so a value that was changed only in memory
    // does not pass for a stored one.
    const std::string text = ReadFile(TConfigBase::GetSettingsFileName());
    // The "=" belongs to the prefix, so a longer key that starts with the same letters does not
    // match. Sections are ignored and the first match wins. The whole line is returned without its
    // carriage return, for example "ExitOk=0".
    for (const std::string_view line : SplitLines(text))
        if (line.starts_with(Concat(key, "=")))
            return std::string(TrimRight(line, "\r"));
    // A key that is not in the file gives an empty string, which differs from any "key=value" text
    // a test expects.
    return {};
}

class OpenDatabasesTest : public DataObjectTest {};

TEST_F(OpenDatabasesTest, AnEmptyDirectoryGetsItsTablesAndSystemCabinetsWithoutAQuestion)
{
    int imports = 0;
    // The importer and the file are both there, but Setup/Welcome is not set. A count that stays 0
    // shows that the setting is what triggers the import.
    SetWelcomeImporter([&](Data4Mess&, const Path&, bool) { ++imports; });
    ReplaceFile("welcome.msg", "Subject: hello\n\nText\n");
    Open();
    for (const char* file : {"MESS.DBF", "MESS.FPT", "MESS.CDX", "ADDR.DBF", "GRPITEM.DBF", "GRPITEM.CDX"})
        EXPECT_TRUE(FileExists(file)) << file;
    EXPECT_THAT(CabinetCodes(skein_.GetCabinets()), ElementsAre("TRSH", "SPAM", "_ALL", "SENT", "_OUT", "__IN"));
    // The default 0 stands in for a missing entry, so these two checks show that a new directory
    // has its versions recorded at the first open.
    EXPECT_EQ(TQuilletConfig::GetInt("DataBuild", "Version", 0), kDataBuildVersion);
    EXPECT_EQ(TQuilletConfig::GetInt("Indexes", "Version", 0), kIndexesVersion);
    EXPECT_EQ(StoredSetting("ExitOk"), "ExitOk=0") << "the marker is on the disk before anything else happens";
    EXPECT_TRUE(IgnoreToolBarPlacement) << "a directory without a clean exit counts as after a crash";
    EXPECT_EQ(imports, 0) << "only when asked";
    EXPECT_TRUE(prompter_.Prompts().empty());
    EXPECT_TRUE(MarkCleanExit(skein_));
    EXPECT_EQ(StoredSetting("ExitOk"), "ExitOk=1");
    EXPECT_TRUE(FileExists("fc.dat"));
    // The importer holds a reference to the local counter and must be gone before the counter is.
    SetWelcomeImporter({});
}

TEST_F(OpenDatabasesTest, AnIndexThatCannotBeForcedToTheDiskLeavesNoCleanExit)
{
    Open();
    // Installed after Open, so that the first creation of the index succeeds. Only writes to
    // MESS.CDX fail; the other tables and the settings file can still be written.
    SetWriteHook([](const Path& path) {
        if (path.filename() == "MESS.CDX")
            throw TFileError("write", path, EIO);
    });
    // The failed write comes back as false and not as an exception, so the caller can still finish
    // closing.
    EXPECT_FALSE(MarkCleanExit(skein_));
    SetWriteHook({});
    EXPECT_EQ(StoredSetting("ExitOk"), "ExitOk=0") << "the next start must check the tables";
    EXPECT_FALSE(skein_.GetMessageTable().IsOpen()) << "the tables are closed all the same";
}

TEST_F(OpenDatabasesTest, TheWelcomeMessageIsImportedOnceWhenAsked)
{
    TQuilletConfig::WriteInt("Setup", "Welcome", 1);
    ReplaceFile("welcome.msg", "Welcome to the program.");
    Open();
    EXPECT_EQ(TQuilletConfig::GetInt("Setup", "Welcome", 0), 1) << "a run without an importer leaves the request";
    MarkCleanExit(skein_);
    RemoveFile("welcome.msg");

    std::vector<std::pair<Path, bool>> imports;
    // This importer does the real work of appending a row, which also shows that the message table
    // is usable by the time it is called.
    SetWelcomeImporter([&](Data4Mess& mess, const Path& file, bool quiet) {
        imports.emplace_back(file, quiet);
        TQuilMessage message;
        message.SetHeaderValue("Subject", "Welcome");
        message.SetBodyString(ReadFile(file));
        mess.AppendMessage(message, quiet);
    });
    // The request is set while the file is absent. It is not written again before the third open,
    // so the import there also proves that a start without the file keeps the request.
    TQuilletConfig::WriteInt("Setup", "Welcome", 1);
    Open();
    EXPECT_EQ(imports.size(), 0u) << "without the file there is nothing to import";
    ReplaceFile("welcome.msg", "Welcome to the program.");
    MarkCleanExit(skein_);
    Open();
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].first, "welcome.msg");
    EXPECT_TRUE(imports[0].second) << "quiet";
    EXPECT_EQ(Mess().RecordCount(), 1);
    // The default is 1 here, so a missing entry would fail: the request has to be stored as 0
    // after the import.
    EXPECT_EQ(TQuilletConfig::GetInt("Setup", "Welcome", 1), 0);
    MarkCleanExit(skein_);
    Open();
    EXPECT_EQ(imports.size(), 1u);
    SetWelcomeImporter({});
}

TEST_F(OpenDatabasesTest, AfterACleanExitNothingIsAskedAndTheToolBarsKeepTheirPlaces)
{
    Open();
    Append("first");
    MarkCleanExit(skein_);
    // The first open of the empty directory has set this flag. It is cleared by hand so that the
    // check below shows whether the second open sets it again.
    IgnoreToolBarPlacement = false;
    Open();
    EXPECT_FALSE(IgnoreToolBarPlacement);
    EXPECT_TRUE(prompter_.Prompts().empty());
    EXPECT_EQ(Mess().RecordCount(), 1);
}

TEST_F(OpenDatabasesTest, AfterACrashTheIndexesAreRebuiltAndARebuildIsOfferedForStoredMessages)
{
    Open();
    MarkCleanExit(skein_);
    // The table has no rows yet, so this start follows the crash path without a question. The same
    // path asks once there are messages.
    Crash();
    Open();
    EXPECT_TRUE(prompter_.Prompts().empty()) << "an empty message table is never worth a rebuild";
    Append("alpha");
    Append("beta", true);
    Crash();
    // A damaged index is derived data: the reindex after the crash makes it whole again.
    ReplaceFile("MESS.CDX", std::string(1024, '\x7f'));
    IgnoreToolBarPlacement = false;
    // The answer is queued first because the question comes up inside Open.
    prompter_.WillAnswer(Answer::No);
    Open();
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Previous Program Crash detected");
    EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::YesNo);
    EXPECT_TRUE(IgnoreToolBarPlacement);
    EXPECT_FALSE(FileExists("rebuild.log")) << "No leaves the data alone";
    Mess().SelectTag("All");
    // Seek gives 0 for an exact match. The damaged index finds id 00000002 at record 2 although
    // the answer was No, so the reindexing does not depend on the answer; only the rebuild does.
    EXPECT_EQ(Mess().Seek("00000002"), 0);
    EXPECT_EQ(Mess().RecordNumber(), 2);

    Crash();
    prompter_.WillAnswer(Answer::Yes);
    Open();
    EXPECT_THAT(ReadFile("rebuild.log"), HasSubstr("Checking Message Database"));
    EXPECT_TRUE(Mess().IsOpen()) << "the rebuild opens the tables again";
    // Compares the counts kept with the cabinets to a fresh count over the rows, so the test needs
    // no fixed numbers.
    EXPECT_EQ(StoredCounts(), RecountRows());
}

TEST_F(OpenDatabasesTest, ADamagedOrOldIndexIsMadeAgainWithoutAQuestion)
{
    Open();
    Append("alpha");
    Append("beta");
    MarkCleanExit(skein_);
    // The first case has the current version and an overwritten index file, the second an older
    // version number. Either one alone must lead to a reindex.
    const std::pair<int, std::string> cases[] = {
        {kIndexesVersion, std::string(1024, '\x7f')},
        {kIndexesVersion - 1, ""},
    };
    for (const auto& [version, damage] : cases) {
        // Changed after a clean exit, so a prompt could not be explained by a crash.
        TQuilletConfig::WriteInt("Indexes", "Version", version);
        if (!damage.empty())
            ReplaceFile("MESS.CDX", damage);
        Open();
        EXPECT_TRUE(prompter_.Prompts().empty());
        Mess().SelectTag("All");
        EXPECT_EQ(Mess().Seek("00000002"), 0) << version;
        EXPECT_EQ(Mess().RecordNumber(), 2);
        EXPECT_EQ(TQuilletConfig::GetInt("Indexes", "Version", 0), kIndexesVersion);
        // Without this the next round would start as after a crash, and with two stored messages
        // that start would ask a question.
        MarkCleanExit(skein_);
    }
}

TEST_F(OpenDatabasesTest, ARunThatIsKilledIsFoundOutAtTheNextStart)
{
    Open();
    MarkCleanExit(skein_);
    // The statement runs in a child process, so its changes in memory do not reach this one and
    // only its files remain. std::_Exit skips destructors and exit handlers, which leaves ExitOk
    // at 0 as a kill would.
    EXPECT_EXIT(
        {
            OpenDatabases(skein_, false);
            Append("written before the kill");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    TConfigBase::Initialize(home_.GetPath()); // the next start reads what the killed run left on the disk
    prompter_.WillAnswer(Answer::Yes);
    Open();
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Previous Program Crash detected");
    ASSERT_EQ(Mess().RecordCount(), 1);
    Mess().Go(1);
    // KEY1 holds the subject in capitals, so this is the row the child wrote.
    EXPECT_EQ(Mess().FieldByName("KEY1").GetText(), "WRITTEN BEFORE THE KILL");
    EXPECT_EQ(StoredCounts(), RecountRows());
    EXPECT_EQ(Unread(kInBoxCode), 1);
}

TEST_F(OpenDatabasesTest, AnOldBuildVersionForcesTheRebuildWithoutAChoice)
{
    Open();
    Append("alpha");
    MarkCleanExit(skein_);
    // 9 is below kDataBuildVersion. The clean exit before it rules out the crash question, so the
    // one prompt expected below comes from the version.
    TQuilletConfig::WriteInt("DataBuild", "Version", 9);
    Open();
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Build Version Update Needed");
    EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(TQuilletConfig::GetInt("DataBuild", "Version", 0), kDataBuildVersion);
    EXPECT_TRUE(FileExists("rebuild.log"));
}

TEST_F(OpenDatabasesTest, ADamagedTableIsSetAsideNeverOverwritten)
{
    Open();
    Append("alpha");
    MarkCleanExit(skein_);
    // The escape ends before the "g", which is no hex digit, so the text is one byte 3, seven
    // letters and 40 zero bytes: 48 bytes in all.
    const std::string damaged = Concat("\x03garbage", std::string(40, '\0'));
    ReplaceFile("MESS.DBF", damaged);

    // With No the open fails and the file keeps its bytes. With Yes, further down, the damaged
    // file moves to another name and an empty table takes its place.
    prompter_.WillAnswer(Answer::No);
    EXPECT_FALSE(OpenDatabases(skein_, false)) << "the program cannot go on";
    EXPECT_EQ(prompter_.TakeTexts().back(), "Unable to continue");
    EXPECT_EQ(ReadFile("MESS.DBF"), damaged);

    prompter_.WillAnswer(Answer::Yes);
    MarkCleanExit(skein_);
    Open();
    EXPECT_EQ(Mess().RecordCount(), 0);
    bool keptAside = false;
    // The new name is left open: any other file with MESS in its name and exactly the damaged
    // bytes will do. The name is tested first, so only candidates are read.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        keptAside =
            keptAside || (entry.path().filename() != "MESS.DBF" &&
                          entry.path().native().find("MESS") != std::string::npos && ReadFile(entry.path()) == damaged);
    EXPECT_TRUE(keptAside);
}

TEST_F(OpenDatabasesTest, AnOlderMessageTableIsRestructuredWithItsRows)
{
    std::optional<TTableDefinition> definition = GetDBStruct("MESS");
    ASSERT_TRUE(definition);
    // Keeps the first 14 of 16 fields, and the reopened table must have 16 again.
    definition->fields.resize(14); // before the FIELDS and BODY memos
    {
        // The inner block closes the table before Open needs the file. The table is declared after
        // its context and so is destroyed before it.
        TDbContext context;
        Data4 table;
        ASSERT_EQ(table.Create(context, "MESS", definition->fields, {}), 0);
        table.AppendBlank();
        table.FieldByName("ID").Assign("00000001");
        table.FieldByName("FCID").Assign("__IN");
        table.FieldByName("KEY1").Assign("OLD SUBJECT");
        table.Flush();
    }
    // These two entries make the directory look like one from a normal run. Otherwise the stored
    // row would bring up the crash question, and the last check expects no prompt.
    TQuilletConfig::WriteInt("General", "ExitOk", 1);
    TQuilletConfig::WriteInt("Indexes", "Version", kIndexesVersion);
    Open();
    // Other activity texts may appear as well, and the order is not checked.
    EXPECT_THAT(prompter_.activity,
                testing::IsSupersetOf({"Opening Databases", "Opening Messages", "Restructuring MESS ...", "Done",
                                       "Opening Address Book", "Opening Address Book Groups"}));
    ASSERT_EQ(Mess().RecordCount(), 1);
    EXPECT_EQ(Mess().FieldCount(), 16);
    Mess().Go(1);
    EXPECT_EQ(Mess().FieldByName("KEY1").GetText(), "OLD SUBJECT");
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(OpenDatabasesTest, ATableHeldByAnotherProgramIsLeftAlone)
{
    Open();
    Append("alpha");
    MarkCleanExit(skein_);
    const std::string before = ReadFile("MESS.DBF");
    // A second handle with a lock plays the other program. It lives until the end of the test, so
    // the lock is still held when the open is tried.
    TFile other("MESS.DBF", TFile::Mode::Read);
    ASSERT_TRUE(other.TryLock());
    EXPECT_FALSE(OpenDatabases(skein_, false));
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre(HasSubstr("in use by another program"), "Unable to continue"));
    EXPECT_EQ(ReadFile("MESS.DBF"), before);
}

TEST_F(OpenDatabasesTest, AnOldRuleTableThatCannotBeReadIsReportedAndKept)
{
    const std::string damaged = Concat("\x03", std::string(20, '\xff'));
    ReplaceFile("CLSITEM.DBF", damaged);
    bool converted = false;
    // Sets a flag only, which must stay false: a table that cannot be read must not reach the
    // converter as an empty set of rules.
    SetOldRuleConverter([&](const std::vector<TOldRule>&, const std::vector<TOldRule>&) { converted = true; });
    Open();
    EXPECT_FALSE(converted);
    ASSERT_FALSE(prompter_.Prompts().empty());
    EXPECT_EQ(prompter_.Prompts()[0].caption, "xmsg () Open");
    EXPECT_EQ(ReadFile("CLSITEM.DBF"), damaged);
    SetOldRuleConverter({});
}

TEST_F(OpenDatabasesTest, ACabinetFileThatCannotBeReadIsSetAsideAndTheSystemCabinetsComeBack)
{
    const std::string damaged = "not a cabinet file";
    ReplaceFile("fc.dat", damaged);
    Open();
    EXPECT_FALSE(prompter_.Prompts().empty()) << "the user is told";
    EXPECT_THAT(CabinetCodes(skein_.GetCabinets()), ElementsAre("TRSH", "SPAM", "_ALL", "SENT", "_OUT", "__IN"));
    bool keptAside = false;
    // Looks for the damaged bytes under any name but fc.dat, so the test does not depend on how
    // the copy is called.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        keptAside = keptAside || (entry.path().filename() != "fc.dat" && ReadFile(entry.path()) == damaged);
    EXPECT_TRUE(keptAside);
}

TEST_F(OpenDatabasesTest, SystemCabinetsGetTheirNamesBackAndUntypedAddressesBecomeAddresses)
{
    Open();
    // The user's name and order key for a system cabinet do not survive the next open: "Mine" and
    // "9" turn back into "InBox" and "5".
    skein_.GetCabinets().FindByCode(kInBoxCode)->SetName("Mine");
    skein_.GetCabinets().FindByCode(kInBoxCode)->SetOrderKey("9");
    // The reference is used again after the tables were closed and reopened, so skein_ has to keep
    // the same table object.
    Data4& address = skein_.GetAddressTable();
    // This row is deleted but holds the highest id, 90. New ids must start above it, hence 91 and
    // 92 below.
    address.AppendBlank();
    address.FieldByName("ID").Assign("00000090");
    address.FieldByName("TYPE").Assign("2");
    address.Delete();
    address.Flush();
    // Both rows share id 7 and have no TYPE. The open must give them type 2 and separate ids.
    for (const char* name : {"Ann", "Bob"}) {
        address.AppendBlank();
        address.FieldByName("ID").Assign("00000007");
        address.FieldByName("REALNAME").Assign(name);
        address.Flush();
    }
    MarkCleanExit(skein_);
    Open();
    const TFilingCabinet* inBox = skein_.GetCabinets().FindByCode(kInBoxCode);
    EXPECT_EQ(inBox->GetName(), "InBox");
    EXPECT_EQ(inBox->GetOrderKey(), "5");
    std::set<std::string> ids;
    address.SelectTag(nullptr);
    // Record 1 is the deleted address; 2 and 3 are Ann and Bob.
    for (int32_t record = 2; record <= 3; ++record) {
        address.Go(record);
        EXPECT_EQ(address.FieldByName("TYPE").GetText(), "2");
        ids.insert(address.FieldByName("ID").GetText());
    }
    EXPECT_EQ(ids, (std::set<std::string>{"00000091", "00000092"}))
        << "each gets an id of its own, which no deleted address has";
}

TEST_F(OpenDatabasesTest, TheOldRuleTableIsConvertedOnce)
{
    const std::optional<TTableDefinition> definition = GetDBStruct("CLSITEM");
    ASSERT_TRUE(definition);
    {
        TDbContext context;
        Data4 table;
        ASSERT_EQ(table.Create(context, "CLSITEM", definition->fields, definition->tags), 0);
        // The blanks around the values are deliberate: TEXT keeps its leading ones, while FIELDS,
        // FORWARD and RUN lose both sides.
        const auto row = [&](std::string_view name, std::string_view manager) {
            table.AppendBlank();
            table.FieldByName("DESC").Assign(name);
            table.FieldByName("WHERE").SetInt(4);
            table.FieldByName("TEXT").Assign("  offer  ");
            table.FieldByName("FIELDS").Assign("  Subject From ");
            table.FieldByName("ACTION").SetInt(2);
            table.FieldByName("FCID").Assign("AB01");
            table.FieldByName("HIGHLIGHT").SetLong(0x0000FF);
            table.FieldByName("FORWARD").Assign(" boss@example.org ");
            table.FieldByName("RUN").Assign(" notify ");
            table.FieldByName("MANID").Assign(manager);
            table.Flush();
        };
        // MANID chooses the list: _NEW goes to the first argument of the converter, _HGH to the
        // second.
        row("Offers", "_NEW");
        row("Bright", "_HGH");
        row("Lost", "");
        row("Gone", "_NEW");
        // Marks the row just added, "Gone", as deleted. Its manager is valid, so only the mark
        // keeps it out.
        table.Delete();
        table.Flush();
    }
    std::vector<std::vector<TOldRule>> calls;
    // The converter has to write rulehigh.dat itself, because that file is what stops a second
    // conversion.
    SetOldRuleConverter([&](const std::vector<TOldRule>& newMail, const std::vector<TOldRule>& highlight) {
        calls = {newMail, highlight};
        ReplaceFile("rulehigh.dat", "rules");
    });
    Open();
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[0].size(), 1u) << "a blank manager and a deleted row give no rule";
    ASSERT_EQ(calls[1].size(), 1u);
    // Refers into calls, so it must not be used after the clear further down.
    const TOldRule& rule = calls[0][0];
    EXPECT_EQ(rule.name, "Offers");
    EXPECT_EQ(rule.where, 4);
    EXPECT_EQ(rule.text, "  offer") << "only trailing blanks go";
    EXPECT_EQ(rule.fieldNames, "Subject From");
    EXPECT_EQ(rule.action, 2);
    EXPECT_EQ(rule.cabinetCode, "AB01");
    EXPECT_EQ(rule.colour, 0xFF);
    EXPECT_EQ(rule.forwardTo, "boss@example.org");
    EXPECT_EQ(rule.command, "notify");
    EXPECT_EQ(calls[1][0].name, "Bright");
    EXPECT_TRUE(FileExists("CLSITEM.DBF")) << "the old table stays";

    calls.clear();
    MarkCleanExit(skein_);
    Open();
    EXPECT_TRUE(calls.empty()) << "rulehigh.dat shows that the conversion was done";
    SetOldRuleConverter({});
}

} // namespace
} // namespace quillet
