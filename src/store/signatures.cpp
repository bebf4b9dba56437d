/*
 * Streams signatures as a base record followed by their text, and keeps them in one shared table
 * that FindSignature loads on first need.
 */
#include "store/signatures.h"

namespace quillet {

void TSignature::Write(opstream& stream) const
{
    WriteSerialRecordBase(stream);
    stream.WriteString(text_);
}

void TSignature::Read(ipstream& stream, int /*version*/)
{
    ReadSerialRecordBase(stream);
    text_ = stream.ReadString();
}

bool TSigTable::Save()
{
    if (!SaveToFile(kFileName))
        return false;
    loaded_ = true;
    modified_ = false;
    return true;
}

void TSigTable::Load()
{
    // A failed load leaves an empty table that still counts as loaded, so later lookups do not try
    // again.
    if (LoadFromFile(kFileName) != LoadResult::Loaded)
        Clear();
    loaded_ = true;
    modified_ = false;
}

TSigTable& SignatureTable()
{
    static TSigTable table;
    return table;
}

const TSignature* FindSignature(int32_t id)
{
    TSigTable& table = SignatureTable();
    if (!table.IsLoaded())
        table.Load();
    return table.Find(id);
}

} // namespace quillet
