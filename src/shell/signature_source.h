#pragma once

#include "setup/signature_list_dialog.h"

namespace quillet {

class TSigTable;

/// The signatures of the signature table, as the signature list edits them.
class TSigTableSource : public TSignatureSource {
public:
    explicit TSigTableSource(TSigTable& table) : table_(table) {}

    std::vector<TSignatureEntry> List() const override;
    /// The table keeps what it held when the file cannot be written.
    bool Save(const std::vector<TSignatureEntry>& entries) override;

private:
    TSigTable& table_;
};

} // namespace quillet
