#pragma once

#include <functional>

class QWidget;

namespace quillet {

/// Runs `act` on the next modal window as soon as it is shown, so that a test can answer a dialog that blocks.
void WhenModal(std::function<void(QWidget&)> act);

} // namespace quillet
