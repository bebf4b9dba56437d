/*
 * Sends the waiting messages of the OutBox through an SMTP server module and files the result for
 * each one. PrepareServer turns the records that FindMailToSend returns into MIME messages and
 * queues them before the server starts; results come back by record number through MessageSent or
 * MessageFailed. Those two change the row's read mark or held flag, which the search tests, and so
 * a handled message is not picked up again. The methods share one table, whose current row moves
 * with each Go.
 */
#include "online/send_mail.h"

#include "mime/mail_text.h"
#include "mime/mess_data.h"
#include "online/get_mail.h"
#include "platform/text.h"
#include "services/notifier.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/message_to_mime.h"
#include "store/quil_message.h"

namespace quillet {
namespace {

qlSendMail* running = nullptr;

/// The tag whose keys begin with the cabinet code.
constexpr const char* kCabinetTag = "FC";

/// From the columns alone, so that a large table is not read into the message cache.
bool IsWaitingToBeSent(Data4Mess& table)
{
    return !table.IsDeleted() && !table.RowIsIncoming() &&
           NormalizeCabinetCode(table.GetCode(), false) == kOutBoxCode && !table.RowIsRead() &&
           (table.RowFlags() & TMessProperties::kFlagHeld) == 0;
}

} // namespace

std::vector<int32_t> FindMailToSend(Data4Mess& table)
{
    std::vector<int32_t> records;
    // Without a usable tag the rows are visited by number, which gives record order with no sort.
    if (!table.HasTags() || !table.SelectTag(kCabinetTag)) {
        for (int32_t record = 1; record <= table.RecordCount(); ++record)
            if (table.Go(record) == 0 && IsWaitingToBeSent(table))
                records.push_back(record);
        return records;
    }
    // Only the rows filed in the OutBox, found through the cabinet tag, and back in record order.
    const int32_t remembered = table.RecordNumber();
    // Rows under either code are candidates, because IsWaitingToBeSent compares the normalised
    // code; it decides for each row in both key ranges.
    for (const std::string_view code : {kOutBoxCode, kSystemBoxCode}) {
        const std::string prefix(code);
        table.Seek(prefix);
        for (; table.KeyStartsWith(prefix); table.Skip(1))
            if (IsWaitingToBeSent(table))
                records.push_back(table.RecordNumber());
    }
    table.SelectTag(nullptr);
    if (table.IsValidRecord(remembered))
        table.Go(remembered);
    // The tag delivers rows in key order, one code after the other: records 7 and 9 followed by 3
    // become 3, 7, 9.
    std::ranges::sort(records);
    return records;
}

bool HasMailToSend(Data4Mess& table)
{
    return !FindMailToSend(table).empty();
}

qlSendMail* qlSendMail::GetRunning()
{
    return running;
}

qlSendMail::qlSendMail(Data4Mess& table, int32_t accountId, QObject* parent)
    : qlClientMail(accountId, parent), table_(table)
{
    // The base constructor may have chosen several accounts; a send session keeps one, so that the
    // OutBox is not offered again to the next.
    ServeOneAccount(accountId);
    pane_ = TSessionPane::Send;
    protocol_ = "SMTP";
    verb_ = "Send";
    SetModuleFileName(kSmtpModule);
    running = this;
}

qlSendMail::~qlSendMail()
{
    CleanupWindow();
    // A newer session may have taken the pointer over, and then it is left alone.
    if (running == this)
        running = nullptr;
}

bool qlSendMail::LoadServer()
{
    if (!qlClientMail::LoadServer())
        return false;
    protocol_ = "SMTP";
    verb_ = "Send";
    SetModuleFileName(kSmtpModule);
    // The mail session's part ran above; this loads the module just named.
    return TClientServiceBase::LoadServer(); // NOLINT(bugprone-parent-virtual-call)
}

bool qlSendMail::PrepareServer()
{
    int counted = 0;
    for (const int32_t record : FindMailToSend(table_)) {
        table_.Go(record);
        TQuilMessage message;
        if (!table_.ReadMessage(message))
            continue;
        message.SetRecordNumber(record);
        message.Properties().read = false;
        // Counted even when queueing fails below, so the no-mail text stands for having found no
        // readable message, not for messages that could not be queued.
        ++counted;
        TMessData raw;
        bool queued = false;
        try {
            queued = MessageToMime(raw, message, 4) && GetServer()->QueueMessage(&raw);
        } catch (const std::exception&) {
            // A message whose attachment cannot be read never goes without it.
        }
        if (queued)
            ++queued_;
        else
            ShowWarning(Concat("Error sending message to server (", message.GetHeaderValue("Subject"), ")"));
    }
    if (counted == 0) {
        SetStatusText(std::string(kNoMailToSend));
        return false;
    }
    const TAccount account = GetCurrentAccount();
    const std::string host = account.user.sendServer.empty() ? account.user.receiveServer : account.user.sendServer;
    AddLogLine(Concat("Contacting <", host, "> ..."));
    SetStatusText(Concat("Connecting to ", host));
    return true;
}

bool qlSendMail::IsKnownRecord(int32_t record)
{
    return record > 0 && record <= table_.RecordCount() && table_.Go(record) == 0;
}

void qlSendMail::LogBadRecord(int32_t record)
{
    LogError(Concat("SYS:Received bad message record (", std::to_string(record), ") for Sent Message notification"));
}

bool qlSendMail::MessageSent(int32_t record)
{
    // Filed as sent even while the session ends: the server has it, and it must not go out again.
    if (!IsKnownRecord(record)) {
        LogBadRecord(record);
        return false;
    }
    TQuilMessage message;
    if (!table_.ReadMessage(message)) {
        LogBadRecord(record);
        return false;
    }
    message.SetHeaderValue("Date", FormatMailDate(TTime::Now()));
    const bool written = table_.WriteMessage(message);
    // SetRead acts on the current row, so the table is put back on this record first. The read
    // mark is what takes the message out of the next FindMailToSend.
    table_.Go(record);
    table_.SetRead(true);
    std::string reason;
    // After a failed write the second test does not run: nothing is forced to the disk, the reason
    // stays empty and the log says "write failed".
    if (!written || !ForceMessagesToDisk(table_, {}, reason)) {
        LogError(Concat("A sent message could not be filed as sent: ", reason.empty() ? "write failed" : reason));
        return false;
    }
    ++sent_;
    return true;
}

bool qlSendMail::MessageFailed(int32_t record)
{
    if (!IsKnownRecord(record)) {
        LogBadRecord(record);
        return false;
    }
    // The held flag is added to the flags already set, so the row's other flags survive.
    table_.SetFlags(table_.GetFlags() | TMessProperties::kFlagHeld);
    table_.Flush();
    TWindowNotifier::Broadcast(Notice::RowChanged, Audience::Messages, record);
    ++failed_;
    return true;
}

} // namespace quillet
