#pragma once

#include "platform/file.h"

// The program finds its own files relative to itself, in a build folder as in an installation.

namespace quillet {

Path GetAppModuleFileName();
Path GetModuleDirectory();
/// Holds data/ (the files that are laid into a data directory), help/ and icons/.
Path GetResourceDirectory();
/// $XDG_DATA_HOME, else ~/.local/share.
Path GetUserDataHome();
/// $QUILLET_HOME, else "quillet" in the user's data home.
Path GetDefaultDataDirectory();

} // namespace quillet
