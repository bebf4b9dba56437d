/*
 * Maps dialogs and menu commands to the numbers of help pages, and a number to the page's file
 * name. The lookups scan two constant tables and fall back to `kHelpContents`, so a caller gets a
 * topic whether or not its dialog or command is listed. Nothing here checks that a page exists;
 * the help window does that when it shows one.
 */
#include "shell/help_topics.h"

#include "platform/locations.h"

#include <algorithm>
#include <string>

namespace quillet {
namespace {

// A row is found by its number or by its name. Rows with a name carry 0 as their number, so 0
// identifies no single dialog: a search for it stops at the first named row. Several dialogs may
// share a topic, as 9, 40, 41 and 19 do.
constexpr TDialogHelpTopic kDialogTopics[] = {
    {kHelpRules, 35, {}},
    {kHelpTemplates, 11, {}},
    {kHelpTemplates, 21, {}},
    {kHelpReading, 5, {}},
    {kHelpEditor, 7, {}},
    {kHelpCabinets, 0, "browseFilingCabinets"},
    {kHelpCabinets, 13, {}},
    {kHelpCabinets, 14, {}},
    {kHelpAddresses, 9, {}},
    {kHelpAddresses, 40, {}},
    {kHelpAddresses, 41, {}},
    {kHelpAddresses, 19, {}},
    {kHelpAttachments, 16, {}},
    {kHelpAttachments, 17, {}},
    {kHelpAttachments, 18, {}},
    {kHelpFind, 20, {}},
    {kHelpProperties, 23, {}},
    {kHelpWebAddresses, 0, "IDD_URL_LIST"},
    {kHelpWebAddresses, 0, "IDD_URL_EDIT"},
    {kHelpPrimaryAccount, 0, "accountPrimary"},
    {kHelpAccounts, 0, "accountList"},
    {kHelpSignatures, 0, "sigList"},
    {kHelpSpamWizard, 0, "spamWizard"},
    {kHelpSpam, 0, "spamDialog"},
};

// Each command stands here once, while a topic may repeat. The help window also walks this table
// to find the topic of a menu entry, so a command left out opens the contents page on F1.
constexpr std::pair<Command, int> kCommandTopics[] = {
    {Command::CheckMail, kHelpFetching},
    {Command::SendMail, kHelpFetching},
    {Command::GetMailHeaders, kHelpFetching},
    {Command::CheckMailBox, kHelpFetching},
    {Command::SendToMailBox, kHelpFetching},
    {Command::StopAll, kHelpFetching},
    {Command::StopMailCheck, kHelpFetching},
    {Command::StopMailSend, kHelpFetching},
    {Command::AutoCheck, kHelpFetching},
    {Command::AutoSend, kHelpFetching},
    {Command::SendOnCheck, kHelpFetching},
    {Command::PendingHeaders, kHelpFetching},
    {Command::Preferences, kHelpPreferences},
    {Command::ToolBars, kHelpToolBars},
    {Command::NextMessage, kHelpReading},
    {Command::PreviousMessage, kHelpReading},
    {Command::HeaderDetail, kHelpReading},
    {Command::ShowAllFields, kHelpReading},
    {Command::SetupCabinets, kHelpCabinets},
    {Command::CabinetProperties, kHelpCabinets},
    {Command::MoveMessages, kHelpCabinets},
    {Command::AddressBook, kHelpAddresses},
    {Command::ImportAddresses, kHelpAddresses},
    {Command::ShowVCard, kHelpAddresses},
    {Command::Templates, kHelpTemplates},
    {Command::ReplyWithTemplate, kHelpTemplates},
    {Command::ShowUrlList, kHelpWebAddresses},
    {Command::PrimaryAccount, kHelpPrimaryAccount},
    {Command::InternetSetupWizard, kHelpPrimaryAccount},
    {Command::Signatures, kHelpSignatures},
    {Command::ExtraAccounts, kHelpAccounts},
    {Command::EditFind, kHelpFind},
    {Command::EditFindNext, kHelpFind},
    {Command::NewEMail, kHelpEditor},
    {Command::Reply, kHelpEditor},
    {Command::ReplyAll, kHelpEditor},
    {Command::Forward, kHelpEditor},
    {Command::ForwardQuote, kHelpEditor},
    {Command::Resend, kHelpEditor},
    {Command::NewMailRules, kHelpRules},
    {Command::HighlightRules, kHelpRules},
    {Command::Attachments, kHelpAttachments},
    {Command::SpamSentry, kHelpSpam},
    {Command::SpamWizard, kHelpSpamWizard},
    {Command::SpamWizardForMessage, kHelpSpamWizard},
    {Command::PurgeNow, kHelpMaintenance},
    {Command::ReindexNow, kHelpMaintenance},
    {Command::RebuildNow, kHelpMaintenance},
    {Command::ImportMessages, kHelpImportAndPrint},
    {Command::Export, kHelpImportAndPrint},
    {Command::Print, kHelpImportAndPrint},
    {Command::PrintSetup, kHelpImportAndPrint},
    {Command::PageSetup, kHelpImportAndPrint},
    {Command::SendSupportRequest, kHelpSupport},
    {Command::Finger, kHelpSupport},
};

// Takes a predicate over one row, so that both dialog lookups share the scan and the fallback. The
// first matching row wins.
template <class Match>
int FindTopic(Match match)
{
    const auto* found = std::ranges::find_if(kDialogTopics, match);
    return found == std::end(kDialogTopics) ? kHelpContents : found->topic;
}

} // namespace

// The span views a constant table, so it stays valid for the whole run.
std::span<const TDialogHelpTopic> GetDialogHelpTopics()
{
    return kDialogTopics;
}

// For example, 21 matches the second `kHelpTemplates` row and gives 24, while 99 matches none and
// gives 0.
int FindDialogHelpTopic(int dialogId)
{
    return FindTopic([dialogId](const TDialogHelpTopic& entry) { return entry.dialogId == dialogId; });
}

// The name must match exactly, including case: "sigList" gives 27, "siglist" gives 0.
int FindDialogHelpTopic(std::string_view dialogName)
{
    return FindTopic([dialogName](const TDialogHelpTopic& entry) { return entry.dialogName == dialogName; });
}

// `Reply` gives 44, for instance; a command without a row gives 0.
int FindCommandHelpTopic(Command id)
{
    const auto* found =
        std::ranges::find_if(kCommandTopics, [id](const std::pair<Command, int>& entry) { return entry.first == id; });
    return found == std::end(kCommandTopics) ? kHelpContents : found->second;
}

std::span<const std::pair<Command, int>> GetCommandHelpTopics()
{
    return kCommandTopics;
}

Path GetHelpDirectory()
{
    return GetResourceDirectory() / "help";
}

// `THelpWindow` relies on this form: it reads the topic back out of the name, so 13 becomes
// "13.html" and then 13 again. A change here needs the same change in `TopicOfPage`.
std::string HelpPageName(int topic)
{
    return std::to_string(topic) + ".html";
}

} // namespace quillet
