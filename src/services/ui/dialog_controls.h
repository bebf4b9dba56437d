#pragma once

#include "services/ui/control_id.h"

#include <QString>

class QPushButton;
class QWidget;

namespace quillet {

/// A labelled control of a dialog, such as a check box or a radio button, with its control id, and its object name
/// when one is given.
template <class Control>
Control* MakeControl(QWidget* parent, const char* text, int id, const char* name = nullptr)
{
    auto* control = new Control(QString::fromUtf8(text), parent);
    if (name)
        control->setObjectName(QString::fromUtf8(name));
    SetControlId(*control, id);
    return control;
}

/// A push button of a dialog with its control id. It is never the default button, so that Enter in a list or an edit
/// line means OK.
QPushButton* MakeDialogButton(QWidget* parent, const char* text, int id, const char* name = nullptr);

} // namespace quillet
