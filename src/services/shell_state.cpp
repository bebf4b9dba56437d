#include "services/shell_state.h"

namespace quillet {

bool IgnoreToolBarPlacement = false;

const TSysInfo& GetSysInfo()
{
    static const TSysInfo info;
    return info;
}

} // namespace quillet
