#pragma once

class QWidget;

namespace quillet {

// Dialogs name their controls by number, as their callers and transfer arrays do.

enum ControlId : int {
    IdOk = 1,
    IdCancel = 2,
    IdYes = 6,
    IdNo = 7,
    IdHelp = 9,
};

void SetControlId(QWidget& control, int id);
/// 0 for a widget without one.
int GetControlId(const QWidget& control);
/// The descendant of the window with that id, null when there is none.
QWidget* FindControl(const QWidget& window, int id);

template <class Control>
Control* FindControlAs(const QWidget& window, int id)
{
    return dynamic_cast<Control*>(FindControl(window, id));
}

} // namespace quillet
