#include "mime/mess_fields.h"

#include "mime/mail_text.h"
#include "platform/pstream.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace quillet {
namespace {

constexpr std::string_view kImportMarker = "_ImportIn";

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && EqualsNoCase(a, b);
}

// A name as RFC 5322 allows it: printable ASCII without the colon.
bool IsFieldName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        if (c <= ' ' || c > '~' || c == ':')
            return false;
    }
    return true;
}

std::string OneLine(std::string_view value)
{
    std::string line;
    line.reserve(value.size());
    for (size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && at + 1 < value.size() && value[at + 1] == '\n')
                ++at;
            line += ' ';
        } else {
            line += c;
        }
    }
    return IsValidUtf8(line) ? line : ToValidUtf8(line);
}

} // namespace

void TMessFields::AddLine(std::string_view rawLine)
{
    while (!rawLine.empty() && (rawLine.back() == '\r' || rawLine.back() == '\n'))
        rawLine.remove_suffix(1);
    if (!rawLine.empty() && (rawLine.front() == ' ' || rawLine.front() == '\t')) {
        if (!lastTakesContinuation_)
            return;
        TField& last = fields_.back();
        if (last.value.size() + rawLine.size() + 1 > kMaxValueBytes)
            return;
        // A field read before its continuation came is decoded already; the continuation joins it decoded.
        if (last.raw)
            last.value.append("\n").append(rawLine);
        else
            last.value.append(" ").append(DecodeHeaderValue(rawLine));
        return;
    }
    lastTakesContinuation_ = false;
    const size_t colon = rawLine.find(':');
    if (colon == std::string_view::npos)
        return;
    const std::string_view name = TrimRight(rawLine.substr(0, colon), " \t");
    const bool isPrivate = name.starts_with('_') && !SameName(name, kImportMarker);
    if (!IsFieldName(name) || isPrivate || fields_.size() >= kMaxFieldCount)
        return;
    fields_.push_back(TField{std::string(name), std::string(rawLine.substr(colon + 1, kMaxValueBytes)), true});
    lastTakesContinuation_ = true;
}

void TMessFields::SetValue(std::string_view name, std::string_view value)
{
    name = Trim(name);
    if (name.empty())
        return;
    lastTakesContinuation_ = false;
    auto found = std::ranges::find_if(fields_, [&](const TField& field) { return SameName(field.name, name); });
    if (found == fields_.end()) {
        fields_.push_back(TField{std::string(name), OneLine(value), false});
        return;
    }
    found->value = OneLine(value);
    found->raw = false;
    const auto from = found + 1;
    fields_.erase(std::remove_if(from, fields_.end(), [&](const TField& field) { return SameName(field.name, name); }),
                  fields_.end());
}

void TMessFields::AppendValue(std::string_view name, std::string_view value)
{
    name = Trim(name);
    if (name.empty())
        return;
    lastTakesContinuation_ = false;
    fields_.push_back(TField{std::string(name), OneLine(value), false});
}

void TMessFields::RemoveValue(std::string_view name)
{
    name = Trim(name);
    lastTakesContinuation_ = false;
    std::erase_if(fields_, [&](const TField& field) { return SameName(field.name, name); });
}

bool TMessFields::HasValue(std::string_view name) const
{
    return Find(name) != nullptr;
}

std::string TMessFields::GetValue(std::string_view name) const
{
    const TField* field = Find(name);
    return field ? Decoded(*field) : std::string();
}

std::vector<std::string> TMessFields::GetValues(std::string_view name) const
{
    name = Trim(name);
    std::vector<std::string> values;
    for (const TField& field : fields_) {
        if (SameName(field.name, name))
            values.push_back(Decoded(field));
    }
    return values;
}

void TMessFields::Clear()
{
    fields_.clear();
    lastTakesContinuation_ = false;
}

std::string TMessFields::GetHeaderBlock() const
{
    std::string block;
    for (const TField& field : fields_)
        block.append(field.name).append(": ").append(Decoded(field)).append("\r\n");
    return block;
}

void TMessFields::WriteBase(opstream& out) const
{
    out.WriteLong(accountId_);
    out.WriteLong(static_cast<int32_t>(fields_.size()));
    for (const TField& field : fields_) {
        out.WriteString(field.name);
        out.WriteString(Decoded(field));
    }
}

void TMessFields::ReadBase(ipstream& in, int /*version*/)
{
    Clear();
    accountId_ = in.ReadLong();
    const size_t count = in.ReadCount();
    fields_.reserve(std::min(count, kMaxFieldCount));
    for (size_t i = 0; i < count; ++i) {
        std::string name = in.ReadString();
        std::string value = in.ReadString();
        if (!name.empty())
            fields_.push_back(TField{std::move(name), OneLine(value), false});
    }
}

void TMessFields::DecodeAll() const
{
    for (const TField& field : fields_)
        Decoded(field);
}

const TMessFields::TField* TMessFields::Find(std::string_view name) const
{
    name = Trim(name);
    for (const TField& field : fields_) {
        if (SameName(field.name, name))
            return &field;
    }
    return nullptr;
}

const std::string& TMessFields::Decoded(const TField& field) const
{
    if (field.raw) {
        field.value = DecodeHeaderValue(field.value);
        field.raw = false;
    }
    return field.value;
}

} // namespace quillet
