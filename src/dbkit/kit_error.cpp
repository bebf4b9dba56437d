/*
 * Builds the kit's exception from a code and a message and throws it.
 */
#include "dbkit/kit_error.h"

#include "platform/text.h"

namespace quillet {

TDbKitError::TDbKitError(int code, std::string_view text) : std::runtime_error(std::string(text)), code_(code) {}

void ThrowKitError(int code, std::string_view what, std::string_view where)
{
    // An empty place leaves no trailing colon.
    throw TDbKitError(code, where.empty() ? std::string(what) : Concat(what, ": ", where));
}

} // namespace quillet
