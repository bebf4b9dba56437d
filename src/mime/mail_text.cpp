/*
 * Reads and writes header values, addresses, character sets and dates, mostly through GMime.
 * Received header text is unfolded before the library parses it, and decoded text is made valid
 * UTF-8 again; outgoing fields are encoded, folded and then split into wire lines. The parser and
 * format options are built once and shared by the functions that need them. Frequent simple cases,
 * such as short ASCII fields, ASCII text and bare addresses, are answered without the library.
 */
#include "mime/mail_text.h"

#include "mime/gmime_handle.h"
#include "mime/gmime_library.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <gmime/gmime.h>

#include <array>
#include <optional>

namespace quillet {

using mime_detail::EnsureLibrary;
using mime_detail::TCString;
using mime_detail::TObjectRef;

namespace {

constexpr size_t kMaxLineBytes = 998;

GMimeParserOptions* ParserOptions()
{
    // Built on the first call, which the language guards against concurrent callers, and kept for
    // the life of the process. The library has to be set up before the options are made.
    static GMimeParserOptions* options = [] {
        EnsureLibrary();
        GMimeParserOptions* made = g_mime_parser_options_new();
        // UTF-8 comes first because it rejects most text that is not UTF-8, while nearly any bytes
        // pass as windows-1252. The null ends the list.
        static const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
        g_mime_parser_options_set_fallback_charsets(made, fallback);
        g_mime_parser_options_set_rfc2047_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_address_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
        return made;
    }();
    return options;
}

GMimeFormatOptions* FormatOptions()
{
    static GMimeFormatOptions* options = [] {
        EnsureLibrary();
        return g_mime_format_options_new();
    }();
    return options;
}

// Drops only the line breaks. The blank that starts a continuation line stays and keeps the words
// apart: "one", CR LF, " two" becomes "one two".
std::string Unfold(std::string_view raw)
{
    std::string unfolded;
    unfolded.reserve(raw.size());
    for (const char c : raw) {
        if (c != '\r' && c != '\n')
            unfolded += c;
    }
    return unfolded;
}

std::string_view CollapseTrailingNewline(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Each folded line with CR LF; a line that found no blank to fold at is split hard, continuing with a blank.
std::string ToWireLines(std::string_view folded)
{
    std::string wire;
    wire.reserve(folded.size() + 8);
    for (std::string_view line : SplitLines(CollapseTrailingNewline(folded))) {
        bool first = true;
        while (line.size() > kMaxLineBytes) {
            // The blank in front of a continuation counts towards the limit. An ASCII line of 2500
            // bytes without blanks goes out as 998 bytes, then a blank and 997, then a blank and
            // the last 505.
            const std::string_view piece = CutToBytes(line, kMaxLineBytes - (first ? 0 : 1));
            wire.append(first ? "" : " ").append(piece).append("\r\n");
            line.remove_prefix(piece.size());
            first = false;
        }
        wire.append(first ? "" : " ").append(line).append("\r\n");
    }
    return wire;
}

// Gives back an empty string when the value holds no address, which makes EncodeHeaderField treat
// it as ordinary text.
std::string EncodeAddressField(std::string_view name, const std::string& value)
{
    TObjectRef<InternetAddressList> list(internet_address_list_parse(ParserOptions(), value.c_str()));
    if (!list || internet_address_list_length(list.get()) == 0)
        return {};
    GString* text = g_string_new(nullptr);
    // The name goes into the same buffer ahead of the list, so that the encoder counts its width
    // when it folds.
    g_string_append_len(text, name.data(), static_cast<gssize>(name.size()));
    g_string_append(text, ": ");
    internet_address_list_encode(list.get(), FormatOptions(), text);
    // The text is copied out first, because freeing the GString with TRUE frees its characters
    // too.
    std::string encoded(text->str, text->len);
    g_string_free(text, TRUE);
    return encoded;
}

} // namespace

std::string DecodeHeaderValue(std::string_view raw)
{
    std::string text = Unfold(raw);
    if (!IsValidUtf8(text))
        text = ToValidUtf8(text);
    // Only text that may hold an encoded word goes through the decoder. When that gives nothing,
    // the undecoded text is kept.
    if (text.find("=?") != std::string::npos) {
        TCString decoded(g_mime_utils_header_decode_text(ParserOptions(), text.c_str()));
        if (decoded)
            text = ToValidUtf8(decoded.get());
        // An encoded word may spell a line break, which must not reach a stored line or the wire.
        text = ReplaceAll(ReplaceAll(text, "\r\n", " "), "\r", " ");
        // Only single line feeds are left by now: CR LF was replaced as a pair, so it became one
        // blank and not two.
        std::ranges::replace(text, '\n', ' ');
    }
    return std::string(Trim(text, kWhiteSpace));
}

std::string EncodeHeaderField(std::string_view name, std::string_view value)
{
    constexpr size_t kFoldColumn = 78;
    const bool printable = std::ranges::all_of(value, [](char c) { return c >= ' ' && c <= '~'; });
    // A short printable value goes out unchanged; after "Subject: " that allows 69 bytes. Line
    // breaks fail the printable test, so they cannot start a new header line here. A literal "=?"
    // takes the long way, since a reader could decode it as an encoded word.
    if (printable && name.size() + 2 + value.size() <= kFoldColumn && value.find("=?") == std::string_view::npos)
        return Concat(name, ": ", value, "\r\n");
    const std::string line = ToValidUtf8(value);
    std::string folded;
    if (IsAddressField(name))
        folded = EncodeAddressField(name, line);
    // Reached by ordinary fields and by address fields whose value did not parse as a list.
    if (folded.empty()) {
        TCString encoded(g_mime_utils_header_encode_text(FormatOptions(), line.c_str(), nullptr));
        // The name is joined on before folding, so that the first line is measured with it.
        const std::string unfolded = Concat(name, ": ", encoded ? std::string_view(encoded.get()) : line);
        TCString wrapped(g_mime_utils_unstructured_header_fold(ParserOptions(), FormatOptions(), unfolded.c_str()));
        folded = wrapped ? wrapped.get() : unfolded;
    }
    return ToWireLines(folded);
}

bool IsUtf8Charset(std::string_view charset)
{
    charset = Trim(charset, kWhiteSpace);
    return EqualsNoCase(charset, "utf-8") || EqualsNoCase(charset, "utf8") || EqualsNoCase(charset, "us-ascii") ||
           EqualsNoCase(charset, "ascii");
}

std::string ConvertToUtf8(std::string_view bytes, std::string_view charset)
{
    const std::string name(Trim(charset, kWhiteSpace));
    // Most text is ASCII, which every charset but the stateful and the wide ones spells the same.
    constexpr std::array kNotAsciiAlike{"iso-2022", "utf-7", "hz", "utf-16", "utf-32", "ucs", "unicode"};
    // Matching by prefix also catches variants such as "utf-16le" and "iso-2022-jp". In those,
    // bytes below 0x80 can stand for other characters, so they must be converted.
    const bool asciiAlike =
        std::ranges::none_of(kNotAsciiAlike, [&](const char* prefix) { return StartsWithNoCase(name, prefix); });
    if (name.empty() || IsUtf8Charset(name) || (IsAscii(bytes) && asciiAlike))
        return IsValidUtf8(bytes) ? std::string(bytes) : ToValidUtf8(bytes);
    EnsureLibrary();
    iconv_t converter = g_mime_iconv_open("UTF-8", name.c_str());
    // An unknown charset is no error: the bytes are read as if no charset had been named.
    if (converter == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv's failure value
        return ToValidUtf8(bytes);
    TCString converted(g_mime_iconv_strndup(converter, bytes.data(), bytes.size()));
    // Closed before the result is looked at, so that a failed conversion releases the converter as
    // well.
    g_mime_iconv_close(converter);
    return converted ? ToValidUtf8(converted.get()) : ToValidUtf8(bytes);
}

bool IsAddressField(std::string_view name)
{
    static constexpr std::array kNames{"from",
                                       "to",
                                       "cc",
                                       "bcc",
                                       "reply-to",
                                       "sender",
                                       "resent-from",
                                       "resent-to",
                                       "resent-cc",
                                       "resent-bcc",
                                       "resent-sender",
                                       "return-receipt-to",
                                       "x-confirm-reading-to",
                                       "disposition-notification-to"};
    return std::ranges::any_of(kNames, [&](const char* known) { return EqualsNoCase(name, known); });
}

std::vector<TMailAddress> ParseAddressList(std::string_view text)
{
    const std::string value = ToValidUtf8(Unfold(text));
    std::vector<TMailAddress> found;
    TObjectRef<InternetAddressList> list(internet_address_list_parse(ParserOptions(), value.c_str()));
    if (!list)
        return found;
    const auto collect = [&](auto& self, InternetAddressList* from) -> void {
        for (int at = 0; at < internet_address_list_length(from); ++at) {
            // The list keeps ownership of its items and a group of its members, so neither is
            // released here.
            InternetAddress* item = internet_address_list_get_address(from, at);
            if (INTERNET_ADDRESS_IS_GROUP(item)) {
                self(self, internet_address_group_get_members(INTERNET_ADDRESS_GROUP(item)));
                continue;
            }
            const char* name = internet_address_get_name(item);
            const char* address = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(item));
            // A missing name or address becomes an empty string, so callers must expect entries
            // without an address.
            found.push_back({name ? ToValidUtf8(name) : std::string(), address ? ToValidUtf8(address) : std::string()});
        }
    };
    collect(collect, list.get());
    return found;
}

namespace {

/// The address of the two common forms, "box@host" and "Name <box@host>", in plain ASCII with nothing quoted,
/// commented, grouped or encoded; nothing for every other form, which the parser reads.
std::optional<std::string_view> SimpleBareAddress(std::string_view text)
{
    text = Trim(text, kWhiteSpace);
    for (const char c : text) {
        if (c < 0x20 || c > 0x7e || std::string_view("\"(),;:\\[]").find(c) != std::string_view::npos)
            return std::nullopt;
    }
    if (text.find("=?") != std::string_view::npos)
        return std::nullopt;
    std::string_view address = text;
    if (const size_t open = text.find('<'); open != std::string_view::npos) {
        // The first '>' must also be the last character, which rules out a second one and text
        // behind it. An '@' in the name part is left to the parser.
        if (text.find('>') != text.size() - 1 || text.find('<', open + 1) != std::string_view::npos ||
            text.substr(0, open).find('@') != std::string_view::npos)
            return std::nullopt;
        address = text.substr(open + 1, text.size() - open - 2);
    } else if (text.find('>') != std::string_view::npos) {
        return std::nullopt;
    }
    // There must be exactly one '@' with something on both sides and no blank in between;
    // otherwise the parser decides.
    const size_t at = address.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string_view::npos || address.find(' ') != std::string_view::npos)
        return std::nullopt;
    return address;
}

} // namespace

std::string ExtractBareAddress(std::string_view text)
{
    // Every stored message asks this of two fields: the common forms skip the parser's objects.
    if (const auto simple = SimpleBareAddress(text))
        return std::string(*simple);
    // Entries without an address are skipped, so the result is the first usable one and not always
    // the first listed.
    for (const TMailAddress& mailbox : ParseAddressList(text)) {
        if (!mailbox.address.empty())
            return mailbox.address;
    }
    return std::string(Trim(text, kWhiteSpace));
}

std::string FormatMailDate(TTime time)
{
    EnsureLibrary();
    GDateTime* moment = g_date_time_new_from_unix_local(time.UnixSeconds());
    // GLib gives null for a time outside its range of dates, and the result is then empty.
    if (!moment)
        return {};
    TCString text(g_mime_utils_header_format_date(moment));
    g_date_time_unref(moment);
    return text ? std::string(text.get()) : std::string();
}

TTime ParseMailDate(std::string_view text)
{
    EnsureLibrary();
    const std::string value = ToValidUtf8(Unfold(text));
    GDateTime* moment = g_mime_utils_header_decode_date(value.c_str());
    if (!moment)
        return {};
    // The zone in the text is already accounted for: "08:00:00 +0100" is stored as the moment
    // 07:00:00 UTC.
    const TTime parsed = TTime::FromUnixSeconds(g_date_time_to_unix(moment));
    g_date_time_unref(moment);
    return parsed;
}

std::string LimitLineLength(std::string_view text, size_t width)
{
    // A width of zero would divide by zero below.
    width = std::max<size_t>(width, 1);
    std::string limited;
    limited.reserve(text.size() + text.size() / width + 1);
    for (std::string_view line : SplitLines(text)) {
        const bool wasEmpty = line.empty();
        while (line.size() > width) {
            std::string_view piece = CutToBytes(line, width);
            // The blank stays in the piece so that it leaves the line too, and is trimmed only on
            // output. With width 8, "the quick fox" is cut to "the quic", goes back to the blank
            // and gives "the", then "quick", then "fox". A blank at position 0 is not used, as it
            // would give an empty line.
            const size_t blank = piece.rfind(' ');
            if (blank != std::string_view::npos && blank > 0)
                piece = piece.substr(0, blank + 1);
            // Removing an empty piece would leave the line as it was, and the loop would never
            // end.
            if (piece.empty()) {
                // A width narrower than one character still moves on by that character.
                size_t next = 0;
                NextCharacter(line, next);
                piece = line.substr(0, next);
            }
            limited.append(TrimRight(piece)).append("\n");
            line.remove_prefix(piece.size());
        }
        // Keeps lines that were empty from the start, but adds no empty line when the loop has
        // used up the whole text.
        if (!line.empty() || wasEmpty)
            limited.append(line).append("\n");
    }
    return limited;
}

} // namespace quillet
