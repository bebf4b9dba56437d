#include "rules/rules.h"

#include "platform/text.h"
#include "store/data4mess.h"
#include "store/mess_cache.h"
#include "store/quil_message.h"

#include <algorithm>
#include <istream>

namespace quillet {

TMessRule::TMessRule(int16_t ruleFlags, std::string searchText, std::string_view names)
    : flags(ruleFlags), text(std::move(searchText))
{
    SetFieldNames(names);
}

void TMessRule::SetFieldNames(std::string_view names)
{
    for (const std::string_view piece : Split(names, ' '))
        AddFieldName(Trim(piece));
}

void TMessRule::AddFieldName(std::string_view name)
{
    name = TrimRight(name);
    if (!name.empty())
        fieldNames.emplace_back(name);
}

bool TMessRule::HasFieldName(std::string_view name) const
{
    name = TrimRight(name);
    return !name.empty() &&
           std::ranges::any_of(fieldNames, [name](const std::string& field) { return EqualsNoCase(field, name); });
}

void TMessRule::RemoveFieldName(std::string_view name)
{
    name = TrimRight(name);
    const auto found =
        std::ranges::find_if(fieldNames, [name](const std::string& field) { return EqualsNoCase(field, name); });
    if (found != fieldNames.end())
        fieldNames.erase(found);
}

bool TMessRule::MatchRecord(const Data4Mess& table) const
{
    const int32_t record = table.RecordNumber();
    if (record < 1)
        return false;
    if (text.empty())
        return true;
    const TMessCacheRef cached(record, true);
    return cached && MatchMessage(cached.Get());
}

bool TMessRule::MatchMessage(TQuilMessage& message) const
{
    if (text.empty())
        return true;
    if (message.Body().HasContent() && (flags & (RuleBody | RuleAll)) != 0) {
        // A text that spans a line break is not found in the body.
        const std::unique_ptr<std::istream> body = message.Body().OpenTextStream(false);
        for (std::string line; body && std::getline(*body, line);)
            if (ContainsNoCase(line, text))
                return true;
    }
    return MatchFields(message);
}

bool TMessRule::MatchFields(const TQuilMessage& message) const
{
    if (IsFields()) {
        return std::ranges::any_of(
            fieldNames, [&](const std::string& name) { return ContainsNoCase(message.GetHeaderValue(name), text); });
    }
    if (IsAll()) {
        for (TFieldListIterator field(message); field.HasMore(); field.Next())
            if (ContainsNoCase(field.GetValue(), text))
                return true;
    }
    return false;
}

void TMessRule::Write(opstream& stream) const
{
    stream.WriteWord(flags);
    stream.WriteString(TrimRight(text));
    stream.WriteString(TrimRight(Join(fieldNames, " ")));
}

void TMessRule::Read(ipstream& stream, int /*version*/)
{
    Clear();
    flags = stream.ReadWord();
    text = stream.ReadString();
    SetFieldNames(stream.ReadString());
}

void TMessAction::Write(opstream& stream) const
{
    stream.WriteWord(flags);
    stream.WriteString(cabinetCode);
    stream.WriteString(replyTemplate);
    stream.WriteLong(static_cast<int32_t>(colour));
    for (const std::string* text : {&prefix, &forwardTo, &forwardToEntries, &command})
        stream.WriteString(*text);
}

void TMessAction::Read(ipstream& stream, int /*version*/)
{
    *this = TMessAction();
    flags = stream.ReadWord();
    cabinetCode = stream.ReadString();
    replyTemplate = stream.ReadString();
    colour = static_cast<uint32_t>(stream.ReadLong());
    for (std::string* text : {&prefix, &forwardTo, &forwardToEntries, &command})
        *text = stream.ReadString();
}

const TMessAction& EmptyMessAction()
{
    static const TMessAction empty;
    return empty;
}

void TMessClassification::Write(opstream& stream) const
{
    WriteSerialRecordBase(stream);
    stream.WriteObject(condition);
    stream.WriteObject(action);
}

void TMessClassification::Read(ipstream& stream, int /*version*/)
{
    ReadSerialRecordBase(stream);
    stream.ReadObject(condition);
    stream.ReadObject(action);
}

TMessClassification* TMessClassManager::GetRule(int index) const
{
    return index >= 0 && index < Count() ? &At(static_cast<size_t>(index)) : nullptr;
}

TMessClassification& TMessClassManager::InsertRule(int index, TMessClassification rule)
{
    const size_t at = index < 0 ? GetCount() : static_cast<size_t>(index);
    return *Find(Insert(at, std::move(rule)));
}

void TMessClassManager::SetRule(int index, TMessClassification rule)
{
    if (TMessClassification* present = GetRule(index)) {
        rule.SetID(present->GetID());
        *present = std::move(rule);
    }
}

void TMessClassManager::RemoveRule(int index)
{
    if (const TMessClassification* rule = GetRule(index))
        Remove(rule->GetID());
}

void TMessClassManager::SwapRules(int a, int b)
{
    if (!GetRule(a) || !GetRule(b) || a == b)
        return;
    const auto [low, high] = std::minmax(a, b);
    Move(static_cast<size_t>(high), static_cast<size_t>(low));
    Move(static_cast<size_t>(low) + 1, static_cast<size_t>(high));
}

void TMessClassManager::Load(std::string_view fileName)
{
    LoadFromFile(fileName);
}

bool TMessClassManager::Save(std::string_view fileName)
{
    for (TMessClassification& rule : *this)
        rule.condition.text = std::string(TrimRight(rule.condition.text));
    return SaveToFile(fileName);
}

namespace {

template <class Test>
const TMessAction& FirstMatch(const TMessClassManager& rules, const Test& test)
{
    for (const TMessClassification& rule : rules)
        if (test(rule.condition))
            return rule.action;
    return EmptyMessAction();
}

} // namespace

const TMessAction& FindRecordAction(const TMessClassManager& rules, Data4Mess& table, int32_t record)
{
    if (rules.IsEmpty())
        return EmptyMessAction();
    if (table.IsValidRecord(record))
        table.Go(record);
    return FirstMatch(rules, [&table](const TMessRule& rule) { return rule.MatchRecord(table); });
}

const TMessAction& FindMessageAction(const TMessClassManager& rules, TQuilMessage& message)
{
    return FirstMatch(rules, [&message](const TMessRule& rule) { return rule.MatchMessage(message); });
}

const TMessAction& FindHeaderAction(const TMessClassManager& rules, const TQuilMessage& message)
{
    return FirstMatch(rules, [&message](const TMessRule& rule) { return rule.MatchFields(message); });
}

} // namespace quillet
