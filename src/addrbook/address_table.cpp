/*
 * Stores and reads rows of the address table, gives out their IDs and walks them in tag order. An
 * address has two numbers: the ID column, which groups name, and the record number, by which
 * TAddressTableBase finds it. The table has one current row, which finds, seeks and ID requests
 * move, so a writer gets the ID first, then places the table, then assigns the columns. The
 * iterator has no position of its own and reads the row it reaches into the table's buffer.
 */
#include "addrbook/address_table.h"

#include "mime/mail_text.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "services/config.h"

#include <algorithm>

namespace quillet {
namespace {

// The highest ID ever given, kept so that packing the table away from its deleted rows frees no ID for reuse.
constexpr std::string_view kIdSection = "Config";
constexpr std::string_view kIdKey = "LastAddressID";

bool HasSettings()
{
    return !TConfigBase::GetDataDirectory().empty();
}

// Leaves the table on another tag and row, so the caller must place it again. A tag that cannot be
// selected gives 0, which asks for no ID above 1.
int64_t HighestDeletedId(Data4& addr)
{
    int64_t highest = 0;
    if (!addr.SelectTag("Deleted"))
        return highest;
    for (addr.GoTop(); !addr.IsEof(); addr.Skip(1)) {
        highest = std::max<int64_t>(highest, addr.FieldByName(addr::kId).GetLong());
        if (addr.RecordNumber() < 1)
            break;
    }
    return highest;
}

std::string ReadColumn(Data4& table, const char* column)
{
    return std::string(Trim(table.FieldByName(column).GetText()));
}

} // namespace

std::string NormalizeAddressId(std::string_view entry)
{
    // A longer ID is kept whole. "12" with blanks behind it becomes six blanks and "12".
    const std::string_view id = TrimRight(entry);
    return id.size() < static_cast<size_t>(addr::kIdWidth) ? PadLeft(id, addr::kIdWidth) : std::string(id);
}

std::string BareAddressKey(std::string_view internet)
{
    // Stored keys and sought keys both come from here. If the steps change, rows already stored
    // are no longer found by their address.
    return PadRight(CutToBytes(Trim(ExtractBareAddress(internet)), addr::kBareAddressWidth), addr::kBareAddressWidth);
}

std::string NotesKey(std::string_view notes)
{
    return std::string(CutToBytes(notes, addr::kNotesKeyLength));
}

namespace {

/// As the column holds it: the first ID blank-padded, the others with leading zeros.
std::string FormatAddressId(int64_t id)
{
    // ID 1 gives seven blanks and "1", ID 42 gives "00000042".
    return id == 1 ? PadLeft("1", addr::kIdWidth) : Format("%0*ld", addr::kIdWidth, static_cast<long>(id));
}

void RecordIssuedId(int64_t id)
{
    if (HasSettings())
        TQuilletConfig::WriteInt(kIdSection, kIdKey, static_cast<int>(id));
}

} // namespace

std::string NextAddressId(Data4& addr)
{
    // Takes the greatest of three candidates. If the tag offers 41, the highest deleted ID is 43
    // and the settings hold 41, the candidates are 41, 44 and 42, so 44 is given and recorded.
    int64_t next = ParseLong(NextKeyValue(addr, addr::kIdWidth, addr::kTagId, addr::kId));
    next = std::max(next, HighestDeletedId(addr) + 1);
    if (HasSettings())
        next = std::max<int64_t>(next, TQuilletConfig::GetInt(kIdSection, kIdKey, 0) + 1);
    RecordIssuedId(next);
    return FormatAddressId(next);
}

std::string TAddressIdSequence::Next()
{
    // 0 means that no ID was given yet. The first call asks the table and gets, say, 42; later
    // calls count on to 43 and 44 without looking at it, but still record each number.
    if (last_ == 0) {
        std::string id = NextAddressId(addr_);
        last_ = ParseLong(id);
        return id;
    }
    RecordIssuedId(++last_);
    return FormatAddressId(last_);
}

std::vector<std::string> GroupMemberIds(Data4& groupItems, const std::string& groupId)
{
    std::vector<std::string> ids;
    if (groupItems.SeekInTag(groupId, addr::kTagMembers) != 0)
        return ids;
    // The keys of one group are neighbours in the tag, so the walk ends at the first key that does
    // not start with the group ID.
    while (groupItems.KeyStartsWith(groupId)) {
        ids.push_back(groupItems.FieldByName(addr::kMemberId).GetText());
        if (groupItems.Skip(1) != 0)
            break;
    }
    return ids;
}

void AddGroupLink(Data4& groupItems, const std::string& groupId, const std::string& memberId, bool once)
{
    // Both IDs must have their full column width, or the joined key does not line up with the
    // tag's.
    const std::string key = groupId + memberId;
    if (once && groupItems.SeekInTag(key, addr::kTagMembers) == 0 && groupItems.KeyStartsWith(key))
        return;
    if (groupItems.ReuseDeletedOrAppend() != 0)
        return;
    groupItems.FieldByName(addr::kGroupId).Assign(groupId);
    groupItems.FieldByName(addr::kMemberId).Assign(memberId);
}

void AssignAddressTexts(Data4& addr, const TAddressRecord& record)
{
    addr.FieldByName(addr::kRealName).Assign(record.realName);
    addr.FieldByName(addr::kCompuServe).Assign(record.compuServe);
    addr.FieldByName(addr::kWorkPhone).Assign(record.workPhone);
    addr.FieldByName(addr::kHomePhone).Assign(record.homePhone);
    addr.FieldByName(addr::kFax).Assign(record.fax);
    addr.FieldByName(addr::kPager).Assign(record.pager);
    addr.FieldByName(addr::kNotes).Assign(record.notes);
    // The order by notes goes by this column, so it has to change together with the notes.
    addr.FieldByName(addr::kNotesKey).Assign(NotesKey(record.notes));
}

std::string TAddressRecord::GetIDText(int width) const
{
    return Format("%*lu", width, static_cast<unsigned long>(static_cast<uint32_t>(recordNumber_)));
}

std::string TAddressRecord::GetName() const
{
    return Concat(IsGroup() ? "*" : "", realName.empty() ? internet : realName);
}

std::string TAddressRecord::SetName(std::string name)
{
    realName = std::move(name);
    return GetName();
}

int32_t TAddressTableBase::GetNewId()
{
    // With settings present, each call uses a number up: it is recorded as issued even if no row
    // follows.
    return static_cast<int32_t>(ParseLong(NextAddressId(addr_)));
}

int32_t TAddressTableBase::NewRecord(const std::string& name)
{
    TAddressRecord record(name);
    return WriteRecord(record);
}

int32_t TAddressTableBase::WriteRecord(TAddressRecord& record)
{
    if (record.GetID() < 1) {
        // The ID is taken before the append, because the search for it moves the table, and
        // because a reused deleted row loses its old ID, which must still count.
        const std::string id = NextAddressId(addr_);
        if (addr_.ReuseDeletedOrAppend() != 0)
            return 0;
        record.SetID(addr_.RecordNumber());
        addr_.FieldByName(addr::kId).Assign(id);
        addr_.FieldByName(addr::kType).Assign(addr::kTypeAddress);
        addr_.FieldByName(addr::kBookId).SetLong(0);
    } else if (addr_.Go(record.GetID()) != 0) {
        return 0;
    }
    // Leading asterisks are left out of the stored address and of its key; the record in memory
    // keeps them.
    const std::string internet(TrimLeft(record.internet, "*"));
    addr_.FieldByName(addr::kType).Assign(record.type);
    addr_.FieldByName(addr::kInternet).Assign(internet);
    addr_.FieldByName(addr::kBareInternet).Assign(BareAddressKey(internet));
    AssignAddressTexts(addr_, record);
    addr_.FieldByName(addr::kBookId).SetLong(record.bookId);
    return record.GetID();
}

TAddressRecord* TAddressTableBase::Find(int32_t recordNumber)
{
    return FindInto(recordNumber, buffer_) ? &buffer_ : nullptr;
}

bool TAddressTableBase::FindInto(int32_t recordNumber, TAddressRecord& record)
{
    if (recordNumber < 1 || recordNumber > addr_.RecordCount() || addr_.Go(recordNumber) != 0)
        return false;
    return ReadRecord(&record);
}

bool TAddressTableBase::ReadRecord(TAddressRecord* record)
{
    TAddressRecord& into = record ? *record : buffer_;
    // The position is checked before the first write, so a failed read leaves the record or buffer
    // as it was.
    if (addr_.RecordNumber() < 1 || addr_.IsEof())
        return false;
    into.SetID(addr_.RecordNumber());
    into.type = ReadColumn(addr_, addr::kType);
    into.bookId = addr_.FieldByName(addr::kBookId).GetLong();
    into.realName = ReadColumn(addr_, addr::kRealName);
    into.internet = ReadColumn(addr_, addr::kInternet);
    into.compuServe = ReadColumn(addr_, addr::kCompuServe);
    into.homePhone = ReadColumn(addr_, addr::kHomePhone);
    into.workPhone = ReadColumn(addr_, addr::kWorkPhone);
    into.fax = ReadColumn(addr_, addr::kFax);
    into.pager = ReadColumn(addr_, addr::kPager);
    into.notes = ReadColumn(addr_, addr::kNotes);
    return true;
}

void TAddressTableBase::Remove(int32_t recordNumber)
{
    if (recordNumber >= 1 && recordNumber <= addr_.RecordCount() && addr_.Go(recordNumber) == 0)
        addr_.Delete();
}

bool TAddressTableBase::Delete(int32_t recordNumber)
{
    Remove(recordNumber);
    return true;
}

std::unique_ptr<TAddressTableBaseIterator> TAddressTableBase::CreateIterator()
{
    return std::make_unique<TAddressTableBaseIterator>(*this);
}

TAddressTableBaseIterator::TAddressTableBaseIterator(TAddressTableBase& table, std::string startKey,
                                                     std::string tagName)
    : table_(table), startKey_(std::move(startKey)), tagName_(std::move(tagName))
{
    Restart();
}

void TAddressTableBaseIterator::Restart()
{
    Data4& addr = table_.Table();
    // Seek and the later steps go by the selected tag, so it must stay selected for the whole
    // walk.
    addr.SelectTag(tagName_.c_str());
    if (startKey_.empty())
        addr.GoTop();
    else
        addr.Seek(startKey_);
    ReadCurrent();
}

void TAddressTableBaseIterator::Next()
{
    Data4& addr = table_.Table();
    // No step is taken from a row outside the start key's range, so further calls at the end do
    // not run on through the tag.
    if (!addr.IsEof() && addr.KeyStartsWith(startKey_)) {
        addr.Skip(1);
        ReadCurrent();
    }
}

void TAddressTableBaseIterator::Prev()
{
    Data4& addr = table_.Table();
    if (!addr.IsBof() && addr.KeyStartsWith(startKey_)) {
        addr.Skip(-1);
        ReadCurrent();
    }
}

bool TAddressTableBaseIterator::IsValid()
{
    Data4& addr = table_.Table();
    return !addr.IsEof() && !addr.IsBof() && addr.RecordNumber() >= 1 && addr.KeyStartsWith(startKey_);
}

void TAddressTableBaseIterator::ReadCurrent()
{
    // Past the end the buffer keeps the last row read, so a caller must ask IsValid before it uses
    // Current.
    if (IsValid())
        table_.ReadRecord();
}

} // namespace quillet
