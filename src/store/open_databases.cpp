/*
 * Opens the cabinets and the three tables of the store in exclusive mode, and keeps in the
 * settings a marker of how the last run ended. OpenDatabases reads that marker, clears it on the
 * disk and lets it decide whether the indexes are rebuilt; MarkCleanExit sets it again once the
 * tables are synced and closed. Each table goes through OpenDatabaseTable, which probes existing
 * files first and then chooses between a plain open, a new index and a repair the user has agreed
 * to. The converter and importer kept in Hooks must be set before OpenDatabases runs, or their
 * steps are passed over.
 */
#include "store/open_databases.h"

#include "platform/prompt.h"
#include "platform/text.h"
#include "services/shell_state.h"
#include "store/mess_cache.h"
#include "store/rebuild.h"
#include "store/skein.h"

#include <array>
#include <new>

namespace quillet {
namespace {

struct TOpenHooks {
    TOldRuleConverter ruleConverter;
    TWelcomeImporter welcomeImporter;
    /// A rebuild reopens the tables; that open must not start another.
    bool rebuilding = false;
};

TOpenHooks& Hooks()
{
    static TOpenHooks hooks;
    return hooks;
}

constexpr std::string_view kWelcomeFile = "welcome.msg";
constexpr std::string_view kOldRuleTable = "CLSITEM";
constexpr std::string_view kHighlightRuleFile = "rulehigh.dat";
// The data, memo and index files of one table. SetTableAside moves them together, so that no old
// memo or index stays beside a new data file.
constexpr std::array<std::string_view, 3> kTableExtensions = {".DBF", ".FPT", ".CDX"};

// ShowTableProgress receives these numbers as plain integers, also through the progress callback,
// so they cannot be renumbered here alone.
enum class TableStage { Restructuring = 1, Restructured = 2, Rebuilding = 3, Rebuilt = 4 };

/// Why a table's files cannot be opened, or nothing when they can.
std::optional<std::string> ProbeTable(const Path& path, bool openIndex)
{
    // The table is opened as a trial and closed again on return. Calling this with and without the
    // index tells a damaged index, which can be made again, from damaged data.
    try {
        TDbfTable::TOptions options;
        options.exclusive = true;
        options.openIndex = openIndex;
        TDbfTable probe(path, options);
        return std::nullopt;
    } catch (const TDbKitError& error) {
        return std::string(error.what());
    } catch (const TFileError& error) {
        return std::string(error.what());
    }
}

/// Whether another opener holds the table's data file.
bool IsHeldElsewhere(const Path& dataFile)
{
    // A file that cannot be opened counts as not held, so that OpenDatabaseTable goes on to
    // ProbeTable and gets the reason there.
    try {
        TFile file(dataFile, TFile::Mode::Read);
        return !file.TryLock();
    } catch (const TFileError&) {
        return false;
    }
}

/// Moves a damaged table's files out of the way, so that a new table can be made without losing them.
void SetTableAside(const Path& path, std::string_view description)
{
    std::vector<std::string> moved;
    for (const std::string_view extension : kTableExtensions) {
        const Path file = Concat(path.native(), extension);
        if (FileExists(file))
            moved.push_back(SetAside(file).filename().native());
    }
    ShowWarning(Concat("The damaged files of the ", description, " database were kept as ", Join(moved, ", ")),
                Concat("Error Opening ", description, " Database"));
}

bool AskToRebuild(std::string_view why, std::string_view description)
{
    return AskYesNo(Concat(why, "\r\nDatabase needs to be rebuilt\r\nRebuild Now ?"),
                    Concat("Error Opening ", description, " Database"));
}

bool CannotContinue()
{
    ShowError("Unable to continue", "Database Error");
    return false;
}

/// Builds the table anew from its definition, with the rows of the old files.
bool RebuildTable(DataDictionary& dictionary, Data4& table, std::string_view name, const Path& path)
{
    // Needs a dictionary with a context. The error code left by the failed open is cleared, and
    // the table is closed and emptied, so that IsOpen at the end tells whether the rebuild brought
    // a table back.
    TDbContext& context = *dictionary.Context();
    context.errorCode = 0;
    table.Close();
    table = Data4();
    ShowTableProgress(name, static_cast<int>(TableStage::Rebuilding));
    try {
        // The rows are read without the index, which is made anew.
        context.autoOpenIndex = false;
        Data4 old;
        old.Open(context, path);
        context.autoOpenIndex = true;
        if (old.IsOpen() && dictionary.MigrateTable(old, std::string(name)))
            table = old;
    } catch (const TError&) {
    } catch (const std::exception&) {
    }
    // Repeated for the case that Open threw: the flag belongs to the shared context, and left off
    // it would make later tables open without their index.
    context.autoOpenIndex = true;
    ShowTableProgress(name, static_cast<int>(TableStage::Rebuilt));
    if (!table.IsOpen()) {
        ShowError("Rebuild failed\r\nUnable to continue", "Database Rebuild Error");
        return false;
    }
    return true;
}

TOldRule ReadOldRule(Data4& table)
{
    const auto text = [&table](std::string_view column) { return table.FieldByName(column).GetText(); };
    // Trim gives a view into the temporary text, so the copy is made before that temporary ends.
    const auto trimmed = [&text](std::string_view column) { return std::string(Trim(text(column))); };
    TOldRule rule;
    rule.name = text("DESC");
    rule.where = table.FieldByName("WHERE").GetInt();
    rule.text = text("TEXT");
    rule.fieldNames = trimmed("FIELDS");
    rule.action = table.FieldByName("ACTION").GetInt();
    rule.cabinetCode = text("FCID");
    rule.replyTemplate = text("REPLY");
    rule.colour = table.FieldByName("HIGHLIGHT").GetLong();
    rule.prefix = text("PREFIX");
    rule.forwardTo = trimmed("FORWARD");
    rule.forwardToIds = trimmed("FORWARDID");
    rule.command = trimmed("RUN");
    return rule;
}

/// Asks for the rebuild that the stored build version or an unclean exit calls for.
void CheckBuildVersion(TSkein& skein, bool cleanExit)
{
    const int build = TQuilletConfig::GetInt("DataBuild", "Version", kDataBuildAbsent);
    // With no number stored, the present one is written and no rebuild is asked for, even after an
    // unclean exit.
    if (build == kDataBuildAbsent) {
        TQuilletConfig::WriteInt("DataBuild", "Version", kDataBuildVersion);
        return;
    }
    // With 10 stored and a clean exit there is nothing to do. With 9 stored and messages in the
    // table the rebuild runs without a choice; with 10 stored after an unclean exit the user is
    // asked and may decline. An empty message table has nothing to rebuild.
    if ((build >= kDataBuildVersion && cleanExit) || skein.GetMessageTable().RecordCount() == 0 || Hooks().rebuilding)
        return;
    if (build < kDataBuildVersion) {
        ShowInformation("The message database MUST be rebuilt\r\nThis may take a few minutes",
                        "Build Version Update Needed");
    } else if (!AskYesNo("The message database should be rebuilt\r\nBut this may take a few minutes\r\nand can be done "
                         "later\r\nRebuild Message Totals ?",
                         "Previous Program Crash detected")) {
        return;
    }
    Hooks().rebuilding = true;
    RebuildDatabases(skein, true);
    Hooks().rebuilding = false;
}

/// Gives every address record without a type the type of an address and an id of its own.
void TypeUntypedAddresses(Data4& address)
{
    if (!address.IsOpen())
        return;
    std::optional<TFreeIds> freeIds;
    address.SelectTag("Order");
    address.GoTop();
    // The record count bounds the loop, so it ends even if a changed record still came up under
    // the blank key. Each pass seeks again, because the record just given a type should no longer
    // be found there.
    for (int32_t left = address.RecordCount(); left > 0; --left) {
        address.Seek(" ");
        if (address.IsEof() || !address.KeyStartsWith(" "))
            break;
        // Finding a free id may move the table and select another tag, so the record number is
        // kept here and both are restored around the writes.
        const int32_t record = address.RecordNumber();
        if (!freeIds)
            freeIds.emplace(address, "ID");
        const std::string id = freeIds->Next();
        address.Go(record);
        address.FieldByName("TYPE").Assign("2");
        address.FieldByName("ID").Assign(id);
        address.Flush();
        address.SelectTag("Order");
    }
}

void ImportWelcomeMessage(TSkein& skein)
{
    // Without an importer the request waits for a run that has one.
    if (TQuilletConfig::GetInt("Setup", "Welcome", 0) == 0 || !FileExists(std::string(kWelcomeFile)) ||
        !Hooks().welcomeImporter)
        return;
    // Cleared before the import, so that one that fails does not leave the request standing.
    TQuilletConfig::WriteInt("Setup", "Welcome", 0);
    Hooks().welcomeImporter(skein.GetMessageTable(), std::string(kWelcomeFile), true);
}

} // namespace

void SetOldRuleConverter(TOldRuleConverter converter)
{
    Hooks().ruleConverter = std::move(converter);
}

void SetWelcomeImporter(TWelcomeImporter importer)
{
    Hooks().welcomeImporter = std::move(importer);
}

bool ShowTableProgress(std::string_view name, int stage)
{
    switch (static_cast<TableStage>(stage)) {
    case TableStage::Restructuring: TQuilletConfig::SetProgressText(Concat("Restructuring ", name, " ...")); break;
    case TableStage::Rebuilding: TQuilletConfig::SetProgressText(Concat("Rebuilding ", name, " ...")); break;
    case TableStage::Restructured:
    case TableStage::Rebuilt: TQuilletConfig::SetProgressText("Done"); break;
    }
    return true;
}

bool OpenDatabaseTable(DataDictionary& dictionary, bool createSilently, bool reindex, Data4& table,
                       std::string_view name, std::string_view description)
{
    TQuilletConfig::SetProgressText(Concat(reindex ? "Reindexing " : "Opening ", description));
    const Path path = TConfigBase::GetDataDirectory() / std::string(name);
    // The kit would make a new table over one it cannot open; a table that exists is checked first.
    const Path dataFile = TDbfTable::DataPath(path);
    // A table already open in this context is known by its alias, the file name without its
    // extension. It skips the lock and the probe, as both would meet this program's own hold on
    // the file.
    const bool openHere = dictionary.Context() && dictionary.Context()->FindByAlias(dataFile.stem().native());
    if (!openHere && FileExists(dataFile) && IsHeldElsewhere(dataFile)) {
        ShowError(Concat(dataFile.native(), " is in use by another program"),
                  Concat("Error Opening ", description, " Database"));
        return CannotContinue();
    }
    // The first probe includes the index unless that is to be rebuilt anyway; the second leaves it
    // out. Failing the first and passing the second means that the index alone is damaged, and
    // turning on reindex mends that without a question. Failing both means damaged data, and the
    // files are then set aside before Open makes a new table.
    if (!openHere && FileExists(dataFile) && ProbeTable(path, !reindex)) {
        if (const std::optional<std::string> why = ProbeTable(path, false)) {
            if (!AskToRebuild(*why, description))
                return CannotContinue();
            ShowTableProgress(name, static_cast<int>(TableStage::Rebuilding));
            SetTableAside(path, description);
            ShowTableProgress(name, static_cast<int>(TableStage::Rebuilt));
        } else {
            reindex = true; // only the index is damaged, and it is derived
        }
    }
    try {
        table = dictionary.Open(name, reindex, createSilently);
    } catch (const std::bad_alloc& error) {
        ShowInformation(error.what(), "xalloc () Open");
    } catch (const TDbKitError& error) {
        // The files are still in place here, so once the user agrees RebuildTable carries their
        // rows over instead of setting them aside.
        if (!AskToRebuild(error.what(), description))
            return CannotContinue();
        return RebuildTable(dictionary, table, name, path);
    }
    return true;
}

bool LoadCabinetFile(TSkein& skein)
{
    if (FileExists(BuildDataFilePath(std::string(TFilingCabinetTable::kFileName))))
        skein.GetCabinets().Load();
    return true;
}

void MigrateRuleTables(DataDictionary& dictionary)
{
    // An existing highlight rule file marks the conversion as done, so the old table is not
    // converted again over newer rules.
    if (FileExists(BuildDataFilePath(std::string(kHighlightRuleFile))) ||
        !FileExists(TDbfTable::DataPath(BuildDataFilePath(std::string(kOldRuleTable)))) || !Hooks().ruleConverter)
        return;
    TQuilletConfig::SetProgressText("Reindexing Rules");
    // A table that cannot be read is not to be made anew over the user's old rules.
    if (const std::optional<std::string> why = ProbeTable(BuildDataFilePath(std::string(kOldRuleTable)), false)) {
        ShowInformation(*why, "xmsg () Open");
        return;
    }
    Data4 table;
    try {
        table = dictionary.Open(kOldRuleTable, true, false);
    } catch (const std::bad_alloc& error) {
        ShowInformation(error.what(), "xalloc () Open");
        return;
    } catch (const TDbKitError& error) {
        ShowInformation(error.what(), "xmsg () Open");
        return;
    }
    if (!table.IsOpen())
        return;
    std::vector<TOldRule> newMail;
    std::vector<TOldRule> highlight;
    // With no tag selected the rows come in record order, so each list keeps the order of the
    // rules in the table.
    table.SelectTag(nullptr);
    for (int rc = table.GoTop(); rc == 0 && !table.IsEof(); rc = table.Skip(1)) {
        if (table.IsDeleted())
            continue;
        const std::string manager = table.FieldByName("MANID").GetText();
        if (manager == "_NEW")
            newMail.push_back(ReadOldRule(table));
        else if (manager == "_HGH")
            highlight.push_back(ReadOldRule(table));
    }
    table.Close();
    Hooks().ruleConverter(newMail, highlight);
}

bool OpenDatabases(TSkein& skein, bool reindex)
{
    CloseMessCache();
    skein.SetDataDirectory(TConfigBase::GetDataDirectory());
    if (!skein.Context())
        skein.AttachKit();
    TDbContext& context = *skein.Context();
    context.reportGoEntry = context.reportSkipNoRecord = false;
    context.accessMode = TDbContext::kExclusive;
    context.readBuffering = context.writeBuffering = -1;

    // Both values are read before the marker is overwritten below. A first start has neither: the
    // default 0 counts as an unclean exit, so the indexes are made anew.
    const int indexVersion = TQuilletConfig::GetInt("Indexes", "Version", 0);
    const bool cleanExit = TQuilletConfig::GetInt("General", "ExitOk", 0) != 0;
    // A run that does not end through MarkCleanExit leaves 0 on the disk, and is found out at the next start.
    TQuilletConfig::WriteInt("General", "ExitOk", 0);
    TQuilletConfig::Flush();
    const bool rebuildIndexes = reindex || !cleanExit || indexVersion < kIndexesVersion;
    if (!cleanExit)
        IgnoreToolBarPlacement = true;

    skein.SetProgressCallback([](std::string name, int stage) { ShowTableProgress(name, stage); });
    TQuilletConfig::BeginProgress("Opening Databases");
    LoadCabinetFile(skein);
    MigrateRuleTables(skein);

    Data4 mess;
    const bool opened =
        OpenDatabaseTable(skein, true, rebuildIndexes, mess, "MESS", "Messages") &&
        OpenDatabaseTable(skein, true, rebuildIndexes, skein.GetAddressTable(), "ADDR", "Address Book") &&
        OpenDatabaseTable(skein, true, rebuildIndexes, skein.GetGroupTable(), "GRPITEM", "Address Book Groups");
    skein.SetMessageTable(mess);
    mess = Data4(); // the data object holds the table alone, so that closing it lets the files go
    if (!opened) {
        TQuilletConfig::EndProgress();
        return false;
    }

    // Runs after the tables are in the skein, since it reads the message count there, and gets the
    // exit state read before the marker was cleared.
    CheckBuildVersion(skein, cleanExit);
    skein.GetCabinets().AddSystemCabinets();
    skein.GetCabinets().RequestSave();
    TypeUntypedAddresses(skein.GetAddressTable());
    context.reportGoEntry = context.reportSkipNoRecord = false;
    // Written after all three tables have opened, so that a failed opening leaves the old number
    // in the settings.
    TQuilletConfig::WriteInt("Indexes", "Version", kIndexesVersion);
    TQuilletConfig::EndProgress();
    CloseMessCache();
    ImportWelcomeMessage(skein);
    return true;
}

bool MarkCleanExit(TSkein& skein)
{
    CloseMessCache();
    skein.GetCabinets().SaveIfChanged();
    // The marker vouches for the tables and their indexes, so they are on the disk before it is.
    // A table that cannot be forced to the disk is closed all the same, and the next start checks it.
    Data4* const tables[] = {&skein.GetMessageTable(), &skein.GetAddressTable(), &skein.GetGroupTable()};
    bool synced = true;
    for (Data4* table : tables) {
        // Each table has its own try, so a failure in one does not keep the others from being
        // synced.
        try {
            if (TDbfTable* files = table->Table())
                files->Sync();
        } catch (const std::exception& error) {
            ShowError(error.what(), "Database Error");
            synced = false;
        }
    }
    skein.CloseAllTables();
    skein.SetMessageTable(Data4());
    skein.GetAddressTable() = Data4();
    skein.GetGroupTable() = Data4();
    // The marker stays 0, which makes the next start rebuild the indexes.
    if (!synced)
        return false;
    TQuilletConfig::WriteInt("General", "ExitOk", 1);
    // The result is that of the write to the disk, since a marker held in memory alone would not
    // be found at the next start.
    return TQuilletConfig::Flush();
}

} // namespace quillet
