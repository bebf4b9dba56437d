/*
 * Checks and repairs the cabinets, addresses, group memberships and messages, writing a log as it
 * goes. RebuildDatabases settles the choice, has windows closed and runs the checks in turn:
 * cabinets first, because message rows are matched against cabinet codes, and addresses before
 * memberships, which are looked up by address id. The address and message checks both begin with
 * CheckMessageIds, which takes new numbers from TFreeIds. All of them share the tables of one
 * TSkein, including current record and selected tag, so a helper that moves a table changes what
 * its caller stands on.
 */
#include "store/rebuild.h"

#include "platform/progress.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "services/notifier.h"
#include "store/mess_cache.h"
#include "store/open_databases.h"
#include "store/quil_message.h"
#include "store/skein.h"

#include <fstream>
#include <map>
#include <set>
#include <vector>

namespace quillet {
namespace {

struct TRebuildHooks {
    TRebuildChooser chooser;
    std::function<void()> closeWindows;
};

TRebuildHooks& Hooks()
{
    static TRebuildHooks hooks;
    return hooks;
}

constexpr int64_t kProgressSteps = 1000;
constexpr size_t kIdWidth = 8;
constexpr size_t kShortNoteLength = 20;
constexpr std::string_view kBadId = "00000000";
constexpr std::string_view kAddressType = "2";
constexpr std::string_view kGroupType = "1";

/// Moves the shared progress display on to a record's place in the table; true when the user has cancelled.
bool ShowPlace(size_t done, size_t total)
{
    // Scales to 0..999: record 50 of 200 gives 50 * 999 / 200 = 249. An empty table gives 0
    // instead of dividing by zero.
    const int64_t position = total == 0 ? 0 : static_cast<int64_t>(done * (kProgressSteps - 1) / total);
    return SetProgressPosition(position) || IsProgressCancelled();
}

/// The records of the table in the order of a tag, or in record order without one.
std::vector<int32_t> RecordsInOrder(Data4& table, const char* tag)
{
    // The numbers are gathered before anything is changed: callers rewrite fields that a tag may
    // sort by, and a walk along the live tag could then skip or repeat rows.
    std::vector<int32_t> records;
    table.SelectTag(tag);
    for (int rc = table.GoTop(); rc == 0 && !table.IsEof(); rc = table.Skip(1))
        records.push_back(table.RecordNumber());
    return records;
}

std::string FieldText(Data4& table, std::string_view name)
{
    return std::string(Trim(table.FieldByName(name).GetText()));
}

void CheckCabinets(TSkein& skein, std::ostream& log)
{
    TFilingCabinetTable& cabinets = skein.GetCabinets();
    OpenProgress("Checking Filing Cabinet Database", 1,
                 std::max<int64_t>(static_cast<int64_t>(cabinets.GetCount()), 1));
    SetProgressPosition(0);
    log << "Filing Cabinets" << '\n';
    std::set<std::string> seen;
    for (TFilingCabinet& cabinet : cabinets) {
        const std::string code(TrimRight(cabinet.GetCode()));
        // The first cabinet with a code keeps it. With codes A, B, A the third is changed, and the
        // insert below adds its new code, so later cabinets are compared with that too.
        if (seen.contains(code)) {
            log << "Duplicate Id <" << code << "> in record " << cabinet.GetID() << '\n';
            cabinet.SetCode(cabinets.NewCode());
            log << "\tChanged to <" << cabinet.GetCode() << ">" << '\n';
        }
        seen.insert(std::string(TrimRight(cabinet.GetCode())));
        log << cabinet.GetID() << ":" << cabinet.GetOrderKey() << ":" << cabinet.GetCode() << ":" << cabinet.GetName()
            << '\n';
        StepProgress();
    }
    cabinets.Save();
}

void CheckAddresses(TSkein& skein, std::ostream& log)
{
    Data4& address = skein.GetAddressTable();
    log << "Checking Address Database" << '\n';
    // The relinker runs while ADDR stands on the re-formatted record, whose TYPE tells
    // RepairGroupItems which column to change.
    CheckMessageIds(
        address, "Id", "Key2", "INTERNET",
        [&skein](const std::string& oldId, const std::string& newId) { RepairGroupItems(skein, oldId, newId); },
        "Checking Address Database Id's", log);
    SetProgressPosition(0);
    log << "Checking Address Types, duplicates etc" << '\n';
    const std::vector<int32_t> records = RecordsInOrder(address, "Key2");
    for (size_t at = 0; at < records.size(); ++at) {
        address.Go(records[at]);
        if (!address.IsDeleted()) {
            const std::string notes = address.FieldByName("NOTES").GetText();
            address.FieldByName("KEY3").Assign(CutToCharacters(notes, kShortNoteLength));
            const std::string type = FieldText(address, "TYPE");
            // R, 1 and 2 are accepted as they stand; anything else, a blank included, becomes 2,
            // the type whose memberships are held in ADDRID.
            if (type != "R" && type != kGroupType && type != kAddressType) {
                log << "Address " << FieldText(address, "INTERNET") << ", Bad Type <" << type << ">" << '\n';
                address.FieldByName("TYPE").Assign(kAddressType);
            }
            address.Flush();
        }
        if (ShowPlace(at + 1, records.size()))
            break;
    }
}

void CheckGroupItems(TSkein& skein, std::ostream& log)
{
    Data4& address = skein.GetAddressTable();
    Data4& groups = skein.GetGroupTable();
    OpenProgress("Checking Address Group Database", 0, kProgressSteps - 1);
    log << "Checking Address Group Database" << '\n' << "Checking ID's" << '\n';
    const std::vector<int32_t> records = RecordsInOrder(groups, "Key");
    std::string previous;
    for (size_t at = 0; at < records.size(); ++at) {
        groups.Go(records[at]);
        if (!groups.IsDeleted()) {
            const std::string groupId = groups.FieldByName("GROUPID").GetText();
            const std::string addressId = groups.FieldByName("ADDRID").GetText();
            const bool known = !Trim(addressId).empty() && address.SeekInTag(addressId, "Key2") == 0;
            const std::string membership = Concat(groupId, addressId);
            // Rows come in Key order, so comparing with the last kept membership finds repeats
            // that stand together. Group 00000003 with address 00000012 gives "0000000300000012";
            // a second row with that text is deleted. Deleted and rejected rows leave previous as
            // it was.
            if (!known || membership == previous) {
                log << (known ? "Duplicate GroupId/AddrId Reference - deleted" : "Invalid AddrId Reference - deleted")
                    << '\n';
                groups.Delete();
                groups.Flush();
            } else {
                previous = membership;
            }
        }
        if (ShowPlace(at + 1, records.size()))
            break;
    }
}

/// The cabinet that a row without a known cabinet belongs in.
std::string_view DefaultCabinet(Data4Mess& mess)
{
    // The order matters: deletion outranks direction, so a deleted incoming row goes to the Trash.
    // For outgoing rows the read flag decides between Sent and the Out Box.
    if (mess.IsDeleted())
        return kTrashCode;
    if (mess.IsIncoming())
        return kInBoxCode;
    return mess.GetRead() ? kSentCode : kOutBoxCode;
}

/// Repairs one row; false when it cannot be read.
bool RepairMessageRow(Data4Mess& mess, const TFilingCabinetTable& cabinets)
{
    TQuilMessage message;
    bool readable = false;
    // An exception counts the same as a false result, so one damaged message does not end the
    // walk.
    try {
        readable = mess.ReadMessage(message);
    } catch (const std::exception&) {
        readable = false;
    }
    Field4 code = mess.FieldByName("FCID");
    if (!readable) {
        // It goes to the Trash, where the user can still see what is left of it.
        code.Assign(kTrashCode);
        if (!mess.IsDeleted())
            mess.Delete();
        mess.Flush();
        return false;
    }
    SetMessageKeys(mess, message);
    std::string cabinet(TrimRight(code.GetText()));
    // A code without a cabinet is handled like a blank one: a live, read, outgoing row with an
    // unknown code gets kSentCode. A known code is left alone, even on a deleted row.
    if (!cabinet.empty() && !cabinets.FindByCode(cabinet))
        cabinet.clear();
    if (cabinet.empty())
        code.Assign(DefaultCabinet(mess));
    mess.Flush();
    return true;
}

/// True when the walk ran to its end.
bool CheckMessages(TSkein& skein, std::ostream& log)
{
    Data4Mess& mess = skein.GetMessageTable();
    log << "Checking Message Database" << '\n';
    CheckMessageIds(mess, "ID", "All", "KEY1", {}, "Checking Message Database ID's", log);
    OpenProgress("Recalculating Message Totals", 0, kProgressSteps - 1);
    SetProgressPosition(1);
    SetProgressText("Working ...");
    const std::vector<int32_t> records = RecordsInOrder(mess, "All");
    bool cancelled = false;
    for (size_t at = 0; at < records.size() && !cancelled; ++at) {
        // Hands the log to the file before each row, so that if reading a message ends the
        // program, the lines about earlier rows are kept.
        log.flush();
        mess.Go(records[at]);
        if (!RepairMessageRow(mess, skein.GetCabinets()))
            log << "Message(" << records[at] << ") was invalid" << '\n';
        ReleaseMessCache(records[at]);
        // A cancel takes effect once the current row is finished. On the last row it still counts,
        // and the caller then does not record the data version.
        cancelled = ShowPlace(at + 1, records.size());
    }
    mess.SelectTag("All");
    return !cancelled;
}

} // namespace

// Visits records by number with no tag selected and leaves the table that way, so the caller has
// to select its tag and go to its record again.
TFreeIds::TFreeIds(Data4& table, std::string_view idField)
{
    table.SelectTag(nullptr);
    for (int32_t record = 1; record <= table.RecordCount(); ++record) {
        table.Go(record);
        highest_ = std::max<int64_t>(highest_, ParseLong(Trim(table.FieldByName(idField).GetText())));
    }
}

// Counts up before formatting: a highest id of 41 gives 00000042, then 00000043. The table is not
// read again, so ids stored by other means after construction go unnoticed.
std::string TFreeIds::Next()
{
    return Format("%0*lld", static_cast<int>(kIdWidth), static_cast<long long>(++highest_));
}

void SetRebuildChooser(TRebuildChooser chooser)
{
    Hooks().chooser = std::move(chooser);
}

void SetRebuildWindowCloser(std::function<void()> closer)
{
    Hooks().closeWindows = std::move(closer);
}

void RecountUnread(TSkein& skein)
{
    Data4Mess& mess = skein.GetMessageTable();
    TFilingCabinetTable& cabinets = skein.GetCabinets();
    if (!mess.IsOpen())
        return;
    std::map<std::string, int32_t> unread;
    mess.SelectTag(nullptr);
    for (int32_t record = 1; record <= mess.RecordCount(); ++record) {
        mess.Go(record);
        // The code is normalized together with the row's direction before it serves as a key.
        // Deleted rows are counted like live ones.
        if (!mess.GetRead())
            ++unread[NormalizeCabinetCode(mess.FieldByName("FCID").GetText(), mess.IsIncoming())];
    }
    mess.SelectTag("All");
    for (TFilingCabinet& cabinet : cabinets) {
        const auto found = unread.find(std::string(TrimRight(cabinet.GetCode())));
        const int32_t count = found == unread.end() ? 0 : found->second;
        if (count == cabinet.GetUnreadCount())
            continue;
        cabinet.SetUnreadCount(count);
        TDBWin::NotifyChange(Notice::RowChanged, Audience::Cabinets, cabinet.GetID());
    }
    cabinets.Save();
}

// Works in three passes: pad short ids and collect bad ones, number the collected ones, then
// separate duplicates. New numbers wait until the padding is done, so that TFreeIds sees the
// padded ids as well. A cancel in the first pass ends that scan, but the ids already collected are
// still replaced.
void CheckMessageIds(Data4& table, std::string_view idField, std::string_view idTag, std::string_view keyField,
                     const TIdRelinker& relink, std::string_view title, std::ostream& log)
{
    OpenProgress(title, 0, kProgressSteps - 1);
    SetProgressPosition(0);
    log << title << '\n' << "Checking ID's" << '\n';
    const int32_t count = table.RecordCount();
    std::vector<int32_t> bad;
    table.SelectTag(nullptr);
    for (int32_t record = 1; record <= count; ++record) {
        table.Go(record);
        if (!table.IsDeleted()) {
            const std::string id = FieldText(table, idField);
            // Eight digits are accepted, and eight characters with a non-digit among them are bad.
            // Other lengths are read as a number: "42" becomes "00000042", while 0, negative
            // numbers and those above INT32_MAX are bad.
            if (id.size() == kIdWidth) {
                if (!std::ranges::all_of(id, IsAsciiDigit))
                    bad.push_back(record);
            } else if (const int64_t number = ParseLong(id); number <= 0 || number > INT32_MAX) {
                bad.push_back(record);
            } else {
                const std::string fixed = Format("%08ld", static_cast<long>(number));
                table.FieldByName(idField).Assign(fixed);
                table.Flush();
                log << FieldText(table, keyField) << " had badly aligned ID, replaced with (" << fixed << ")" << '\n';
                if (relink)
                    relink(id, fixed);
                table.Go(record);
            }
        }
        if (ShowPlace(static_cast<size_t>(record), static_cast<size_t>(count)))
            break;
    }
    // Bad ids sort before every valid one until each gets a free id.
    for (const int32_t record : bad) {
        table.Go(record);
        table.FieldByName(idField).Assign(kBadId);
        table.Flush();
    }
    // Has to follow the reset to kBadId, or digits in a bad id could raise the maximum. The same
    // object serves the duplicates below, so no number is given twice.
    TFreeIds freeIds(table, idField);
    for (const int32_t record : bad) {
        const std::string fresh = freeIds.Next();
        table.Go(record);
        table.FieldByName(idField).Assign(fresh);
        table.Flush();
        log << FieldText(table, keyField) << " had bad ID, replaced with (" << fresh << ")" << '\n';
    }

    log << "Checking for Duplicates" << '\n';
    // A copy of the ids in tag order, so that the grouping below is not disturbed when a new id
    // moves its record within the tag.
    struct TRow {
        int32_t record;
        std::string id;
        bool deleted;
    };
    std::vector<TRow> rows;
    const std::string tag(idTag);
    for (const int32_t record : RecordsInOrder(table, tag.c_str())) {
        table.Go(record);
        rows.push_back({record, FieldText(table, idField), table.IsDeleted()});
    }
    // Equal ids are adjacent here. If live records 3, 7 and 9 share 00000005 and the highest id is
    // 12, record 3 keeps it and the others get 00000013 and 00000014. A deleted row keeps its id,
    // and as the first of its group it makes the live ones change.
    for (size_t first = 0; first < rows.size();) {
        size_t next = first + 1;
        for (; next < rows.size() && rows[next].id == rows[first].id; ++next) {
            if (rows[next].deleted)
                continue;
            table.Go(rows[first].record);
            const std::string keptKey = FieldText(table, keyField);
            const std::string fresh = freeIds.Next();
            table.Go(rows[next].record);
            table.FieldByName(idField).Assign(fresh);
            table.Flush();
            log << "Record " << rows[next].record << "\"" << keptKey << "\" shared duplicate id <" << rows[first].id
                << "> with (" << rows[first].record << "), replaced with <" << fresh << ">" << '\n';
        }
        if (ShowPlace(next, rows.size()))
            break;
        first = next;
    }
    table.SelectTag(tag.c_str());
    // Ids were written here without the message table's own numbering, so it has to drop the
    // highest id it remembers.
    if (auto* mess = dynamic_cast<Data4Mess*>(&table))
        mess->ForgetHighestId();
}

void RepairGroupItems(TSkein& skein, const std::string& oldId, const std::string& newId)
{
    Data4& address = skein.GetAddressTable();
    Data4& groups = skein.GetGroupTable();
    const std::string type = FieldText(address, "TYPE");
    // An address's memberships hold its id in ADDRID, a group's in GROUPID. Other types have no
    // column, and nothing is changed for them.
    const std::string_view column = type == kAddressType ? "ADDRID" : type == kGroupType ? "GROUPID" : "";
    if (column.empty() || !groups.IsOpen())
        return;
    groups.SelectTag(nullptr);
    for (int32_t record = 1; record <= groups.RecordCount(); ++record) {
        groups.Go(record);
        if (!groups.IsDeleted() && FieldText(groups, column) == Trim(oldId)) {
            groups.FieldByName(column).Assign(newId);
            groups.Flush();
        }
    }
    groups.SelectTag("Key");
}

bool RebuildDatabases(TSkein& skein, bool skipDialog)
{
    TRebuildChoice choice;
    if (!skipDialog && Hooks().chooser) {
        // A cancel here returns before any window is closed or the previous log is truncated.
        const std::optional<TRebuildChoice> chosen = Hooks().chooser();
        if (!chosen)
            return false;
        choice = *chosen;
    }
    if (skein.GetMainWindow() && Hooks().closeWindows)
        Hooks().closeWindows();
    // When the log cannot be opened, the user is warned and the repairs go on; output to the
    // failed stream is dropped.
    std::ofstream log(kRebuildLogFile.data(), std::ios::out | std::ios::trunc);
    if (!log)
        ShowWarning(Concat("Cannot write ", kRebuildLogFile, ": the changes of this rebuild are not logged"),
                    "Rebuild");
    if (choice.cabinets)
        CheckCabinets(skein, log);
    // A table that is not open has nothing to check.
    if (choice.addresses && skein.GetAddressTable().IsOpen()) {
        CheckAddresses(skein, log);
        if (skein.GetGroupTable().IsOpen())
            CheckGroupItems(skein, log);
    }
    if (choice.messages && skein.GetMessageTable().IsOpen()) {
        CloseMessCache();
        const bool wasOpen = skein.GetMessageTable().IsOpen();
        const bool completed = CheckMessages(skein, log);
        // Follows the walk, even a cancelled one, because the repairs may have put rows into other
        // cabinets.
        RecountUnread(skein);
        MarkCleanExit(skein);
        // A walk that was cancelled leaves rows unchecked: the rebuild is still due.
        if (completed) {
            TQuilletConfig::WriteInt("DataBuild", "Version", kDataBuildVersion);
            TQuilletConfig::Flush();
        }
        if (wasOpen)
            OpenDatabases(skein, false);
    } else {
        // Counts are brought up to date even when messages were not checked; RecountUnread returns
        // at once if their table is not open.
        RecountUnread(skein);
    }
    SetProgressText("Done");
    log << "Done" << '\n';
    log.close();
    FinishProgress();
    CloseProgress();
    CloseMessCache();
    return true;
}

} // namespace quillet
