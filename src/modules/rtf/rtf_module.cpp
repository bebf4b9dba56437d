#include "modules/rtf/rtf_reader.h"
#include "modules/rtf/rtf_writer.h"
#include "platform/module.h"
#include "richtext/tx_format.h"

#include <exception>
#include <string>

// The entries of the RTF filter. Each gives 0 on success.

using quillet::ReadRtf;
using quillet::ValidateTXData;
using quillet::WriteRtf;

/// Reads RTF text into a native document, which stays empty when the text yields none.
QUILLET_MODULE_ENTRY int RtfImport(const char* rtf, size_t length, std::string* document)
{
    try {
        *document = ReadRtf(std::string_view(rtf, length));
        return 0;
    } catch (const std::exception&) {
        document->clear();
        return 1;
    }
}

/// Writes a native document, which the document check must accept, as RTF text.
QUILLET_MODULE_ENTRY int RtfExport(const char* document, size_t length, std::string* rtf)
{
    try {
        const std::string_view bytes(document, length);
        if (ValidateTXData(bytes) == 0)
            return 2;
        *rtf = WriteRtf(bytes);
        return 0;
    } catch (const std::exception&) {
        rtf->clear();
        return 1;
    }
}
