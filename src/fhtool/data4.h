#pragma once

#include "fhtool/db_context.h"
#include "platform/date_time.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

/// One column of an open table. Copies share the column.
class Field4 {
public:
    Field4() = default;
    Field4(TDbContext* context, std::shared_ptr<TDbfTable> table, int column)
        : context_(context), table_(std::move(table)), column_(column)
    {
    }

    bool IsValid() const { return table_ != nullptr; }
    const TFieldInfo& Info() const { return table_->Fields()[static_cast<size_t>(column_)]; }
    char Type() const { return Info().type; }

    /// The memo of a memo column, else the text without its trailing blanks.
    std::string GetText() const;
    int16_t GetInt() const;
    int32_t GetLong() const;
    /// From "CCYYMMDD".
    TDate GetDate() const;
    /// From "HHMMSS".
    TClockTime GetTime() const;
    /// 'T' or 'Y' in either case.
    bool IsTrue() const;

    Field4& SetLogical(bool flag);
    /// Leaves the column alone for an invalid date or a column that holds no date.
    Field4& SetDate(const TDate& date);
    Field4& SetTime(const TClockTime& time);
    Field4& Assign(std::string_view text);
    Field4& AssignString(const std::string& text) { return Assign(text); }
    Field4& SetInt(int16_t value) { return SetLong(value); }
    Field4& SetLong(int32_t value);
    /// The column's full text, trailing blanks included.
    bool EqualsString(std::string_view text) const;
    /// Stores a memo of any size; false when the kit failed.
    bool WriteMemoBlock(std::string_view bytes);
    /// Where the memo of the current record lies in the memo file; nothing for a record without one.
    std::optional<TMemoLocation> MemoLocation() const;

private:
    TDbContext* context_ = nullptr;
    std::shared_ptr<TDbfTable> table_;
    int column_ = 0;
};

/// An open table of the kit and its columns. Copies share the table; only Close closes it.
class Data4 {
public:
    Data4() = default;
    Data4(TDbContext& context, const Path& path) { Open(context, path); }
    virtual ~Data4() = default;
    Data4(const Data4&) = default;
    Data4& operator=(const Data4&) = default;

    /// Reuses a table open in the context under the same alias. Gives the context's error code.
    int Open(TDbContext& context, const Path& path);
    int Create(TDbContext& context, const Path& path, const std::vector<TFieldInfo>& fields,
               const std::vector<TTagDef>& tags);
    int Close();
    bool IsOpen() const { return table_ != nullptr; }
    bool IsBorrowed() const { return borrowed_; }
    TDbfTable* Table() const { return table_.get(); }
    TDbContext* Context() const { return context_; }
    std::string Alias() const { return table_ ? table_->Alias() : ""; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }

    virtual int Go(int32_t record);
    virtual int Skip(int32_t count = 1);
    /// Null selects record order and gives false; an unknown name leaves the order and gives false.
    virtual bool SelectTag(const char* name);
    virtual int ReuseDeletedOrAppend();
    virtual Field4 FieldByName(std::string_view name);
    /// 1-based.
    virtual Field4 FieldByIndex(int column);
    virtual std::string CurrentKey();
    virtual bool KeyStartsWith(const std::string& prefix);
    virtual void DeleteWhereKeyStartsWith(const std::string& key, const std::string& tag);

    int Seek(std::string_view key);
    int SeekInTag(std::string_view key, const std::string& tag);
    int GoTop();
    int GoBottom();
    bool IsBof() const { return table_ && table_->IsBof(); }
    bool IsEof() const { return !table_ || table_->IsEof(); }
    int32_t RecordCount() const { return table_ ? static_cast<int32_t>(table_->RecordCount()) : 0; }
    int32_t RecordNumber() const { return table_ ? static_cast<int32_t>(table_->RecordNumber()) : 0; }
    double GetPosition();
    int SetPosition(double position);
    int AppendBlank();
    int Delete();
    int Recall();
    bool IsDeleted() const { return table_ && table_->IsDeleted(); }
    int Flush();
    int FlushData();
    int Pack();
    int CompressMemo();
    int Reindex();
    int Zap(int32_t first, int32_t last);
    bool HasTags() const { return table_ && table_->HasIndex() && !table_->TagDefinitions().empty(); }
    /// Whether the selected tag lists its keys from the highest; false without one.
    bool IsTagDescending(std::string_view name) const;

private:
    template <class Call>
    int Run(Call call);

    TDbContext* context_ = nullptr;
    bool borrowed_ = false;
    std::vector<Field4> fields_;
    std::shared_ptr<TDbfTable> table_;
};

/// One more than the larger value of the column in the first and last record not marked deleted in the tag, as
/// "%0*ld"; "1" padded on the left when there is none.
std::string NextKeyValue(Data4& table, int width, const std::string& tag, const std::string& column);
std::string FormatInt(int16_t value, int width);
std::string FormatLong(int32_t value, int width);

} // namespace quillet
