/*
 * Reads table definitions from DATADIC.INI and opens tables so that they match them. Open does the
 * central work: it brings back a table set aside by an interrupted migration, opens it, has
 * missing columns added, offers to create a table that fails to open, and renews the index when
 * its tags differ. MigrateTable copies a table into a new file and calls Open again, which ends
 * there because the new table has all the columns. A context, owned or lent by the caller, must be
 * attached before Open. Its report and safety flags change during the work and are set to true
 * afterwards.
 */
#include "fhtool/datadic.h"

#include "platform/file.h"
#include "platform/profile.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace quillet {
namespace {

constexpr size_t kMaxValue = 255;
constexpr int kMaxEntries = 255;
constexpr size_t kTableNameLength = 8;
constexpr size_t kTagNameLength = 15;
constexpr size_t kColumnNameLength = 10;
constexpr int kUniqueSilent = 25;

// A missing key gives an empty string, which CountKeys takes as the end of a list. Longer values
// are cut to kMaxValue characters.
std::string Value(const TProfile& profile, std::string_view section, std::string_view key)
{
    return std::string(profile.GetString(section, key).substr(0, kMaxValue));
}

// Counts numbered keys up to the first gap: with f1, f2 and f4 present the result is 2, and f4 is
// never read.
int CountKeys(const TProfile& profile, std::string_view section, char prefix)
{
    int count = 0;
    while (count < kMaxEntries &&
           !Value(profile, section, Concat(std::string(1, prefix), std::to_string(count + 1))).empty())
        ++count;
    return count;
}

// The line comes from the caller, since __LINE__ in here would always name this helper.
TError MigrationError(std::string message, int line)
{
    return TError(std::move(message), -1, std::string(TError::kSourceFile), line);
}

} // namespace

std::optional<TTableDefinition> ParseDBStruct(std::string_view text, std::string_view section)
{
    const TProfile profile(text);
    const int columns = CountKeys(profile, section, 'f');
    const int tags = CountKeys(profile, section, 'k');
    // A count that reached the limit may have been cut short, so it is refused. At most 254
    // columns and 254 tags are therefore accepted.
    if (columns == 0 || columns >= kMaxEntries || tags >= kMaxEntries)
        return std::nullopt;
    TTableDefinition definition;
    for (int i = 1; i <= columns; ++i) {
        const std::string value = Value(profile, section, Format("f%d", i));
        const auto tokens = SplitTokens(value, "|");
        // A column reads as name, type, width and decimals, for example "NAME|C|20|0". One bad
        // entry rejects the whole definition, so that no table is built from half of it.
        if (tokens.size() < 4)
            return std::nullopt;
        TFieldInfo field;
        field.name = std::string(TrimRight(tokens[0]).substr(0, kColumnNameLength));
        const std::string_view type = Trim(tokens[1]);
        if (field.name.empty() || type.empty() || Trim(tokens[2]).empty() || Trim(tokens[3]).empty())
            return std::nullopt;
        field.type = type[0];
        field.width = ParseInt(Trim(tokens[2]));
        field.decimals = ParseInt(Trim(tokens[3]));
        definition.fields.push_back(std::move(field));
    }
    for (int i = 1; i <= tags; ++i) {
        const std::string value = Value(profile, section, Format("k%d", i));
        const auto tokens = SplitTokens(value, "|");
        // A tag needs name, expression and filter; order and uniqueness may follow.
        // "BYNAME|NAME|.T.|D|U" gives a descending tag with kUnique and, after the step below, no
        // filter.
        if (tokens.size() < 3)
            return std::nullopt;
        TTagDef tag;
        tag.name = std::string(Trim(tokens[0]).substr(0, kTagNameLength));
        tag.expression = std::string(Trim(tokens[1]));
        tag.filter = std::string(Trim(tokens[2]));
        if (tag.name.empty() || tag.expression.empty() || tag.filter.empty())
            return std::nullopt;
        const std::string order = tokens.size() > 3 ? ToUpper(Trim(tokens[3])) : "";
        const std::string unique = tokens.size() > 4 ? ToUpper(Trim(tokens[4])) : "";
        tag.descending = order.starts_with('D');
        // Only the first letter counts, in either case. Any other letter or a missing token gives
        // 0.
        tag.unique = unique.starts_with('U')   ? kit::kUnique
                     : unique.starts_with('C') ? kUniqueSilent
                     : unique.starts_with('E') ? kit::kDuplicate
                                               : 0;
        // A filter that is always true indexes every record.
        if (EqualsNoCase(tag.filter, ".T."))
            tag.filter.clear();
        definition.tags.push_back(std::move(tag));
    }
    return definition;
}

