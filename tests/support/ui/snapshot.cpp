/*
 * Renders a widget to an image file on request from the environment.
 */
#include "support/ui/snapshot.h"

#include "platform/qt_text.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <QWidget>

#include <cstdlib>

namespace quillet {

void Snapshot(QWidget& widget, std::string_view name)
{
    if (const char* directory = std::getenv("QUILLET_SNAPSHOTS")) {
        // Delivers queued events first, so their changes reach the picture.
        QCoreApplication::sendPostedEvents();
        widget.grab().save(ToQ(Concat(directory, "/", name, ".png")));
    }
}

} // namespace quillet
