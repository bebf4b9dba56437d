#pragma once

#include <string_view>

class QWidget;

namespace quillet {

/// Saves a picture of the widget as "name.png" in the directory $QUILLET_SNAPSHOTS, when that is set.
void Snapshot(QWidget& widget, std::string_view name);

} // namespace quillet
