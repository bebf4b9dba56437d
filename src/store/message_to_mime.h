#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillet {

class TMessData;
class TMimeObject;
class TQuilMessage;

/// The addresses of the account that sends: where replies and receipts go, and who a message is from.
struct TSenderAddresses {
    std::string email;
    std::string replyTo;
};

/// Start-up connects the current account; until then both addresses are empty.
using TSenderAddressSource = std::function<TSenderAddresses()>;
void SetSenderAddressSource(TSenderAddressSource source);
TSenderAddresses GetSenderAddresses();

/// Fills the raw message from a message for the wire or for a file: identity, headers, resolved recipients, date,
/// receipts and priority, and a MIME tree when the message needs one. `floor` is the least transfer encoding of the
/// rich text forms (4 when sending, 1 for a file). Throws `TMimeError` when an attachment cannot be read: a message
/// never goes without one.
bool MessageToMime(TMessData& raw, TQuilMessage& message, int16_t floor);

/// The MIME tree of a message: an encrypted envelope, or its text with the rich alternatives, attachments and
/// vCard. Throws as `MessageToMime` does.
void BuildMimeParts(std::unique_ptr<TMimeObject>& root, TQuilMessage& message, int16_t floor);

} // namespace quillet
