#pragma once

#include "rules/rules.h"

#include <functional>
#include <string>

namespace quillet {

class Data4;
class Data4Mess;

/// Carries out a new-mail rule's action on the message of the table's current row, which a receive session has
/// just stored. True when the action files or deletes it, so that it has left its cabinet. The table stands on the
/// same row afterwards. A step that cannot be done is passed over and the next still runs.
bool PerformRuleAction(TMessAction& action, Data4Mess& table);

/// Finds the first new-mail rule that matches the record and carries out its action; tells whether the message
/// left its cabinet.
bool ApplyNewMailRules(const TMessClassManager& rules, Data4Mess& table, int32_t record);

/// Prints a message for a rule; start-up connects the printer. Without one nothing is printed.
using TRulePrinter = std::function<void(const TQuilMessage& message)>;
void SetRulePrinter(TRulePrinter printer);

/// The address and display name that a sender's header value holds: the text within angle brackets, else the
/// whole value, trimmed. The address is empty when the text holds no at sign.
struct TRuleAddress {
    std::string address;
    std::string display;
};
TRuleAddress ExtractRuleAddress(std::string_view value);

/// Adds the address to the group `groupId` of the address book, making its address row when there is none; or takes
/// it out of the group, leaving the address row. Nothing happens when the group is not a group.
void SubscribeToGroup(Data4& addresses, Data4& groupItems, const TRuleAddress& sender, std::string_view groupId);
void UnsubscribeFromGroup(Data4& addresses, Data4& groupItems, const TRuleAddress& sender, std::string_view groupId);

} // namespace quillet
