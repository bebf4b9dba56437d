/*
 * Holds the menus, tool bars and extra keys as constant tables, and turns a menu table into a
 * QMenu. The accessors at the end hand out views of these tables, while FillMenu walks one table
 * and calls itself for its sub-menus. An array must stand above the one that refers to it, and a
 * change to a shared array shows in each menu or bar that names it.
 */
#include "shell/frame_menu.h"

#include "fhtool/ui/split_window.h"
#include "platform/qt_text.h"

#include <QMenu>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

constexpr TMenuItem kMailRules[] = {
    {Command::NewMailRules, "New Mail"},
    {Command::HighlightRules, "Message Highlighting"},
};

constexpr TMenuItem kWizards[] = {
    {Command::NewMessageWizard, "&New Message"},
    {Command::InternetSetupWizard, "Internet &Setup"},
    {Command::SpamWizard, "Spam (New Rule)"},
};

constexpr TMenuItem kImport[] = {
    {Command::ImportAddresses, "Address Book"},
    {Command::ImportMessages, "Messages"},
};

// An entry with Command::None and a text marks where a sub-menu goes. The text must equal a title
// in kFileSubMenus character for character. Otherwise FillMenu passes the marker on as an ordinary
// entry and puts the sub-menu at the end of the menu.
constexpr TMenuItem kFile[] = {
    {Command::Print, "&Print...", "", "document-print"},
    {Command::PrintSetup, "P&rint Setup..."},
    {Command::PageSetup, "Pa&ge Setup"},
    {},
    {Command::Preferences, "&Preferences", "", "configure"},
    {Command::SetupCabinets, "Setup Filing Cabinets"},
    {Command::AddressBook, "Address Book", "", "address-book-new"},
    {Command::None, "Mail Rules"},
    {Command::Templates, "Templates/Canned Replies"},
    {Command::ShowUrlList, "WWW Address Book (URLS)"},
    {Command::PrimaryAccount, "Primary Mail Account"},
    {Command::Signatures, "Signatures"},
    {Command::ExtraAccounts, "Extra Accounts (Mail Boxes)"},
    {Command::None, "Wizards"},
    {},
    {Command::SpamSentry, "Spam Sentry"},
    {Command::PurgeNow, "Purge Now"},
    {Command::ReindexNow, "Reindex Now"},
    {Command::RebuildNow, "Rebuild Now"},
    {},
    {Command::None, "Import"},
    {Command::Export, "Export"},
    {},
    {Command::Exit, "E&xit", "", "application-exit"},
};

constexpr TMenuTable kFileSubMenus[] = {
    {"Mail Rules", kMailRules},
    {"Wizards", kWizards},
    {"Import", kImport},
};

// EditDelete lists no key, as Del belongs to DeleteMessages in the Message menu. Copy has a second
// key, Ctrl+Ins, in kExtraKeys.
constexpr TMenuItem kEdit[] = {
    {Command::EditUndo, "&Undo", "Alt+Backspace", "edit-undo"},
    {},
    {Command::EditCut, "Cu&t", "Shift+Del", "edit-cut"},
    {Command::EditCopy, "&Copy", "Ctrl+C", "edit-copy"},
    {Command::EditPaste, "&Paste", "Shift+Ins", "edit-paste"},
    {Command::EditDelete, "&Delete"},
    {Command::EditClearAll, "C&lear All", "Ctrl+Del"},
    {},
    {Command::CopyLink, "Copy &Link"},
};

constexpr TMenuItem kSearch[] = {
    {Command::EditFind, "&Find...", "Ctrl+F", "edit-find"},
    {Command::EditFindNext, "&Next", "F3", "go-down-search"},
};

constexpr TMenuItem kZoom[] = {
    {Command::Zoom100, "100%"}, {Command::Zoom30, "30%"},   {Command::Zoom50, "50%"},   {Command::Zoom75, "75%"},
    {Command::Zoom150, "150%"}, {Command::Zoom200, "200%"}, {Command::Zoom400, "400%"}, {Command::ZoomFactor, "Custom"},
};

constexpr TMenuItem kView[] = {
    {Command::StatusBar, "Status bar"},
    {Command::ToolBars, "Tool Bars"},
    {},
    {Command::RichText, "Rich Text"},
    {Command::HeaderDetail, "&Header Detail", "", "view-list-details"},
    {Command::ZoomPane3, "&Full Screen", "Esc", "view-fullscreen"},
};

// kView has no marker for Zoom, so FillMenu adds it last, below Full Screen.
constexpr TMenuTable kViewSubMenus[] = {
    {"Zoom", kZoom},
};

