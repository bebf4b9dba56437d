#pragma once

#include <QIcon>

#include <string_view>

namespace quillet {

/// Lets the icons of the desktop's theme be found, with Breeze (light or dark, as the palette is) where the theme has
/// none. The program calls it once its palette is set; the first icon asked for calls it otherwise.
void InitializeIconTheme();
/// Whether windows are drawn light on dark.
bool IsDarkPalette();
/// An icon of the theme by its name ("document-save"); empty when no theme has it.
QIcon GetIcon(std::string_view name);

} // namespace quillet
