#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

// The main frame keeps the message, browse and session windows that are open, so that it can ask them before it
// closes and close them first. Each window joins when it opens and leaves when it closes.

namespace quillet {

void AddOpenWindow(QWidget* window);
void RemoveOpenWindow(QWidget* window);
/// The open windows in the order they joined; windows already destroyed are left out.
std::vector<QWidget*> GetOpenWindows();
bool HasOpenWindows();
/// Asks each open window, in order, whether it may close; false at the first that refuses.
bool CanCloseOpenWindows();
/// Closes every open window; a window that leaves the list meanwhile does not disturb the walk.
void CloseOpenWindows();

} // namespace quillet