constexpr TMenuItem kOnline[] = {
    {Command::CheckMail, "Check &Mail", "F2", "mail-receive"},
    {Command::SendMail, "Send Mail", "Ctrl+F2", "mail-send"},
    {Command::GetMailHeaders, "Get Mail Headers"},
    {Command::CheckMailBox, "Check Mail Box"},
    {Command::SendToMailBox, "Send to Mail Box"},
    {},
    {Command::StopAll, "Stop All Actions", "", "process-stop"},
    {Command::StopMailCheck, "Stop Mail Check"},
    {Command::StopMailSend, "Stop Mail Send"},
    {},
    {Command::AutoCheck, "Auto Check"},
    {Command::AutoSend, "Auto Send"},
    {Command::SendOnCheck, "Send On Check"},
    {},
    {Command::Finger, "&Finger"},
};

constexpr TMenuItem kMail[] = {
    {Command::NewEMail, "New EMail", "", "mail-message-new"},
    {Command::PendingHeaders, "Headers"},
    {},
    {Command::SendSupportRequest, "Send Support Request"},
};

constexpr TMenuItem kSort[] = {
    {Command::SortUnsorted, "Unsorted"},
    {Command::SortSubject, "Subject"},
    {Command::SortFrom, "From"},
    {Command::SortTo, "To"},
    {},
    {Command::SetFilter, "Set Filter"},
};

constexpr TMenuItem kMessage[] = {
    {Command::PreviousMessage, "&Previous", "Ctrl+P", "go-previous"},
    {Command::NextMessage, "&Next", "Ctrl+N", "go-next"},
    {},
    {Command::Reply, "Reply", "Ctrl+R", "mail-reply-sender"},
    {Command::ReplyAll, "Reply to All", "", "mail-reply-all"},
    {Command::ReplyWithTemplate, "Reply with Template"},
    {Command::Forward, "Forward", "", "mail-forward"},
    {Command::ForwardQuote, "Forward Quoted"},
    {Command::Resend, "Resend"},
    {},
    {Command::MoveMessages, "Move", "Ctrl+M", "edit-move"},
    {Command::DeleteMessages, "Delete", "Del", "edit-delete"},
    {Command::KeepUnread, "Keep Unread", "", "mail-mark-unread"},
    {},
    {Command::Attachments, "Attachments", "", "mail-attachment"},
    {Command::ShowVCard, "Show vCard"},
    {Command::ShowAllFields, "Show All Fields"},
    {Command::DecodeUUE, "Decode UUE"},
    {Command::Decrypt, "Decrypt"},
    {Command::SpamWizardForMessage, "Spam Wizard"},
    {},
    {Command::CabinetProperties, "Properties", "Alt+Return", "document-properties"},
};

// Neither kMessage nor kListMessage has a marker for Sort, so it lands at the end of both, after
// Properties in the one and after Decode UUE in the other.
constexpr TMenuTable kMessageSubMenus[] = {
    {"Sort", kSort},
};

constexpr TMenuItem kWindow[] = {
    {Command::SplitMode1, "Left"},           {Command::SplitMode2, "Top"},
    {Command::SplitMode3, "Right"},          {},
    {Command::ViewNewMail, "View new Mail"}, {Command::StopNewMailFlash, "Stop New Mail Flash"},
};

constexpr TMenuItem kHelp[] = {
    {Command::HelpContents, "&Contents", "", "help-contents"},
    {Command::HelpKeywordSearch, "Keyword &Search", "Ctrl+F1"},
    {Command::HelpUsing, "&Using help"},
    {Command::HowTo, "How To..."},
    {Command::WhatIs, "What Is..."},
    {},
    {Command::HelpAbout, "&About...", "", "help-about"},
};

// The letter after & is the menu's Alt key and should differ within the bar: Mail takes M, so
// Message uses its g.
constexpr TMenuTable kMainMenu[] = {
    {"&File", kFile, kFileSubMenus},          {"&Edit", kEdit},     {"&Search", kSearch},
    {"&View", kView, kViewSubMenus},          {"&Online", kOnline}, {"&Mail", kMail},
    {"Messa&ge", kMessage, kMessageSubMenus}, {"&Window", kWindow}, {"&Help", kHelp},
};

constexpr TMenuItem kListFile[] = {
    {Command::Print, "&Print...", "", "document-print"},
    {Command::Export, "Export"},
    {},
    {Command::Exit, "E&xit", "", "application-exit"},
};

