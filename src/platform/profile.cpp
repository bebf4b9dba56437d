#include "platform/profile.h"

#include "platform/text.h"

#include <algorithm>

namespace quillet {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

template <class Items, class Member>
auto* FindNamed(Items& items, Member member, std::string_view name)
{
    const auto found = std::ranges::find_if(items, [&](const auto& item) { return EqualsNoCase(item.*member, name); });
    return found == items.end() ? nullptr : &*found;
}

bool IsQuoted(std::string_view value)
{
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

std::string_view Unquote(std::string_view value)
{
    return IsQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

std::string Quote(const std::string& value)
{
    return IsQuoted(value) || Trim(value, kWhiteSpace) != value ? Concat('"', value, '"') : value;
}

std::string OnOneLine(std::string_view text)
{
    std::string line(text);
    std::ranges::replace_if(
        line, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

} // namespace

TProfile::TProfile(std::string_view text)
{
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    Section* section = &sections_.front();
    while (!text.empty()) {
        const std::string_view line = Trim(TakeLine(text), kWhiteSpace);
        const size_t equals = line.find('=');
        if (line.starts_with('['))
            section = &FindOrAdd(Trim(line.substr(1, line.rfind(']') - 1)));
        else if (equals != line.npos && equals > 0 && !line.starts_with(';') && !line.starts_with('#'))
            section->lines.push_back({std::string(TrimRight(line.substr(0, equals), kWhiteSpace)),
                                      std::string(Unquote(TrimLeft(line.substr(equals + 1), kWhiteSpace)))});
        else if (!line.empty())
            section->lines.push_back({{}, std::string(line)});
    }
}

std::optional<std::string_view> TProfile::Find(std::string_view section, std::string_view key) const
{
    const Section* found = FindNamed(sections_, &Section::name, section);
    const Line* line = found && !key.empty() ? FindNamed(found->lines, &Line::key, key) : nullptr;
    return line ? std::optional<std::string_view>(line->value) : std::nullopt;
}

std::string TProfile::GetString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    return std::string(Find(section, key).value_or(fallback));
}

int TProfile::GetInt(std::string_view section, std::string_view key, int fallback) const
{
    const std::string_view value = Find(section, key).value_or("");
    return value.empty() ? fallback : ParseInt(value);
}

std::vector<std::string> TProfile::GetSections() const
{
    std::vector<std::string> names;
    for (const Section& section : sections_) {
        if (!section.name.empty())
            names.push_back(section.name);
    }
    return names;
}

std::vector<std::string> TProfile::GetKeys(std::string_view section) const
{
    std::vector<std::string> keys;
    if (const Section* found = FindNamed(sections_, &Section::name, section)) {
        for (const Line& line : found->lines) {
            if (!line.key.empty())
                keys.push_back(line.key);
        }
    }
    return keys;
}

bool TProfile::Set(std::string_view section, std::string_view key, std::string_view value)
{
    Line wanted{OnOneLine(key), OnOneLine(value)};
    std::vector<Line>& lines = FindOrAdd(OnOneLine(section)).lines;
    Line* line = FindNamed(lines, &Line::key, wanted.key);
    if (line && line->value == wanted.value)
        return false;
    if (line)
        line->value = std::move(wanted.value);
    else
        lines.push_back(std::move(wanted));
    return true;
}

bool TProfile::RemoveKey(std::string_view section, std::string_view key)
{
    Section* found = FindNamed(sections_, &Section::name, section);
    return found && std::erase_if(found->lines, [&](const Line& line) { return EqualsNoCase(line.key, key); }) > 0;
}

bool TProfile::RemoveSection(std::string_view section)
{
    return !section.empty() &&
           std::erase_if(sections_, [&](const Section& each) { return EqualsNoCase(each.name, section); }) > 0;
}

std::string TProfile::ToText() const
{
    std::string text;
    for (const Section& section : sections_) {
        if (!section.name.empty())
            text += Concat(text.empty() ? "[" : "\n[", section.name, "]\n");
        for (const Line& line : section.lines)
            text += line.key.empty() ? Concat(line.value, "\n") : Concat(line.key, "=", Quote(line.value), "\n");
    }
    return text;
}

TProfile::Section& TProfile::FindOrAdd(std::string_view name)
{
    Section* found = FindNamed(sections_, &Section::name, name);
    return found ? *found : sections_.emplace_back(Section{std::string(name), {}});
}

} // namespace quillet
