#pragma once

#include "services/ui/command_table.h"

class QWidget;

namespace quillet {

class TSkein;

/// Adds the frame's commands that work on the store as a whole: setting up the cabinets, and purging, reindexing
/// and rebuilding the message files.
void AddStoreCommands(TCommandTable& commands, QWidget& frame, TSkein& skein);

/// Whether the message files may be closed now: no window of the program is open and no session runs. Tells the
/// user why not.
bool MayMaintainStore();

// Each closes the tables and opens them again, so that nothing keeps a record number from before. A failure is
// shown; the files are then as they were before the command.
void ReindexNow(QWidget& frame, TSkein& skein);
void RebuildNow(QWidget& frame, TSkein& skein);
/// Removes the deleted messages for good, and compresses the memo file when the user agrees.
void PurgeNow(QWidget& frame, TSkein& skein);

} // namespace quillet
