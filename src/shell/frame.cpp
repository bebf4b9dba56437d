/*
 * Runs the main window: it fills the command table for mail, set-up and panes, and carries those
 * commands out. Menus, extra keys, the command line and the mail timer all reach the work through
 * command ids. Commands that fetch mail first make sure that no list of pending headers is open
 * and no other fetch is running. Closing goes through one path that asks running sessions and open
 * windows for consent, then saves state and emits Closed once. The new-mail flash ties a timer,
 * the task bar icon and two menu entries together.
 */
#include "shell/frame.h"

#include "addrbook/address_table.h"
#include "addrbook/importers.h"
#include "addrbook/recipients.h"
#include "addrbook/ui/address_book_window.h"
#include "addrbook/ui/url_dialogs.h"
#include "addrbook/www_book.h"
#include "fhtool/ui/get_string_dialog.h"
#include "fhtool/ui/open_windows.h"
#include "fhtool/ui/split_window.h"
#include "fhtool/ui/status_panes.h"
#include "fhtool/ui/tool_bars.h"
#include "msgwin/edit_frame.h"
#include "online/get_mail.h"
#include "online/send_mail.h"
#include "online/ui/account_dialogs.h"
#include "online/ui/finger_window.h"
#include "online/ui/pending_headers_window.h"
#include "online/ui/session_commands.h"
#include "online/ui/session_window.h"
#include "platform/date_time.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "richtext/ui/print_control.h"
#include "rules/ui/rule_manager_dialog.h"
#include "rules/ui/spam_dialog.h"
#include "services/config.h"
#include "services/notifier.h"
#include "services/ui/help.h"
#include "services/ui/main_window.h"
#include "services/ui/window_placement.h"
#include "setup/internet_setup_wizard.h"
#include "setup/new_message_wizard.h"
#include "setup/preferences_dialog.h"
#include "shell/frame_commands_help.h"
#include "shell/frame_commands_import.h"
#include "shell/frame_menu.h"
#include "shell/maintenance_commands.h"
#include "shell/panes.h"
#include "shell/signature_source.h"
#include "shell/startup_hooks.h"
#include "shell/task_bar_icon.h"
#include "store/account.h"
#include "store/command_line_args.h"
#include "store/filing_cabinet.h"
#include "store/quil_message.h"
#include "store/signatures.h"
#include "store/skein.h"
#include "store/text_macros.h"
#include "store/ui/template_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>

