#pragma once

#include "services/ui/control_id.h"

#include <QString>

#include <stdexcept>

class QWidget;

namespace quillet {

/// The control of the window with that id; throws when there is none of that class.
template <class Control>
Control& Find(const QWidget& window, int id)
{
    Control* control = FindControlAs<Control>(window, id);
    if (control == nullptr)
        throw std::runtime_error("no such control");
    return *control;
}

/// Clicks near the left end, where a check box or a radio button that its layout widens has its mark.
void Click(const QWidget& window, int id);

/// Replaces the text of an edit line by typing.
void Retype(const QWidget& window, int id, const QString& text);

} // namespace quillet
