#pragma once

#include "shell/frame.h"
#include "shell/mess_list_win.h"

#include <QApplication>

#include <memory>

namespace quillet {

/// The main window over the skein, shown as start-up shows it; with `layOutList` its message list is laid out too,
/// as it is once the window is on the screen.
inline std::unique_ptr<TSkeinSDIFrame> ShowFrame(TSkein& skein, bool layOutList = true)
{
    auto frame = std::make_unique<TSkeinSDIFrame>(skein);
    frame->show();
    QApplication::processEvents();
    if (layOutList) {
        frame->GetMessageList()->GetList().SetupWindow();
        QApplication::processEvents();
    }
    return frame;
}

} // namespace quillet
