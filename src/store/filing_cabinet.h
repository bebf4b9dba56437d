#pragma once

#include "platform/deferred_call.h"
#include "services/serial_record.h"
#include "services/serial_table.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

// The codes of the system cabinets, and the code that stands for the InBox or the OutBox by direction.
constexpr std::string_view kTrashCode = "TRSH";
constexpr std::string_view kSpamCode = "SPAM";
constexpr std::string_view kAllCode = "_ALL";
constexpr std::string_view kSentCode = "SENT";
constexpr std::string_view kOutBoxCode = "_OUT";
constexpr std::string_view kInBoxCode = "__IN";
constexpr std::string_view kSystemBoxCode = "_SYS";
constexpr size_t kCabinetCodeLength = 4;

/// A code without its trailing blanks; a shorter one than a full code stands for the InBox or the OutBox.
std::string NormalizeCabinetCode(std::string_view code, bool incoming);

/// A folder of messages, in the tree of cabinets. Messages name it by its code.
class TFilingCabinet : public TTreeSerialStreamRecord {
public:
    static constexpr TStreamClass kStreamClass{"TFilingCabinet", 1};
    /// The order key of the user's cabinets; system cabinets have "0" to "5".
    static constexpr std::string_view kUserOrderKey = "A";

    TFilingCabinet() = default;
    TFilingCabinet(int32_t id, std::string orderKey, std::string code, int32_t unread = 0, bool highlight = false);

    const std::string& GetOrderKey() const { return orderKey_; }
    void SetOrderKey(std::string_view key) { orderKey_ = key; }
    const std::string& GetCode() const { return code_; }
    void SetCode(std::string_view code) { code_ = code; }
    int32_t GetUnreadCount() const { return unread_; }
    /// A count below 0 is kept as 0.
    void SetUnreadCount(int32_t count) { unread_ = count < 0 ? 0 : count; }
    bool IsHighlighted() const { return highlight_; }
    void SetHighlight(bool highlight) { highlight_ = highlight; }
    bool IsSystemCabinet() const { return orderKey_ != kUserOrderKey; }

    /// Orders siblings in the tree: the system cabinets from the InBox to the Trash, then the user's.
    int32_t GetValue() const override;
    bool CanMove() const override { return !IsSystemCabinet(); }
    bool CanAdopt() const override { return code_ != kTrashCode && code_ != kAllCode; }

    void Write(opstream& stream) const override;
    void Read(ipstream& stream, int version) override;

private:
    std::string orderKey_ = std::string(kUserOrderKey);
    std::string code_;
    int32_t unread_ = 0;
    bool highlight_ = false;
};

/// The cabinets, kept in "fc.dat". Changes of counts are saved together at the next turn of the event loop, or at
/// the end of the outermost `TCabinetSaveBatch`; without an event loop or a batch they are saved at once.
class TFilingCabinetTable : public TSerialTable<TFilingCabinet> {
public:
    static constexpr std::string_view kFileName = "fc.dat";

    TFilingCabinetTable();
    TFilingCabinetTable(const TFilingCabinetTable&) = delete;
    TFilingCabinetTable& operator=(const TFilingCabinetTable&) = delete;
    ~TFilingCabinetTable() override;

    /// Null when no cabinet has the code; trailing blanks do not count.
    TFilingCabinet* FindByCode(std::string_view code) const;
    /// A code that no cabinet has.
    std::string NewCode() const;
    /// Adds a top-level system cabinet, or gives the one with the code its name and order key back.
    TFilingCabinet& AddSystemCabinet(std::string_view code, std::string_view name, std::string_view orderKey);
    /// Adds the six system cabinets that are missing, and restores the names and order keys of those present.
    void AddSystemCabinets();
    /// A user cabinet under the parent (or at the top for `kNoParent`), with a new code.
    TFilingCabinet& AddCabinet(std::string_view name, int32_t parentId = TTreeSerialStreamRecord::kNoParent);

    LoadResult Load() { return LoadFromFile(kFileName); }
    /// Saves now; a failure has been shown and gives false.
    bool Save();
    /// Asks for a save soon, as the class says.
    void RequestSave();
    bool HasUnsavedChanges() const { return unsaved_; }
    /// Saves when something is waiting; true when nothing failed.
    bool SaveIfChanged() { return !unsaved_ || Save(); }

private:
    friend class TCabinetSaveBatch;

    bool unsaved_ = false;
    int batchDepth_ = 0;
    TDeferredCall save_{[this] { SaveIfChanged(); }};
};

/// Folds the saves of the cabinet table asked for while it lives into one, at its end.
class TCabinetSaveBatch {
public:
    explicit TCabinetSaveBatch(TFilingCabinetTable& table) : table_(table) { ++table_.batchDepth_; }
    TCabinetSaveBatch(const TCabinetSaveBatch&) = delete;
    TCabinetSaveBatch& operator=(const TCabinetSaveBatch&) = delete;
    ~TCabinetSaveBatch();

private:
    TFilingCabinetTable& table_;
};

} // namespace quillet