constexpr TMenuItem kListView[] = {
    {Command::ToolBars, "Tool Bars"},
    {Command::HeaderDetail, "&Header Detail", "", "view-list-details"},
    {Command::ZoomPane3, "&Full Screen", "Esc", "view-fullscreen"},
};

// A shorter copy of kMessage that repeats its texts, keys and icons, so a change to a command they
// share has to be made in both arrays.
constexpr TMenuItem kListMessage[] = {
    {Command::PreviousMessage, "&Previous", "Ctrl+P", "go-previous"},
    {Command::NextMessage, "&Next", "Ctrl+N", "go-next"},
    {},
    {Command::Reply, "Reply", "Ctrl+R", "mail-reply-sender"},
    {Command::ReplyAll, "Reply to All", "", "mail-reply-all"},
    {Command::Forward, "Forward", "", "mail-forward"},
    {Command::ForwardQuote, "Forward Quoted"},
    {Command::Resend, "Resend"},
    {},
    {Command::MoveMessages, "Move", "Ctrl+M", "edit-move"},
    {Command::DeleteMessages, "Delete", "Del", "edit-delete"},
    {Command::KeepUnread, "Keep Unread", "", "mail-mark-unread"},
    {},
    {Command::Attachments, "Attachments", "", "mail-attachment"},
    {Command::DecodeUUE, "Decode UUE"},
};

constexpr TMenuItem kListWindow[] = {
    {Command::SplitMode1, "Left"},
    {Command::SplitMode2, "Top"},
    {Command::SplitMode3, "Right"},
};

// Reuses kSearch and kMessageSubMenus of the main menu, so an edit to either changes both menus.
constexpr TMenuTable kMessListMenu[] = {
    {"&File", kListFile},     {"&Search", kSearch}, {"&View", kListView}, {"Messa&ge", kListMessage, kMessageSubMenus},
    {"&Window", kListWindow},
};

// Entries here carry no keys or icons. Apart from Display Quillet and Close Quillet, they use the
// same command ids as the main menu.
constexpr TMenuItem kTaskBarMenu[] = {
    {Command::CheckMail, "Check &Mail"},
    {Command::SendMail, "Send Mail"},
    {},
    {Command::StopAll, "Stop All Actions"},
    {Command::StopMailCheck, "Stop Mail Check"},
    {Command::StopMailSend, "Stop Mail Send"},
    {},
    {Command::Preferences, "&Preferences"},
    {},
    {Command::ViewNewMail, "View new Mail"},
    {Command::StopNewMailFlash, "Stop New Mail Flash"},
    {Command::DisplayQuillet, "Display Quillet"},
    {},
    {Command::CloseQuillet, "Close Quillet"},
};

constexpr TMenuItem kEditBar[] = {
    {Command::EditCut, "Cu&t"},
    {Command::EditCopy, "&Copy"},
    {Command::EditPaste, "&Paste"},
    {Command::EditUndo, "&Undo"},
};

constexpr TMenuItem kFindBar[] = {
    {Command::EditFind, "&Find..."},
    {Command::EditFindNext, "&Next"},
};

constexpr TMenuItem kOnlineBar[] = {
    {Command::CheckMail, "Check &Mail"},
    {Command::SendMail, "Send Mail"},
    {Command::StopAll, "Stop All Actions"},
};

// Commands that the main menu already describes give only their id and text here. HelpContext is
// in no menu table, so its F1 key and icon have to stand in this entry.
constexpr TMenuItem kMessagesBar[] = {
    {Command::Print, "&Print..."},
    {Command::ZoomPane3, "&Full Screen"},
    {Command::HeaderDetail, "&Header Detail"},
    {Command::NewEMail, "New EMail"},
    {Command::Reply, "Reply"},
    {Command::Attachments, "Attachments"},
    {Command::MoveMessages, "Move"},
    {Command::DeleteMessages, "Delete"},
    {},
    {Command::PreviousMessage, "&Previous"},
    {Command::NextMessage, "&Next"},
    {},
    {Command::Exit, "E&xit"},
    {},
    {Command::HelpContext, "Help", "F1", "help-contents"},
};

// Shared by the Messages bars of kToolBars and kSearchToolBars. The second of these bars has no
// Print entry; Print sits on the Find bar there, which has a list of its own.
constexpr Command kMessagesDropTargets[] = {Command::Print, Command::MoveMessages, Command::DeleteMessages};