namespace quillet {

namespace {

// Set by the constructor and cleared by the destructor, so Instance returns null when no frame
// exists.
TSkeinSDIFrame* theFrame = nullptr;

constexpr char kLastEntry[] = "LastEntry";
constexpr int kHelpContentsTopic = 0;
constexpr int kHelpContextTopic = 13;
constexpr int kHowToTopic = 14;
constexpr int kWhatIsTopic = 15;
constexpr int kLongestFingerTarget = 256;
constexpr std::string_view kRetrieveCaption = "Retrieve Messages";
constexpr std::string_view kCloseBeforeMessages =
    "Pending Message Headers List is open.\r\nThis must be closed before messages\r\ncan be retrieved. Close now?";
constexpr std::string_view kCloseBeforeHeaders = "Pending Message Headers List is open.\r\nThis must be closed "
                                                 "before message headers\r\ncan be retrieved. Close now?";

/// Fills the Internet set-up wizard from the account, or the account from the finished wizard.
void ExchangeWizardFields(TAccountUser& account, TInternetSetupWizard& wizard, bool toWizard)
{
    // The same pair of references is assigned one way or the other; with toWizard set, the
    // account's value overwrites the wizard's.
    const auto exchange = [toWizard](auto& accountField, auto& wizardField) {
        if (toWizard)
            wizardField = accountField;
        else
            accountField = wizardField;
    };
    // The account stores a protocol and the wizard a yes or no, so a local flag stands between
    // them. On the way back a no becomes kPop3, whatever the account held before.
    bool overSmtp = account.receiveProtocol == TAccountUser::kReceiveOverSmtp;
    exchange(overSmtp, wizard.receivesOverSmtp);
    if (!toWizard)
        account.receiveProtocol = overSmtp ? TAccountUser::kReceiveOverSmtp : TAccountUser::kPop3;
    exchange(account.receiveServer, wizard.receiveHost);
    exchange(account.sendServer, wizard.sendHost);
    exchange(account.emailAddress, wizard.emailAddress);
    exchange(account.login, wizard.login);
    exchange(account.password, wizard.password);
    exchange(account.useRpa, wizard.rpa);
    exchange(account.fullName, wizard.userName);
    exchange(account.replyTo, wizard.replyTo);
}

} // namespace

TSkeinSDIFrame::TSkeinSDIFrame(TSkein& skein) : TFCBrowseChild(nullptr, skein, "Quillet"), skein_(skein)
{
    setObjectName("mainFrame");
    setAcceptDrops(true);
    // Set early, so that code reached from the steps below can already find the frame through
    // Instance.
    theFrame = this;
    skein_.CheckDownloadDir();

    BuildMenus();
    BuildStatusBar();
    AddCommands();
    SetMainWindow(this);
    TQuilletConfig::SetMainWindow(this);

    // The icon must exist before the flash timer can tick, since the tick uses it without a test.
    // The timer is merely configured here; StartNewMailFlash starts it.
    taskBarIcon_ = std::make_unique<TTaskBarIcon>(*this);

    connect(&flashTimer_, &QTimer::timeout, this, [this] {
        QApplication::alert(this, kFlashTickMs);
        taskBarIcon_->ToggleIcon();
    });
    flashTimer_.setInterval(kFlashTickMs);
    autoCheck_.LoadFromSettings();
}

TSkeinSDIFrame::~TSkeinSDIFrame()
{
    // These shared pointers are cleared while they still refer to this frame; a value that someone
    // else has set since is left alone.
    if (theFrame == this)
        theFrame = nullptr;
    if (GetMainWindow() == this)
        SetMainWindow(nullptr);
    if (TQuilletConfig::GetMainWindow() == this)
        TQuilletConfig::SetMainWindow(nullptr);
    if (GetMainStatusBar() == statusBar())
        SetMainStatusBar(nullptr);
}

TSkeinSDIFrame* TSkeinSDIFrame::Instance()
{
    return theFrame;
}

void TSkeinSDIFrame::BuildMenus()
{
    AddMenus(GetMainMenu());
    // These keys work in addition to those in the menus. They are bound to the window, so they
    // fire while it is the active one.
    for (const TExtraKey& extra : GetExtraKeys()) {
        auto* shortcut = new QShortcut(QKeySequence(ToQ(extra.key)), this);
        shortcut->setContext(Qt::WindowShortcut);
        // The id is copied, because the handler runs long after the loop has ended.
        const Command id = extra.id;
        connect(shortcut, &QShortcut::activated, this, [id] { DispatchCommand(id); });
    }
}

void TSkeinSDIFrame::BuildToolBars()
{
    AddToolBars(kToolBarSection, GetToolBars());
}

void TSkeinSDIFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("statusBar");
    AddStatusPanes(*bar);
    SetMainStatusBar(bar);
    // The counterpart is in closeEvent, which stores whether the bar was hidden. With nothing
    // stored the bar shows.
    if (TQuilletConfig::GetInt("Show", "StatusBar", 1) == 0)
        bar->hide();
}

