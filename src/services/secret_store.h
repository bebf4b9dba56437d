#pragma once

#include "platform/file.h"

#include <optional>
#include <string>
#include <string_view>

// Secrets that must be stored, such as an account's password, are kept encrypted under a random key of the data
// directory, in a file that only its owner may read.

namespace quillet {

/// The key file, in the data directory.
Path GetSecretKeyFileName();

/// The secret encrypted. Makes the key file on first use; nothing, and the user told, when it cannot be made.
std::optional<std::string> ProtectSecret(std::string_view secret);

/// The secret that `ProtectSecret` encrypted, or nothing when it was changed, or the key is not the one it used.
std::optional<std::string> UnprotectSecret(std::string_view protectedSecret);

} // namespace quillet
