/*
 * Registers the about box and the support request with the command table, and builds that request
 * by filling the message of a new mail editor before show is called on its window.
 */
#include "shell/frame_commands_help.h"

#include "msgwin/edit_frame.h"
#include "msgwin/mail_edit_dlg.h"
#include "shell/about_dialog.h"
#include "shell/sys_info.h"
#include "store/account.h"
#include "store/quil_message.h"

namespace quillet {

TEMailEditDlg* OpenSupportRequest(QWidget& frame, TSkein& skein)
{
    skeinChild* child = nullptr;
    TEMailEditDlg* editor = CreateMailEditWindow(&frame, &child);
    editor->SetupMessage(-1, -1, 0, false);
    TQuilMessage& message = editor->Message();
    message.SetTo(GetSupportAddress());
    message.SetHeaderValue("Subject", kSupportSubject);
    message.SetBodyString(BuildSystemInfoReport(skein, GetAccountTable()));
    editor->SetPlainText();
    child->show();
    child->raise();
    child->activateWindow();
    return editor;
}

// Both handlers keep a reference to the frame, and the second one also to the skein, so these must
// outlive the commands in the table.
void AddHelpCommands(TCommandTable& commands, QWidget& frame, TSkein& skein)
{
    commands.Add(Command::HelpAbout, [&frame] { RunAboutDialog(&frame); });
    commands.Add(Command::SendSupportRequest, [&frame, &skein] { OpenSupportRequest(frame, skein); });
}

} // namespace quillet
