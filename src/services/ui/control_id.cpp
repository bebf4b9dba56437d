#include "services/ui/control_id.h"

#include <QVariant>
#include <QWidget>

namespace quillet {
namespace {

constexpr char kControlId[] = "quilletControlId";

} // namespace

void SetControlId(QWidget& control, int id)
{
    control.setProperty(kControlId, id);
}

int GetControlId(const QWidget& control)
{
    return control.property(kControlId).toInt();
}

QWidget* FindControl(const QWidget& window, int id)
{
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (GetControlId(*child) == id)
            return child;
    }
    return nullptr;
}

} // namespace quillet