std::optional<TTableDefinition> GetDBStruct(std::string_view section)
{
    // The file is looked up in the current directory and read anew on each call, so an edit takes
    // effect at the next Open. A missing file gives no definition.
    const std::optional<std::string> text = ReadFileIfExists(std::filesystem::current_path() / "DATADIC.INI");
    return text ? ParseDBStruct(*text, section) : std::nullopt;
}

// Attaches no context. Reset or AttachKit has to run before Open, which uses context_ unchecked.
DataDictionary::DataDictionary() = default;

DataDictionary::~DataDictionary()
{
    ReleaseKit();
}

void DataDictionary::Reset(int32_t)
{
    AttachKit(nullptr);
}

void DataDictionary::AttachKit(TDbContext* context)
{
    // The former context is released first, so tables opened through an owned one are closed
    // before it is replaced.
    ReleaseKit();
    if (context) {
        context_ = context;
        sharedContext_ = true;
    } else {
        own_ = std::make_unique<TDbContext>();
        context_ = own_.get();
        sharedContext_ = false;
    }
    // These settings are also written into a context lent by the caller and so apply to everyone
    // who uses it.
    context_->accessMode = TDbContext::kDenyNone;
    context_->readBuffering = context_->writeBuffering = -1;
    context_->lockAttempts = 60;
    context_->datePicture = "DD/MM/CCYY";
    context_->autoOpenIndex = true;
}

void DataDictionary::ReleaseKit()
{
    // The tables are closed while their context still exists. A shared context belongs to the
    // caller, so its tables stay open.
    if (!sharedContext_ && own_) {
        own_->CloseAll();
        own_.reset();
    }
    if (!sharedContext_)
        context_ = nullptr;
}

void DataDictionary::CloseAllTables()
{
    if (context_)
        context_->CloseAll();
}

int DataDictionary::GetVersion() const
{
    const std::optional<std::string> text = ReadFileIfExists(std::filesystem::current_path() / "DATADIC.INI");
    // 0 stands for a missing file as well as for a missing version entry.
    return text ? TProfile(*text).GetInt("DataDic", "Version", 0) : 0;
}

Path DataDictionary::TablePath(std::string_view name) const
{
    return directory_.empty() ? Path(std::string(name)) : directory_ / std::string(name);
}

