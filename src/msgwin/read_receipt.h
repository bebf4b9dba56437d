#pragma once

#include "platform/date_time.h"
#include "store/quil_message.h"

#include <cstdint>

namespace quillet {

class Data4Mess;
class TAccount;

/// A received message that is shown for the first time asks for a receipt when it requested one and none went out.
bool NeedsReadReceipt(const TQuilMessage& message, bool rowRead);

/// The receipt to the sender (its Reply-To, else its From) of a message read at that time by the account's user.
TQuilMessage BuildReadReceipt(const TQuilMessage& received, const TAccount& account, TTime readAt);

/// Stores the receipt of the row's message as a new outgoing message and marks the row's receipt as sent, so that
/// no second one goes out. False when the receipt could not be stored; the row then stays unmarked.
bool QueueReadReceipt(Data4Mess& table, int32_t record, const TQuilMessage& received);

} // namespace quillet
