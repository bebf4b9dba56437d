#include "mime/mess_properties.h"

#include "platform/pstream.h"
#include "platform/text.h"

#include <mutex>

namespace quillet {
namespace {

std::mutex promptMutex;
TMessProperties::TKeyPrompt keyPrompt;

// Every member by its key in the text form, so that writing and reading cannot drift apart.
template <class Properties, class Visit>
void ForEachMember(Properties& properties, Visit&& visit)
{
    visit("type", properties.type);
    visit("flags", properties.flags);
    visit("read", properties.read);
    visit("cabinet", properties.cabinetCode);
    visit("encryption", properties.encryptionMethod);
    visit("priority", properties.priority);
    visit("deliveryreceipt", properties.deliveryReceipt);
    visit("readreceipt", properties.readReceipt);
    visit("readreceiptsent", properties.readReceiptSent);
    visit("receipttime", properties.receiptTime);
    visit("tx", properties.sendAsTx);
    visit("rtf", properties.sendAsRtf);
    visit("html", properties.sendAsHtml);
    visit("enriched", properties.sendAsEnriched);
    visit("vcard", properties.sendVCard);
    visit("encoding", properties.encoding);
}

std::string ToText(bool value)
{
    return value ? "1" : "0";
}
std::string ToText(int16_t value)
{
    return std::to_string(value);
}
std::string ToText(int32_t value)
{
    return std::to_string(value);
}
std::string ToText(const std::string& value)
{
    // The separators cannot be part of a cabinet code.
    std::string kept;
    for (const char c : value) {
        if (c != ';' && c != '=')
            kept += c;
    }
    return kept;
}
std::string ToText(TTime value)
{
    return std::to_string(value.UnixSeconds());
}

void FromText(std::string_view text, bool& value)
{
    value = ParseLong(text) != 0;
}
void FromText(std::string_view text, int16_t& value)
{
    value = static_cast<int16_t>(std::clamp<int64_t>(ParseLong(text), INT16_MIN, INT16_MAX));
}
void FromText(std::string_view text, int32_t& value)
{
    value = static_cast<int32_t>(std::clamp<int64_t>(ParseLong(text), INT32_MIN, INT32_MAX));
}
void FromText(std::string_view text, std::string& value)
{
    value = Trim(text);
}
void FromText(std::string_view text, TTime& value)
{
    value = TTime::FromUnixSeconds(ParseLong(text));
}

void Put(opstream& out, bool value)
{
    out.WriteBool(value);
}
void Put(opstream& out, int16_t value)
{
    out.WriteWord(value);
}
void Put(opstream& out, int32_t value)
{
    out.WriteLong(value);
}
void Put(opstream& out, const std::string& value)
{
    out.WriteString(value);
}
void Put(opstream& out, TTime value)
{
    out.WriteTime(value);
}

void Get(ipstream& in, bool& value)
{
    value = in.ReadBool();
}
void Get(ipstream& in, int16_t& value)
{
    value = in.ReadWord();
}
void Get(ipstream& in, int32_t& value)
{
    value = in.ReadLong();
}
void Get(ipstream& in, std::string& value)
{
    value = in.ReadString();
}
void Get(ipstream& in, TTime& value)
{
    value = in.ReadTime();
}

} // namespace

void TMessProperties::Write(opstream& out) const
{
    out.WriteLong(kVersion);
    ForEachMember(*this, [&](std::string_view, const auto& member) { Put(out, member); });
}

void TMessProperties::Read(ipstream& in)
{
    const int32_t version = in.ReadLong();
    if (version < 1 || version > kVersion)
        throw TStreamError(Concat("Version ", std::to_string(version), " of the message properties is not known."));
    ForEachMember(*this, [&](std::string_view, auto& member) { Get(in, member); });
}

size_t TMessProperties::GetStreamSize() const
{
    opstream out;
    Write(out);
    return out.Bytes().size();
}

std::string TMessProperties::WriteToText() const
{
    std::string text;
    ForEachMember(*this, [&](std::string_view key, const auto& member) {
        text.append(key).append("=").append(ToText(member)).append(";");
    });
    return text;
}

void TMessProperties::ReadFromText(std::string_view text)
{
    for (const std::string_view pair : SplitTokens(text, ";")) {
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = Trim(pair.substr(0, equals));
        const std::string_view value = pair.substr(equals + 1);
        ForEachMember(*this, [&](std::string_view name, auto& member) {
            if (EqualsNoCase(name, key))
                FromText(value, member);
        });
    }
}

void TMessProperties::SetKeyPrompt(TKeyPrompt prompt)
{
    const std::lock_guard lock(promptMutex);
    keyPrompt = std::move(prompt);
}

std::optional<std::string> TMessProperties::PromptForKey()
{
    TKeyPrompt prompt;
    {
        const std::lock_guard lock(promptMutex);
        prompt = keyPrompt;
    }
    return prompt ? prompt() : std::nullopt;
}

} // namespace quillet
