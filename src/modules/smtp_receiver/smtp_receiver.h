#pragma once

#include "services/mail_server.h"

#include <QHostAddress>

#include <memory>

namespace quillet {

class TSslListener;

/// Receives mail over SMTP from the account's receive host alone, for recipients of the account's own domain
/// alone; it never relays. It ends after the peer's QUIT or a minute of silence.
class TSmtpReceiver : public TMailServerBase {
public:
    explicit TSmtpReceiver(qlClientMailBase* client);
    ~TSmtpReceiver() override;

    static constexpr uint16_t kPort = 25;

private:
    TTask<> Run() override;
    TTask<QHostAddress> ResolvePeer(const std::string& host);
    TTask<std::unique_ptr<TSessionSocket>> AcceptPeer(const QHostAddress& peer);
    TTask<> WaitOrTimeOut();
    TTask<> Converse(TSessionSocket& socket);
    TTask<bool> TakeMessage(TSessionSocket& socket);
    bool IsOwnDomain(std::string_view address) const;

    std::unique_ptr<TSslListener> listener_;
    bool timedOut_ = false;
};

} // namespace quillet
