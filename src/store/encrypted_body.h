#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace quillet {

class TMimeObject;
class TQuilMessage;

/// Enciphers the MIME form of the message into its body, typed multipart/encrypted; false, and the method 0, when
/// the message has no MIME form or the cipher fails.
bool EncryptMessageBody(TQuilMessage& message, int16_t method, std::string_view passPhrase);
/// Deciphers the body and rebuilds body and attachments from it; false, and the message unchanged, for another pass
/// phrase or a text that holds no MIME form.
bool OpenEncryptedMessage(TQuilMessage& message, std::string_view passPhrase);

// The conversions between a message and its MIME form, which the MIME converters provide.
/// The message's MIME part tree, or null; the option is as the converter takes it.
using TBuildMimeParts = std::function<std::unique_ptr<TMimeObject>(const TQuilMessage& message, int options)>;
/// Rebuilds body, inline flags and attachments of the message from a tree.
using TMimePartsToMessage = std::function<void(const TMimeObject& tree, TQuilMessage& message)>;
void SetMimeConversion(TBuildMimeParts build, TMimePartsToMessage read);
/// The option value with which the cipher asks for the MIME form.
constexpr int kEncryptMimeOptions = 4;

} // namespace quillet
