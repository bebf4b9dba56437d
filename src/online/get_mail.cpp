/*
 * Receives mail for a session: stores each arriving message as a row in the InBox, forces batches
 * to the disk, and passes the rows on to the rules, the spam filter and the windows.
 * MessageArrived appends the row and queues its record; a short timer later drains that queue
 * through OnMessagesArrived, while StoreReceived forces the batch out whenever it is called.
 * Headers go to the pending list, which is trimmed and saved at the end. CleanupWindow finishes
 * all of this once, and cleanedUp_ then turns away late reports.
 */
#include "online/get_mail.h"

#include "mime/mess_data.h"
#include "platform/file.h"
#include "platform/text.h"
#include "rules/rule_actions.h"
#include "services/config.h"
#include "services/notifier.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/mime_to_message.h"
#include "store/quil_message.h"

#include <QTimer>

#include <set>

namespace quillet {
namespace {

qlGetMail* running = nullptr;
constexpr int kAnnounceEveryMs = 100;

} // namespace

qlGetMail* qlGetMail::GetRunning()
{
    return running;
}

bool ForceMessagesToDisk(Data4Mess& table, const std::vector<std::string>& files, std::string& reason)
{
    try {
        // The set holds a directory once, so ten attachments in one folder cost ten file syncs and
        // one directory sync. The directory needs its own sync because a new file's name is kept
        // there, apart from its contents.
        std::set<Path> directories;
        for (const std::string& name : files) {
            TFile(name, TFile::Mode::Read).Sync();
            directories.insert(Path(name).parent_path());
        }
        for (const Path& directory : directories)
            SyncDirectory(directory.empty() ? Path(".") : directory);
        // The rows come after the files they refer to; a failure above skips this step, so rows
        // are not forced out here ahead of their attachments.
        if (TDbfTable* rows = table.Table())
            rows->Sync();
        else
            throw std::runtime_error("The message table is not open");
    } catch (const std::exception& error) {
        reason = error.what();
        return false;
    }
    return true;
}

qlGetMail::qlGetMail(Data4Mess& table, int32_t accountId, bool headersOnly, QObject* parent)
    : qlClientMail(accountId, parent), table_(table), headersOnly_(headersOnly)
{
    pane_ = TSessionPane::Receive;
    protocol_ = "POP";
    verb_ = "Get";
    rules_.LoadNewMailRules();
    spam_.Load();
    pending_.Load();
    // A headers-only scan rebuilds the list, so entries loaded from an earlier session start out
    // as not kept.
    if (headersOnly_)
        pending_.SetAllKept(false);
    running = this;
}

qlGetMail::~qlGetMail()
{
    qlGetMail::CleanupWindow();
    if (running == this)
        running = nullptr;
}

bool qlGetMail::LoadServer()
{
    if (!qlClientMail::LoadServer())
        return false;
    protocol_ = "POP";
    verb_ = "Get";
    const int16_t receiveProtocol = GetCurrentAccount().user.receiveProtocol;
    std::string_view module = kPopModule;
    if (receiveProtocol == TAccountUser::kReceiveOverSmtp) {
        protocol_ = "SMTP";
        module = kSmtpReceiverModule;
    }
    if (GetServer()) {
        if (receiveProtocol == lastProtocol_)
            return true;
        // The old server has to go before the new name counts: the base LoadServer returns at once
        // while a server exists, and an account received over SMTP would otherwise be served by
        // the POP module.
        UnloadServer();
    }
    lastProtocol_ = receiveProtocol;
    SetModuleFileName(module);
    // The mail session's part ran above; this loads the module just named.
    return TClientServiceBase::LoadServer(); // NOLINT(bugprone-parent-virtual-call)
}

bool qlGetMail::PrepareServer()
{
    GetServer()->settings.headersOnly = headersOnly_;
    return true;
}

bool qlGetMail::MessageArrived(TMessData* raw)
{
    if (!raw || cleanedUp_)
        return false;
    raw->SetCabinetCode(kInBoxCode);
    raw->SetType(0);
    raw->SetRead(false);
    TQuilMessage message;
    try {
        if (!MessageFromMessData(message, *raw))
            return false;
    } catch (const std::exception& error) {
        LogError(Concat("A message could not be read: ", error.what()));
        return false;
    }
    // The sender's receipt requests come with the message; a new message has none of its own.
    TMessProperties& properties = message.Properties();
    properties.cabinetCode = std::string(kInBoxCode);
    properties.type = 0;
    properties.read = false;
    message.SetAccountId(GetCurrentAccount().GetID());
    if (!cabinetSaves_)
        if (TFilingCabinetTable* cabinets = table_.GetCabinets())
            cabinetSaves_.emplace(*cabinets);
    int32_t record = -1;
    try {
        record = table_.AppendMessage(message, true);
    } catch (const std::exception& error) {
        LogError(Concat("A message could not be stored: ", error.what()));
    }
    // The -1 left by an exception fails here just as a refused append does, and the server learns
    // that the message was not taken.
    if (record < 1)
        return false;
    unsynced_ = true;
    for (size_t at = 0; at < message.Attachments().GetCount(); ++at)
        if (const std::string& file = message.Attachments().At(at).file; !file.empty() && FileExists(file))
            unsyncedFiles_.push_back(file);
    ++messageCount_;
    arrived_.push_back(record);
    // The stored messages reach the rules and the windows a few at a time: a long list laid out again for every
    // message of a long fetch costs more than the fetch itself.
    if (!announcing_) {
        announcing_ = true;
        QTimer::singleShot(kAnnounceEveryMs, this, [this] {
            announcing_ = false;
            while (!arrived_.empty() && !cleanedUp_)
                OnMessagesArrived();
        });
    }
    return true;
}

bool qlGetMail::StoreReceived()
{
    if (!unsynced_) {
        cabinetSaves_.reset();
        return true;
    }
    std::string reason;
    // On failure the flag and the file list stay as they are, so the next call tries the whole
    // batch again.
    if (!ForceMessagesToDisk(table_, unsyncedFiles_, reason)) {
        LogError(Concat("The received messages could not be saved to the disk: ", reason));
        return false;
    }
    unsynced_ = false;
    unsyncedFiles_.clear();
    cabinetSaves_.reset();
    return true;
}

std::set<std::string> qlGetMail::FindStoredMessages(const std::set<std::string>& serverIds)
{
    std::set<std::string> found;
    TMessData row;
    try {
        // Recent rows are read first, and the loop stops once each identifier has turned up. An
        // identifier that no row holds makes it read the whole table.
        for (int32_t record = table_.RecordCount(); record >= 1 && found.size() < serverIds.size(); --record) {
            if (table_.Go(record) != 0 || !table_.ReadFieldsMemo(row))
                continue;
            if (std::string id = row.GetFields().GetValue(kServerIdField); serverIds.contains(id))
                found.insert(std::move(id));
        }
    } catch (const std::exception& error) {
        // What was not found is fetched again: a message twice rather than none.
        LogError(Concat("The stored messages could not all be read: ", error.what()));
    }
    return found;
}

bool qlGetMail::HeaderArrived(int16_t number, int32_t size, TMessFields* fields)
{
    if (!fields || cleanedUp_)
        return false;
    // The setting counts units of 1024 bytes: 50 gives a limit of 51200, so a size of 51200 is
    // marked Download and 51201 is marked Hold.
    const int32_t limit = int32_t(TQuilletConfig::GetInt("Config", "QueryDLSize", 0)) * 1024;
    const auto disposition = size > limit ? THeaderDisposition::Hold : THeaderDisposition::Download;
    seenIds_.push_back(fields->GetValue("Message-ID"));
    pending_.AddHeader(*fields, disposition, size, number);
    ++headerCount_;
    return true;
}

void qlGetMail::OnMessagesArrived()
{
    if (arrived_.empty())
        return;
    const int32_t record = arrived_.front();
    arrived_.pop_front();
    if (!table_.IsValidRecord(record))
        return;
    // A true result from the rules skips the spam test, and true from either skips the broadcast,
    // so this method announces only rows that neither has dealt with.
    if (ApplyNewMailRules(rules_, table_, record))
        return;
    if (FilterSpamRecord(spam_, table_, record))
        return;
    TWindowNotifier::Broadcast(Notice::RowAdded, Audience::Messages, record);
}

void qlGetMail::KeepPendingHeaders()
{
    if (headersOnly_) {
        // After an incomplete scan nothing is dropped.
        if (WarningShown())
            pending_.SetAllKept(true);
    } else {
        // In a full fetch, older entries are all marked kept only after a warning; headers seen in
        // this session are marked kept either way.
        pending_.SetAllKept(WarningShown());
        for (const std::string& id : seenIds_)
            pending_.MarkKept(id, true);
    }
    // Dropped entries leave the file as well.
    pending_.Compact();
    pending_.Save();
}

void qlGetMail::CleanupWindow()
{
    if (cleanedUp_)
        return;
    qlClientMail::CleanupWindow();
    // Set before the queue is drained below, so that a timer still pending does nothing and new
    // messages are refused.
    cleanedUp_ = true;
    // NOLINTNEXTLINE(clang-analyzer-optin.cplusplus.VirtualCall): from the destructor, this class's own is meant
    StoreReceived();
    cabinetSaves_.reset();
    while (!arrived_.empty())
        OnMessagesArrived();
    KeepPendingHeaders();
    if (running == this)
        running = nullptr;
    Q_EMIT Ended(messageCount_, headerCount_);
}

} // namespace quillet
