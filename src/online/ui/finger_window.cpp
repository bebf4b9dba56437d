/*
 * Runs one finger query in a top-level window of its own and keeps the log readable afterwards.
 * The constructor splits the target and queues SetupWindow, which loads the server, gives it host
 * and user and connects; the server's reports come back through the overridden callbacks, which
 * write to the list. Teardown starts either in the queued finish report or in Cleanup, and ending_
 * records that it has begun.
 */
#include "online/ui/finger_window.h"

#include "fhtool/ui/open_windows.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/ui/control_id.h"
#include "services/ui/fonts.h"
#include "services/ui/main_window.h"
#include "store/account.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QTimer>

namespace quillet {

fingerChild::fingerChild(QWidget* parent, std::string_view target)
    : QMainWindow(parent, Qt::Window), log_(new QListWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("fingerWindow");
    setWindowTitle(ToQ(Concat("Finger : ", target)));
    log_->setObjectName("log");
    SetControlId(*log_, kLogControlId);
    log_->setUniformItemSizes(true);
    setCentralWidget(log_);
    resize(560, 320);
    host_ = std::string(target);
    // The split is at the first '@': "user@host@relay" gives the user "user" and the host
    // "host@relay". Without an '@' the whole target stays the host and user_ stays empty.
    if (const size_t at = target.find('@'); at != std::string_view::npos) {
        user_ = std::string(target.substr(0, at));
        host_ = std::string(target.substr(at + 1));
    }
    SetModuleFileName(kFingerModule);
    AddOpenWindow(this);
    show();
    // The server starts once the window stands, as a window's set-up follows its creation.
    QTimer::singleShot(0, this, &fingerChild::SetupWindow);
}

fingerChild::~fingerChild()
{
    Cleanup();
}

void fingerChild::SetupWindow()
{
    log_->setFont(GetListFont());
    if (!LoadServer()) {
        Append("Finger server load failed");
        return;
    }
    // Both values are written into the loaded server object, so they wait for LoadServer, and they
    // come before Connect so that the query starts with them.
    GetServer()->settings.receiveHost = host_;
    GetServer()->settings.loginUserName = user_;
    Connect();
}

bool fingerChild::LoadServer()
{
    const TAccount& account = GetAccountTable().GetCurrentAccount();
    SetCloseWhenFinished(account.conn.closeConnection);
    SetAskBeforeClosing(account.conn.askBeforeClosing);
    SetConnection(account.conn.connection);
    SetUserName(account.conn.dialUpUserName);
    SetPassword(account.conn.dialUpPassword);
    SetModuleFileName(kFingerModule);
    return TClientServiceBase::LoadServer();
}

bool fingerChild::InitServer()
{
    TMailServerBase* server = GetServer();
    if (!server)
        return false;
    if (server->Start())
        Append(Concat("Connecting to ", host_, " ..."));
    else
        Append("Finger server start failed");
    return false;
}

void fingerChild::Append(const std::string& text)
{
    log_->addItem(ToQ(text));
    log_->scrollToBottom();
}

void fingerChild::StatusLine(const std::string& text)
{
    if (!warningShown_)
        Append(text);
}

void fingerChild::Warning(const std::string& text)
{
    // The first warning shuts out later warnings and status lines, as the flag is not reset;
    // ErrorLine and "Finished" still get through.
    if (warningShown_)
        return;
    Append(text);
    warningShown_ = true;
}

void fingerChild::ErrorLine(const std::string& text)
{
    Append(text);
}

bool fingerChild::Finished()
{
    // The server is unloaded on the window's side, never from inside its own report.
    if (!finishPosted_) {
        finishPosted_ = true;
        QMetaObject::invokeMethod(this, &fingerChild::OnFinishedReport, Qt::QueuedConnection);
    }
    return true;
}

void fingerChild::OnFinishedReport()
{
    // Cleanup may have unloaded the server between the posting of this call and its arrival.
    if (ending_)
        return;
    Append("Finished");
    ending_ = true;
    UnloadServer();
    HangUp();
}

bool fingerChild::OnDialFailure(int code, const std::string& text)
{
    // Set before the base class handles the failure, so that status lines and warnings from here
    // on are dropped.
    warningShown_ = true;
    return TRASDialerMixIn::OnDialFailure(code, text);
}

void fingerChild::closeEvent(QCloseEvent* event)
{
    Cleanup();
    QMainWindow::closeEvent(event);
}

void fingerChild::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SetActiveChild(this);
    QMainWindow::changeEvent(event);
}

// Reached from closeEvent and again from the destructor, which covers a window deleted without
// being closed, for example by its parent. The list can still be written to there, because Qt
// deletes child widgets in the base class destructor.
void fingerChild::Cleanup()
{
    if (cleanedUp_)
        return;
    cleanedUp_ = true;
    if (IsServerRunning()) {
        Append("Finished");
        ending_ = true;
        UnloadServer();
        HangUp();
    }
    RemoveOpenWindow(this);
    if (GetActiveChild() == this)
        SetActiveChild(nullptr);
}

} // namespace quillet