// Entries made here land in the table that FindCommand searches first. The pane commands below
// therefore replace the two-pane versions of the browse window.
void TSkeinSDIFrame::AddCommands()
{
    // The close is put off to the next turn of the event loop, so the window does not go through
    // its closing steps inside the menu or key handler that ran the command.
    commands_.Add(Command::Exit, [this] { QTimer::singleShot(0, this, &QWidget::close); });
    commands_.Add(Command::CloseQuillet, [this] { QTimer::singleShot(0, this, &QWidget::close); });
    commands_.Add(Command::DisplayQuillet, this, &TSkeinSDIFrame::Display);
    commands_.Add(Command::StatusBar, this, &TSkeinSDIFrame::ToggleStatusBar).CheckedIf([this] {
        return !statusBar()->isHidden();
    });
    commands_.Add(Command::AutoCheck, [this] { autoCheck_.Toggle(); }).CheckedIf([this] { return autoCheck_.IsOn(); });
    commands_.Add(Command::AutoSend, [this] { ToggleSetting(kLastEntry, "AutoSend"); }).CheckedIf([] {
        return TQuilletConfig::GetInt(kLastEntry, "AutoSend", 0) != 0;
    });
    commands_.Add(Command::SendOnCheck, [this] { ToggleSetting("Online", "SendOnCheck"); }).CheckedIf([] {
        return TQuilletConfig::GetInt("Online", "SendOnCheck", 0) != 0;
    });
    AddMailCommands();
    AddSetupCommands();
    commands_.Add(Command::FocusCabinets, [this] { FocusPane(CabinetPane); });
    commands_.Add(Command::FocusMessages, [this] { FocusPane(MessageListPane); });
    commands_.Add(Command::FocusMessagePane, [this] { FocusPane(MessagePane); });
    commands_.Add(Command::NextPane, [this] { FocusNextPane(1); });
    commands_.Add(Command::PreviousPane, [this] { FocusNextPane(-1); });
    // Help pages by topic, where the program has its help window.
    struct THelpCommand {
        Command id;
        int topic;
    };
    static constexpr THelpCommand kHelp[] = {{Command::HelpContents, kHelpContentsTopic},
                                             {Command::HelpKeywordSearch, kHelpContentsTopic},
                                             {Command::HelpUsing, kHelpContentsTopic},
                                             {Command::HelpContext, kHelpContextTopic},
                                             {Command::HowTo, kHowToTopic},
                                             {Command::WhatIs, kWhatIsTopic}};
    for (const auto& help : kHelp) {
        const int topic = help.topic;
        // Without a help window these commands are disabled, not hidden.
        commands_.Add(help.id, [this, topic] { ShowHelpTopic(this, topic); }).EnabledIf(&HasHelp);
    }
    // Both entries appear in the menu while the flash runs and vanish with it, which is why
    // starting and stopping it request a command update.
    const auto whileFlashing = [this](TCommandState& state) { state.visible = IsFlashing(); };
    commands_
        .Add(Command::ViewNewMail,
             [this] {
                 StopNewMailFlash();
                 Display();
             })
        .Updates(whileFlashing);
    commands_.Add(Command::StopNewMailFlash, this, &TSkeinSDIFrame::StopNewMailFlash).Updates(whileFlashing);
}

void TSkeinSDIFrame::AddMailCommands()
{
    // These tests run when the state of a command is refreshed. A session can start between that
    // moment and the click, so several handlers test again themselves.
    const auto noGetSession = [] { return qlGetMail::GetRunning() == nullptr; };
    const auto noSendSession = [] { return qlSendMail::GetRunning() == nullptr; };
    commands_.Add(Command::NewEMail, [this] { OpenNewMailEditor(this); });
    commands_.Add(Command::CheckMail, this, &TSkeinSDIFrame::CmCheckMail).EnabledIf(noGetSession);
    commands_.Add(Command::GetMailHeaders, this, &TSkeinSDIFrame::CmGetMailHeaders).EnabledIf(noGetSession);
    commands_
        .Add(Command::CheckMailBox,
             [this] {
                 if (PendingHeadersStayOpen(kCloseBeforeMessages, true))
                     return;
                 // The second test is needed because a session may have begun while the account
                 // dialog was open, for instance through the automatic check. An id of 0 or less
                 // means that no account was chosen.
                 if (const int32_t id = ChooseAccount("Check Mail for Which Account?");
                     id > 0 && !qlGetMail::GetRunning())
                     StartGetMail(skein_.GetMessageTable(), id, false, this);
             })
        .EnabledIf(noGetSession);
    commands_
        .Add(Command::SendToMailBox,
             [this] {
                 if (qlSendMail::GetRunning())
                     return;
                 // With nothing to send the user is told in the status bar and not bothered with
                 // the choice of an account.
                 if (!HasMailToSend(skein_.GetMessageTable())) {
                     SetStatusPane1StringColor(qlSendMail::kNoMailToSend, GetSessionWarningColour());
                     return;
                 }
                 if (const int32_t id = ChooseAccount("Send Mail to Which Account?"); id > 0)
                     StartSendMail(skein_.GetMessageTable(), id, this);
             })
        .EnabledIf(noSendSession);
    // No account is picked here, so -1 goes in place of an account id.
    commands_.Add(Command::SendMail, [this] { StartSendMail(skein_.GetMessageTable(), -1, this); })
        .EnabledIf(noSendSession);
    commands_.Add(Command::PendingHeaders, this, &TSkeinSDIFrame::CmPendingHeaders).EnabledIf([] {
        return TViewHeaderList::GetOpen() == nullptr;
    });
    commands_.Add(Command::Finger, this, &TSkeinSDIFrame::CmFinger);
    commands_.Add(Command::StopMailCheck, [] { StopMailCheck(); }).EnabledIf([] {
        return qlGetMail::GetRunning() != nullptr;
    });
    commands_.Add(Command::StopMailSend, [] { StopMailSend(); }).EnabledIf([] {
        return qlSendMail::GetRunning() != nullptr;
    });
    commands_.Add(Command::StopAll, this, &TSkeinSDIFrame::CmStopAll).EnabledIf([] {
        return qlGetMail::GetRunning() != nullptr || qlSendMail::GetRunning() != nullptr;
    });
}

