#pragma once

#include "platform/commands.h"
#include "platform/file.h"

#include <span>
#include <string_view>
#include <utility>

namespace quillet {

/// The help topics of the program's windows and dialogs. A topic is a page "N.html" in the help folder.
enum HelpTopic : int {
    kHelpContents = 0,
    kHelpFetching = 10,
    kHelpPreferences = 11,
    kHelpToolBars = 12,
    kHelpReading = 13,
    kHelpCabinets = 20,
    kHelpAddresses = 21,
    kHelpTemplates = 24,
    kHelpWebAddresses = 25,
    kHelpPrimaryAccount = 26,
    kHelpSignatures = 27,
    kHelpAccounts = 28,
    kHelpFind = 30,
    kHelpEditor = 44,
    kHelpRules = 49,
    kHelpProperties = 50,
    kHelpAttachments = 51,
    kHelpSpam = 55,
    kHelpSpamWizard = 56,
    kHelpMaintenance = 60,
    kHelpImportAndPrint = 61,
    kHelpSupport = 62,
};

/// A dialog's help topic: the dialog is named by its number or, where it has none, by its name.
struct TDialogHelpTopic {
    int topic;
    int dialogId;
    std::string_view dialogName;
};

/// Every dialog that has a help topic, in the order in which they are registered.
std::span<const TDialogHelpTopic> GetDialogHelpTopics();
/// The topic of a dialog, or `kHelpContents` for a dialog that has none.
int FindDialogHelpTopic(int dialogId);
int FindDialogHelpTopic(std::string_view dialogName);

/// The topic of the page that covers a menu command, or `kHelpContents`.
int FindCommandHelpTopic(Command id);
/// The menu commands that have a page of their own, with their topics.
std::span<const std::pair<Command, int>> GetCommandHelpTopics();

/// The folder of the help pages.
Path GetHelpDirectory();
/// The page's file name, "N.html".
std::string HelpPageName(int topic);

} // namespace quillet
