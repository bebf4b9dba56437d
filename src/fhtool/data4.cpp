/*
 * Gives callers a handle on one table and on its columns, and passes operations such as moves and
 * writes through the context's Run, where errors thrown on the way are handled. Open finds or
 * opens the table and then builds one column handle per field. These handles share the table and
 * read or write whatever record it stands on, so a Go, Skip or Seek changes what a handle obtained
 * earlier returns. Data4 methods can be called without a table and then give an error code or an
 * empty result, whereas column handles must be valid before they are read or written.
 */
#include "fhtool/data4.h"

#include "platform/text.h"

namespace quillet {

// Gives kNoRecord without running the call when no table is open. This guard is what lets the
// lambdas below use table_ and context_ unchecked.
template <class Call>
int Data4::Run(Call call)
{
    if (!table_ || !context_)
        return kit::kNoRecord;
    return context_->Run(call);
}

int Data4::Open(TDbContext& context, const Path& path)
{
    context_ = &context;
    fields_.clear();
    table_.reset();
    borrowed_ = false;
    const std::string alias = TDbfTable::DataPath(path).stem().native();
    // Only the file's stem counts here, not its directory. A table found this way belongs to
    // whoever opened it, and borrowed_ keeps Close from taking it out of the context.
    if (auto open = context.FindByAlias(alias)) {
        table_ = open;
        borrowed_ = true;
    } else {
        context.Run([&] {
            TDbfTable::TOptions options;
            options.readOnly = context.readOnly;
            options.exclusive = context.accessMode != TDbContext::kDenyNone;
            options.openIndex = context.autoOpenIndex;
            table_ = std::make_shared<TDbfTable>(path, options);
            context.Add(table_);
            return 0;
        });
    }
    // Each column handle holds its own share of the table. On the borrowed path nothing here
    // clears errorCode, so a code left by an earlier call also leaves fields_ empty;
    // DataDictionary::Open sets it to 0 first.
    if (context.errorCode == 0 && table_)
        for (int i = 0; i < static_cast<int>(table_->Fields().size()); ++i)
            fields_.emplace_back(context_, table_, i);
    return context.errorCode;
}

int Data4::Create(TDbContext& context, const Path& path, const std::vector<TFieldInfo>& fields,
                  const std::vector<TTagDef>& tags)
{
    context_ = &context;
    const int result = context.Run([&] {
        // Refused because Open below would find the table by its alias and return it in place of
        // the new file.
        if (auto open = context.FindByAlias(TDbfTable::DataPath(path).stem().native()))
            ThrowKitError(kit::kCreate, "The table is open", path.native());
        TDbfTable::Create(path, fields, tags, !context.safety);
        return 0;
    });
    if (result < 0)
        return result;
    return Open(context, path);
}

int Data4::Close()
{
    // The column handles go first, as each of them also keeps the table object alive. Copies that
    // callers hold still do so after Close.
    fields_.clear();
    if (!table_ || borrowed_)
        return 0;
    const int result = context_->Run([&] {
        table_->Flush();
        return 0;
    });
    // Done even when the flush failed, whose code is still returned. It must come before the
    // reset, which clears the pointer that names the table to the context.
    context_->Remove(table_.get());
    table_.reset();
    return result;
}

int Data4::Go(int32_t record)
{
    return Run([&] {
        // Numbers below 1 become 0; a plain cast would turn -1 into 4294967295.
        const int result = table_->Go(record < 1 ? 0 : static_cast<uint32_t>(record));
        // A missing record is raised as an error only when the context asks for it. Otherwise the
        // caller just gets kEntry back.
        if (result == kit::kEntry && context_->reportGoEntry)
            ThrowKitError(kit::kEntry, Format("There is no record %d", record), table_->GetPath().native());
        return result;
    });
}

int Data4::Skip(int32_t count)
{
    return Run([&] {
        const int result = table_->Skip(count);
        // Only the lack of a current record is raised as an error. Other results are handed back,
        // and loops such as the one in DeleteWhereKeyStartsWith stop on any that is not 0.
        if (result == kit::kNoRecord)
            ThrowKitError(kit::kNoRecord, "A skip needs a current record", table_->GetPath().native());
        return result;
    });
}

bool Data4::SelectTag(const char* name)
{
    if (!table_)
        return false;
    if (!name) {
        // The comma makes the lambda return 0, as Run needs an int result. The methods below use
        // the same form.
        Run([&] { return table_->SelectTag(nullptr), 0; });
        return false;
    }
    TCdxTag* tag = table_->FindTag(name);
    if (!tag) {
        // The return type is spelled out because a lambda that only throws would be deduced as
        // void.
        Run([&]() -> int { ThrowKitError(kit::kTagName, "No such tag", name); });
        return false;
    }
    Run([&] { return table_->SelectTag(tag), 0; });
    return true;
}

int Data4::ReuseDeletedOrAppend()
{
    // A record found under key "T" of the tag is recalled instead of growing the file. The
    // "Deleted" tag stays selected afterwards, also when the search fails and a record is
    // appended, so callers that need another order must select it again.
    if (table_ && table_->FindTag("Deleted")) {
        SelectTag("Deleted");
        if (Seek("T") == 0)
            return Recall();
    }
    return AppendBlank();
}

Field4 Data4::FieldByName(std::string_view name)
{
    // An unknown name raises kFieldName through the context if there is one. The caller then gets
    // an empty handle, for which IsValid is false.
    const int column = table_ ? table_->FieldNumber(name) : -1;
    if (column < 0) {
        if (context_)
            context_->Run([&]() -> int { ThrowKitError(kit::kFieldName, "No such column", name); });
        return {};
    }
    return fields_.at(static_cast<size_t>(column));
}

Field4 Data4::FieldByIndex(int column)
{
    // With three columns, 1 gives fields_[0] and 3 gives fields_[2], while 0 and 4 give an empty
    // handle.
    return column >= 1 && column <= FieldCount() ? fields_[static_cast<size_t>(column - 1)] : Field4{};
}

std::string Data4::CurrentKey()
{
    std::string key;
    Run([&] { return key = table_->CurrentKey(), 0; });
    return key;
}

bool Data4::KeyStartsWith(const std::string& prefix)
{
    // Without a selected tag or past the last record there is no key to compare. An empty prefix
    // matches every non-empty key.
    if (!table_ || !table_->SelectedTag() || table_->IsEof())
        return false;
    const std::string key = CurrentKey();
    return !key.empty() && key.starts_with(prefix);
}

void Data4::DeleteWhereKeyStartsWith(const std::string& key, const std::string& tag)
{
    SelectTag(tag.c_str());
    // The result of the search is not needed: KeyStartsWith checks the record it lands on, and the
    // loop ends at the first key with another prefix. This relies on the tag keeping equal
    // prefixes next to each other.
    Seek(key);
    while (KeyStartsWith(key)) {
        Delete();
        if (Skip(1) != 0)
            break;
    }
}

int Data4::Seek(std::string_view key)
{
    return Run([&] { return table_->Seek(key); });
}

int Data4::SeekInTag(std::string_view key, const std::string& tag)
{
    SelectTag(tag.c_str());
    return Seek(key);
}

int Data4::GoTop()
{
    return Run([&] { return table_->Top(); });
}

int Data4::GoBottom()
{
    return Run([&] { return table_->Bottom(); });
}

double Data4::GetPosition()
{
    double position = 0;
    Run([&] { return position = table_->Position(), 0; });
    return position;
}

int Data4::SetPosition(double position)
{
    return Run([&] { return table_->SetPosition(position), 0; });
}

int Data4::AppendBlank()
{
    return Run([&] { return table_->AppendBlank(), 0; });
}

int Data4::Delete()
{
    return Run([&] { return table_->Delete(), 0; });
}

int Data4::Recall()
{
    return Run([&] { return table_->Recall(), 0; });
}

int Data4::Flush()
{
    return Run([&] { return table_->Flush(), 0; });
}

int Data4::FlushData()
{
    return Run([&] { return table_->Commit(); });
}

int Data4::Pack()
{
    return Run([&] { return table_->Pack(), 0; });
}

int Data4::CompressMemo()
{
    return Run([&] { return table_->CompressMemo(), 0; });
}

int Data4::Reindex()
{
    return Run([&] { return table_->Reindex(), 0; });
}

int Data4::Zap(int32_t first, int32_t last)
{
    // The first record is raised to at least 1, so 0 or a negative number starts at the first
    // record.
    return Run([&] { return table_->Zap(static_cast<uint32_t>(std::max(first, 1)), static_cast<uint32_t>(last)), 0; });
}

bool Data4::IsTagDescending(std::string_view name) const
{
    const TCdxTag* tag = table_ ? table_->FindTag(name) : nullptr;
    return tag && tag->IsDescending();
}

std::string Field4::GetText() const
{
    std::string text;
    context_->Run([&] {
        text = Type() == 'M' ? table_->MemoText(column_) : std::string(TrimRight(table_->FieldBytes(column_)));
        return 0;
    });
    return text;
}

int16_t Field4::GetInt() const
{
    // Keeps only the low 16 bits, so 70000 comes back as 4464. Use GetLong for larger values.
    return static_cast<int16_t>(GetLong());
}

int32_t Field4::GetLong() const
{
    // Values beyond 32 bits stop at the limit: 3000000000 gives 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(ParseLong(table_->FieldBytes(column_)), INT32_MIN, INT32_MAX));
}

TDate Field4::GetDate() const
{
    const std::string_view text = table_->FieldBytes(column_);
    // Text shorter than eight bytes gives a default date. "20240131" is cut into 2024, 01 and 31.
    if (text.size() < 8)
        return {};
    return TDate{ParseInt(text.substr(0, 4)), ParseInt(text.substr(4, 2)), ParseInt(text.substr(6, 2))};
}

TClockTime Field4::GetTime() const
{
    const std::string_view text = table_->FieldBytes(column_);
    TClockTime time;
    if (text.size() >= 6) {
        time.hour = ParseInt(text.substr(0, 2));
        time.minute = ParseInt(text.substr(2, 2));
        time.second = ParseInt(text.substr(4, 2));
    }
    return time;
}

bool Field4::IsTrue() const
{
    const std::string_view text = table_->FieldBytes(column_);
    const char flag = text.empty() ? ' ' : ToAsciiLower(text[0]);
    return flag == 't' || flag == 'y';
}

Field4& Field4::SetLogical(bool flag)
{
    return Assign(flag ? "T" : "F");
}

Field4& Field4::SetDate(const TDate& date)
{
    if (date.IsValid() && (Type() == 'C' || Type() == 'D' || Type() == 'M'))
        Assign(Format("%04d%02d%02d", date.year, date.month, date.day));
    return *this;
}

Field4& Field4::SetTime(const TClockTime& time)
{
    // Text and memo columns take the time, so 9:05:03 is stored as "090503". A date column takes
    // only the date part, and other types are left alone.
    if (Type() == 'C' || Type() == 'M')
        Assign(Format("%02d%02d%02d", time.hour, time.minute, time.second));
    else if (Type() == 'D')
        SetDate(time.date);
    return *this;
}

Field4& Field4::Assign(std::string_view text)
{
    // Memo text goes to the memo file and other text into the record. The handle is returned even
    // on failure, so callers learn of an error from the context.
    context_->Run([&] {
        if (Type() == 'M')
            table_->AssignMemo(column_, text);
        else
            table_->Assign(column_, text);
        return 0;
    });
    return *this;
}

Field4& Field4::SetLong(int32_t value)
{
    const int width = Info().width;
    // Numeric columns get the value aligned to the right: 42 in a column of width 6 becomes four
    // blanks and "42". Other types get the bare digits.
    return Assign(Type() == 'N' || Type() == 'F' ? FormatLong(value, width) : std::to_string(value));
}

bool Field4::EqualsString(std::string_view text) const
{
    return table_->FieldBytes(column_) == text;
}

bool Field4::WriteMemoBlock(std::string_view bytes)
{
    // An error still pending in the context blocks the write, so a run of writes stops at the
    // first failure until errorCode is cleared.
    if (context_->errorCode < 0)
        return false;
    return context_->Run([&] {
        table_->Commit();
        table_->AssignMemo(column_, bytes);
        return 0;
    }) == 0;
}

std::optional<TMemoLocation> Field4::MemoLocation() const
{
    std::optional<TMemoLocation> location;
    context_->Run([&] { return location = table_->MemoLocation(column_), 0; });
    return location;
}

std::string NextKeyValue(Data4& table, int width, const std::string& tag, const std::string& column)
{
    std::string first = PadLeft("1", static_cast<size_t>(width));
    if (table.RecordCount() < 1)
        return first;
    const int32_t remembered = table.RecordNumber();
    table.SelectTag(tag.c_str());
    table.GoBottom();
    // Deleted records at the end of the tag are passed over backwards, so that a deleted key does
    // not count as the last one.
    while (table.IsDeleted() && !table.IsBof() && !table.IsEof())
        if (table.Skip(-1) != 0)
            break;
    if (table.IsBof() || table.IsEof() || table.IsDeleted())
        return first;
    const int32_t last = table.FieldByName(column).GetLong();
    table.GoTop();
    while (table.IsDeleted() && !table.IsEof())
        table.Skip(1);
    if (table.IsEof())
        return first;
    const int32_t lowest = table.FieldByName(column).GetLong();
    // Taking the larger of both ends works for ascending and descending tags alike. With width 4,
    // a last value of 12 and a first value of 3 give "0013".
    std::string next = Format("%0*ld", width, static_cast<long>(std::max(last, lowest)) + 1);
    // Returns to the record the caller stood on. The tag stays selected.
    if (remembered > 0 && remembered <= table.RecordCount())
        table.Go(remembered);
    return next;
}

std::string FormatInt(int16_t value, int width)
{
    return Format("%*d", width, value);
}

std::string FormatLong(int32_t value, int width)
{
    // The width is a minimum: longer numbers are written in full. The cast matches the "l" in the
    // format on platforms where int32_t is not long.
    return Format("%*ld", width, static_cast<long>(value));
}

} // namespace quillet
