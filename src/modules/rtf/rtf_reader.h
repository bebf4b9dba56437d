#pragma once

#include <string>
#include <string_view>

namespace quillet {

/// The native document of an RTF text; empty when it yields no text. Unknown groups are skipped, and malformed or
/// deeply nested input costs time in proportion to its size.
std::string ReadRtf(std::string_view rtf);

} // namespace quillet
