#pragma once

#include "online/client_service.h"
#include "store/account.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// The status-bar pane that a session reports in.
enum class TSessionPane { Receive = 0, Send = 1 };

/// What a session window shares: it serves its accounts one after another through a server module, gathers the
/// errors that the servers report and ends by showing them. The window around it follows its signals; nothing here
/// touches a widget.
class qlClientMail : public QObject, public TClientServiceBase {
    Q_OBJECT

public:
    static constexpr std::string_view kWarningRule = "----------------------------------------";
    /// How often a stopping server is asked whether it has ended.
    static constexpr int kStopPollMs = 100;

    /// `accountId` -1 serves every account that checks mail, the current one first.
    explicit qlClientMail(int32_t accountId, QObject* parent = nullptr);
    ~qlClientMail() override;

    /// Starts the first account.
    virtual void SetupWindow();
    /// Ends the session and lets go of the server; the window calls it as it closes.
    virtual void CleanupWindow();

    TAccount GetCurrentAccount() const;
    const std::vector<int32_t>& GetAccountIds() const { return accountIds_; }
    const std::string& GetVerb() const { return verb_; }
    const std::string& GetProtocol() const { return protocol_; }
    TSessionPane GetStatusPane() const { return pane_; }
    const std::string& GetWarningsText() const { return warnings_; }
    bool IsEnding() const { return ending_; }
    bool WarningShown() const { return warningShown_; }

    virtual void SetStatusText(const std::string& text);
    virtual void ShowWarning(const std::string& text);
    virtual void LogError(const std::string& text);
    /// The frame's stop commands.
    void Cancel();
    /// Whether the window may close: at once while ending, else when the user agrees.
    bool CanClose();
    virtual void EndSession();

    // The server's reports.
    void StatusLine(const std::string& text) override { SetStatusText(text); }
    void Warning(const std::string& text) override { ShowWarning(text); }
    void ErrorLine(const std::string& text) override { LogError(text); }
    bool Finished() override;
    void StatusText(const std::string& text) override { SetStatusText(text); }
    bool InitServer() override;
    bool OnDialFailure(int code, const std::string& text) override;

Q_SIGNALS:
    void StatusShown(TSessionPane pane, const std::string& text, bool warning);
    void LogLineAdded(const std::string& text);
    /// The session has ended with these warnings; the window shows them.
    void WarningsReady(const std::string& title, const std::string& text);
    /// The window is to close.
    void CloseRequested();

protected:
    /// Names the module; the base part reports and readies the account. False ends the session.
    bool LoadServer() override;
    /// What a session does with the loaded server before it starts; false ends the session.
    virtual bool PrepareServer() { return true; }
    /// The account at the current index has ended.
    void OnServerFinished();
    void OnAllAccountsDone() { EndSession(); }
    void AddLogLine(const std::string& text) { Q_EMIT LogLineAdded(text); }
    /// Writes the current account into the server.
    void WriteAccountSettings(TMailServerBase& server) const;
    /// Runs `work` in a later turn of the event loop, unless the session has gone by then.
    void Post(std::function<void()> work);
    /// Serves that one account: the one with the id when the session's table has it, else the current one.
    void ServeOneAccount(int32_t accountId);

    std::string protocol_;
    std::string verb_;
    TSessionPane pane_ = TSessionPane::Receive;

private:
    void StartServer();
    void OnStopTimer();

    bool warningShown_ = false;
    bool ending_ = false;
    bool finishPosted_ = false;
    TAccountTable accounts_;
    std::vector<int32_t> accountIds_;
    int index_ = 0;
    QTimer stopTimer_;
    std::string warnings_;
};

/// The accounts a session serves: the one with that id when the table has it, else every account that checks mail,
/// the current one first.
std::vector<int32_t> ChooseSessionAccounts(const TAccountTable& table, int32_t accountId);

} // namespace quillet
