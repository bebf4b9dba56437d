/*
 * Decides whether a message calls for a read receipt, builds the receipt and stores it in the
 * message table. One time value goes into both the receipt's text and the row's mark, so the two
 * agree.
 */
#include "msgwin/read_receipt.h"

#include "platform/text.h"
#include "services/config.h"
#include "store/account.h"
#include "store/data4mess.h"

namespace quillet {

bool NeedsReadReceipt(const TQuilMessage& message, bool rowRead)
{
    const TMessProperties& properties = message.Properties();
    // The sent mark is what keeps a message from being answered again, even if its row counts as
    // unread once more.
    return message.IsIncoming() && !rowRead && properties.readReceipt && !properties.readReceiptSent;
}

TQuilMessage BuildReadReceipt(const TQuilMessage& received, const TAccount& account, TTime readAt)
{
    TQuilMessage receipt;
    receipt.Properties().type = TMessProperties::kOutgoing;
    const std::string replyTo = received.GetHeaderValue("Reply-To");
    receipt.SetTo(replyTo.empty() ? received.GetHeaderValue("From") : replyTo);
    receipt.SetHeaderValue("From", account.user.emailAddress);
    const std::string subject = received.GetHeaderValue("Subject");
    receipt.SetHeaderValue("Subject", Concat("Read Receipt : ", subject));
    receipt.SetBodyString(
        Concat("Your mail \"", subject, "\" was read at ", readAt.AsString(), " by ", account.user.fullName));
    receipt.SetHeaderValue("X-Mailer", TQuilletConfig::GetMailerName());
    return receipt;
}

bool QueueReadReceipt(Data4Mess& table, int32_t record, const TQuilMessage& received)
{
    const TTime now = TTime::Now();
    TQuilMessage receipt = BuildReadReceipt(received, GetCurrentAccount(), now);
    // The receipt is stored before the row is marked; the other way round, a failed append would
    // leave a mark without a receipt.
    if (table.AppendMessage(receipt, false) < 1)
        return false;
    // The stored row is read anew and written back with just the two receipt properties changed,
    // so nothing from the passed message overwrites it.
    TQuilMessage row;
    if (table.Go(record) != 0 || !table.ReadMessage(row))
        return false;
    row.Properties().readReceiptSent = true;
    row.Properties().receiptTime = now;
    return table.WriteMessage(row);
}

} // namespace quillet
