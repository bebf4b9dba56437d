#pragma once

#include "modules/smtp/outgoing_message.h"
#include "services/mail_server.h"

#include <set>
#include <string>
#include <vector>

namespace quillet {

/// Sends the queued messages over SMTP, each to all of its recipients or to none of them.
class TSmtpServer : public TMailServerBase {
public:
    using TMailServerBase::TMailServerBase;

    static constexpr uint16_t kPort = 25;
    static constexpr uint16_t kTlsPort = 465;
    static constexpr uint16_t kSubmissionPort = 587;

    bool QueueMessageText(std::string wireText, int32_t recordNumber) override;

private:
    struct TQueued {
        std::string wireText;
        int32_t recordNumber;
    };
    struct TReply {
        int code = 0;
        std::string text;
        bool IsPermanent() const { return code >= 500; }
        bool IsPositive() const { return code >= 200 && code < 400; }
    };
    enum class Outcome { Sent, Failed, Waiting };

    TTask<> Run() override;
    /// Sends the queue from its start; `done` counts the messages that the server has answered for.
    TTask<> SendQueue(size_t& done);
    TTask<TReply> ReadReply(std::string_view command);
    TTask<TReply> Command(std::string command);
    TTask<> Hello();
    TTask<> Authenticate();
    TTask<Outcome> Send(const TQueued& queued);
    TTask<Outcome> Refused(const TOutgoingMessage& message, const TReply& reply, std::string_view what);
    std::string Domain() const;

    std::vector<TQueued> queue_;
    std::unique_ptr<TSessionSocket> socket_;
    std::set<std::string> extensions_;
    std::string authMechanisms_;
};

} // namespace quillet
