#include "modules/smtp/outgoing_message.h"

#include "platform/text.h"
#include "platform/utf8.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

namespace quillet {
namespace {

struct TField {
    std::string name;
    /// The field's lines, with their line breaks.
    std::string lines;
};

std::string Unfold(std::string_view lines)
{
    std::string value;
    for (const char c : lines)
        if (c != '\r' && c != '\n')
            value += c;
    return value;
}

std::string FieldValue(const TField& field)
{
    const std::string unfolded = Unfold(field.lines);
    return std::string(Trim(std::string_view(unfolded).substr(unfolded.find(':') + 1)));
}

bool IsLeftOut(std::string_view name)
{
    static constexpr std::string_view kLeftOut[] = {"Bcc", "Received", "Return-Path", "Delivered-To", "Message-ID"};
    return name.starts_with('_') ||
           std::any_of(std::begin(kLeftOut), std::end(kLeftOut), [&](auto left) { return EqualsNoCase(name, left); });
}

std::string NewMessageId(std::string_view domain)
{
    const quint64 random = QRandomGenerator::system()->generate64();
    return Concat("<", std::to_string(QDateTime::currentMSecsSinceEpoch()), ".",
                  ToHex(std::string_view(reinterpret_cast<const char*>(&random), sizeof random)), "@",
                  domain.empty() ? std::string_view("quillet.invalid") : domain, ">");
}

} // namespace

std::vector<std::string> ParseAddressList(std::string_view value)
{
    std::vector<std::string> addresses;
    std::string piece;
    int comment = 0;
    bool quoted = false;
    bool angle = false;
    std::string inAngle;
    const auto finish = [&] {
        std::string address = angle || !inAngle.empty() ? inAngle : std::string(Trim(piece));
        if (const size_t colon = address.find(':'); colon != std::string::npos && !angle && inAngle.empty())
            address = std::string(Trim(std::string_view(address).substr(colon + 1)));
        while (!address.empty() && address.back() == ';')
            address.pop_back();
        address = std::string(Trim(address));
        if (!address.empty() && address.find('@') != std::string::npos)
            addresses.push_back(address);
        piece.clear();
        inAngle.clear();
        angle = false;
    };
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '\\' && i + 1 < value.size())
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (comment > 0) {
            comment += c == '(' ? 1 : c == ')' ? -1 : 0;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++comment;
        } else if (c == '<') {
            angle = true;
            inAngle.clear();
        } else if (c == '>') {
            angle = false;
        } else if (angle) {
            inAngle += c;
        } else if (c == ',' || (c == ';')) {
            finish();
        } else if (c == ':' && piece.find('@') == std::string::npos) {
            piece.clear();
        } else {
            piece += c;
        }
    }
    finish();
    return addresses;
}

TOutgoingMessage PrepareOutgoing(std::string_view wireText, std::string_view domain)
{
    std::vector<TField> fields;
    std::string_view rest = wireText;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        const std::string_view bare = TrimRight(line, "\r\n");
        if (bare.empty()) {
            rest.remove_prefix(line.size());
            break;
        }
        if ((bare.front() == ' ' || bare.front() == '\t') && !fields.empty())
            fields.back().lines += line;
        else
            fields.push_back({std::string(Trim(bare.substr(0, bare.find(':')))), std::string(line)});
        rest.remove_prefix(line.size());
    }

    TOutgoingMessage message;
    std::string header;
    for (const auto& field : fields) {
        if (EqualsNoCase(field.name, "To") || EqualsNoCase(field.name, "Cc") || EqualsNoCase(field.name, "Bcc"))
            for (auto& address : ParseAddressList(FieldValue(field)))
                if (std::find(message.recipients.begin(), message.recipients.end(), address) ==
                    message.recipients.end())
                    message.recipients.push_back(std::move(address));
        if (EqualsNoCase(field.name, "Subject"))
            message.subject = FieldValue(field);
        if (!IsLeftOut(field.name))
            header += field.lines;
    }
    const bool dated =
        std::any_of(fields.begin(), fields.end(), [](const TField& field) { return EqualsNoCase(field.name, "Date"); });
    if (!dated)
        header += Concat("Date: ", QDateTime::currentDateTime().toString(Qt::RFC2822Date).toStdString(), "\r\n");
    header += Concat("Message-ID: ", NewMessageId(domain), "\r\n");

    std::string text = header + "\r\n";
    for (std::string_view body = rest; !body.empty();) {
        const std::string_view line = TakeLine(body);
        text += line;
        text += "\r\n";
    }
    message.eightBit = !IsAscii(text);
    // Header lines kept above may end in LF alone; the wire wants CR LF throughout.
    std::string normalised;
    normalised.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            normalised += '\r';
        normalised += text[i];
    }
    message.text = std::move(normalised);
    return message;
}

std::string DotStuffed(std::string_view text)
{
    std::string stuffed;
    stuffed.reserve(text.size() + text.size() / 64 + 8);
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && c == '.')
            stuffed += '.';
        stuffed += c;
        lineStart = c == '\n';
    }
    if (!stuffed.empty() && !stuffed.ends_with("\r\n"))
        stuffed += "\r\n";
    stuffed += ".\r\n";
    return stuffed;
}

} // namespace quillet
