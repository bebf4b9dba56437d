#pragma once

#include <functional>

class QWidget;

namespace quillet {

/// Shows the help page of a topic number over a window.
using THelpHandler = std::function<void(QWidget* parent, int topic)>;

/// The shell installs the help window here.
void SetHelpHandler(THelpHandler handler);
bool HasHelp();
/// Tells whether there was help to show.
bool ShowHelpTopic(QWidget* parent, int topic);

} // namespace quillet
