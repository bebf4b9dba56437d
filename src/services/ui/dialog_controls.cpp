#include "services/ui/dialog_controls.h"

#include <QPushButton>

namespace quillet {

QPushButton* MakeDialogButton(QWidget* parent, const char* text, int id, const char* name)
{
    auto* button = MakeControl<QPushButton>(parent, text, id, name);
    button->setAutoDefault(false);
    return button;
}

} // namespace quillet
