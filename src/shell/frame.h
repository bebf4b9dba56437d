#pragma once

#include "online/mail_check_timer.h"
#include "shell/browse_child.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>
#include <string_view>

class QStatusBar;
class QSystemTrayIcon;

namespace quillet {

class TSkein;
class TTaskBarIcon;

/// The program's main window: the cabinets, the message list and the current message beside each other, with the
/// main menu, the tool bars, the status bar, the mail-check timer, the new-mail flash and the tray icon.
class TSkeinSDIFrame : public TFCBrowseChild {
    Q_OBJECT

public:
    /// The panes of the split window, in order.
    enum Pane { CabinetPane = 0, MessageListPane = 1, MessagePane = 2 };
    static constexpr int kFlashTickMs = 500;

    explicit TSkeinSDIFrame(TSkein& skein);
    ~TSkeinSDIFrame() override;

    /// Null while there is none.
    static TSkeinSDIFrame* Instance();

    /// Runs what the request of the command line asks for: check or send mail, a new message, and the end of the
    /// program once that is done when it asks for it.
    void ActOnCommandLine();
    /// Brings the frame to the front: restored when minimised, shown when hidden.
    void Display();
    /// Asks for attention until the frame is activated, and offers the two new-mail commands meanwhile.
    void StartNewMailFlash();
    void StopNewMailFlash();
    bool IsFlashing() const { return flashTimer_.isActive(); }
    bool IsAutoCheckOn() const { return autoCheck_.IsOn(); }
    int GetMailCheckCountdown() const { return autoCheck_.GetCountdown(); }
    TTaskBarIcon& GetTaskBarIcon() const { return *taskBarIcon_; }
    /// Shows or hides the status bar, and remembers it when the program ends.
    void ToggleStatusBar();
    /// Asks every open window and then the frame itself; nothing closes here.
    bool CanClose();
    /// Closes the frame without asking again, after `CanClose` has agreed.
    void CloseAfterQuery();

Q_SIGNALS:
    /// The frame has closed; its places are saved.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void BuildToolBars() override;

private:
    void BuildMenus();
    void BuildStatusBar();
    void AddCommands();
    void MailCheckDue();
    void FocusPane(int index);
    void FocusNextPane(int step);
    void ToggleSetting(const char* section, const char* key);
    void AddMailCommands();
    void AddSetupCommands();
    void CmCheckMail();
    void CmGetMailHeaders();
    void CmPendingHeaders();
    void CmFinger();
    /// Asks the pending-headers window to close before mail is fetched; true while it is still open.
    bool PendingHeadersStayOpen(std::string_view question, bool ask);
    void CmStopAll();
    /// The id of the account that the user picks from "acc.dat"; -1 when none was chosen.
    int32_t ChooseAccount(std::string_view caption);
    void CmPreferences();
    void CmInternetSetup();
    void CmNewMessageWizard();

    TSkein& skein_;
    std::unique_ptr<TTaskBarIcon> taskBarIcon_;
    TMailCheckTimer autoCheck_{[this] { MailCheckDue(); }};
    QTimer flashTimer_;
    bool closed_ = false;
    bool closeQueried_ = false;
};

} // namespace quillet
