#pragma once

#include "platform/data_file.h"
#include "services/serial_record.h"

#include <iterator>
#include <memory>
#include <vector>

namespace quillet {

/// Walks the records of a serial table, as R, in table order.
template <class R>
class TSerialTableIteratorImp {
public:
    using iterator_concept = std::forward_iterator_tag;
    using value_type = std::remove_const_t<R>;
    using difference_type = std::ptrdiff_t;

    explicit TSerialTableIteratorImp(const std::unique_ptr<TSerialStreamRecord>* at = nullptr) : at_(at) {}

    R& operator*() const { return static_cast<R&>(**at_); }
    R* operator->() const { return &**this; }
    TSerialTableIteratorImp& operator++() { return *this = TSerialTableIteratorImp(at_ + 1); }
    TSerialTableIteratorImp operator++(int) { return TSerialTableIteratorImp(at_++); }
    bool operator==(const TSerialTableIteratorImp&) const = default;

private:
    const std::unique_ptr<TSerialStreamRecord>* at_;
};

/// Some records of a serial table, which keeps owning them.
template <class R>
using TSerialListImp = std::vector<R*>;

/// A small ordered table of records with ids, held in memory and kept whole in a ".dat" file. A record stays at its
/// address until it is removed or the table is loaded. Ids start at 1 and are never given twice.
class TSerialStreamTable {
public:
    virtual ~TSerialStreamTable() = default;

    size_t GetCount() const { return records_.size(); }
    bool IsEmpty() const { return records_.empty(); }
    TSerialStreamRecord& At(size_t index) const { return *records_.at(index); }
    /// Null when there is none.
    TSerialStreamRecord* Find(int32_t id) const;
    /// -1 when there is none.
    int IndexOf(int32_t id) const;
    auto begin() const { return TSerialTableIteratorImp<TSerialStreamRecord>(Slots()); }
    auto end() const { return TSerialTableIteratorImp<TSerialStreamRecord>(Slots() + GetCount()); }

    bool Remove(int32_t id);
    void Move(size_t from, size_t to);
    void Clear() { records_.clear(); }

    /// Takes the records of a file, named relative to the data directory. Unless the result is Loaded the table stays
    /// as it was; a damaged file has been set aside and reported.
    LoadResult LoadFromFile(const Path& fileName);
    /// A failure is shown to the user and gives false.
    bool SaveToFile(const Path& fileName) const;

    /// The contents of the table's file.
    std::string ToBytes() const;
    /// Throws `TStreamError` and leaves the records as they were when the bytes are not sound.
    void FromBytes(std::string_view bytes);

protected:
    TSerialStreamTable() = default;
    TSerialStreamTable(TSerialStreamTable&&) = default;
    TSerialStreamTable& operator=(TSerialStreamTable&&) = default;

    /// An id that is not positive, or is taken, is replaced by a new one.
    TSerialStreamRecord& InsertRecord(size_t index, std::unique_ptr<TSerialStreamRecord> record);
    const std::unique_ptr<TSerialStreamRecord>* Slots() const { return records_.data(); }
    int32_t GetLastID() const { return lastId_; }
    void SetLastID(int32_t id) { lastId_ = id; }

    // What a derived table keeps in its file besides the records.
    virtual void WriteTableFields(opstream& /*stream*/) const {}
    virtual void ReadTableFields(ipstream& /*stream*/) {}

private:
    virtual void WriteRecord(opstream& stream, const TSerialStreamRecord& record) const = 0;
    virtual std::unique_ptr<TSerialStreamRecord> ReadRecord(ipstream& stream) const = 0;

    std::vector<std::unique_ptr<TSerialStreamRecord>> records_;
    int32_t lastId_ = 0;
};

/// A serial table whose records are R. A copy has copies of the records.
template <class R>
class TSerialTable : public TSerialStreamTable {
public:
    TSerialTable() = default;
    TSerialTable(TSerialTable&&) noexcept = default;
    TSerialTable& operator=(TSerialTable&&) noexcept = default;

    TSerialTable(const TSerialTable& other) : TSerialStreamTable()
    {
        for (const R& record : other)
            Put(record);
        SetLastID(other.GetLastID());
    }

    TSerialTable& operator=(const TSerialTable& other)
    {
        *this = TSerialTable(other);
        return *this;
    }

    R& At(size_t index) const { return static_cast<R&>(TSerialStreamTable::At(index)); }
    R* Find(int32_t id) const { return static_cast<R*>(TSerialStreamTable::Find(id)); }
    auto begin() const { return TSerialTableIteratorImp<R>(Slots()); }
    auto end() const { return TSerialTableIteratorImp<R>(Slots() + GetCount()); }

    /// Appends the record under a new id, and gives that.
    int32_t Add(R record) { return Insert(GetCount(), std::move(record)); }

    int32_t Insert(size_t index, R record)
    {
        record.SetID(0);
        return InsertRecord(index, std::make_unique<R>(std::move(record))).GetID();
    }

    /// Stores the record under its own id, over the one that has it or else at the end.
    R& Put(R record)
    {
        if (R* present = Find(record.GetID()))
            return *present = std::move(record);
        return static_cast<R&>(InsertRecord(GetCount(), std::make_unique<R>(std::move(record))));
    }

private:
    void WriteRecord(opstream& stream, const TSerialStreamRecord& record) const override
    {
        stream.WriteObject(static_cast<const R&>(record));
    }

    std::unique_ptr<TSerialStreamRecord> ReadRecord(ipstream& stream) const override
    {
        auto record = std::make_unique<R>();
        stream.ReadObject(*record);
        return record;
    }
};

} // namespace quillet
