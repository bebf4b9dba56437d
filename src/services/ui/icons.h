#pragma once

#include <QIcon>

#include <string_view>

namespace quillet {

/// Lets the icons of the desktop's theme be found, with Breeze where the theme has none.
void InitializeIconTheme();
/// An icon of the theme by its name ("document-save"); empty when no theme has it.
QIcon GetIcon(std::string_view name);

} // namespace quillet
