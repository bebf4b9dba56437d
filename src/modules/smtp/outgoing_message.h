#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// A message as it goes out: its envelope taken from To, CC and BCC, and its text without the BCC field, the trace
/// fields of a forwarded message and the program's own private fields, with a Message-ID of its own and a Date
/// when it has none.
struct TOutgoingMessage {
    std::vector<std::string> recipients;
    std::string subject;
    /// Lines end in CR LF; not yet dot-stuffed.
    std::string text;
    bool eightBit = false;
};

/// The bare addresses of an address-list field value ("Ann <ann@example.org>, bob@example.org").
std::vector<std::string> ParseAddressList(std::string_view value);

/// `wireText` is the message as the store wrote it; `domain` names the Message-ID's right-hand side.
TOutgoingMessage PrepareOutgoing(std::string_view wireText, std::string_view domain);

/// The message text with leading dots doubled and the final line, ready to follow DATA.
std::string DotStuffed(std::string_view text);

} // namespace quillet
