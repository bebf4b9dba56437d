#include "shell/help_topics.h"

#include "platform/locations.h"

#include <algorithm>
#include <string>

namespace quillet {
namespace {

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

template <class Match>
int FindTopic(Match match)
{
    const auto* found = std::ranges::find_if(kDialogTopics, match);
    return found == std::end(kDialogTopics) ? kHelpContents : found->topic;
}

} // namespace

std::span<const TDialogHelpTopic> GetDialogHelpTopics()
{
    return kDialogTopics;
}

int FindDialogHelpTopic(int dialogId)
{
    return FindTopic([dialogId](const TDialogHelpTopic& entry) { return entry.dialogId == dialogId; });
}

int FindDialogHelpTopic(std::string_view dialogName)
{
    return FindTopic([dialogName](const TDialogHelpTopic& entry) { return entry.dialogName == dialogName; });
}

Path GetHelpDirectory()
{
    return GetResourceDirectory() / "help";
}

std::string HelpPageName(int topic)
{
    return std::to_string(topic) + ".html";
}

} // namespace quillet
