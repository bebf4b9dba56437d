/*
 * Keeps the open tables of one context and decides how a failure leaves it. Report stores the code
 * first, then either hands it to ReportDbKitError, which throws for a nonzero code, or returns it
 * to the caller. A call made through Run can therefore end in a result, a negative code or an
 * exception.
 */
#include "fhtool/db_context.h"

#include "platform/text.h"

#include <algorithm>

namespace quillet {

int TDbContext::Report(int code, std::string_view text)
{
    errorCode = code;
    // A code without a switch of its own counts as reported, so it throws.
    const bool reported = code == kit::kOpen || code == kit::kCreate ? reportOpenError
                          : code == kit::kExpression                 ? reportExpression
                          : code == kit::kFieldName                  ? reportFieldName
                          : code == kit::kTagName                    ? reportTagName
                          : code == kit::kNoRecord                   ? reportSkipNoRecord
                                                                     : true;
    if (reported)
        ReportDbKitError(this, code, 0, std::string(text).c_str());
    return code;
}

// Letter case is ignored, and the table added first wins when two share an alias.
std::shared_ptr<TDbfTable> TDbContext::FindByAlias(std::string_view alias) const
{
    for (const auto& table : tables_)
        if (EqualsNoCase(table->Alias(), alias))
            return table;
    return nullptr;
}

void TDbContext::Remove(const TDbfTable* table)
{
    // Drops the context's share only; other holders of the pointer keep the table alive.
    std::erase_if(tables_, [table](const auto& open) { return open.get() == table; });
}

void TDbContext::FlushAll()
{
    for (const auto& table : tables_)
        Run([&] {
            table->Flush();
            return 0;
        });
}

} // namespace quillet