constexpr TToolBarTable kToolBars[] = {
    {"Edit", "Edit", kEditBar},
    {"Find", "Find", kFindBar},
    {"Online", "Online", kOnlineBar},
    {"Messages", "Messages", kMessagesBar, kMessagesDropTargets},
};

constexpr TMenuItem kSearchFindBar[] = {
    {Command::EditFind, "&Find..."},
    {Command::EditFindNext, "&Next"},
    {Command::Print, "&Print..."},
};

constexpr TMenuItem kSearchMessagesBar[] = {
    {Command::ZoomPane2, "Zoom Messages", "", "view-fullscreen"},
    {Command::HeaderDetail, "&Header Detail"},
    {Command::Reply, "Reply"},
    {Command::Attachments, "Attachments"},
    {Command::MoveMessages, "Move"},
    {Command::DeleteMessages, "Delete"},
    {},
    {Command::PreviousMessage, "&Previous"},
    {Command::NextMessage, "&Next"},
    {},
    {Command::HelpContext, "Help", "F1", "help-contents"},
};

constexpr Command kSearchFindDropTargets[] = {Command::Print};

constexpr TToolBarTable kSearchToolBars[] = {
    {"Edit", "Edit", kEditBar},
    {"Find", "Find", kSearchFindBar, kSearchFindDropTargets},
    {"Messages", "Messages", kSearchMessagesBar, kMessagesDropTargets},
};

// Keys besides those in the menu tables, none of which is repeated here. A command may appear
// several times: PreviousMessage has P, Left and Ctrl+Up as well as the Ctrl+P of its menu entry.
// The focus and pane commands are in no menu, so only this table gives them a key.
constexpr TExtraKey kExtraKeys[] = {
    {Command::PreviousMessage, "P"},  {Command::PreviousMessage, "Left"}, {Command::PreviousMessage, "Ctrl+Up"},
    {Command::NextMessage, "N"},      {Command::NextMessage, "Right"},    {Command::NextMessage, "Ctrl+Down"},
    {Command::EditCopy, "Ctrl+Ins"},  {Command::FocusCabinets, "1"},      {Command::FocusMessages, "2"},
    {Command::FocusMessagePane, "3"}, {Command::NextPane, "Tab"},         {Command::PreviousPane, "Shift+Tab"},
};

} // namespace

// Collects entries in a run until it meets a marker, then adds the run, fills the sub-menu by
// recursion and starts a new run. For kFile this gives seven entries, Mail Rules, five entries,
// Wizards, six entries, Import and the last three.
void FillMenu(QMenu& menu, const TMenuTable& table)
{
    // Addresses of the sub-menus already added, so that the last loop can tell which ones are
    // left.
    std::vector<const TMenuTable*> placed;
    std::vector<TMenuItem> run;
    const auto addRun = [&] {
        AddMenuItems(menu, run);
        run.clear();
    };
    for (const TMenuItem& item : table.items) {
        const auto sub = std::ranges::find(table.subMenus, item.text, &TMenuTable::title);
        // A marker has no command, has a text, and matches a title. Testing for an empty text
        // keeps blank entries in the run even if a sub-menu had an empty title.
        if (item.id != Command::None || item.text.empty() || sub == table.subMenus.end()) {
            run.push_back(item);
            continue;
        }
        // The entries before the marker must go in first, or the sub-menu would come above them.
        addRun();
        FillMenu(*menu.addMenu(ToQ(sub->title)), *sub);
        placed.push_back(&*sub);
    }
    // Entries after the last marker, or the whole table when it has none, are still waiting in the
    // run.
    addRun();
    // Sub-menus without a marker follow in table order. The loop variable has to be a reference:
    // the address of a copy would match nothing in placed, and sub-menus already added would
    // appear twice.
    for (const TMenuTable& sub : table.subMenus) {
        if (std::ranges::find(placed, &sub) == placed.end())
            FillMenu(*menu.addMenu(ToQ(sub.title)), sub);
    }
}

// The views returned here and below point at arrays that live as long as the program, so callers
// may keep them.
std::span<const TMenuTable> GetMainMenu()
{
    return kMainMenu;
}

std::span<const TMenuTable> GetMessListMenu()
{
    return kMessListMenu;
}

std::span<const TToolBarTable> GetSearchToolBars()
{
    return kSearchToolBars;
}

std::span<const TMenuItem> GetTaskBarMenu()
{
    return kTaskBarMenu;
}

std::span<const TToolBarTable> GetToolBars()
{
    return kToolBars;
}

std::span<const TExtraKey> GetExtraKeys()
{
    return kExtraKeys;
}

} // namespace quillet
