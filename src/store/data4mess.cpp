/*
 * Stores mail messages as rows of a database table and keeps the message cache, the cabinets'
 * unread counts and the open windows in step with them. A message is spread over plain columns, a
 * FIELDS memo with its header lines and a BODY memo holding a versioned stream. WriteMessage fills
 * all three and commits the row once; ReadMessage takes the columns first, then the header, then
 * the body, and converts a row of the old format on the way. The store operations work on the
 * current row, so a caller goes to a record before calling them. Unread counts follow the cabinet
 * code in the row, which makes the order of count and column changes matter.
 */
#include "store/data4mess.h"

#include "dbkit/cdx_index.h"
#include "dbkit/dbf_table.h"
#include "mime/mail_text.h"
#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "platform/progress.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "services/notifier.h"
#include "store/filing_cabinet.h"
#include "store/mess_cache.h"
#include "store/mess_streams.h"
#include "store/quil_message.h"

#include <cstring>
#include <utility>

namespace quillet {
namespace {

constexpr size_t kFlagsWidth = 4;
constexpr size_t kKeyWidth = 80;
/// A FLAGS column of a blank record.
constexpr std::string_view kBlankFlags = "    ";

// Callbacks that other parts of the program install. An unset list hook is passed over, but
// without a converter an old row cannot be read.
struct THooks {
    std::function<void()> flushListCache;
    std::function<void(int32_t)> invalidateListRow;
    TMessDataConverter converter;
};

THooks& Hooks()
{
    static THooks hooks;
    return hooks;
}

TTime JoinDateAndTime(const TDate& date, const TClockTime& time)
{
    // Date and clock time stand in separate columns, both in local time; the date column replaces
    // whatever date the time value carries.
    TClockTime clock = time;
    clock.date = date;
    return TTime::FromLocal(clock);
}

std::string FlagsBytes(int32_t flags)
{
    // The column holds the number as four raw bytes, lowest first: 0x0102 becomes 02 01 00 00.
    std::string bytes(kFlagsWidth, '\0');
    const auto value = static_cast<uint32_t>(flags);
    for (size_t i = 0; i < kFlagsWidth; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

int32_t FlagsFromBytes(std::string_view bytes)
{
    // A column that was never filled holds four spaces, which would otherwise read as 0x20202020
    // and set flags nobody chose.
    if (bytes.size() < kFlagsWidth || bytes == kBlankFlags)
        return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < kFlagsWidth; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<int32_t>(value);
}

std::string FieldsText(const TMessFields& fields)
{
    std::string text;
    for (TFieldListIterator field(fields); field.HasMore(); field.Next()) {
        if (field.GetName().empty())
            continue;
        // The memo is a run of line pairs, name then value. A line break inside a value would
        // shift all later pairs, so each CR and LF becomes a space: a folded "a\r\nb" is stored as
        // "a", two spaces, "b".
        text += Concat(field.GetName(), "\n", ReplaceAll(ReplaceAll(field.GetValue(), "\r", " "), "\n", " "), "\n");
    }
    return text;
}

/// Hands each name and value of a FIELDS memo to `set`, until the text ends or a name is empty.
template <class Set>
void ReadFieldPairs(std::string_view text, Set set)
{
    while (!text.empty()) {
        const std::string_view name = TrimRight(TakeLine(text), "\r");
        if (name.empty())
            return;
        const std::string_view value = TrimRight(TakeLine(text), "\r");
        set(name, value);
    }
}

void Notify(Notice notice, Audience audience, int32_t value)
{
    TDBWin::NotifyChange(notice, audience, value);
}

// What a read gives when there is no current row.
void ClearRowColumns(TMessRowIdentity& identity, TMessRowState& state)
{
    identity.ClearIdentity(TTime::Now());
    identity.SetNet("INT");
    state = {};
}

} // namespace

// Both hooks are replaced together; an empty function switches its hook off, since the callers
// test before they call.
void SetMessListCacheHooks(std::function<void()> flush, std::function<void(int32_t record)> invalidate)
{
    Hooks().flushListCache = std::move(flush);
    Hooks().invalidateListRow = std::move(invalidate);
}

void FlushMessListCache()
{
    if (Hooks().flushListCache)
        Hooks().flushListCache();
}

void InvalidateMessListCacheRow(int32_t record)
{
    if (Hooks().invalidateListRow)
        Hooks().invalidateListRow(record);
}

void SetMessDataConverter(TMessDataConverter converter)
{
    Hooks().converter = std::move(converter);
}

// Table -------------------------------------------------------------------------------------------------------------

Data4Mess::Data4Mess()
{
    OpenMessCache();
}

Data4Mess::Data4Mess(const Data4& table, TFilingCabinetTable* cabinets) : Data4(table), cabinets_(cabinets)
{
    // The cache serves one table at a time: it is closed while it still belongs to the former
    // table, then pointed at this one and opened.
    CloseMessCache();
    SetMessCacheTable(this);
    OpenMessCache();
}

Data4Mess::~Data4Mess()
{
    // When another table has taken the cache over in the meantime, it is left alone.
    if (GetMessCacheTable() == this) {
        CloseMessCache();
        SetMessCacheTable(nullptr);
    }
}

bool Data4Mess::CommitRow()
{
    // The index flush is requested only once the row's data has been flushed without error.
    if (FlushData() != 0)
        return false;
    indexFlush_.Request();
    return true;
}

bool Data4Mess::RowIsIncoming()
{
    return (FieldByName("TYPE").GetInt() & TMessProperties::kOutgoing) == 0;
}

int32_t Data4Mess::RowFlags()
{
    // The raw bytes are read, as the column holds a binary number and not text.
    return FlagsFromBytes(Table()->FieldBytes(Table()->FieldNumber("FLAGS")));
}

std::string Data4Mess::GetCode()
{
    return FieldByName("FCID").GetText();
}

void Data4Mess::SetCode(std::string_view code)
{
    FieldByName("FCID").Assign(code);
}

// Row format --------------------------------------------------------------------------------------------------------

std::string SubjectKey(std::string_view subject)
{
    // Replies sort beside the message they answer. Just one prefix is dropped: "Re: Re: Lunch"
    // gives "RE: LUNCH".
    std::string key = ToUpper(subject);
    if (key.starts_with("RE:"))
        key.erase(0, 3);
    return std::string(TrimLeft(key));
}

void SetMessageKeys(Data4& table, const TQuilMessage& message)
{
    // Each key is cut to the 80 bytes of kKeyWidth, so long subjects that differ only after that
    // share a key.
    const auto cut = [](const std::string& text) { return CutToBytes(text, kKeyWidth); };
    table.FieldByName("KEY1").Assign(cut(SubjectKey(message.GetHeaderValue("Subject"))));
    table.FieldByName("KEY2").Assign(cut(ExtractBareAddress(message.GetHeaderValue("From"))));
    table.FieldByName("KEY3").Assign(cut(ExtractBareAddress(message.GetHeaderValue("To"))));
}

void Data4Mess::FixSentState(TQuilMessage& message)
{
    // For an outgoing message `read` means sent, and the OutBox and Sent cabinets dictate its
    // value. In any other cabinet the flag stays as it is.
    TMessProperties& properties = message.Properties();
    if (!properties.IsOutgoing())
        return;
    if (properties.cabinetCode == kOutBoxCode)
        properties.read = false;
    else if (properties.cabinetCode == kSentCode)
        properties.read = true;
}

void Data4Mess::FileMessage(TQuilMessage& message)
{
    TMessProperties& properties = message.Properties();
    properties.cabinetCode = std::string(TrimRight(properties.cabinetCode));
    // A message without a cabinet is filed by direction and state: incoming to the InBox, outgoing
    // with `read` set to Sent, outgoing without it to the OutBox.
    if (properties.cabinetCode.empty())
        properties.cabinetCode = properties.IsIncoming() ? kInBoxCode : properties.read ? kSentCode : kOutBoxCode;
    FixSentState(message);
}

void Data4Mess::WriteColumns(const TQuilMessage& message)
{
    // The cabinet code is stored as it stands, so FileMessage must have settled it, together with
    // `read`, beforehand.
    const TMessProperties& properties = message.Properties();

    const TClockTime sent = message.GetSentTime().Local();
    const TClockTime received = message.GetReceivedTime().Local();
    FieldByName("ID").Assign(message.GetId());
    FieldByName("PARENTID").Assign(message.GetParentId());
    FieldByName("NET").Assign(message.GetNet());
    FieldByName("TYPE").SetInt(properties.type);
    FieldByName("SENTDATE").SetDate(sent.date);
    FieldByName("SENTTIME").SetTime(sent);
    FieldByName("RECDATE").SetDate(received.date);
    FieldByName("RECTIME").SetTime(received);
    FieldByName("READ").SetLogical(properties.read);
    FieldByName("FLAGS").Assign(FlagsBytes(properties.flags));
    SetCode(properties.cabinetCode);
}

void Data4Mess::WriteBody(const TQuilMessage& message)
{
    ohmempstream out;
    // The order of the items is the stored format, which ReadBodyStream follows item by item. A
    // change in the middle needs a new version number and a branch there.
    out.WriteLong(kMessBodyVersion);
    message.Properties().Write(out);
    out.WriteObject(message.To());
    out.WriteObject(message.CC());
    out.WriteObject(message.BCC());
    out.WriteObject(message.Body());
    out.WriteObject(message.Tags());
    out.WriteString(message.GetExtraText());
    out.WriteObject(message.Attachments());
    message.WriteMimeTree(out);
    out.WriteString(message.GetVCardText());
    // After the last item of the version, so that every reader of the version reads the row: the account.
    out.WriteLong(message.GetAccountId());
    const std::string block = out.TakeBlock();
    FieldByName("BODY").Assign(block);
}

// Overwrites the current row with the message. It gives false without a valid record or when the
// commit fails; an exception passes on to the caller after the table's error code has been
// cleared.
bool Data4Mess::WriteMessage(TQuilMessage& message)
{
    const int32_t record = RecordNumber();
    if (!IsValidRecord(record))
        return false;
    TDbContext* context = Context();
    context->errorCode = 0;
    message.SetRecordNumber(record);
    // The location has to be noted before WriteBody, because assigning BODY makes the column point
    // to the new block.
    const std::optional<TMemoLocation> formerBody =
        message.IsEncrypted() ? FieldByName("BODY").MemoLocation() : std::nullopt;
    // The memos go to fresh blocks of the memo file at once; the record that points to them, with every key that
    // changed, is written once at the flush.
    FileMessage(message);
    try {
        FieldByName("FIELDS").Assign(FieldsText(message));
        WriteBody(message);
        WriteColumns(message);
        SetMessageKeys(*this, message);
    } catch (...) {
        context->errorCode = 0;
        throw;
    }
    // Column assignments report failure through the error code and not by a return value, so it is
    // tested before the commit, and once more after it.
    const bool written = context->errorCode >= 0 && CommitRow() && context->errorCode >= 0;
    if (!written)
        return false;
    // The former memo is wiped only after the commit: until then the stored record may still point
    // to it, and a failed write would leave a row with a blanked body.
    if (formerBody && formerBody->length > 0)
        WipeMemo(*formerBody);

    InvalidateMessListCacheRow(record);
    // A cached copy of this record is read again from the new row, unless the caller passed that
    // very copy, which is already up to date.
    const TMessCacheRef cached(record, false);
    if (cached && &cached.Get() != &message) {
        ReadMessage(GetCachedMessage(cached));
    }
    return true;
}

void Data4Mess::WipeMemo(const TMemoLocation& location)
{
    try {
        TFile memo(location.file, TFile::Mode::ReadWrite);
        // The zeros cover exactly the old block's length, so neither the neighbouring memos nor
        // the size of the file change.
        memo.WriteAt(location.offset, std::string(location.length, '\0'));
    } catch (const TFileError&) {
        // The memo file was written a moment ago; what cannot be overwritten now goes with the next compression.
    }
}

void Data4Mess::ReadRowColumns(TMessRowIdentity& identity, TMessRowState& state)
{
    // Serves both TQuilMessage and the old-format TMessData. It reads no memo, so it works on a
    // row whose BODY is damaged.
    identity.SetRecordNumber(RecordNumber());
    identity.SetId(FieldByName("ID").GetText());
    identity.SetParentId(FieldByName("PARENTID").GetText());
    identity.SetNet(FieldByName("NET").GetText());
    identity.SetSentTime(JoinDateAndTime(FieldByName("SENTDATE").GetDate(), FieldByName("SENTTIME").GetTime()));
    identity.SetReceivedTime(JoinDateAndTime(FieldByName("RECDATE").GetDate(), FieldByName("RECTIME").GetTime()));
    state.type = FieldByName("TYPE").GetInt();
    state.flags = RowFlags();
    state.cabinetCode = GetCode();
    state.read = FieldByName("READ").IsTrue();
}

void Data4Mess::ReadColumns(TQuilMessage& message)
{
    TMessProperties& properties = message.Properties();
    ReadRowColumns(message, properties);
    // Reading can write: an outgoing row whose READ contradicts its cabinet is put right at once.
    // An OutBox row with READ set becomes unread and raises the OutBox count by one; a Sent row
    // without it becomes read and lowers the count of Sent.
    if (properties.IsOutgoing()) {
        const bool read = properties.read;
        FixSentState(message);
        if (properties.read != read) {
            FieldByName("READ").SetLogical(properties.read);
            CommitRow();
            AdjustCabinetUnreadCount(*this, false, properties.cabinetCode, properties.read ? -1 : +1);
        }
    }
}

void Data4Mess::ReadFields(TQuilMessage& message)
{
    // The header is cleared first, or names missing from this row would keep the values of a
    // message read earlier into the same object.
    message.TMessFields::Clear();
    ReadFieldPairs(FieldByName("FIELDS").GetText(),
                   [&](std::string_view name, std::string_view value) { message.SetHeaderValue(name, value); });
}

bool Data4Mess::ReadBodyStream(TQuilMessage& message, bool loadBody)
{
    impstream in(FieldByName("BODY"), loadBody);
    if (!in.HasMemo())
        return true;
    // The columns are copied before Properties().Read overwrites them, and win afterwards. This is
    // why ReadColumns must run first.
    const TMessProperties columns = message.Properties();
    // As an unsigned number a negative value is large: -1 becomes 4294967295 and passes the test
    // below. Such an old row is then caught when its properties cannot be read.
    const auto version = static_cast<uint32_t>(in.ReadLong());
    if (version < 10)
        return ConvertOldRow(message);
    try {
        message.Properties().Read(in);
    } catch (const TStreamError&) {
        // A stream that fails right after its version is an old row.
        return ConvertOldRow(message);
    }
    // The columns hold what the store operations changed since the memo was written.
    TMessProperties& properties = message.Properties();
    properties.type = columns.type;
    properties.flags = columns.flags;
    properties.read = columns.read;
    properties.cabinetCode = columns.cabinetCode;
    in.ReadObject(message.To());
    in.ReadObject(message.CC());
    in.ReadObject(message.BCC());
    in.ReadObject(message.Body());
    // Versions 10 and 11 hold two bodies, of which the second wins if it has content. It must be
    // read even when empty, to bring the stream to the next item.
    if (version == 10 || version == 11) {
        TQuilMessBody second;
        in.ReadObject(second);
        if (second.HasContent())
            message.Body() = std::move(second);
    }
    if (version >= 11)
        in.ReadObject(message.Tags());
    message.SetExtraText(in.ReadString());
    in.ReadObject(message.Attachments());
    message.ReadMimeTree(in);
    if (version >= 13)
        message.SetVCardText(in.ReadString());
    // The account has no version number of its own. A row stored without it has fewer than four
    // bytes left here, and the message keeps the account it had.
    if (in.Remaining() >= 4)
        message.SetAccountId(in.ReadLong());
    return true;
}

bool Data4Mess::ReadMessage(TQuilMessage& message)
{
    // Without a current row the message still gets defined columns, so that values of a former row
    // do not linger in it.
    if (!HasCurrentRow()) {
        ClearRowColumns(message, message.Properties());
        return false;
    }
    ReadColumns(message);
    ReadFields(message);
    try {
        return ReadBodyStream(message);
    } catch (const TStreamError&) {
        // A damaged memo: the columns and fields are read, and the rebuild sets the row right.
        return false;
    }
}

bool Data4Mess::ReadBodyOnly(TQuilMessage& message)
{
    if (!HasCurrentRow())
        return false;
    try {
        // The message must already carry this row's columns, because its type, flags, read state
        // and cabinet are kept over those in the memo.
        return ReadBodyStream(message, true);
    } catch (const TStreamError&) {
        return false;
    }
}

bool Data4Mess::ConvertOldRow(TQuilMessage& message)
{
    TMessData data;
    // The row is read in the old layout, converted and written back in the present one, so the
    // conversion happens once per row. A failure at any step gives false.
    if (!ReadOldFormatRow(data) || !Hooks().converter || !Hooks().converter(data, message))
        return false;
    if (!WriteMessage(message))
        return false;
    // This second read finds the memo just written with the current version, and so does not come
    // back here.
    return ReadMessage(message);
}

bool Data4Mess::ReadRowToMessData(TMessData& data)
{
    if (!HasCurrentRow()) {
        ClearRowColumns(data, data.GetRowState());
        return false;
    }
    ReadRowColumns(data, data.GetRowState());
    return true;
}

bool Data4Mess::ReadFieldsMemo(TMessData& data)
{
    if (!HasCurrentRow())
        return false;
    TMessFields& fields = data.GetFields();
    fields.Clear();
    ReadFieldPairs(FieldByName("FIELDS").GetText(),
                   [&](std::string_view name, std::string_view value) { fields.SetValue(name, value); });
    return true;
}

bool Data4Mess::ReadOldBody(TMessData& data)
{
    data.ClearBody();
    const Field4 body = FieldByName("BODY");
    const std::optional<TMemoLocation> location = body.MemoLocation();
    // A row without a body is a valid one: the cleared body stands and the result is true.
    if (!location || location->length == 0)
        return true;
    // A MIME row keeps its part tree in the memo; a tree that cannot be read is taken as the text it holds.
    if (data.GetFields().HasValue("MIME-Version")) {
        try {
            impstream in(body, false);
            data.SetMimeTree(TMimeObject::ReadTree(in));
            return true;
        } catch (const TStreamError&) {
            data.ClearBody();
        }
    }
    const TFile memo(location->file, TFile::Mode::Read);
    data.SetBodyFromFile(memo, location->offset, location->length);
    return true;
}

bool Data4Mess::ReadOldFormatRow(TMessData& data)
{
    // The order matters: ReadOldBody looks for "MIME-Version" among the fields that ReadFieldsMemo
    // has just filled.
    return ReadRowToMessData(data) && ReadFieldsMemo(data) && ReadOldBody(data);
}

// Store operations --------------------------------------------------------------------------------------------------

std::string Data4Mess::NextMessageId()
{
    if (RecordCount() < 1)
        return Format("%0*d", kMessIdWidth, 1);
    // The highest id is remembered for as long as the number of records stays the same; any other
    // count makes it be looked up again.
    if (idCount_ != RecordCount()) {
        const int32_t remembered = RecordNumber();
        // The lists walk this table in the order they chose: it is theirs again afterwards.
        const TCdxTag* chosen = Table() ? Table()->SelectedTag() : nullptr;
        const std::string chosenName = chosen ? chosen->Name() : std::string();
        SelectTag("All");
        highestId_ = 0;
        // Looking at both ends of the "All" order finds the highest id without a walk through the
        // table, whichever way the order runs.
        for (const bool top : {true, false}) {
            if ((top ? GoTop() : GoBottom()) == 0 && !IsEof() && !IsBof())
                highestId_ = std::max<int64_t>(highestId_, ParseLong(FieldByName("ID").GetText()));
        }
        SelectTag(chosenName.empty() ? nullptr : chosenName.c_str());
        // The search has moved the table, so the caller's row is made current again.
        if (IsValidRecord(remembered))
            Go(remembered);
        idCount_ = RecordCount();
    }
    // Ids are padded with zeros to a fixed width, so that their order as text is their order as
    // numbers: after 9 comes 10, not a place between 1 and 2.
    return Format("%0*lld", kMessIdWidth, static_cast<long long>(highestId_) + 1);
}

void Data4Mess::AbandonRow()
{
    // A row that could not be written whole goes to the Trash, where the user sees it and the rebuild finds it.
    try {
        SetCode(kTrashCode);
        Delete();
        FlushData();
    } catch (...) {
        // Nothing is thrown from here, so that the caller's own failure is the one reported.
        Context()->errorCode = 0;
    }
}

// Gives the new record number, or -1 on failure. `quiet` holds back only the notice about the row;
// the unread count of the cabinet moves in either case.
int32_t Data4Mess::AppendMessage(TQuilMessage& message, bool quiet)
{
    const std::string id = NextMessageId();
    if (id.empty() || id.size() > static_cast<size_t>(kMessIdWidth))
        return -1;
    if (ReuseDeletedOrAppend() != 0)
        return -1;
    const int32_t record = RecordNumber();
    message.SetId(id);
    bool written = false;
    try {
        written = WriteMessage(message);
    } catch (...) {
        AbandonRow();
        throw;
    }
    if (!written) {
        AbandonRow();
        return -1;
    }
    // A reused record leaves RecordCount as it was, so NextMessageId would not search again.
    // Without this line it would hand out the same id twice.
    highestId_ = ParseLong(id);
    idCount_ = RecordCount();
    if (!FieldByName("READ").IsTrue())
        AdjustUnreadCount(+1);
    if (record > 0 && !quiet)
        Notify(Notice::RowAdded, Audience::Messages, record);
    return record;
}

void AdjustCabinetUnreadCount(Data4Mess& table, bool incoming, std::string_view code, int32_t delta)
{
    TFilingCabinetTable* cabinets = table.GetCabinets();
    // Without a current record, a cabinet table or a cabinet for the code, the count is left alone
    // and no notice goes out.
    if (table.RecordNumber() <= 0 || !cabinets)
        return;
    TFilingCabinet* cabinet = cabinets->FindByCode(NormalizeCabinetCode(code, incoming));
    if (!cabinet)
        return;
    cabinet->SetUnreadCount(cabinet->GetUnreadCount() + delta);
    cabinets->RequestSave();
    Notify(Notice::RowChanged, Audience::Cabinets, cabinet->GetID());
}

void Data4Mess::AdjustUnreadCount(int32_t delta)
{
    // The count that changes is that of the cabinet the row names at this moment. A caller moving
    // a row therefore calls this with -1 before SetCode and with +1 after it.
    AdjustCabinetUnreadCount(*this, RowIsIncoming(), GetCode(), delta);
}

// Moves the current row into the Trash or back out. An unread InBox message takes one off the
// InBox count, gets the Trash code and then adds one to the Trash count; a read message touches no
// count. Gives the record number, or -1 without a valid row.
int32_t Data4Mess::ToggleDeleted()
{
    const int32_t record = RecordNumber();
    if (!IsValidRecord(record))
        return -1;
    InvalidateMessListCacheRow(record);
    const bool unread = !FieldByName("READ").IsTrue();
    const bool incoming = RowIsIncoming();
    if (IsDeleted()) {
        // The row leaves the Trash's count before it counts in its new cabinet.
        if (unread)
            AdjustUnreadCount(-1);
        Recall();
        // The former cabinet is not remembered: a message deleted from a cabinet of the user's own
        // comes back to the InBox, Sent or OutBox, by its direction and state.
        const std::string code(incoming ? kInBoxCode : !unread ? kSentCode : kOutBoxCode);
        SetCode(code);
        CommitRow();
        if (TMessCache* cached = FindMessCache(record))
            cached->message->Properties().cabinetCode = code;
        if (unread)
            AdjustUnreadCount(+1);
        Notify(Notice::RowAdded, Audience::Messages, record);
        Notify(Notice::RowRemoved, Audience::Trash, record);
    } else {
        if (unread)
            AdjustUnreadCount(-1);
        SetCode(kTrashCode);
        Delete();
        CommitRow();
        if (TMessCache* cached = FindMessCache(record))
            cached->message->Properties().cabinetCode = kTrashCode;
        if (unread)
            AdjustUnreadCount(+1);
        Notify(Notice::RowRemoved, Audience::Messages, record);
        Notify(Notice::RowAdded, Audience::Trash, record);
    }
    ReleaseMessCache(record);
    // The notices may lead a window to move this table, so the row is made current again for the
    // caller.
    if (RecordNumber() != record)
        Go(record);
    return record;
}

void Data4Mess::MoveToCabinet(int32_t record, std::string_view code)
{
    if (!IsValidRecord(record))
        return;
    Go(record);
    if (TrimRight(code) == kTrashCode) {
        ToggleDeleted();
        return;
    }
    // A deleted row is recalled first, which clears its deletion mark and takes it out of the
    // Trash count before it is filed anew.
    if (IsDeleted())
        ToggleDeleted();
    const bool incoming = RowIsIncoming();
    const bool sent = FieldByName("READ").IsTrue();
    std::string target(TrimRight(code));
    // The system box stands for the standard cabinet that fits the message, chosen as for a
    // recalled row.
    if (target == kSystemBoxCode)
        target = incoming ? kInBoxCode : sent ? kSentCode : kOutBoxCode;
    // An outgoing message still to be sent is not filed elsewhere; the Trash, handled above, is
    // the one move open to it.
    if (!incoming && !sent)
        return;
    // The OutBox holds what is still to be sent; a sent message filed there would go out again.
    if (!incoming && target == kOutBoxCode)
        target = kSentCode;
    // Tested before counts and column change, so that no row is filed here under a code without a
    // cabinet.
    if (!cabinets_ || !cabinets_->FindByCode(target))
        return;
    // Only unread incoming messages get here with `sent` false. The old cabinet loses one while
    // the row still names it; the new one is passed by its code, since the row does not name it
    // yet.
    if (!sent) {
        AdjustUnreadCount(-1);
        AdjustCabinetUnreadCount(*this, incoming, target, +1);
    }
    SetCode(target);
    CommitRow();
    const TMessCacheRef cached(record, true);
    cached.Get().Properties().cabinetCode = target;
    if (RecordNumber() != record)
        Go(record);
    Notify(Notice::RowChanged, Audience::Messages, record);
}

void Data4Mess::SetRead(bool value)
{
    const int32_t record = RecordNumber();
    if (!IsValidRecord(record))
        return;
    // An unchanged value ends the call, or marking a message twice would move the unread count
    // twice.
    if (FieldByName("READ").IsTrue() == value)
        return;
    // For an outgoing row the read state is the sent state, so the cabinet changes with it.
    // Setting true takes one off the OutBox and files the row in Sent; setting false files it in
    // the OutBox first and then adds one there.
    if (!RowIsIncoming()) {
        if (value)
            AdjustUnreadCount(-1);
        SetReadColumn(value);
        // A deleted row stays in the Trash.
        const std::string_view code = IsDeleted() ? kTrashCode : value ? kSentCode : kOutBoxCode;
        SetCode(code);
        CommitRow();
        if (TMessCache* cached = FindMessCache(record))
            cached->message->Properties().cabinetCode = code;
        Notify(Notice::RowChanged, Audience::Messages, record);
        if (!value)
            AdjustUnreadCount(+1);
        return;
    }
    // A held message cannot be marked read, though marking it unread is still possible.
    if (value && (RowFlags() & TMessProperties::kFlagHeld) != 0)
        return;
    if (RecordNumber() != record)
        Go(record);
    // An incoming row stays in its cabinet, so one adjustment is enough.
    AdjustUnreadCount(value ? -1 : +1);
    SetReadColumn(value);
    CommitRow();
    Notify(Notice::ReadChanged, Audience::Messages, record);
}

int32_t Data4Mess::ToggleRead()
{
    const int32_t record = RecordNumber();
    if (IsValidRecord(record))
        SetRead(!FieldByName("READ").IsTrue());
    return record;
}

void Data4Mess::MarkRead()
{
    // Outgoing rows are left out because SetRead(true) would file them in Sent as though they had
    // gone out.
    if (HasCurrentRow() && RowIsIncoming())
        SetRead(true);
}

int16_t Data4Mess::GetType()
{
    const int32_t record = RecordNumber();
    // Without a valid row the result is 0xFFFF, which is -1 in the signed return type.
    if (!IsValidRecord(record))
        return static_cast<int16_t>(0xFFFF);
    const TMessCacheRef cached(record, true);
    return cached.Get().Properties().type;
}

bool Data4Mess::GetRead()
{
    const int32_t record = RecordNumber();
    if (!IsValidRecord(record))
        return false;
    const TMessCacheRef cached(record, true);
    return cached.Get().Properties().read;
}

int32_t Data4Mess::GetFlags()
{
    const int32_t record = RecordNumber();
    if (!IsValidRecord(record))
        return 0;
    const TMessCacheRef cached(record, true);
    return cached.Get().Properties().flags;
}

void Data4Mess::SetType(int16_t type)
{
    // The cached message and the column change together, because GetType answers from the cache.
    // The row is not committed here; that is left to the caller. SetFlags and SetReadColumn work
    // the same way.
    if (TMessCache* cached = FindMessCache(RecordNumber()))
        cached->message->Properties().type = type;
    FieldByName("TYPE").SetInt(type);
}

void Data4Mess::SetFlags(int32_t flags)
{
    if (TMessCache* cached = FindMessCache(RecordNumber()))
        cached->message->Properties().flags = flags;
    FieldByName("FLAGS").Assign(FlagsBytes(flags));
}

void Data4Mess::SetReadColumn(bool read)
{
    if (TMessCache* cached = FindMessCache(RecordNumber()))
        cached->message->Properties().read = read;
    FieldByName("READ").SetLogical(read);
}

std::string Data4Mess::GetHeaderValue(std::string_view name)
{
    // Answers from the cache alone: a row that is not cached gives an empty string, even if its
    // FIELDS memo holds the header.
    const TMessCache* cached = FindMessCache(RecordNumber());
    return cached ? cached->message->GetHeaderValue(name) : std::string();
}

int Data4Mess::PackMessages()
{
    // Cached messages are found by record number, and packing renumbers the rows, so the cache is
    // closed before anything moves.
    CloseMessCache();
    int32_t unreadInTrash = 0;
    // The unread rows in the Trash are counted now, since after the packing they can no longer be
    // looked at.
    for (int32_t record = 1; record <= RecordCount(); ++record) {
        Go(record);
        if (IsDeleted() && !FieldByName("READ").IsTrue())
            ++unreadInTrash;
    }
    // A failed packing returns its code with the Trash count untouched and no notice sent.
    const int result = Pack();
    if (result != 0)
        return result;
    if (TFilingCabinet* trash = cabinets_ ? cabinets_->FindByCode(kTrashCode) : nullptr) {
        // The count is lowered by the rows removed and not set to zero: with a count of 5 and 3
        // unread rows removed, 2 remain.
        trash->SetUnreadCount(trash->GetUnreadCount() - unreadInTrash);
        cabinets_->RequestSave();
        Notify(Notice::RowChanged, Audience::Cabinets, trash->GetID());
    }
    // Every record number may have changed: the windows list their rows again.
    Notify(Notice::ShowRowsAgain, Audience::Messages, 0);
    return 0;
}

void ForEachMessageRecord(Data4Mess& table, const std::function<void(int32_t record, int32_t value)>& callback,
                          const std::vector<int32_t>& records, std::string_view title)
{
    // Only a list longer than the threshold shows progress, and only then can the user cancel.
    // Records handled before a cancellation stay as the callback left them.
    const bool showProgress = records.size() > kProgressThreshold;
    if (showProgress)
        OpenProgress(title, 1, static_cast<int64_t>(records.size()));
    // The list is worked through from its last entry to its first.
    for (auto at = records.rbegin(); at != records.rend(); ++at) {
        // Each number is tested just before its turn, so that one which is no longer valid by then
        // is passed over.
        if (table.IsValidRecord(*at))
            callback(*at, 0);
        if (showProgress) {
            StepProgress();
            if (IsProgressCancelled())
                break;
        }
    }
    if (showProgress)
        CloseProgress();
}

} // namespace quillet
