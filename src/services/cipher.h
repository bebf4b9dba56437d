#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string_view>

// Enciphered message bodies: authenticated encryption under a key drawn from the pass phrase with a salt of its own.

namespace quillet {

/// The encryption method of a message whose body this cipher made.
constexpr int16_t kCipherMethod = 1;

// How an enciphered body is labelled in the store and on the wire.
constexpr std::string_view kEncryptedType = "multipart";
constexpr std::string_view kEncryptedSubtype = "encrypted";
constexpr std::string_view kEncryptedProtocol = "application/x-blowfish-encrypted";
constexpr std::string_view kEncryptedVersionText = "Version: 1";

/// Reads the whole input and writes it enciphered. False for a method other than `kCipherMethod`, or when a stream
/// fails.
bool EncipherBody(std::istream& input, std::ostream& output, int method, std::string_view passPhrase);

/// Reads the whole input and writes what was enciphered. False for another pass phrase, a changed or cut text, or a
/// method other than `kCipherMethod`; what was written before the failure is then to be thrown away.
bool DecipherBody(std::istream& input, std::ostream& output, int method, std::string_view passPhrase);

} // namespace quillet
