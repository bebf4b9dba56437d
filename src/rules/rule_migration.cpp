#include "rules/rule_migration.h"

#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "rules/rules.h"
#include "services/config.h"

#include <new>

namespace quillet {
namespace {

TMessClassification RuleFromOld(const TOldRule& old)
{
    const auto text = [](const std::string& value) { return ToValidUtf8(value); };
    TMessClassification rule(text(old.name));
    rule.condition.flags = old.where;
    rule.condition.text = std::string(TrimRight(text(old.text)));
    rule.condition.SetFieldNames(std::string(Trim(text(old.fieldNames))));
    TMessAction& action = rule.action;
    action.flags = old.action;
    action.cabinetCode = text(old.cabinetCode);
    action.replyTemplate = text(old.replyTemplate);
    action.colour = static_cast<uint32_t>(old.colour);
    action.prefix = std::string(TrimRight(text(old.prefix)));
    action.forwardTo = std::string(Trim(text(old.forwardTo)));
    action.forwardToEntries = std::string(Trim(text(old.forwardToIds)));
    action.command = std::string(Trim(text(old.command)));
    return rule;
}

} // namespace

void ConvertOldRules(const std::vector<TOldRule>& newMailRules, const std::vector<TOldRule>& highlightRules)
{
    TMessClassManager newMail;
    TMessClassManager highlight;
    for (const TOldRule& old : newMailRules)
        newMail.AppendRule(RuleFromOld(old));
    for (const TOldRule& old : highlightRules)
        highlight.AppendRule(RuleFromOld(old));
    if (newMail.SaveNewMailRules())
        highlight.SaveHighlightRules();
}

void InstallOldRuleConverter()
{
    SetOldRuleConverter(ConvertOldRules);
}

} // namespace quillet