Data4 DataDictionary::Open(std::string_view rawName, bool rebuild, bool createSilently)
{
    context_->errorCode = 0;
    const std::string name(Trim(rawName).substr(0, kTableNameLength));
    // Names are trimmed and cut to eight characters before any lookup, so names that differ only
    // later mean the same table.
    const Path path = TablePath(name);
    // A migration killed while it swapped files leaves the old table under its holding name alone: it comes back.
    const Path holding = TablePath("~" + name.substr(0, 7));
    // The memo moves before the data file because the missing data file is what triggers this
    // step. If it is cut off between the two renames, the next Open comes here again and finishes.
    if (!FileExists(TDbfTable::DataPath(path)) && FileExists(Concat(holding.native(), ".DBF"))) {
        if (FileExists(Concat(holding.native(), ".FPT")))
            RenameFile(Concat(holding.native(), ".FPT"), Concat(path.native(), ".FPT"));
        RenameFile(Concat(holding.native(), ".DBF"), TDbfTable::DataPath(path));
    }
    const std::optional<TTableDefinition> definition = GetDBStruct(name);
    const bool hasTags = definition && !definition->tags.empty();
    context_->reportOpenError = false;
    context_->safety = false;
    // For a rebuild the index file is not opened along with the table, so the check further down
    // finds no index and creates it from the dictionary. A borrowed table has its index open
    // already and is reindexed instead.
    context_->autoOpenIndex = !(rebuild && hasTags);
    Data4 table;
    try {
        context_->reportExpression = context_->reportFieldName = context_->reportTagName = false;
        // The outcome is kept in lastResult_, because errorCode is cleared right away so that
        // later steps do not see this error.
        lastResult_ = table.Open(*context_, path);
        context_->errorCode = 0;
        context_->reportExpression = context_->reportFieldName = context_->reportTagName = true;
        if (table.IsOpen() && definition) {
            try {
                // May replace the table through MigrateTable. A failed migration is shown and does
                // not stop the opening: the work goes on with whatever table the handle still
                // holds, which the IsOpen checks below allow for.
                CheckStructure(table, definition->fields);
            } catch (const TError& error) {
                error.Show();
            }
        }
        // Reached with a negative code only when opening failed. A context opened for reading
        // never creates a table, and createSilently skips the question.
        if (lastResult_ < 0 && !context_->readOnly) {
            if (createSilently || AskYesNo(path.native(), "Open Error : Create", PromptIcon::Question)) {
                if (!definition) {
                    ShowInformation(path.native(), "Unknown Database");
                } else {
                    const int created = table.Create(*context_, path, definition->fields, definition->tags);
                    context_->errorCode = 0;
                    if (created < 0)
                        ShowError(path.native(), "Creation Error");
                    lastResult_ = created;
                }
            }
        }
        if (lastResult_ >= 0 && table.IsOpen() && definition) {
            // The index file lists its tags by name, the dictionary in its own order: they are compared by name.
            const auto byName = [](std::vector<TTagDef> tags) {
                // Names are compared in capitals and by their first ten characters, although the
                // dictionary keeps up to fifteen. Sorting by the same shortened name lines up
                // matching tags for the pairwise comparison.
                std::ranges::sort(tags, {}, [](const TTagDef& tag) { return ToUpper(tag.name.substr(0, 10)); });
                return tags;
            };
            const std::vector<TTagDef> stored = byName(table.Table()->TagDefinitions());
            const std::vector<TTagDef> wanted = byName(definition->tags);
            const auto same = [](const TTagDef& a, const TTagDef& b) {
                return EqualsNoCase(a.name.substr(0, 10), b.name.substr(0, 10)) && a.expression == b.expression &&
                       a.filter == b.filter && a.descending == b.descending && a.unique == b.unique;
            };
            // The sizes are tested first because std::equal takes its length from stored alone and
            // would read past the end of a shorter wanted list.
            const bool outdated =
                stored.size() != wanted.size() || !std::equal(stored.begin(), stored.end(), wanted.begin(), same);
            // A dictionary without tags leaves an existing index alone. Otherwise any difference
            // in expression, filter, order or uniqueness builds the whole index anew, from the
            // tags in dictionary order.
            if (hasTags && (outdated || !table.Table()->HasIndex())) {
                lastResult_ = context_->Run([&] { return table.Table()->CreateIndex(definition->tags), 0; });
                context_->errorCode = 0;
                if (!table.HasTags())
                    ShowError(path.native(), "Index Creation Error");
            } else if (rebuild && table.HasTags()) {
                // An index that already matches is rebuilt only on request.
                lastResult_ = table.Reindex();
                context_->errorCode = 0;
            }
        }
        context_->FlushAll();
        context_->reportOpenError = true;
        context_->safety = true;
        context_->autoOpenIndex = true;
        // Selecting every tag in turn raises an error for one that is missing and leaves the last
        // tag of the dictionary as the current order.
        if (definition && table.IsOpen())
            for (const TTagDef& tag : definition->tags)
                table.SelectTag(tag.name.c_str());
    } catch (const TDbKitError&) {
        // The flags are restored before the error goes on, because the context outlives this call
        // and may be shared.
        table.Close();
        context_->reportOpenError = context_->reportExpression = context_->reportFieldName = context_->reportTagName =
            true;
        context_->safety = context_->autoOpenIndex = true;
        throw;
    }
    return table;
}

bool DataDictionary::RebuildIndex(std::string_view name)
{
    Data4 table = Open(name, true, false);
    if (!table.IsOpen())
        return false;
    // A borrowed table is still in use elsewhere and stays open. The result only tells whether the
    // table could be opened.
    if (!table.IsBorrowed())
        table.Close();
    return true;
}

void DataDictionary::CheckStructure(Data4& table, const std::vector<TFieldInfo>& fields)
{
    // Only the number of columns is compared: a table with 5 columns is migrated when the
    // dictionary has 7. Changed types or widths alone do not start a migration, nor do extra
    // columns in the table.
    if (!table.IsOpen() || table.FieldCount() >= static_cast<int>(fields.size()))
        return;
    // Taken before the migration, which replaces the table behind the handle. The final progress
    // call is skipped when MigrateTable throws.
    const std::string alias = table.Alias();
    if (progress_)
        progress_(alias, 1);
    MigrateTable(table, alias);
    if (progress_)
        progress_(alias, 2);
}

