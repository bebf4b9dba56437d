/*
 * Returns QUILLET_VERSION, a string macro that the build itself must define.
 */
#include "platform/version.h"

namespace quillet {

std::string_view GetProgramVersion()
{
    return QUILLET_VERSION;
}

} // namespace quillet