void TSkeinSDIFrame::AddSetupCommands()
{
    commands_.Add(Command::AddressBook, [this] {
        RunSetupAddressBook(TAddressTables{skein_.GetAddressTable(), skein_.GetGroupTable()});
    });
    commands_.Add(Command::Preferences, this, &TSkeinSDIFrame::CmPreferences);
    commands_.Add(Command::PrimaryAccount, [this] { RunAccountPrimaryDialog(this); });
    commands_.Add(Command::ExtraAccounts, [this] { RunAccountListDialog(this); });
    commands_.Add(Command::Signatures, [this] {
        TSigTableSource source(SignatureTable());
        RunSignatureListDialog(this, source);
    });
    commands_.Add(Command::Templates, [this] { ManageMessageTemplates(this); });
    commands_.Add(Command::NewMessageWizard, this, &TSkeinSDIFrame::CmNewMessageWizard);
    commands_.Add(Command::InternetSetupWizard, this, &TSkeinSDIFrame::CmInternetSetup);
    commands_.Add(Command::NewMailRules, [this] { RunRuleManager(this, kNewMailRulesKind); });
    commands_.Add(Command::HighlightRules, [this] { RunRuleManager(this, kHighlightRulesKind); });
    commands_.Add(Command::SpamWizard, [this] { RunSpamWizard(this); });
    commands_.Add(Command::SpamSentry, [this] {
        const bool wasOn = TQuilletConfig::GetInt("Spam", "On", 0) != 0;
        RunSpamDialog(this);
        // The cabinets reload when the switch really changed: going from 0 to 1 notifies them,
        // while leaving it as it was does not.
        if (wasOn != (TQuilletConfig::GetInt("Spam", "On", 0) != 0))
            TDBWin::NotifyChange(Notice::CabinetsReloaded, Audience::Cabinets, 0);
    });
    commands_.Add(Command::PrintSetup, [this] { RunPrintSetup(this); }).EnabledIf(&IsPrinterUsable);
    commands_.Add(Command::PageSetup, [this] { RunPageSetup(this); });
    commands_.Add(Command::ShowUrlList, [this] { RunUrlListDialog(this, BuildDataFilePath(TURLTable::kFileName)); });
    // These helpers add further commands to the same table and keep this file free of their
    // handlers.
    AddStoreCommands(commands_, *this, skein_);
    AddImportCommands(commands_, *this, skein_);
    AddHelpCommands(commands_, *this, skein_);
}

// True means the caller must stop, and that holds whenever the list is open: if the user wants to
// keep it, and also if it is about to close. False means no list is open and the command may go
// on. With ask set to false the list is closed without a question, and the question text is not
// used.
bool TSkeinSDIFrame::PendingHeadersStayOpen(std::string_view question, bool ask)
{
    TViewHeaderList* pending = TViewHeaderList::GetOpen();
    if (!pending)
        return false;
    if (ask && !AskYesNo(question, kRetrieveCaption))
        return true;
    // The window closes in a later turn; the command that asked waits for the next one.
    QTimer::singleShot(0, pending, &QWidget::close);
    return true;
}

void TSkeinSDIFrame::CmCheckMail()
{
    // Mail is not fetched while the list of headers left on the server is open.
    if (PendingHeadersStayOpen(kCloseBeforeMessages, !GetCommandLineArgs().closePending))
        return;
    if (qlGetMail::GetRunning())
        return;
    // The command line's send flag goes along with the check, so a start that asks for both needs
    // one command.
    CheckMail(skein_.GetMessageTable(), GetCommandLineArgs().send, this);
    RequestCommandUpdate();
}

