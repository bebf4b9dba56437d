#pragma once

#include "platform/file.h"

#include <cstdint>

namespace quillet {

class Data4Mess;

/// Appends the messages of a file of RFC 822 messages, each ended by a line "." or by the end of the file. A message
/// with the field "_ImportIn" is filed as received, any other as waiting to be sent. Quiet shows no progress. Gives
/// the number of messages stored; 0 when the file cannot be read.
int64_t ImportRfc822File(Data4Mess& table, const Path& file, bool quiet);

/// Appends the messages of a mailbox whose messages follow lines beginning "From ???@???", as read mail.
int64_t ImportEudoraMailbox(Data4Mess& table, const Path& file);

/// Appends the messages of a binary mail container that begins with "JMF6", as read mail.
int64_t ImportMsInternetMail(Data4Mess& table, const Path& file);

} // namespace quillet
