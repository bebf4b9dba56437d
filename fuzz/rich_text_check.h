#pragma once

// The checks that every rich text reader's output must pass: the document check accepts it, and the walker writes it
// as HTML and enriched text and gives its plain text.

#include "richtext/tx_externals.h"
#include "richtext/tx_format.h"
#include "richtext/tx_plain_text.h"
#include "richtext/tx_walker.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace quillet::fuzz {

inline void CheckReaderOutput(std::string_view document, TTXDocExternals& externals)
{
    if (document.empty())
        return;
    if (ValidateTXData(document) != document.size())
        std::abort();
    std::string out;
    ConvertTXToHTML(out, document, externals);
    out.clear();
    ConvertTXToEnriched(out, document, externals);
    PlainTextOf(document);
}

} // namespace quillet::fuzz
