#include "rules/rule_migration.h"

#include "fhtool/data4.h"
#include "fhtool/datadic.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "rules/rules.h"
#include "services/config.h"

#include <new>

namespace quillet {
namespace {

constexpr std::string_view kOldRuleTable = "CLSITEM";
constexpr std::string_view kNewMailList = "_NEW";
constexpr std::string_view kHighlightList = "_HGH";

TMessClassification RuleFromRow(Data4& table)
{
    // The old table was written in Windows-1252.
    const auto text = [&table](std::string_view column) { return ToValidUtf8(table.FieldByName(column).GetText()); };
    const auto trimmed = [&](std::string_view column) { return std::string(Trim(text(column))); };
    TMessClassification rule(text("DESC"));
    rule.condition.flags = table.FieldByName("WHERE").GetInt();
    rule.condition.text = std::string(TrimRight(text("TEXT")));
    rule.condition.SetFieldNames(trimmed("FIELDS"));
    TMessAction& action = rule.action;
    action.flags = table.FieldByName("ACTION").GetInt();
    action.cabinetCode = text("FCID");
    action.replyTemplate = text("REPLY");
    action.colour = static_cast<uint32_t>(table.FieldByName("HIGHLIGHT").GetLong());
    action.prefix = std::string(TrimRight(text("PREFIX")));
    action.forwardTo = trimmed("FORWARD");
    action.forwardToEntries = trimmed("FORWARDID");
    action.command = trimmed("RUN");
    return rule;
}

/// Nothing is written unless both lists were read whole.
void ConvertRows(Data4& table)
{
    TMessClassManager newMail;
    TMessClassManager highlight;
    table.SelectTag(nullptr);
    for (table.GoTop(); !table.IsEof(); table.Skip()) {
        if (table.IsDeleted())
            continue;
        const std::string list = table.FieldByName("MANID").GetText();
        if (list == kNewMailList)
            newMail.AppendRule(RuleFromRow(table));
        else if (list == kHighlightList)
            highlight.AppendRule(RuleFromRow(table));
    }
    if (newMail.SaveNewMailRules())
        highlight.SaveHighlightRules();
}

} // namespace

void MigrateRuleTables(DataDictionary& dictionary)
{
    if (FileExists(BuildDataFilePath(TMessClassManager::kHighlightFile)) ||
        !FileExists(BuildDataFilePath(Concat(kOldRuleTable, ".DBF"))))
        return;
    TQuilletConfig::BeginProgress("Reindexing Rules");
    try {
        Data4 table = dictionary.Open(kOldRuleTable, true, false);
        if (table.IsOpen()) {
            ConvertRows(table);
            table.Close();
        }
    } catch (const std::bad_alloc& error) {
        ShowInformation(error.what(), "xalloc () Open");
    } catch (const std::exception& error) {
        ShowInformation(error.what(), "xmsg () Open");
    }
    TQuilletConfig::EndProgress();
}

} // namespace quillet
