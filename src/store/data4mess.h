#pragma once

#include "fhtool/data4.h"
#include "platform/deferred_call.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class TFilingCabinetTable;
class TMessData;
class TMessRowIdentity;
class TQuilMessage;
struct TMessRowState;

/// The current version of the BODY memo's stream.
constexpr int32_t kMessBodyVersion = 14;
/// Digits of a message id.
constexpr int kMessIdWidth = 8;

/// The message table MESS: how a message maps onto a row, and the operations that keep rows, the message cache and
/// the unread counts of the cabinets together and announce each change. Operations work on the current row unless
/// they take a record number.
class Data4Mess : public Data4 {
public:
    Data4Mess();
    /// Shares the open table; the message cache reads through this object from now on.
    explicit Data4Mess(const Data4& table, TFilingCabinetTable* cabinets = nullptr);
    Data4Mess(const Data4Mess&) = delete;
    Data4Mess& operator=(const Data4Mess&) = delete;
    ~Data4Mess() override;

    void SetCabinets(TFilingCabinetTable* cabinets) { cabinets_ = cabinets; }
    TFilingCabinetTable* GetCabinets() const { return cabinets_; }
    bool IsValidRecord(int32_t record) const { return record >= 1 && record <= RecordCount(); }
    bool HasCurrentRow() const { return IsValidRecord(RecordNumber()); }

    // The row format.
    /// Writes the message into the current row; false, and nothing written, without one, or when a write failed.
    bool WriteMessage(TQuilMessage& message);
    /// Reads the current row; false, and the message reset, without one.
    bool ReadMessage(TQuilMessage& message);
    /// Reads only the body's stream of the current row, the body's bytes with it, for a search that looks at bodies
    /// alone: the columns and header fields of the message stay as they were. False without a row or when the stream
    /// is damaged.
    bool ReadBodyOnly(TQuilMessage& message);
    bool ReadOldFormatRow(TMessData& data);
    bool ReadRowToMessData(TMessData& data);
    bool ReadFieldsMemo(TMessData& data);
    bool ReadOldBody(TMessData& data);

    // Store operations.
    /// Adds the message as a new row under a new id; the record number, or -1 when nothing was written.
    int32_t AppendMessage(TQuilMessage& message, bool quiet = false);
    /// Deletes the current row into the Trash, or restores a deleted one; -1 without a current row.
    int32_t ToggleDeleted();
    void MoveToCabinet(int32_t record, std::string_view code);
    int32_t ToggleRead();
    void MarkRead();
    void SetRead(bool value);
    void AdjustUnreadCount(int32_t delta);
    /// Removes the deleted rows for good and takes them out of the Trash's count. Record numbers change, so the
    /// message cache is emptied first. Gives the kit's result.
    int PackMessages();

    /// 0xFFFF without a current row.
    int16_t GetType();
    bool GetRead();
    int32_t GetFlags();
    bool IsIncoming() { return (GetType() & 1) == 0; }
    bool IsOutgoing() { return !IsIncoming(); }
    void SetType(int16_t type);
    void SetFlags(int32_t flags);
    void SetReadColumn(bool read);
    /// Read from the columns, without loading the message.
    bool RowIsIncoming();
    int32_t RowFlags();
    std::string GetCode();
    bool RowIsRead() { return FieldByName("READ").IsTrue(); }
    /// Empty when the row's message is not cached.
    std::string GetHeaderValue(std::string_view name);

    /// The next free id: one above every id in the table, those of deleted rows included.
    std::string NextMessageId();
    /// For when ids were changed in place, or the table was opened again: the next id is looked up afresh.
    void ForgetHighestId() { idCount_ = -1; }

private:
    /// Gives a message without a cabinet its system cabinet, and an outgoing one the sent state of its cabinet.
    void FileMessage(TQuilMessage& message);
    void WriteColumns(const TQuilMessage& message);
    void WriteBody(const TQuilMessage& message);
    /// The current row's identity and state columns.
    void ReadRowColumns(TMessRowIdentity& identity, TMessRowState& state);
    void ReadColumns(TQuilMessage& message);
    void ReadFields(TQuilMessage& message);
    /// With `loadBody` the body's bytes are read into memory rather than left in the file.
    bool ReadBodyStream(TQuilMessage& message, bool loadBody = false);
    bool ConvertOldRow(TQuilMessage& message);
    void FixSentState(TQuilMessage& message);
    /// Hands the current record to the system. The index, which is rebuilt after an unclean exit, follows at the
    /// next turn of the event loop, so that a burst of rows costs one index flush.
    bool CommitRow();
    void AbandonRow();
    void SetCode(std::string_view code);
    /// Overwrites the memo that a row no longer points to, so that no clear copy of a body stays behind.
    void WipeMemo(const TMemoLocation& location);

    TFilingCabinetTable* cabinets_ = nullptr;
    /// The highest id, as it was when the table had `idCount_` records.
    int64_t highestId_ = 0;
    int32_t idCount_ = -1;
    TDeferredCall indexFlush_{[this] {
        if (IsOpen())
            Flush();
    }};
};

/// Fills KEY1 (subject), KEY2 (sender) and KEY3 (recipient) of the current row.
void SetMessageKeys(Data4& table, const TQuilMessage& message);
/// KEY1 of a subject: upper-cased, one leading "RE:" and then the leading blanks removed.
std::string SubjectKey(std::string_view subject);
/// Adds delta to the count of a cabinet, never below 0, and announces it.
void AdjustCabinetUnreadCount(Data4Mess& table, bool incoming, std::string_view code, int32_t delta);
/// Calls back for each valid record of the list, from its last to its first, with the progress display open for
/// more than `kProgressThreshold` records; cancelling it stops the walk.
constexpr size_t kProgressThreshold = 20;
void ForEachMessageRecord(Data4Mess& table, const std::function<void(int32_t record, int32_t value)>& callback,
                          const std::vector<int32_t>& records, std::string_view title);

// What the store asks of the message list and of the MIME reader, which start-up connects.
void SetMessListCacheHooks(std::function<void()> flush, std::function<void(int32_t record)> invalidate);
void FlushMessListCache();
void InvalidateMessListCacheRow(int32_t record);
/// Fills a message from an old row's raw message; false when it cannot.
using TMessDataConverter = std::function<bool(TMessData& data, TQuilMessage& message)>;
void SetMessDataConverter(TMessDataConverter converter);

} // namespace quillet
