/*
 * Streams a record's fields in a fixed order, base fields first, so each `Read` must mirror its
 * `Write`. The base fields are preceded by a version number of their own.
 */
#include "services/serial_record.h"

namespace quillet {
namespace {

constexpr int32_t kBaseVersion = 2;

} // namespace

void TSerialStreamRecord::Write(opstream& stream) const
{
    WriteSerialRecordBase(stream);
}

void TSerialStreamRecord::Read(ipstream& stream, int /*version*/)
{
    ReadSerialRecordBase(stream);
}

void TSerialStreamRecord::WriteSerialRecordBase(opstream& stream) const
{
    stream.WriteLong(kBaseVersion);
    stream.WriteLong(id_);
    stream.WriteString(name_);
    stream.WriteLong(value_);
}

void TSerialStreamRecord::ReadSerialRecordBase(ipstream& stream)
{
    // A stream of version 0 has no base version number, and the short circuit then leaves the
    // stream at the id. Otherwise the number is consumed, and anything above 2 is refused.
    if (stream.GetVersion() > 0 && stream.ReadLong() > kBaseVersion)
        throw TStreamError("The record was written by a newer version.");
    id_ = stream.ReadLong();
    name_ = stream.ReadString();
    value_ = stream.ReadLong();
}

void TTreeSerialStreamRecord::Write(opstream& stream) const
{
    TSerialStreamRecord::Write(stream);
    stream.WriteLong(parentId_);
    stream.WriteBool(expanded_);
}

void TTreeSerialStreamRecord::Read(ipstream& stream, int version)
{
    TSerialStreamRecord::Read(stream, version);
    parentId_ = stream.ReadLong();
    expanded_ = stream.ReadBool();
}

} // namespace quillet
