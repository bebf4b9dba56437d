#include "shell/startup_hooks.h"

#include "addrbook/address_table.h"
#include "addrbook/recipients.h"
#include "msgwin/mm_player.h"
#include "online/get_mail.h"
#include "online/send_mail.h"
#include "online/ui/session_commands.h"
#include "rules/rule_actions.h"
#include "services/ui/command_table.h"
#include "shell/frame.h"
#include "shell/help_window.h"
#include "shell/task_bar_icon.h"
#include "store/account.h"
#include "store/command_line_args.h"
#include "store/skein.h"
#include "store/ui/print_mess.h"

#include <QCoreApplication>
#include <QTimer>

namespace quillet {

bool EndProgramIfAsked()
{
    if (!GetCommandLineArgs().exit || qlGetMail::GetRunning() || qlSendMail::GetRunning())
        return false;
    // The work the command line asked for is done: the program ends as its own close does, asking nobody.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (qlGetMail::GetRunning() || qlSendMail::GetRunning())
            return;
        if (TSkeinSDIFrame* frame = TSkeinSDIFrame::Instance())
            frame->CloseAfterQuery();
        else
            QCoreApplication::quit();
    });
    return true;
}

void ConnectStartupHooks(TSkein& skein)
{
    // Help buttons, F1 and the Help menu open the help window on their topic.
    InstallHelpWindow();
    // The tables are looked up at each use: maintenance closes them and opens them again.
    const auto tables = [&skein] { return TAddressTables{skein.GetAddressTable(), skein.GetGroupTable()}; };
    InstallAddressResolver(tables);
    TPrintMess::SetRecipientLister([tables](const TQuilMessage& message) {
        TAddressTables open = tables();
        std::vector<std::string> recipients;
        ResolveRecipientsToArray(open, message.To(), recipients, false);
        return recipients;
    });
    SetRulePrinter([](const TQuilMessage& message) { PrintMessages({&message}, kAutoPrintTitle, false); });
    // Loading the accounts moves a password kept in the old settings into the protected account file.
    GetAccountTable().Load();

    TSessionHooks hooks;
    hooks.takeSendRequest = [] {
        TCommandLineArgs& args = GetCommandLineArgs();
        const bool send = args.send;
        args.send = false;
        return send;
    };
    hooks.endOfSessions = [] { EndProgramIfAsked(); };
    hooks.openPendingHeaders = [] {
        if (TSkeinSDIFrame* frame = TSkeinSDIFrame::Instance())
            QTimer::singleShot(0, frame, [frame] { DispatchCommand(Command::PendingHeaders, frame); });
    };
    hooks.toggleFrameIcon = [] {
        if (TSkeinSDIFrame* frame = TSkeinSDIFrame::Instance())
            frame->GetTaskBarIcon().ToggleIcon();
    };
    hooks.restoreFrameIcon = [] {
        if (TSkeinSDIFrame* frame = TSkeinSDIFrame::Instance())
            frame->GetTaskBarIcon().RestoreIcon();
    };
    hooks.playSound = [](const std::string& file) { return PlayNewMailSoundFile(file); };
    SetSessionHooks(std::move(hooks));
}

} // namespace quillet