void TSkeinSDIFrame::CmGetMailHeaders()
{
    if (PendingHeadersStayOpen(kCloseBeforeHeaders, true) || qlGetMail::GetRunning())
        return;
    // The true asks for headers; the same call in CheckMailBox passes false to fetch the messages.
    // No account is chosen, hence the -1.
    StartGetMail(skein_.GetMessageTable(), -1, true, this);
    RequestCommandUpdate();
}

void TSkeinSDIFrame::CmPendingHeaders()
{
    // The list can't be opened during a fetch, just as a fetch can't start while the list is open.
    if (qlGetMail::GetRunning()) {
        ShowInformation("Message Scan/Retrieve in progress.\r\nThis must be finished before message headers\r\n"
                        "can be viewed.",
                        "View Message Headers");
        return;
    }
    // There is one such window at most; a second request brings the open one to the front.
    if (TViewHeaderList* open = TViewHeaderList::GetOpen()) {
        open->raise();
        return;
    }
    auto* window = new TViewHeaderList(this, TViewHeaderList::kTitle);
    window->show();
    window->raise();
    RequestCommandUpdate();
}

void TSkeinSDIFrame::CmFinger()
{
    TTextPrompt prompt;
    prompt.caption = "Finger Server";
    prompt.label = "Enter domain";
    // The last target is offered again. It is stored after the prompt is confirmed, so a cancel
    // keeps the old one.
    prompt.initial = TQuilletConfig::GetString(kLastEntry, "finger");
    prompt.maxLength = kLongestFingerTarget;
    const std::optional<std::string> target = GetPrompter().AskText(prompt);
    if (!target)
        return;
    TQuilletConfig::WriteString(kLastEntry, "finger", *target);
    // The frame is passed as the parent, and no pointer to the new window is kept here.
    new fingerChild(this, *target);
}

int32_t TSkeinSDIFrame::ChooseAccount(std::string_view caption)
{
    // The choice is offered from the file, so that changes not yet saved are saved first.
    TAccountTable& shared = GetAccountTable();
    // If the save fails the file is out of date, so no choice is offered and -1 is returned.
    // Callers treat values of 0 or less as no account.
    if (shared.IsModified() && !shared.Save())
        return -1;
    // The dialog works on a copy loaded from the file and leaves the shared table alone.
    TAccountTable accounts;
    accounts.Load();
    return ChooseListEntry(caption, accounts);
}

void TSkeinSDIFrame::CmStopAll()
{
    if (!AskYesNo("Really Cancel all online operations", "Stop All"))
        return;
    StopAllSessions();
    RequestCommandUpdate();
}

void TSkeinSDIFrame::CmPreferences()
{
    // Read before the dialog changes it, so that the cabinets are reloaded when this setting
    // differs afterwards and not on each OK.
    const int showAll = TQuilletConfig::GetInt("Config", "FCShowAll", 0);
    if (RunConfigurationDialog(this)) {
        BroadcastPreferenceUpdates();
        if (showAll != TQuilletConfig::GetInt("Config", "FCShowAll", 0))
            TDBWin::NotifyChange(Notice::CabinetsReloaded, Audience::Cabinets, 0);
    }
    // Runs after a cancel too: a frame that was hidden while the preferences were open is shown in
    // either case.
    if (!isVisible())
        show();
}

