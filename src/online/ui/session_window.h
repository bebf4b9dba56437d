#pragma once

#include "online/client_mail.h"

#include <QMainWindow>

#include <memory>

class QListWidget;
class QPlainTextEdit;

namespace quillet {

/// The colour of a session's warnings in the status bar and the log: a deep red, or a light one on a dark palette.
QColor GetSessionWarningColour();

/// The window of a session: a log list that the session fills, seen only when Config/ShowLogWin asks for it. It
/// routes the session's status lines to the main status bar and closes itself, with the session, at its end.
class TSessionWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kLogControlId = 100;

    TSessionWindow(std::unique_ptr<qlClientMail> session, QWidget* parent = nullptr);
    ~TSessionWindow() override;

    qlClientMail& Session() { return *session_; }
    QListWidget& Log() { return *log_; }
    /// Starts the session, and shows the window when the settings ask for it.
    void Start();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowStatus(TSessionPane pane, const std::string& text, bool warning);

    std::unique_ptr<qlClientMail> session_;
    QListWidget* log_;
};

/// The warnings that the servers of a session reported, in a window of their own that does not wait for the user.
class TWarningsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTextControlId = 100;

    TWarningsWindow(const std::string& title, const std::string& text, QWidget* parent = nullptr);
    QPlainTextEdit& Text() { return *text_; }

private:
    QPlainTextEdit* text_;
};

/// The warnings windows that are open now.
std::vector<TWarningsWindow*> GetWarningsWindows();

} // namespace quillet
