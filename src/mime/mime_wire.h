#pragma once

#include <memory>
#include <string>
#include <string_view>

// What the reader and the writer of parts share with the raw message.
namespace quillet {

class TMessFields;
class TMimeObject;

namespace mime_detail {

/// A part's header fields, an empty line and its encoded content, in CR LF lines of at most 998 bytes.
std::string WritePart(const TMimeObject& part);

/// The tree of a message whose Content-* header lines (raw, LF-separated) and body are given; null when the
/// parts cannot be read, and the body is then left as it was; otherwise it is consumed.
std::unique_ptr<TMimeObject> ReadParts(const std::string& contentHeaders, std::string& body);

} // namespace mime_detail
} // namespace quillet