void TSkeinSDIFrame::CmNewMessageWizard()
{
    constexpr std::string_view kCaption = "New Message Navigator";
    TNewMailWizard wizard;
    wizard.sendNow = TQuilletConfig::GetInt(kLastEntry, "AutoSend", 0) != 0;
    wizard.signatureChoice = TNewMailWizard::kFirstSignature;
    // The wizard calls this for its address page. The entries are the choice as the picker
    // understands it, the addresses what the message is sent to. A cancelled picker returns false
    // and leaves both strings as they were.
    wizard.chooseAddress = [this](std::string& entries, std::string& addresses) {
        TAddressTables tables{skein_.GetAddressTable(), skein_.GetGroupTable()};
        TQuilMessAddress field;
        field.SetEntries(entries);
        if (RunRecipientPicker(tables, field) != 1)
            return false;
        entries = field.GetEntries();
        ResolveRecipientList(tables, entries, addresses, false);
        // Addresses typed on the picker's page count as much as those chosen from the book.
        if (const std::string typed(Trim(field.GetLiteral())); !typed.empty())
            addresses = addresses.empty() ? typed : Concat(addresses, ", ", typed);
        return true;
    };
    if (!RunNewMessageWizard(wizard, this))
        return;
    const std::string to(Trim(wizard.to));
    const std::string entries(Trim(wizard.toEntries));
    const TAccountUser& account = GetCurrentAccount().user;
    TQuilMessage message;
    message.Clear();
    message.SetTo(to);
    // Set when the picker was used; an address typed straight into the wizard has no entries.
    if (!entries.empty())
        message.SetToEntries(entries);
    message.SetHeaderValue("Subject", wizard.subject);
    message.SetHeaderValue("From", account.emailAddress);
    message.SetSentTime(TTime::Now());
    if (const std::string_view replyTo = TrimRight(account.replyTo, " \t"); !replyTo.empty())
        message.SetHeaderValue("Reply-To", replyTo);
    message.SetHeaderValue("X-Mailer", TQuilletConfig::GetMailerName());
    std::string signature;
    if (wizard.signatureChoice != TNewMailWizard::kNoSignature) {
        // Its text macros are expanded for the current account, as the editor expands them for its own.
        const int32_t id = wizard.signatureChoice == TNewMailWizard::kFirstSignature ? 1 : 2;
        signature = GetSignatureText(id, -1);
    }
    // The body ends up with plain line feeds: "Hello" and the signature "Ann" become
    // "Hello\r\nAnn" and then "Hello\nAnn". Without a signature a single line feed remains at the
    // end.
    std::string body = wizard.body + "\r\n" + signature;
    std::erase(body, '\r');
    message.SetBodyString(body);
    // Type and cabinet together make this a message waiting in the out box, and both must be set
    // before it is appended.
    message.Properties().type = TMessProperties::kOutgoing;
    message.Properties().cabinetCode = std::string(kOutBoxCode);
    int32_t record = -1;
    try {
        record = skein_.GetMessageTable().AppendMessage(message, true);
    } catch (const std::exception&) {
        // An exception and a record number below 1 are the same failure to the user, and end in
        // one message below.
        record = -1;
    }
    if (record < 1) {
        ShowMessage("There was an error adding the message", kCaption);
        return;
    }
    ShowInformation("Message Created", kCaption);
    // The message is in the table by now, so the send session can find it.
    if (wizard.sendNow)
        StartSendMail(skein_.GetMessageTable(), -1, this);
}

void TSkeinSDIFrame::CmInternetSetup()
{
    // A reference to the live account: it stays untouched until the wizard is finished, and is
    // then changed in place and saved.
    TAccountUser& account = GetCurrentAccount().user;
    TInternetSetupWizard wizard;
    ExchangeWizardFields(account, wizard, true);
    if (!TInternetSetupWizard::Execute(wizard, this))
        return;
    ExchangeWizardFields(account, wizard, false);
    GetAccountTable().Save();
}

void TSkeinSDIFrame::ToggleSetting(const char* section, const char* key)
{
    // A missing setting counts as off, so the first toggle writes 1. Any value other than 0 counts
    // as on and becomes 0.
    TQuilletConfig::WriteInt(section, key, TQuilletConfig::GetInt(section, key, 0) != 0 ? 0 : 1);
}

void TSkeinSDIFrame::ToggleStatusBar()
{
    // The test asks whether the bar itself was hidden, which also gives the right answer while the
    // whole frame is out of sight; isVisible would be false then.
    statusBar()->setVisible(!!statusBar()->isHidden());
    RequestCommandUpdate();
}

void TSkeinSDIFrame::ActOnCommandLine()
{
    const TCommandLineArgs& args = GetCommandLineArgs();
    const bool check = args.check;
    const bool send = args.send;
    const bool newMessage = args.newMessage;
    // The work waits for the event loop, so that start-up is over before a command runs. The flags
    // are copied, as the handler outlives this call.
    QTimer::singleShot(0, this, [check, send, newMessage, this] {
        // A check takes precedence over a send because CmCheckMail passes the send flag on itself.
        // A new message is opened in addition to either.
        if (check)
            DispatchCommand(Command::CheckMail, this);
        else if (send)
            DispatchCommand(Command::SendMail, this);
        if (newMessage)
            DispatchCommand(Command::NewEMail, this);
        // The sessions end the program themselves when they finish; without one, nothing is left to wait for.
        if (!HasOpenWindows())
            EndProgramIfAsked();
    });
}

