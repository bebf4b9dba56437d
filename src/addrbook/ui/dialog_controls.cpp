/*
 * Creates a push button owned by its parent and turns off auto-default, which Qt switches on
 * inside dialogs.
 */
#include "addrbook/ui/dialog_controls.h"

#include "services/ui/control_id.h"

#include <QPushButton>

namespace quillet {

QPushButton* MakeDialogButton(QWidget* parent, const char* text, int id)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    SetControlId(*button, id);
    return button;
}

} // namespace quillet
