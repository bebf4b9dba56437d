#pragma once

#include "online/client_mail.h"
#include "rules/rules.h"
#include "rules/spam_rules.h"
#include "services/mess_header_list.h"
#include "store/filing_cabinet.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillet {

class Data4Mess;

/// The receive session: it fetches the mail of its accounts through their receive modules, files each message in
/// the InBox, hands it to the new-mail filter and keeps the headers of messages left on the server in the pending
/// list. A message is written to the store before the server hears that it was taken, and forced to the disk, once
/// for a batch, before the server may delete it.
class qlGetMail : public qlClientMail {
    Q_OBJECT

public:
    qlGetMail(Data4Mess& table, int32_t accountId, bool headersOnly, QObject* parent = nullptr);
    ~qlGetMail() override;

    /// The receive session that runs, or null.
    static qlGetMail* GetRunning();

    /// Stores what is still queued, ends the session and keeps or drops the pending headers.
    void CleanupWindow() override;

    bool IsHeadersOnly() const { return headersOnly_; }
    int GetMessageCount() const { return messageCount_; }
    int GetHeaderCount() const { return headerCount_; }
    const TMessHeaderList& GetPendingHeaders() const { return pending_; }

    bool MessageArrived(TMessData* raw) override;
    bool HeaderArrived(int16_t number, int32_t size, TMessFields* fields) override;
    bool StoreReceived() override;
    /// Looks for the identifiers in the rows, from the last one back, until each is found.
    std::set<std::string> FindStoredMessages(const std::set<std::string>& serverIds) override;

Q_SIGNALS:
    /// The session is over: how many messages and pending headers arrived.
    void Ended(int messages, int headers);

protected:
    bool LoadServer() override;
    bool PrepareServer() override;

private:
    /// Hands the first stored message to the rules and the spam test, and announces it.
    void OnMessagesArrived();
    void KeepPendingHeaders();

    Data4Mess& table_;
    bool headersOnly_;
    int messageCount_ = 0;
    int headerCount_ = 0;
    int16_t lastProtocol_ = 0;
    TMessHeaderList pending_;
    TMessClassManager rules_;
    TSpamRules spam_;
    std::vector<std::string> seenIds_;
    /// Stored records waiting for the rules.
    std::deque<int32_t> arrived_;
    /// Files written for messages since the last forcing to the disk.
    std::vector<std::string> unsyncedFiles_;
    /// The cabinets' counts are saved once the rows they count are on the disk, not at every message.
    std::optional<TCabinetSaveBatch> cabinetSaves_;
    bool unsynced_ = false;
    bool announcing_ = false;
    bool cleanedUp_ = false;
};

/// Forces the message table, and the files written for its attachments, to the disk. False, with the reason, when
/// something could not be.
bool ForceMessagesToDisk(Data4Mess& table, const std::vector<std::string>& files, std::string& reason);

} // namespace quillet
