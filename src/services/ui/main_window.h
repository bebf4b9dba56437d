#pragma once

class QWidget;

namespace quillet {

/// The main frame sets itself here when it is built; null before and after.
void SetMainWindow(QWidget* frame);
QWidget* GetMainWindow();
/// The browse or message window the user last worked in; null when it is closed.
void SetActiveChild(QWidget* child);
QWidget* GetActiveChild();
/// What a dialog or message box opens over: the active modal dialog, the active window or the main frame.
QWidget* GetDialogParent();

} // namespace quillet
