#pragma once

#include <cstdint>
#include <memory>

namespace quillet {

class Data4Mess;
class TQuilMessage;

/// One cached message of a row of the message table.
struct TMessCache {
    /// Nothing sets it; `WriteBack` clears it.
    bool dirty = false;
    /// Live handles.
    int16_t useCount = 0;
    int32_t record = -1;
    std::unique_ptr<TQuilMessage> message;
    /// Left the cache while handles held it; the last handle deletes it.
    bool detached = false;

    /// Writes the message back into its row; false when there is none to write to.
    bool WriteBack();

    bool operator==(const TMessCache& other) const { return record == other.record; }
    bool operator<(const TMessCache& other) const { return record < other.record; }
};

// The process-wide cache of messages, keyed by record number, over the message table last given.
constexpr size_t kMessCacheHighWater = 1100;
constexpr size_t kMessCacheEvictBatch = 200;

void SetMessCacheTable(Data4Mess* table);
Data4Mess* GetMessCacheTable();
void OpenMessCache();
/// Empties the message list's row cache first, then deletes every entry.
void CloseMessCache();
/// Null when the record is not cached.
TMessCache* FindMessCache(int32_t record);
/// The cached entry, made and read from its row when `load` asks; the shared empty entry for a record outside the
/// table; null when not cached and not to be loaded. The table stands on the record afterwards.
TMessCache* AddMessCache(int32_t record, bool load);
/// Drops the record's entry unless a handle holds it.
void ReleaseMessCache(int32_t record);
size_t GetMessCacheCount();
/// The entry that stands for no message.
TMessCache* SharedEmptyMessCache();

/// A counted handle on a cached message. An empty handle gives the shared empty message.
class TMessCacheRef {
public:
    TMessCacheRef() : entry_(SharedEmptyMessCache()) {}
    TMessCacheRef(int32_t record, bool load);
    TMessCacheRef(const TMessCacheRef& other);
    TMessCacheRef& operator=(const TMessCacheRef& other);
    ~TMessCacheRef();

    TQuilMessage& Get() const;
    bool IsEmpty() const { return entry_ == SharedEmptyMessCache(); }
    explicit operator bool() const { return !IsEmpty(); }
    int32_t GetRecord() const { return entry_->record; }

private:
    void Hold();
    void Let();

    TMessCache* entry_;
};

/// The handle's message; the rules and the store read a cached message through it.
TQuilMessage& GetCachedMessage(const TMessCacheRef& handle);

} // namespace quillet
