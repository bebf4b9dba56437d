#include "shell/signature_source.h"

#include "store/signatures.h"

#include <set>

namespace quillet {

std::vector<TSignatureEntry> TSigTableSource::List() const
{
    if (!table_.IsLoaded())
        table_.Load();
    std::vector<TSignatureEntry> entries;
    for (const TSignature& signature : table_)
        entries.push_back({signature.GetID(), signature.GetName(), signature.GetText()});
    return entries;
}

bool TSigTableSource::Save(const std::vector<TSignatureEntry>& entries)
{
    if (!table_.IsLoaded())
        table_.Load();
    const TSigTable before = table_;
    std::set<int32_t> kept;
    for (const TSignatureEntry& entry : entries)
        if (entry.id != 0 && table_.Find(entry.id))
            kept.insert(entry.id);
    std::vector<int32_t> missing;
    for (const TSignature& signature : table_)
        if (!kept.contains(signature.GetID()))
            missing.push_back(signature.GetID());
    for (const int32_t id : missing)
        table_.Remove(id);
    for (const TSignatureEntry& entry : entries) {
        if (TSignature* present = entry.id != 0 ? table_.Find(entry.id) : nullptr) {
            present->SetName(entry.name);
            present->SetText(entry.text);
        } else {
            table_.Add(TSignature(entry.name, entry.text));
        }
    }
    table_.SetModified();
    if (table_.Save())
        return true;
    table_ = before;
    return false;
}

} // namespace quillet
