#pragma once

#include "platform/file.h"
#include "services/ui/command_table.h"

#include <cstdint>

class QWidget;

namespace quillet {

class TSkein;

/// The file types that the import commands offer, by the position of their filter from 1.
enum class TAddressFileKind { Eudora = 1, VCard = 2, Ascii = 3 };
enum class TMailboxFileKind { Rfc822 = 1, Eudora = 2, MsInternetMail = 3 };

/// Adds the frame's commands that import address books and messages that other mail programs wrote.
void AddImportCommands(TCommandTable& commands, QWidget& frame, TSkein& skein);

/// Reads the addresses of a file of the given kind into the address book; gives how many were added.
int64_t ImportAddressFile(TSkein& skein, const Path& file, TAddressFileKind kind);
/// Files the messages of a mailbox of the given kind; gives how many were stored.
int64_t ImportMailboxFile(TSkein& skein, const Path& file, TMailboxFileKind kind);

} // namespace quillet
