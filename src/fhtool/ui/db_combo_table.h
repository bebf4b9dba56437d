#pragma once

#include "fhtool/data4.h"
#include "fhtool/ui/db_combo_box.h"

namespace quillet {

/// A database combo box's view of a table of the table layer. The table stays the caller's and must stay open.
class TData4ComboTable : public TComboTable {
public:
    explicit TData4ComboTable(Data4& table) : table_(table) {}

    bool SelectTag(std::string_view tag) override;
    bool SeekInTag(std::string_view key) override;
    bool KeyStartsWith(std::string_view key) override;
    bool Skip() override;
    int32_t GetRecordNumber() override { return table_.RecordNumber(); }
    bool Go(int32_t recordNumber) override;
    /// Character, date and logical expressions give text; a numeric one gives none.
    std::unique_ptr<TRecordExpression> ParseExpression(std::string_view text) override;

private:
    Data4& table_;
};

} // namespace quillet
