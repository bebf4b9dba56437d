#pragma once

#include "services/mail_server.h"

namespace quillet {

/// Asks a finger server about a user (the login name) at a host (the receive host) and reports the answer line by
/// line as plain text.
class TFingerServer : public TMailServerBase {
public:
    using TMailServerBase::TMailServerBase;

    static constexpr uint16_t kPort = 79;

private:
    TTask<> Run() override;
};

/// A line of the answer as it may be shown: valid UTF-8 without control characters or terminal control sequences.
std::string PlainAnswerLine(std::string_view line);

} // namespace quillet
