// Text that may hold vCards, as a message part or an imported file brings it: every card read, and the properties
// and parameters that the address book asks for looked up.

#include "addrbook/vcard.h"

#include "fuzz_support.h"

#include <sstream>
#include <string>

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(fuzz::AsText(data, size));
    TVCard single(text);
    std::istringstream stream(text);
    for (TVCard card; card.Read(stream);) {
        for (const char* name : {"FN", "N", "EMAIL", "ORG", "ADR", "TEL", "NOTE", "URL"}) {
            card.GetValue(name);
            card.GetParamValue(name, "TYPE");
            card.HasPropertyParam(name, "INTERNET");
        }
        for (const TVCard::TProp& prop : card.Properties())
            for (const TVCard::TParam& param : prop.params)
                card.FindParam(prop.name, param.name);
    }
    return 0;
}
