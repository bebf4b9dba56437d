#include "fhtool/ui/db_combo_table.h"

#include "dbkit/expression.h"
#include "dbkit/kit_error.h"

namespace quillet {
namespace {

class TData4Expression : public TRecordExpression {
public:
    TData4Expression(Data4& table, TExpression expression) : table_(table), expression_(std::move(expression)) {}

    std::optional<std::string> Evaluate() override
    {
        const TDbfTable* records = table_.Table();
        if (!records || records->IsEof() || expression_.ResultType() == TExpression::Type::Numeric)
            return std::nullopt;
        return expression_.Key(*records);
    }

private:
    Data4& table_;
    TExpression expression_;
};

} // namespace

bool TData4ComboTable::SelectTag(std::string_view tag)
{
    return table_.SelectTag(std::string(tag).c_str());
}

bool TData4ComboTable::SeekInTag(std::string_view key)
{
    table_.Seek(key);
    return table_.IsOpen() && !table_.IsEof();
}

bool TData4ComboTable::KeyStartsWith(std::string_view key)
{
    return table_.KeyStartsWith(std::string(key));
}

bool TData4ComboTable::Skip()
{
    return table_.Skip(1) == 0 && !table_.IsEof();
}

bool TData4ComboTable::Go(int32_t recordNumber)
{
    return table_.IsOpen() && recordNumber >= 1 && recordNumber <= table_.RecordCount() && table_.Go(recordNumber) == 0;
}

std::unique_ptr<TRecordExpression> TData4ComboTable::ParseExpression(std::string_view text)
{
    if (!table_.IsOpen() || text.empty())
        return nullptr;
    try {
        return std::make_unique<TData4Expression>(table_, TExpression(text, table_.Table()->Fields()));
    } catch (const TDbKitError&) {
        return nullptr;
    }
}

} // namespace quillet