void TSkeinSDIFrame::Display()
{
    // Showing a minimised window does not restore it, so that is done first.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TSkeinSDIFrame::StartNewMailFlash()
{
    // Starting a running timer would begin its interval again; with mail arriving often the next
    // tick would keep moving away.
    if (!flashTimer_.isActive())
        flashTimer_.start();
    RequestCommandUpdate();
}

void TSkeinSDIFrame::StopNewMailFlash()
{
    flashTimer_.stop();
    // The ticks toggle the icon, so the flash may stop while the other picture is showing.
    taskBarIcon_->RestoreIcon();
    RequestCommandUpdate();
}

void TSkeinSDIFrame::MailCheckDue()
{
    // An open list of pending headers is closed, and the check waits for the next time.
    if (PendingHeadersStayOpen({}, false))
        return;
    // The due check takes the same way as the menu command, including the tests in CmCheckMail for
    // a running session.
    DispatchCommand(Command::CheckMail, this);
}

void TSkeinSDIFrame::FocusPane(int index)
{
    // An index without a pane is ignored, so a key for a missing pane does nothing.
    if (GetSplitWindow().GetPaneClient(index))
        GetSplitWindow().ActivatePaneAt(index);
}

void TSkeinSDIFrame::FocusNextPane(int step)
{
    const int count = GetSplitWindow().GetPaneCount();
    const int active = GetSplitWindow().GetActivePaneIndex();
    if (active < 0 || count == 0)
        return;
    // Adding the count keeps the sum from going below zero, where % would give a negative index.
    // Of three panes, one step back from 0 is (0 - 1 + 3) % 3 = 2, and one step on from 2 is 6 % 3
    // = 0.
    FocusPane((active + step + count) % count);
}

// The questions come in turn, and the first refusal ends them. A mail check that was stopped
// before a later refusal stays stopped, although the frame remains open.
bool TSkeinSDIFrame::CanClose()
{
    // A running session asks whether to stop, and ends when the user agrees.
    if (qlGetMail::GetRunning() && !StopMailCheck())
        return false;
    if (qlSendMail::GetRunning() && !StopMailSend())
        return false;
    return CanCloseOpenWindows();
}

void TSkeinSDIFrame::CloseAfterQuery()
{
    // For callers that have asked already: the flag makes closeEvent skip CanClose, so the user
    // isn't asked twice.
    closeQueried_ = true;
    close();
}

void TSkeinSDIFrame::closeEvent(QCloseEvent* event)
{
    if (!closed_ && !closeQueried_ && !CanClose()) {
        // Ignoring the event keeps the window open. Nothing has been saved or closed up to here.
        event->ignore();
        return;
    }
    // Consent has been given by now, so the other windows close before the frame stores its own
    // state.
    CloseOpenWindows();
    TQuilletConfig::WriteInt("Show", "StatusBar", statusBar()->isHidden() ? 0 : 1);
    // Saves the pane settings and the placement. It has its own guard, so a repeated close event
    // does not write them again.
    RunCleanup();
    // The frame has run the browse window's cleanup itself, just above.
    QMainWindow::closeEvent(event); // NOLINT(bugprone-parent-virtual-call)
    // Closed is emitted once, though Qt may deliver more than one close event. Once the flag is
    // set, later events also skip the questions above.
    if (event->isAccepted() && !closed_) {
        closed_ = true;
        Q_EMIT Closed();
    }
}

void TSkeinSDIFrame::changeEvent(QEvent* event)
{
    // Looking at the window is enough to end the flash. A minimised frame is left out, because the
    // user can't see the new mail there.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isMinimized() && IsFlashing())
        StopNewMailFlash();
    // Mail that arrives while the frame is minimised is painted once, when it comes back.
    if (event->type() == QEvent::WindowStateChange)
        if (QWidget* panes = centralWidget())
            panes->setUpdatesEnabled(!isMinimized());
    QMainWindow::changeEvent(event);
}

} // namespace quillet
