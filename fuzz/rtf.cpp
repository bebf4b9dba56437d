// RTF, as a message part or the clipboard brings it, read by the RTF filter into the native document, which the
// filter must be able to write back.

#include "fuzz_support.h"
#include "modules/rtf/rtf_reader.h"
#include "modules/rtf/rtf_writer.h"
#include "rich_text_check.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare(true);
    const std::string document = ReadRtf(fuzz::AsText(data, size));
    TTXDocExternals externals;
    fuzz::CheckReaderOutput(document, externals);
    if (!document.empty())
        WriteRtf(document);
    return 0;
}
