/*
 * Builds a message from raw lines and writes one for the wire. AddRawLine passes header lines to
 * the fields and collects the body in a temporary buffer; Finish then decodes the fields, turns
 * the buffer into a plain text or a tree of parts, and drops it. Fields and body cannot be relied
 * on before Finish. ToWireText goes the other way, and TMimeObjectReader uses the same path to
 * read a single object from given fields and lines.
 */
#include "mime/mess_data.h"

#include "mime/mail_text.h"
#include "mime/mime_object.h"
#include "mime/mime_wire.h"
#include "platform/file.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace quillet {
namespace {

constexpr uint64_t kMaxReservation = 64ull * 1024 * 1024;
constexpr size_t kMaxWireLine = 998;

bool IsContentField(std::string_view line)
{
    return StartsWithNoCase(line, "content-");
}

// Neither the stored Content-* fields nor private ones go out: the parts describe themselves, and Bcc
// recipients are not shown to the others.
bool IsSentField(std::string_view name)
{
    if (name.empty() || name.starts_with('_') || StartsWithNoCase(name, "content-") ||
        EqualsNoCase(name, "mime-version") || EqualsNoCase(name, "bcc"))
        return false;
    // The name is written out unencoded in front of ": ", so a blank, colon, control or non-ASCII
    // character in it would break the header.
    return std::ranges::all_of(name, [](char c) { return c > ' ' && c <= '~' && c != ':'; });
}

// Text that may go as it is: ASCII in short lines ended by LF or CR LF.
bool IsPlainWireText(std::string_view text)
{
    if (!IsAscii(text))
        return false;
    size_t lineStart = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\0' || (c == '\r' && (at + 1 == text.size() || text[at + 1] != '\n')))
            return false;
        // A line feed starts a new count. The CR of a CR LF counts as part of the line, so 998
        // characters pass before a bare LF but not before CR LF.
        if (c == '\n')
            lineStart = at + 1;
        else if (at - lineStart >= kMaxWireLine)
            return false;
    }
    return true;
}

void AppendWithCrLf(std::string& wire, std::string_view text)
{
    for (std::string_view line : SplitLines(text))
        wire.append(line).append("\r\n");
}

} // namespace

// The Content-* header lines go first into the buffer, so that the parts reader finds a whole part in it.
struct TMessData::TRawText {
    bool inBody = false;
    bool lastWasContentField = false;
    std::string contentHeaders;
    mime_detail::TGrowingBuffer buffer;
    // An offset and not a view, so it stays right while the buffer grows. Ahead of it lie the
    // Content-* lines and the empty line that closes them.
    size_t bodyStart = 0;

    void StartBody()
    {
        inBody = true;
        buffer.Append(contentHeaders);
        buffer.Append("\n");
        bodyStart = buffer.Size();
    }
    std::string_view Body() const { return buffer.View().substr(bodyStart); }
};

// These are defined here because the header only declares TRawText and TMimeObject, and a
// unique_ptr needs the complete type to destroy its object.
TMessData::TMessData() = default;
TMessData::TMessData(TMessData&&) noexcept = default;
TMessData& TMessData::operator=(TMessData&&) noexcept = default;
TMessData::~TMessData() = default;

void TMessData::Reset()
{
    fields_.Clear();
    fields_.SetAccountId(-1);
    ClearBody();
    raw_.reset();
    ClearIdentity({});
    state_ = {};
    truncated_ = false;
}

void TMessData::SetInitialTextLength(uint64_t bytes)
{
    if (!raw_)
        raw_ = std::make_unique<TRawText>();
    // The hint reserves at most 64 MiB, however large a size is announced; a bigger message still
    // grows the buffer as it arrives.
    raw_->buffer.Reserve(static_cast<size_t>(std::min({bytes, kMaxReservation, kMaxMessageBytes})));
}

void TMessData::AddRawLine(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (!raw_)
        raw_ = std::make_unique<TRawText>();
    TRawText& raw = *raw_;
    if (!raw.inBody) {
        const bool continues = !line.empty() && (line.front() == ' ' || line.front() == '\t');
        const bool isField = !line.empty() && line.find(':') != std::string_view::npos;
        if (line.empty() || (!continues && !isField)) {
            // The header ends at its empty line, or at a line that cannot be part of it, which the body keeps.
            raw.StartBody();
            if (line.empty())
                return;
        } else {
            fields_.AddLine(line);
            // A continuation belongs to the field above it, so a boundary on the second line of a
            // Content-Type is copied along with the first. Continuations of other fields are not.
            raw.lastWasContentField = continues ? raw.lastWasContentField : IsContentField(line);
            if (raw.lastWasContentField && raw.contentHeaders.size() + line.size() < kMaxLineBytes)
                raw.contentHeaders.append(line).append("\n");
            return;
        }
    }
    if (raw.buffer.Size() + line.size() + 1 > kMaxMessageBytes) {
        truncated_ = true;
        return;
    }
    raw.buffer.Append(line);
    raw.buffer.Append("\n");
}

