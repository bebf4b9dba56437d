/*
 * Keeps records in order under unique ids and turns the whole table into one streamed object
 * followed by a checksum. Loading verifies the checksum, parses into a local list and only then
 * replaces the records. The last id given is stored too, so removing a record does not free its id
 * for new ones.
 */
#include "services/serial_table.h"

#include "platform/bytes.h"
#include "services/config.h"

#include <algorithm>
#include <limits>

namespace quillet {
namespace {

constexpr TStreamClass kTableClass{"TSerialStreamTable", 1};

/// FNV-1a, which ends the file and shows damage that would still parse.
uint32_t Checksum(std::string_view bytes)
{
    uint32_t sum = 2166136261U;
    // The bytes are taken as unsigned so that those from 0x80 up are not sign-extended; the
    // product wraps modulo 2^32, as the hash requires.
    for (const unsigned char byte : bytes)
        sum = (sum ^ byte) * 16777619U;
    return sum;
}

std::string_view WithoutChecksum(std::string_view bytes)
{
    // With fewer than four bytes the subtraction wraps and `substr` clamps to the whole input; the
    // size test below then throws before anything is read past the end.
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof(uint32_t));
    if (bytes.size() < sizeof(uint32_t) || LoadLittle<uint32_t>(body.data() + body.size()) != Checksum(body))
        throw TStreamError("The stored data is damaged.");
    return body;
}

} // namespace

TSerialStreamRecord* TSerialStreamTable::Find(int32_t id) const
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : records_[index].get();
}

int TSerialStreamTable::IndexOf(int32_t id) const
{
    const auto found = std::ranges::find_if(records_, [id](const auto& record) { return record->GetID() == id; });
    return found == records_.end() ? -1 : static_cast<int>(found - records_.begin());
}

bool TSerialStreamTable::Remove(int32_t id)
{
    return std::erase_if(records_, [id](const auto& record) { return record->GetID() == id; }) > 0;
}

void TSerialStreamTable::Move(size_t from, size_t to)
{
    // `at` throws when `from` is out of range. `to` is the position after the removal, capped at
    // the end: with A B C D, moving 0 to 2 gives B C A D.
    std::unique_ptr<TSerialStreamRecord> record = std::move(records_.at(from));
    records_.erase(std::next(records_.begin(), from));
    records_.insert(std::next(records_.begin(), std::min(to, records_.size())), std::move(record));
}

LoadResult TSerialStreamTable::LoadFromFile(const Path& fileName)
{
    return LoadDataFile(BuildDataFilePath(fileName), [this](std::string_view bytes) { FromBytes(bytes); });
}

bool TSerialStreamTable::SaveToFile(const Path& fileName) const
{
    return SaveDataFile(BuildDataFilePath(fileName), ToBytes());
}

std::string TSerialStreamTable::ToBytes() const
{
    opstream stream;
    stream.BeginObject(kTableClass);
    stream.WriteLong(lastId_);
    stream.WriteLong(static_cast<int32_t>(records_.size()));
    for (const auto& record : records_)
        WriteRecord(stream, *record);
    WriteTableFields(stream);
    stream.EndObject();
    // The sum covers all the bytes written so far, so nothing may be written after it.
    stream.WriteLong(static_cast<int32_t>(Checksum(stream.Bytes())));
    return stream.TakeBlock();
}

void TSerialStreamTable::FromBytes(std::string_view bytes)
{
    ipstream stream(WithoutChecksum(bytes));
    stream.BeginObject(kTableClass);
    const int32_t lastId = stream.ReadLong();
    std::vector<std::unique_ptr<TSerialStreamRecord>> records;
    for (size_t count = stream.ReadCount(); count > 0; --count)
        records.push_back(ReadRecord(stream));
    ReadTableFields(stream);
    stream.EndObject();
    records_ = std::move(records);
    lastId_ = lastId;
}

TSerialStreamRecord& TSerialStreamTable::InsertRecord(size_t index, std::unique_ptr<TSerialStreamRecord> record)
{
    if (record->GetID() <= 0 || Find(record->GetID())) {
        if (lastId_ == std::numeric_limits<int32_t>::max())
            throw TStreamError("The table has no id left.");
        record->SetID(lastId_ + 1);
    }
    // An id brought in by the record raises the mark as well: after 5, storing id 9 makes the next
    // new id 10.
    lastId_ = std::max(lastId_, record->GetID());
    return **records_.insert(std::next(records_.begin(), std::min(index, records_.size())), std::move(record));
}

} // namespace quillet
