#pragma once

#include "online/client_service.h"

#include <QMainWindow>

#include <string>
#include <string_view>

class QListWidget;

namespace quillet {

/// Asks a finger server about a user at a host, or about the host, and lists the answer line by line. The window
/// stays open with the answer after the server has finished.
class fingerChild : public QMainWindow, public TClientServiceBase {
    Q_OBJECT

public:
    static constexpr int kLogControlId = 100;

    /// `target` is "user@host" or "host"; the window shows itself and starts asking.
    fingerChild(QWidget* parent, std::string_view target);
    ~fingerChild() override;

    const std::string& GetHost() const { return host_; }
    const std::string& GetUser() const { return user_; }
    QListWidget& Log() { return *log_; }
    bool IsEnding() const { return ending_; }

    // The server's reports.
    void StatusLine(const std::string& text) override;
    void Warning(const std::string& text) override;
    void ErrorLine(const std::string& text) override;
    bool Finished() override;
    bool OnDialFailure(int code, const std::string& text) override;
    bool InitServer() override;
    bool LoadServer() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetupWindow();
    void OnFinishedReport();
    void Append(const std::string& text);
    void Cleanup();

    QListWidget* log_;
    std::string host_;
    std::string user_;
    bool warningShown_ = false;
    bool ending_ = false;
    bool finishPosted_ = false;
    bool cleanedUp_ = false;
};

} // namespace quillet
