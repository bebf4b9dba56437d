#pragma once

#include "platform/text.h"
#include "store/filing_cabinet.h"
#include "store/quil_message.h"

#include <string_view>

namespace quillet {

/// Message `i` of a big InBox of `count`: subjects out of order, three hundred senders, two in three read.
inline TQuilMessage InBoxMessage(int i, int count, std::string_view body)
{
    TQuilMessage message;
    message.SetHeaderValue("Subject", Format("Meeting number %d of the week", (i * 7919) % count));
    message.SetHeaderValue("From", Format("Sender %d <sender%d@example.org>", i % 300, i % 300));
    message.SetTo("ann@example.net");
    message.Properties().read = i % 3 != 0;
    message.Properties().cabinetCode = std::string(kInBoxCode);
    message.SetBodyString(body);
    return message;
}

} // namespace quillet
