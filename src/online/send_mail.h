#pragma once

#include "online/client_mail.h"

namespace quillet {

class Data4Mess;

/// Whether the OutBox holds a message waiting to be sent: one not held back (FLAGS value 4).
bool HasMailToSend(Data4Mess& table);
/// The records of the messages waiting to be sent, in record order.
std::vector<int32_t> FindMailToSend(Data4Mess& table);

/// The send session: it hands every waiting message of the OutBox to the SMTP module of one account. A message the
/// server took is filed as sent at once, and forced to the disk, so that it never goes out twice; one refused for
/// good is held back in the OutBox.
class qlSendMail : public qlClientMail {
    Q_OBJECT

public:
    static constexpr std::string_view kNoMailToSend = "No mail to send!";

    qlSendMail(Data4Mess& table, int32_t accountId, QObject* parent = nullptr);
    ~qlSendMail() override;

    /// The send session that runs, or null.
    static qlSendMail* GetRunning();

    int GetQueuedCount() const { return queued_; }
    int GetSentCount() const { return sent_; }
    int GetFailedCount() const { return failed_; }

    bool MessageSent(int32_t record) override;
    bool MessageFailed(int32_t record) override;

protected:
    bool LoadServer() override;
    /// Hands the server every waiting message; false, and no connection, when there is none.
    bool PrepareServer() override;

private:
    bool IsKnownRecord(int32_t record);
    void LogBadRecord(int32_t record);

    Data4Mess& table_;
    int queued_ = 0;
    int sent_ = 0;
    int failed_ = 0;
};

} // namespace quillet
