#pragma once

#include "modules/pop3/fetched_ids.h"
#include "services/mail_server.h"
#include "services/mess_header_list.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillet {

/// Fetches the mail of one POP3 mailbox. Messages are asked for in a pipeline when the server allows it, and the
/// stored ones are deleted or remembered once for each batch, after the session has forced them to the disk.
class TPop3Server : public TMailServerBase {
public:
    using TMailServerBase::TMailServerBase;

    static constexpr uint16_t kPort = 110;
    static constexpr uint16_t kTlsPort = 995;

private:
    struct TListed {
        int number = 0;
        int64_t size = 0;
        std::string id;
    };
    enum class Action { Fetch, Header };
    struct TJob {
        const TListed* message;
        Action action;
    };

    TTask<> Run() override;
    TTask<std::string> Command(std::string command);
    TTask<std::string> ReadReply(std::string_view command, bool logOk = true);
    TTask<std::vector<std::string>> ReadListing(size_t longest, size_t most);
    TTask<> Greet();
    TTask<> ReadCapabilities();
    TTask<> LogIn();
    TTask<> ListMessages();
    /// The mailbox's identifier of a message as the pending list knows it.
    std::string ServerId(const TListed& message) const;
    std::vector<TJob> PlanJobs(const TFetchedIds& fetched, std::vector<const TListed*>& deletes) const;
    TTask<> RunJobs(const std::vector<TJob>& jobs, TFetchedIds& fetched);
    TTask<bool> FinishJob(const TJob& job, std::vector<const TListed*>& batch, TFetchedIds& fetched);
    /// Reads the reply to a job without handing anything over.
    TTask<bool> SkipJob(const TJob& job);
    size_t PipelineDepth() const;
    TTask<> Delete(const std::vector<const TListed*>& messages);
    /// Has the session force the batch to the disk and saves the fetched list; false when either fails.
    bool SecureBatch(std::vector<const TListed*>& batch, TFetchedIds& fetched);
    /// Marks the messages from `from` on pending, a stretch at a time, before the first of them is handed over.
    bool MarkAhead(const std::vector<TJob>& jobs, size_t from, TFetchedIds& fetched);
    /// Asks the session which messages of an unfinished earlier session it stored.
    void ResolvePending(TFetchedIds& fetched);
    TTask<bool> CommitBatch(std::vector<const TListed*>& batch, TFetchedIds& fetched);
    TTask<std::string> ReadMessageText(const TListed& message, size_t most);

    std::unique_ptr<TSessionSocket> socket_;
    std::set<std::string> capabilities_;
    std::vector<TListed> listed_;
    bool haveIds_ = false;
    std::string mailboxKey_;
    std::map<std::string, THeaderDisposition> marks_;
    size_t markedUpTo_ = 0;
};

} // namespace quillet
