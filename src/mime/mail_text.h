#pragma once

#include "platform/date_time.h"

#include <string>
#include <string_view>
#include <vector>

// Header values, character sets, addresses and dates as mail carries them.
namespace quillet {

/// A received value made readable: folding removed, encoded words decoded, 8-bit text read as UTF-8 or else
/// Windows-1252, blanks at both ends trimmed.
std::string DecodeHeaderValue(std::string_view raw);

/// "Name: value" for the wire with its CR LF: encoded where the value is not ASCII, folded below 78 columns where
/// blanks allow, and no line longer than 998 bytes.
std::string EncodeHeaderField(std::string_view name, std::string_view value);

/// Text in the named character set as UTF-8. An empty or unknown name reads the bytes as UTF-8, else Windows-1252.
std::string ConvertToUtf8(std::string_view bytes, std::string_view charset);

/// True for names of UTF-8 and of its subset US-ASCII.
bool IsUtf8Charset(std::string_view charset);

struct TMailAddress {
    std::string name;
    std::string address;
};

/// Every mailbox of an address list, groups opened; what cannot be read is left out.
std::vector<TMailAddress> ParseAddressList(std::string_view text);

/// The bare address of the first mailbox: "ann@example.org" of "Ann <ann@example.org>". Text that holds no address
/// is given back trimmed.
std::string ExtractBareAddress(std::string_view text);

/// True for the fields whose values are address lists.
bool IsAddressField(std::string_view name);

/// RFC 5322 form in the local zone: "Tue, 29 Dec 2026 08:00:00 +0100".
std::string FormatMailDate(TTime time);
/// No time when the text holds no date.
TTime ParseMailDate(std::string_view text);

/// The text with each line cut into pieces of at most `width` bytes, split at blanks where it can be and never
/// inside a character. Lines end in LF.
std::string LimitLineLength(std::string_view text, size_t width);

} // namespace quillet
