/*
 * Hosts a mail session in a window that owns it, turning its signals into log lines, status bar
 * texts and warnings windows. Start shows the window only if the configuration asks for it, so a
 * session often runs behind a hidden log. A close first asks the session and then cleans it up,
 * and the deletion that follows destroys the session with the window. Warnings windows are
 * independent of this and are tracked through guarded pointers.
 */
#include "online/ui/session_window.h"

#include "fhtool/ui/status_panes.h"
#include "online/ui/session_commands.h"
#include "platform/qt_text.h"
#include "services/config.h"
#include "services/ui/command_actions.h"
#include "services/ui/control_id.h"
#include "services/ui/fonts.h"
#include "services/ui/icons.h"
#include "services/ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace quillet {
namespace {

// A QPointer turns null when its window is destroyed, so closed windows need not report here;
// GetWarningsWindows skips the null ones.
std::vector<QPointer<TWarningsWindow>>& OpenWarnings()
{
    static std::vector<QPointer<TWarningsWindow>> windows;
    return windows;
}

} // namespace

QColor GetSessionWarningColour()
{
    // A red that stands out from the background, whichever way round the palette is.
    return IsDarkPalette() ? QColor(0xFF, 0x6E, 0x6E) : QColor(0xB0, 0x00, 0x20);
}

TSessionWindow::TSessionWindow(std::unique_ptr<qlClientMail> session, QWidget* parent)
    : QMainWindow(parent, Qt::Window), session_(std::move(session)), log_(new QListWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("sessionWindow");
    setWindowTitle(ToQ(session_->GetVerb() + " Mail"));
    log_->setObjectName("log");
    SetControlId(*log_, kLogControlId);
    log_->setFont(GetListFont());
    log_->setUniformItemSizes(true);
    // A log to follow, not a list to choose from.
    log_->setSelectionMode(QAbstractItemView::NoSelection);
    log_->setFocusPolicy(Qt::NoFocus);
    log_->setSpacing(1);
    setCentralWidget(log_);
    resize(480, 240);

    // All connections are made before Start sets the session up, so its first reports already
    // reach the log.
    connect(session_.get(), &qlClientMail::StatusShown, this, &TSessionWindow::ShowStatus);
    connect(session_.get(), &qlClientMail::LogLineAdded, this,
            [this](const std::string& text) { log_->addItem(ToQ(text)); });
    connect(session_.get(), &qlClientMail::WarningsReady, this,
            [this](const std::string& title, const std::string& text) {
                // The parent is the main window, not this one, so the warnings stay on screen
                // after the session window has closed and been deleted.
                auto* warnings = new TWarningsWindow(title, text, GetMainWindow());
                warnings->show();
                warnings->raise();
            });
    // Closing is queued, so that the session never goes from inside its own report.
    connect(session_.get(), &qlClientMail::CloseRequested, this, &QWidget::close, Qt::QueuedConnection);
}

TSessionWindow::~TSessionWindow()
{
    // Also covers a window deleted without a close. After an ordinary close this is the second
    // call for the same session, so CleanupWindow has to tolerate being repeated.
    if (session_)
        session_->CleanupWindow();
}

void TSessionWindow::Start()
{
    // The window comes up before the session starts, so a visible log shows the session from its
    // first line. When it stays hidden, the status bar still gets each status text.
    if (TQuilletConfig::GetInt("Config", "ShowLogWin", 0) != 0)
        show();
    session_->SetupWindow();
}

void TSessionWindow::ShowStatus(TSessionPane pane, const std::string& text, bool warning)
{
    // Only ordinary status lines toggle the icon; warnings leave it as it is.
    if (!warning && GetSessionHooks().toggleFrameIcon)
        GetSessionHooks().toggleFrameIcon();
    log_->addItem(ToQ(text));
    if (warning)
        log_->item(log_->count() - 1)->setForeground(GetSessionWarningColour());
    // A hidden log is laid out only when it is shown, not once for every message.
    if (log_->isVisible())
        log_->scrollToBottom();
    // Send texts go to pane 1 and the others to pane 0, so a receive and a send session running
    // together do not overwrite each other.
    if (pane == TSessionPane::Send)
        warning ? SetStatusPane1StringColor(text, GetSessionWarningColour()) : SetStatusPane1String(text);
    else
        warning ? SetStatusPane0StringColor(text, GetSessionWarningColour()) : SetStatusPane0String(text);
}

void TSessionWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Makes up for the scrolling that ShowStatus leaves out while the log is hidden.
    log_->scrollToBottom();
}

void TSessionWindow::closeEvent(QCloseEvent* event)
{
    // A refusal keeps both the window and the running session; nothing has been cleaned up at this
    // point.
    if (!session_->CanClose()) {
        event->ignore();
        return;
    }
    // The clean-up comes before the command update, so that the commands are judged by the state
    // after the session.
    session_->CleanupWindow();
    // The stop commands end with the session, and the check and send commands come back.
    RequestCommandUpdate();
    if (GetSessionHooks().restoreFrameIcon)
        GetSessionHooks().restoreFrameIcon();
    event->accept();
}

TWarningsWindow::TWarningsWindow(const std::string& title, const std::string& text, QWidget* parent)
    : QWidget(parent, Qt::Window), text_(new QPlainTextEdit(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("warningsWindow");
    setWindowTitle(ToQ(title));
    text_->setObjectName("warnings");
    SetControlId(*text_, kTextControlId);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->document()->setDocumentMargin(8);
    // The servers' lines end in CR LF.
    QString shown = ToQ(text);
    // With the carriage returns removed, "a", CR, LF, "b" becomes two lines parted by a single
    // line feed.
    shown.remove(QChar('\r'));
    text_->setPlainText(shown);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    resize(520, 300);
    OpenWarnings().emplace_back(this);
}

std::vector<TWarningsWindow*> GetWarningsWindows()
{
    std::vector<TWarningsWindow*> open;
    for (const QPointer<TWarningsWindow>& window : OpenWarnings())
        if (window)
            open.push_back(window.data());
    return open;
}

} // namespace quillet
