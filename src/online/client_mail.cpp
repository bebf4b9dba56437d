/*
 * Runs a mail session over a list of accounts, one server at a time. Starting a server loads it,
 * prepares it, writes the account's settings and starts it; its finish report leads to the next
 * account or to the end of the session. Steps that follow a report are posted to the event loop
 * rather than run inside it. The ending flag is the shared gate: once set, no further account
 * starts and status texts are dropped.
 */
#include "online/client_mail.h"

#include "platform/prompt.h"
#include "platform/text.h"
#include "services/config.h"

#include <QPointer>

namespace quillet {

std::vector<int32_t> ChooseSessionAccounts(const TAccountTable& table, int32_t accountId)
{
    // A known account is served alone, even when it is not marked for checking. Otherwise the
    // marked ones are taken with the current one first: 1, 2 and 3 with 2 current give 2, 1, 3.
    if (accountId >= 0 && table.Find(accountId))
        return {accountId};
    std::vector<int32_t> ids;
    for (const TAccount& account : table) {
        if (!account.user.checkMail)
            continue;
        if (account.GetID() == table.GetCurrentAccountId())
            ids.insert(ids.begin(), account.GetID());
        else
            ids.push_back(account.GetID());
    }
    return ids;
}

qlClientMail::qlClientMail(int32_t accountId, QObject* parent) : QObject(parent)
{
    TAccountTable& shared = GetAccountTable();
    shared.GetCurrentAccount();
    // Changes in the shared table are saved before the session loads its own, so that the load can
    // find them.
    if (shared.IsModified())
        shared.Save();
    accounts_.Load();
    accounts_.SetCurrentAccountId(shared.GetCurrentAccountId());
    accountIds_ = ChooseSessionAccounts(shared, accountId);
    stopTimer_.setInterval(kStopPollMs);
    connect(&stopTimer_, &QTimer::timeout, this, &qlClientMail::OnStopTimer);
}

qlClientMail::~qlClientMail()
{
    stopTimer_.stop();
    UnloadServer();
}

void qlClientMail::Post(std::function<void()> work)
{
    // The queued call runs once control is back in the event loop. Qt drops it if this object is
    // destroyed first, so the work may capture this object.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void qlClientMail::ServeOneAccount(int32_t accountId)
{
    // An unknown id falls back to the current account.
    accountIds_ = {accounts_.Find(accountId) ? accountId : accounts_.GetCurrentAccount().GetID()};
    index_ = 0;
}

TAccount qlClientMail::GetCurrentAccount() const
{
    if (accountIds_.empty())
        return TAccount();
    // After the last account the index equals the list's size. With two accounts, index 2 gives
    // the second, so late messages still carry an account's name.
    const size_t at = index_ < 0 || size_t(index_) >= accountIds_.size() ? accountIds_.size() - 1 : size_t(index_);
    if (const TAccount* account = accounts_.Find(accountIds_[at]))
        return *account;
    return TAccount();
}

void qlClientMail::SetupWindow()
{
    if (accountIds_.empty()) {
        ShowWarning("No account is marked to check for mail");
        EndSession();
        return;
    }
    StartServer();
}

void qlClientMail::StartServer()
{
    // When the session is already ending, the load fails and the two calls below do nothing.
    if (!LoadServer()) {
        ShowWarning("Unable to Start Server");
        EndSession();
        return;
    }
    SetStatusText(Concat("Initing ", protocol_, " Server"));
    if (PrepareServer())
        InitServer();
    else
        EndSession();
}

bool qlClientMail::LoadServer()
{
    if (ending_)
        return false;
    SetStatusText(Concat("Loading ", protocol_, " Server"));
    ending_ = false;
    // Cleared for each account, so that a warning about one does not silence the next and its
    // finish can be posted again.
    warningShown_ = false;
    finishPosted_ = false;
    const TAccount account = GetCurrentAccount();
    SetCloseWhenFinished(account.conn.closeConnection);
    SetAskBeforeClosing(account.conn.askBeforeClosing);
    SetConnection(account.conn.connection);
    SetUserName(account.conn.dialUpUserName);
    SetPassword(account.conn.dialUpPassword);
    SetStatusText(Concat("Starting ", protocol_));
    return true;
}

void qlClientMail::WriteAccountSettings(TMailServerBase& server) const
{
    const TAccount account = GetCurrentAccount();
    TServerSettings& settings = server.settings;
    settings.socketLog = TQuilletConfig::GetInt("Config", "SocketLog", 1) != 0;
    settings.winsockDirectory = account.conn.loadWinsockByName ? std::string() : account.conn.winsockDirectory;
    settings.winsockDefaultDirectory =
        account.conn.loadWinsockByName ? std::string() : account.conn.defaultWinsockDirectory;
    settings.receiveHost = account.user.receiveServer;
    settings.sendHost = account.user.sendServer;
    settings.dialUpConnection = GetConnectionInUse();
    settings.timeZone = TQuilletConfig::GetString("Config", "TimeZone");
    // Without a login of its own, the account uses one derived from its mail address.
    settings.loginUserName = account.user.login.empty() ? DeriveLogin(account.user.emailAddress) : account.user.login;
    settings.emailAddress = account.user.emailAddress;
    settings.password = account.user.password;
    settings.removeOffServer = account.user.deleteFromServer;
    settings.downloadSizeLimit = TQuilletConfig::GetInt("Config", "QueryDLSize", 0);
    settings.spoolDrive = TQuilletConfig::GetString("Config", "SpoolDrive");
    settings.useRpa = account.user.useRpa;
}

bool qlClientMail::InitServer()
{
    if (ending_)
        return false;
    if (TMailServerBase* server = GetServer()) {
        WriteAccountSettings(*server);
        if (server->Start())
            return false;
        ShowWarning(Concat("Failure Starting ", protocol_, " Server protocol"));
    } else {
        ShowWarning(Concat("Failure Initing ", protocol_, " Server protocol"));
    }
    // A server that cannot start ends the whole session; the accounts after it are not tried.
    EndSession();
    return false;
}

void qlClientMail::SetStatusText(const std::string& text)
{
    if (ending_ || warningShown_)
        return;
    Q_EMIT StatusShown(pane_, text, false);
}

void qlClientMail::ShowWarning(const std::string& text)
{
    // The first warning stays on display: until the next account loads, later texts are dropped.
    if (ending_ || warningShown_)
        return;
    Q_EMIT StatusShown(pane_, text, true);
    warningShown_ = true;
}

void qlClientMail::LogError(const std::string& text)
{
    ShowWarning(text);
    // Collected even when the display above drops the text, so the summary at the end of the
    // session holds every logged error.
    warnings_ += Concat(GetCurrentAccount().GetName(), " : ", text, "\r\n", kWarningRule, "\r\n");
}

bool qlClientMail::Finished()
{
    SetStatusText(Concat(verb_, " Finished"));
    // A server may report its end more than once; the flag lets one report through, or an account
    // would be skipped.
    if (!finishPosted_) {
        finishPosted_ = true;
        Post([this] { OnServerFinished(); });
    }
    return true;
}

void qlClientMail::OnServerFinished()
{
    // A finish that was queued before a cancel must not start another server.
    if (ending_)
        return;
    // With two accounts the index goes from 0 to 1 and starts the second, then to 2 and ends the
    // round.
    if (size_t(++index_) < accountIds_.size())
        StartServer();
    else
        Post([this] { OnAllAccountsDone(); });
}

void qlClientMail::Cancel()
{
    if (!ending_)
        Q_EMIT StatusShown(pane_, Concat(verb_, " Cancelled"), true);
    EndSession();
}

bool qlClientMail::OnDialFailure(int code, const std::string& text)
{
    TRASDialerMixIn::OnDialFailure(code, text);
    // The warning has to come before the end of the session, which silences it.
    ShowWarning(text);
    EndSession();
    return true;
}

bool qlClientMail::CanClose()
{
    if (ending_)
        return true;
    return AskYesNo(Concat("Mail ", verb_, " in Progress\r\nAre you sure you wish to close?"), Concat(verb_, " Mail"));
}

// Works in up to two passes. With a server running it asks for a stop and lets the timer poll;
// when the server has finished, the timer calls again and the second pass posts the cleanup.
void qlClientMail::EndSession()
{
    if (ending_)
        return;
    ending_ = true;
    if (IsServerRunning()) {
        GetServer()->RequestStop();
        if (!stopTimer_.isActive())
            stopTimer_.start();
        return;
    }
    // A server is never unloaded from inside one of its reports.
    Post([this] {
        UnloadServer();
        HangUp();
        if (!warnings_.empty())
            Q_EMIT WarningsReady(Concat(verb_, " Message Warnings"), warnings_);
        Q_EMIT CloseRequested();
    });
}

void qlClientMail::OnStopTimer()
{
    if (GetServer() && GetServerState() != int16_t(TMailServerBase::State::Finished))
        return;
    stopTimer_.stop();
    // Without this reset the guard at the top of the call below would return at once, and the
    // session would never unload or close.
    ending_ = false;
    EndSession();
}

void qlClientMail::CleanupWindow()
{
    if (!ending_) {
        ending_ = true;
        stopTimer_.stop();
    }
    // The posted cleanup and the destructor unload too, so unloading has to bear being repeated.
    UnloadServer();
}

} // namespace quillet
