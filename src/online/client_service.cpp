/*
 * Loads a server module by file name, has its CreateServer entry make the server object, and
 * tracks that server's state until both are let go. A session sets the module file name, calls
 * LoadServer and then Connect, which goes straight to InitServer or, when a dialler takes over,
 * reaches it through RasConnected. The module must outlive the server it made, so UnloadServer
 * drops the server first.
 */
#include "online/client_service.h"

#include "platform/prompt.h"
#include "platform/text.h"

namespace quillet {

std::string ModuleForFileName(std::string_view fileName)
{
    static constexpr std::pair<std::string_view, std::string_view> kModules[] = {
        {TClientServiceBase::kPopModule, "pop3"},
        {TClientServiceBase::kSmtpModule, "smtp"},
        {TClientServiceBase::kSmtpReceiverModule, "smtp_receiver"},
        {TClientServiceBase::kFingerModule, "finger"},
    };
    for (const auto& [file, module] : kModules)
        if (EqualsNoCase(fileName, file))
            return std::string(module);
    // A path or a name with a leading dot gives an empty result, which LoadServer reports as a
    // module error. A plain unknown name passes through, so "Foo.DLL" becomes "Foo".
    if (fileName.empty() || fileName.find_first_of("/\\") != std::string_view::npos || fileName.starts_with('.'))
        return {};
    if (EndsWithNoCase(fileName, ".dll"))
        fileName.remove_suffix(4);
    return std::string(fileName);
}

TClientServiceBase::~TClientServiceBase()
{
    // The qualified call names this class's version, since the derived parts are already gone when
    // this destructor runs.
    TClientServiceBase::UnloadServer();
}

bool TClientServiceBase::LoadServer()
{
    if (server_)
        return true;
    const std::string name = ModuleForFileName(moduleFileName_);
    try {
        if (name.empty())
            throw TModuleError(Concat("\"", moduleFileName_, "\" is not the name of a module"));
        module_ = std::make_unique<TModule>(name);
    } catch (const TModuleError& error) {
        ShowError(error.what(), "Load Server Module");
        return false;
    }
    TCreateServer* create = nullptr;
    try {
        create = module_->Entry<TCreateServer>("CreateServer");
    } catch (const TModuleError&) {
        ShowError("No server Proc", "Load Server Proc");
        module_.reset();
        return false;
    }
    server_.reset(create(this));
    if (!server_) {
        ShowError("No Server", "Load Server");
        module_.reset();
        return false;
    }
    state_ = static_cast<int16_t>(server_->PollState());
    return true;
}

void TClientServiceBase::UnloadServer()
{
    if (server_ && GetServerState() != int16_t(TMailServerBase::State::Finished))
        server_->Kill();
    server_.reset();
    module_.reset();
    state_ = 0;
}

int16_t TClientServiceBase::GetServerState()
{
    // Without a server the stored value is returned, which UnloadServer has set back to 0.
    if (server_)
        state_ = static_cast<int16_t>(server_->PollState());
    return state_;
}

bool TClientServiceBase::IsServerRunning()
{
    const int16_t state = GetServerState();
    return server_ && state != int16_t(TMailServerBase::State::NotStarted) &&
           state != int16_t(TMailServerBase::State::Finished);
}

bool TClientServiceBase::OnDialStatus(const std::string& text)
{
    StatusText(text);
    return true;
}

bool TClientServiceBase::RasConnected()
{
    StatusText("RAS Connect");
    InitServer();
    return true;
}

bool TClientServiceBase::OnDialError(int, const std::string& text)
{
    StatusText(text);
    return true;
}

int16_t TClientServiceBase::Connect()
{
    if (!Dial())
        InitServer();
    return 0;
}

} // namespace quillet
