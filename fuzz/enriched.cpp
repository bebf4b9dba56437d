// Enriched text, as a message part brings it, read into the native document.

#include "fuzz_support.h"
#include "rich_text_check.h"
#include "richtext/etf_reader.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare(true);
    TTXDocExternals externals;
    const std::string document = ConvertEnrichedToTX(fuzz::AsText(data, size), externals);
    fuzz::CheckReaderOutput(document, externals);
    return 0;
}
