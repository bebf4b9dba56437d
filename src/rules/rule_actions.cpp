#include "rules/rule_actions.h"

#include "addrbook/address_table.h"
#include "mime/mail_text.h"
#include "platform/text.h"
#include "services/config.h"
#include "store/account.h"
#include "store/data4mess.h"
#include "store/quil_message.h"
#include "store/skein.h"
#include "store/templates.h"

#include <QProcess>

namespace quillet {
namespace {

constexpr std::string_view kDefaultSenderFields = "reply-to from";

TRulePrinter& Printer()
{
    static TRulePrinter printer;
    return printer;
}

/// The first sender address of the message in the named header fields.
TRuleAddress FindSender(TMessAction& action, const TQuilMessage& message)
{
    if (action.senderFields.empty())
        action.senderFields = kDefaultSenderFields;
    for (const std::string_view name : SplitTokens(action.senderFields, " "))
        if (TRuleAddress sender = ExtractRuleAddress(message.GetHeaderValue(name)); !sender.address.empty())
            return sender;
    return {};
}

bool ReadCurrent(Data4Mess& table, TQuilMessage& message)
{
    return table.HasCurrentRow() && table.ReadMessage(message);
}

/// The id of the group row, with its blanks; empty when it names no group.
std::string FindGroup(Data4& addresses, std::string_view groupId)
{
    if (groupId.empty() || addresses.SeekInTag(groupId, addr::kTagId) != 0)
        return {};
    if (addresses.FieldByName(addr::kType).GetText() != addr::kTypeGroup)
        return {};
    return addresses.FieldByName(addr::kId).GetText();
}

std::string PaddedId(Data4& table)
{
    return PadRight(table.FieldByName(addr::kId).GetText(), addr::kIdWidth);
}

void Forward(const TMessAction& action, Data4Mess& table)
{
    TQuilMessage copy;
    if (!ReadCurrent(table, copy))
        return;
    TMessProperties& properties = copy.Properties();
    properties.type = TMessProperties::kOutgoing;
    properties.cabinetCode.clear();
    // Waiting in the OutBox, whatever the received message's state.
    properties.read = false;
    copy.SetHeaderValue("Subject", copy.GetHeaderValue("Subject"));
    copy.SetTo(action.forwardTo);
    copy.SetToEntries(action.forwardToEntries);
    // The copy goes to the rule's recipients alone.
    copy.SetCC("");
    copy.SetCCEntries("");
    copy.SetBCC("");
    copy.SetBCCEntries("");
    copy.SetHeaderValue("X-Previous-Sender", copy.GetHeaderValue("From"));
    const TAccount& account = GetCurrentAccount();
    copy.SetHeaderValue("From", account.user.emailAddress);
    if (const std::string_view replyTo = TrimRight(account.user.replyTo); !replyTo.empty())
        copy.SetHeaderValue("Reply-To", replyTo);
    copy.SetHeaderValue("X-Mailer", TQuilletConfig::GetMailerName());
    copy.SetRecordNumber(TQuilMessage::kNoRecord);
    table.AppendMessage(copy);
}

void ChangeSubscription(TMessAction& action, Data4Mess& table, bool subscribe)
{
    TSkein* skein = TSkein::Instance();
    TQuilMessage message;
    if (!skein || !ReadCurrent(table, message))
        return;
    const TRuleAddress sender = FindSender(action, message);
    if (sender.address.empty())
        return;
    if (subscribe)
        SubscribeToGroup(skein->GetAddressTable(), skein->GetGroupTable(), sender, action.groupId);
    else
        UnsubscribeFromGroup(skein->GetAddressTable(), skein->GetGroupTable(), sender, action.groupId);
}

void Reply(const TMessAction& action, Data4Mess& table, int32_t record)
{
    TMessTemplate messTemplate;
    if (!action.replyTemplate.empty() && messTemplate.ReadFile(action.replyTemplate))
        ReplyWithTemplate(messTemplate, table, record);
}

void Print(Data4Mess& table)
{
    TQuilMessage message;
    if (Printer() && ReadCurrent(table, message))
        Printer()(message);
}

/// The command line is split into a program and its arguments and started without a shell.
void Run(const std::string& command)
{
    QStringList arguments = QProcess::splitCommand(QString::fromStdString(command));
    if (arguments.isEmpty())
        return;
    const QString program = arguments.takeFirst();
    QProcess::startDetached(program, arguments);
}

} // namespace

void SetRulePrinter(TRulePrinter printer)
{
    Printer() = std::move(printer);
}

TRuleAddress ExtractRuleAddress(std::string_view value)
{
    TRuleAddress result;
    result.display = std::string(Trim(value));
    const size_t open = result.display.find('<');
    const size_t close = open == std::string::npos ? open : result.display.find('>', open + 1);
    if (close != std::string::npos)
        result.display = std::string(Trim(std::string_view(result.display).substr(open + 1, close - open - 1)));
    const std::string bare = ExtractBareAddress(result.display);
    if (bare.find('@') != std::string::npos)
        result.address = bare;
    return result;
}

void SubscribeToGroup(Data4& addresses, Data4& groupItems, const TRuleAddress& sender, std::string_view groupId)
{
    const std::string group = FindGroup(addresses, groupId);
    if (group.empty())
        return;
    const std::string key = BareAddressKey(sender.address);
    std::string member;
    if (addresses.SeekInTag(key, addr::kTagBareAddress) == 0) {
        member = PaddedId(addresses);
    } else {
        member = NextAddressId(addresses);
        if (addresses.ReuseDeletedOrAppend() != 0)
            return;
        addresses.FieldByName(addr::kId).Assign(member);
        addresses.FieldByName(addr::kType).Assign(addr::kTypeAddress);
        addresses.FieldByName(addr::kRealName).Assign("");
        addresses.FieldByName(addr::kInternet).Assign(sender.display);
        addresses.FieldByName(addr::kBareInternet).Assign(key);
        addresses.Flush();
    }
    AddGroupLink(groupItems, PadRight(group, addr::kIdWidth), member, true);
    groupItems.Flush();
}

void UnsubscribeFromGroup(Data4& addresses, Data4& groupItems, const TRuleAddress& sender, std::string_view groupId)
{
    const std::string group = FindGroup(addresses, groupId);
    if (group.empty() || addresses.SeekInTag(BareAddressKey(sender.address), addr::kTagBareAddress) != 0)
        return;
    const std::string link = PadRight(group, addr::kIdWidth) + PaddedId(addresses);
    if (groupItems.SeekInTag(link, addr::kTagMembers) == 0 && groupItems.KeyStartsWith(link)) {
        groupItems.Delete();
        groupItems.Flush();
    }
}

bool PerformRuleAction(TMessAction& action, Data4Mess& table)
{
    const int32_t record = table.RecordNumber();
    const auto back = [&] {
        if (record > 0)
            table.Go(record);
    };
    bool handled = false;
    if (action.Has(ActForward))
        Forward(action, table), back();
    if (action.Has(ActSubscribe))
        ChangeSubscription(action, table, true), back();
    if (action.Has(ActUnsubscribe))
        ChangeSubscription(action, table, false), back();
    if (action.Has(ActReply))
        Reply(action, table, record), back();
    if (action.Has(ActPrint))
        back(), Print(table), back();
    if (action.Has(ActMarkRead))
        back(), table.MarkRead();
    if (action.Has(ActRun))
        back(), Run(action.command);
    if (action.Has(ActFile)) {
        back();
        handled = true;
        table.MoveToCabinet(table.RecordNumber(), action.cabinetCode);
    }
    if (action.Has(ActDelete)) {
        back();
        handled = true;
        table.ToggleDeleted();
    }
    back();
    return handled;
}

bool ApplyNewMailRules(const TMessClassManager& rules, Data4Mess& table, int32_t record)
{
    if (!table.IsValidRecord(record) || rules.IsEmpty())
        return false;
    TMessAction action = FindRecordAction(rules, table, record);
    table.Go(record);
    return PerformRuleAction(action, table);
}

} // namespace quillet
