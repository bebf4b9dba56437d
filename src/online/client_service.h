#pragma once

#include "platform/module.h"
#include "services/mail_server.h"

#include <memory>
#include <string>
#include <string_view>

namespace quillet {

/// Dial-up networking for a session. This build dials nothing and stores nothing; the operations keep their place
/// for a dialler that may come behind them.
class TRASDialerMixIn {
public:
    virtual ~TRASDialerMixIn() = default;

    void SetCloseWhenFinished(bool) {}
    void SetAskBeforeClosing(bool) {}
    void SetConnection(std::string_view) {}
    void SetUserName(std::string_view) {}
    void SetPassword(std::string_view) {}
    /// The dial-up connection in use, which a server is told; always empty here.
    const std::string& GetConnectionInUse() const { return connectionInUse_; }

    virtual bool Dial() { return false; }
    virtual bool DialConnection(const std::string&) { return false; }
    virtual bool HangUp() { return false; }
    virtual bool OnDialStatus(const std::string&) { return true; }
    virtual bool OnDialError(int, const std::string&) { return true; }
    virtual bool RasConnected() { return true; }
    virtual bool OnDialIdle() { return true; }
    virtual bool OnDialFailure(int, const std::string&) { return true; }

private:
    std::string connectionInUse_;
};

/// What a session window embeds to run a server module: it loads the module, has it make its server, and stops and
/// unloads both. Its callback part is what the module reports to.
class TClientServiceBase : public qlClientMailBase, public TRASDialerMixIn {
public:
    // The module file names that the sessions give.
    static constexpr std::string_view kPopModule = "qlpop16.DLL";
    static constexpr std::string_view kSmtpModule = "qlsmtp16.DLL";
    static constexpr std::string_view kSmtpReceiverModule = "qlsprv16.DLL";
    static constexpr std::string_view kFingerModule = "qlfngr16.dll";

    TClientServiceBase() = default;
    TClientServiceBase(const TClientServiceBase&) = delete;
    TClientServiceBase& operator=(const TClientServiceBase&) = delete;
    ~TClientServiceBase() override;

    virtual void StatusText(const std::string&) {}
    /// Loads the module named by the module file name and makes its server; true at once when a server exists.
    /// A failure is shown to the user and gives false.
    virtual bool LoadServer();
    /// Ends a server that has not finished, then lets go of the server and the module.
    virtual void UnloadServer();
    bool OnDialStatus(const std::string& text) override;
    bool RasConnected() override;
    bool OnDialError(int code, const std::string& text) override;
    /// Dials when the dialler does; otherwise starts the server at once. Always 0.
    int16_t Connect();
    virtual bool InitServer() { return false; }

    /// The server's state, refreshed while it runs.
    int16_t GetServerState();
    /// There is a server, it has started and it has not finished.
    bool IsServerRunning();
    TMailServerBase* GetServer() const { return server_.get(); }
    const std::string& GetModuleFileName() const { return moduleFileName_; }
    void SetModuleFileName(std::string_view name) { moduleFileName_ = std::string(name); }

private:
    std::string moduleFileName_;
    std::unique_ptr<TModule> module_;
    std::unique_ptr<TMailServerBase> server_;
    int16_t state_ = 0;
};

/// The module that a module file name stands for: "qlpop16.DLL" is the module "pop3", and so on. A name that is
/// not a bare file name stands for none.
std::string ModuleForFileName(std::string_view fileName);

} // namespace quillet
