#pragma once

#include "services/ui/command_table.h"

class QWidget;

namespace quillet {

class TEMailEditDlg;
class TSkein;

/// Adds the frame's commands of the Help menu that are not help pages, and the support request.
void AddHelpCommands(TCommandTable& commands, QWidget& frame, TSkein& skein);

/// Opens an editor on a plain-text support request that holds the system information report, for the user to
/// read, change and send.
TEMailEditDlg* OpenSupportRequest(QWidget& frame, TSkein& skein);

} // namespace quillet
