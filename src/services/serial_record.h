#pragma once

#include "platform/pstream.h"

#include <compare>
#include <cstdint>
#include <string>

namespace quillet {

/// The base of what a serial table holds. Records compare by id alone.
/// A derived record has its own `kStreamClass`, and streams its fields after its base's.
class TSerialStreamRecord {
public:
    static constexpr TStreamClass kStreamClass{"TSerialStreamRecord", 1};

    explicit TSerialStreamRecord(int32_t id = 0, std::string name = {}) : id_(id), name_(std::move(name)) {}
    TSerialStreamRecord(const TSerialStreamRecord&) = default;
    TSerialStreamRecord(TSerialStreamRecord&&) = default;
    TSerialStreamRecord& operator=(const TSerialStreamRecord&) = default;
    TSerialStreamRecord& operator=(TSerialStreamRecord&&) = default;
    virtual ~TSerialStreamRecord() = default;

    int32_t GetID() const { return id_; }
    void SetID(int32_t id) { id_ = id; }
    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    /// A second number, whose meaning is the derived record's.
    virtual int32_t GetValue() const { return value_; }
    virtual void SetValue(int32_t value) { value_ = value; }

    virtual void Write(opstream& stream) const;
    virtual void Read(ipstream& stream, int version);

    bool operator==(const TSerialStreamRecord& other) const { return id_ == other.id_; }
    std::strong_ordering operator<=>(const TSerialStreamRecord& other) const { return id_ <=> other.id_; }

protected:
    void WriteSerialRecordBase(opstream& stream) const;
    void ReadSerialRecordBase(ipstream& stream);

private:
    int32_t id_;
    std::string name_;
    int32_t value_ = 0;
};

/// A record with a place in a tree. Its value is its position in the tree's order.
class TTreeSerialStreamRecord : public TSerialStreamRecord {
public:
    static constexpr TStreamClass kStreamClass{"TTreeSerialStreamRecord", 1};
    static constexpr int32_t kNoParent = -1;
    static constexpr int kDefaultImage = -1;

    using TSerialStreamRecord::TSerialStreamRecord;

    int32_t GetParentID() const { return parentId_; }
    void SetParentID(int32_t id) { parentId_ = id; }
    bool IsExpanded() const { return expanded_; }
    void SetExpanded(bool expanded) { expanded_ = expanded; }

    virtual bool CanMove() const { return true; }
    virtual bool CanAdopt() const { return true; }
    virtual int GetTreeImage() const { return kDefaultImage; }
    virtual int GetTreeSelectedImage() const { return kDefaultImage; }

    void Write(opstream& stream) const override;
    void Read(ipstream& stream, int version) override;

private:
    int32_t parentId_ = kNoParent;
    bool expanded_ = true;
};

} // namespace quillet