// Throws on every failure and otherwise returns true. On success the caller's handle refers to the
// new table.
bool DataDictionary::MigrateTable(Data4& table, const std::string& alias)
{
    // The new table is made and filled beside the old one and swapped in only when whole, so that a failure or a
    // kill leaves the old table in use. The old files then stay under their holding names.
    const std::optional<TTableDefinition> definition = GetDBStruct(alias);
    if (!definition)
        throw MigrationError(Concat("Update Creation Error ", alias), __LINE__);
    const Path base = TablePath(alias);
    const Path building = Concat(base.native(), ".migrating");
    const Path oldData = TDbfTable::DataPath(base);
    const Path oldMemo = Concat(base.native(), ".FPT");
    // Must be built in the same way as in Open, which looks under this name for a table to bring
    // back: CUSTOMER becomes ~CUSTOME.
    const Path holding = TablePath("~" + alias.substr(0, 7));
    const Path holdingData = Concat(holding.native(), ".DBF");
    const Path holdingMemo = Concat(holding.native(), ".FPT");
    if (!FileExists(oldData))
        throw MigrationError(Concat("Cannot update ", oldData.native()), __LINE__);
    // The old table stays in the context, and in use, until the new one is whole.
    TDbfTable* old = table.Table();
    // Errors while removing the partial files are swallowed, so that the caller hears of the
    // failure that led here.
    const auto discardBuilding = [&building] {
        for (const char* extension : {".DBF", ".FPT", ".CDX"}) {
            try {
                RemoveFile(Concat(building.native(), extension));
            } catch (const TFileError&) {
            }
        }
    };
    try {
        // Created without tags. The Open at the end finds the index missing and builds it.
        TDbfTable::Create(building, definition->fields, {});
    } catch (const std::exception&) {
        discardBuilding();
        throw MigrationError(Concat("Update Creation Error ", alias), __LINE__);
    }
    try {
        {
            // The inner block closes the new table before its files are renamed.
            TDbfTable target(building);
            // Columns are matched by position, not by name. New columns must therefore be added at
            // the end of the dictionary's list; one inserted in the middle would receive its
            // neighbour's data.
            const int columns =
                std::min<int>(static_cast<int>(old->Fields().size()), static_cast<int>(target.Fields().size()));
            // Records are copied by number, including those marked deleted, so record numbers and
            // deletion marks stay the same.
            for (uint32_t record = 1; record <= old->RecordCount(); ++record) {
                old->Go(record);
                target.AppendBlank();
                for (int j = 0; j < columns; ++j) {
                    const TFieldInfo& from = old->Fields()[static_cast<size_t>(j)];
                    const TFieldInfo& to = target.Fields()[static_cast<size_t>(j)];
                    // Memo text is copied by its content, as its place in the old memo file means
                    // nothing in the new one. Numbers are trimmed and aligned again to the right,
                    // since the new column may have another width.
                    if (from.type == 'M' || to.type == 'M')
                        target.AssignMemo(j, old->MemoText(j));
                    else if (to.type == 'N' || to.type == 'F')
                        target.Assign(j, PadLeft(Trim(old->FieldBytes(j)), static_cast<size_t>(to.width)));
                    else
                        target.Assign(j, old->FieldBytes(j));
                }
                if (old->IsDeleted())
                    target.Delete();
            }
            // The copy has to be written out before the swap puts the old files aside.
            target.Sync();
        }
    } catch (const TDbKitError& error) {
        discardBuilding();
        throw MigrationError(Concat("field copy error ", Format("%*d", 6, error.Code()), " ", oldData.native()),
                             __LINE__);
    } catch (const std::exception&) {
        discardBuilding();
        throw MigrationError(Concat("Unhandled exception in field copy ", oldData.native()), __LINE__);
    }
    // Files left by an earlier migration must go first. A stale memo would otherwise be put back
    // beside a table it does not belong to if the swap is undone.
    for (const Path& stale : {holdingData, holdingMemo}) {
        try {
            RemoveFile(stale);
        } catch (const TFileError&) {
            discardBuilding();
            throw MigrationError(Concat("Cannot remove ", stale.native()), __LINE__);
        }
    }
    // The old table must let go of its files before they are renamed. Close keeps the reference of
    // a borrowed table, so the handle is emptied as well. The pointer old must not be used from
    // here on.
    context_->Remove(old);
    table.Close();
    table = Data4();
    try {
        // The new data file moves in last. Until then no data file stands under the table's name,
        // and that tells Open to bring back the old one after a kill.
        RenameFile(oldData, holdingData);
        if (FileExists(oldMemo))
            RenameFile(oldMemo, holdingMemo);
        if (FileExists(Concat(building.native(), ".FPT")))
            RenameFile(Concat(building.native(), ".FPT"), oldMemo);
        RenameFile(Concat(building.native(), ".DBF"), oldData);
        // The old index describes the old file. With it gone, Open creates a fresh one.
        RemoveFile(Concat(base.native(), ".CDX"));
    } catch (const TFileError& error) {
        // Puts the old files back only if no data file is in place. When just the removal of the
        // index failed, the new table already stands there and is kept.
        if (!FileExists(oldData) && FileExists(holdingData)) {
            RenameFile(holdingData, oldData);
            if (FileExists(holdingMemo))
                RenameFile(holdingMemo, oldMemo);
        }
        throw MigrationError(Concat("Cannot rename ", oldData.native(), " to ", holdingData.native()), __LINE__);
    }
    // Opens without asking the user and with a rebuild of the index. The nested CheckStructure
    // returns at once, as the column counts now agree.
    table = Open(alias, true, true);
    if (!table.IsOpen())
        throw MigrationError(Concat("Update Creation Error ", alias), __LINE__);
    return true;
}

} // namespace quillet
