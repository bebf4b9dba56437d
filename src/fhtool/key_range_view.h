#pragma once

#include "fhtool/data4.h"

#include <string>

namespace quillet {

/// A table seen through one tag and restricted to the keys that begin with a low key or, when set, a high key,
/// with a scroll position from 0 to 1000.
class TVDB {
public:
    virtual ~TVDB() = default;

    virtual std::string CurrentKey() { return {}; }
    /// The key with its last character raised by one, or lowered for a descending tag.
    virtual std::string KeyAfter(const std::string& key) const;
    virtual int32_t RecordNumberInRange() = 0;
    virtual int GetPosition() = 0;
    virtual std::string Name() const = 0;
    virtual int32_t GoRecord(int32_t record) = 0;
    virtual int32_t Skip(int32_t count) = 0;
    virtual int32_t SetPosition(int position) = 0;
    virtual int32_t First() = 0;
    virtual int32_t Last() = 0;
    virtual void SetHighKey(const char* key) { highKey_ = key ? key : ""; }
    virtual bool SetRange(const char* lowKey, const char* tagName);
    virtual bool InRange() { return true; }
    virtual bool SelectViewTag() { return true; }

protected:
    bool rangeActive_ = false;
    std::string tagName_;
    std::string lowKey_;
    std::string highKey_;
    bool descending_ = false;
};

/// The view over a table of the kit.
class TVDBData4 : public TVDB {
public:
    explicit TVDBData4(Data4& table) : table_(&table) {}

    std::string CurrentKey() override { return table_->CurrentKey(); }
    int32_t RecordNumberInRange() override;
    int GetPosition() override;
    std::string Name() const override { return {}; }
    int32_t GoRecord(int32_t record) override;
    int32_t Skip(int32_t count) override;
    int32_t SetPosition(int position) override;
    int32_t First() override;
    int32_t Last() override;
    bool SetRange(const char* lowKey, const char* tagName) override;
    bool InRange() override;
    bool SelectViewTag() override;

private:
    /// Seeks a key and tells whether it landed in the range.
    bool SeekInRange(const std::string& key);
    int32_t LastFrom(const std::string& key);

    Data4* table_;
    int lowBound_ = 0;
    int highBound_ = 999;
};

} // namespace quillet
