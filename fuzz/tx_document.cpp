// The native document as a stored message or a received part holds it: checked, and when accepted, walked by every
// writer, the RTF filter among them.

#include "fuzz_support.h"
#include "modules/rtf/rtf_writer.h"
#include "rich_text_check.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare(true);
    const std::string_view bytes = fuzz::AsText(data, size);
    uint32_t value = 0;
    if (CheckTXDocument(bytes, value) != 0)
        return 0;
    const std::string_view document = bytes.substr(0, value);
    TTXDocExternals externals;
    fuzz::CheckReaderOutput(document, externals);
    WriteRtf(document);
    return 0;
}