void TMessData::Finish()
{
    // Taking the raw text out frees it on return and makes a second call do nothing.
    std::unique_ptr<TRawText> raw = std::move(raw_);
    if (!raw)
        return;
    fields_.DecodeAll();
    // A message that ended within its header still gets the separator and an empty body.
    if (!raw->inBody)
        raw->StartBody();
    // Without any Content-* line or MIME-Version there are no parts to look for, and the body is
    // taken as text.
    if (raw->contentHeaders.empty() && !fields_.HasValue("MIME-Version")) {
        FinishAsText(raw->Body());
        return;
    }
    std::unique_ptr<TMimeObject> tree = mime_detail::ReadParts(raw->buffer);
    if (!tree) {
        FinishAsText(raw->Body());
        return;
    }
    // A lone plain text is the message's text; anything else stays a tree.
    if (tree->IsType("text", "plain") && !tree->IsAttachment() && tree->GetFilePath().empty()) {
        text_ = tree->GetData();
        tree_.reset();
        return;
    }
    text_.clear();
    tree_ = std::move(tree);
}

void TMessData::FinishAsText(std::string_view body)
{
    tree_.reset();
    text_ = IsValidUtf8(body) ? std::string(body) : ToValidUtf8(body);
}

void TMessData::SetText(std::string text)
{
    tree_.reset();
    text_ = std::move(text);
}

void TMessData::SetBodyFromFile(const TFile& file, uint64_t offset, uint64_t length)
{
    const uint64_t size = file.Size();
    if (offset > size)
        length = 0;
    // The inner minimum keeps the subtraction from wrapping below zero. With a size of 100, offset
    // 90 and length 50 give 10 bytes, and offset 120 gives none.
    length = std::min({length, size - std::min(offset, size), kMaxMessageBytes});
    std::string bytes(static_cast<size_t>(length), '\0');
    // Cuts the text to the bytes really read, so that a short read leaves no zero bytes at its
    // end.
    bytes.resize(file.ReadAt(offset, bytes));
    SetText(std::move(bytes));
}

void TMessData::ClearBody()
{
    text_.clear();
    tree_.reset();
}

void TMessData::SetMimeTree(std::unique_ptr<TMimeObject> tree)
{
    // A null tree removes the old one but leaves the text alone.
    tree_ = std::move(tree);
    if (tree_)
        text_.clear();
}

std::unique_ptr<TMimeObject> TMessData::TakeMimeTree()
{
    return std::move(tree_);
}

std::string TMessData::ToWireText() const
{
    std::string wire;
    for (TFieldListIterator field(fields_); field.HasMore(); field.Next()) {
        if (IsSentField(field.GetName()))
            wire += EncodeHeaderField(field.GetName(), field.GetValue());
    }
    std::string_view text = text_;
    // Trailing zero bytes would fail the plain text test and force an encoding.
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    if (!tree_ && IsPlainWireText(text)) {
        wire += "\r\n";
        AppendWithCrLf(wire, text);
        return wire;
    }
    // No empty line is added after this one, unlike in the plain case, because the part's own
    // Content-* fields continue the header.
    wire += "MIME-Version: 1.0\r\n";
    if (tree_) {
        wire.reserve(wire.size() + mime_detail::EstimateWireSize(*tree_));
        mime_detail::AppendPart(*tree_, wire);
        return wire;
    }
    // Text that is not ASCII, has overlong lines or contains a lone CR goes out as a temporary
    // quoted-printable part.
    TMimeTextObject part;
    part.SetText(text, GetEncodingName(kEncodingQuotedPrintable));
    mime_detail::AppendPart(part, wire);
    return wire;
}

TMimeObjectReader::TMimeObjectReader(const TMessFields& fields)
{
    for (TFieldListIterator field(fields); field.HasMore(); field.Next())
        data_.AddRawLine(Concat(field.GetName(), ": ", field.GetValue()));
    // The empty line closes the header, so that later lines count as content even when they look
    // like fields.
    data_.AddRawLine("");
}

std::unique_ptr<TMimeObject> TMimeObjectReader::Finish()
{
    data_.Finish();
    if (data_.IsMime())
        return data_.TakeMimeTree();
    // Without a tree the result is still an object, so the caller need not handle plain text
    // separately.
    auto text = std::make_unique<TMimeTextObject>();
    text->SetData(data_.GetText());
    return text;
}

} // namespace quillet
