/*
 * Sets a fuzz target up once per process and gives it scratch files. The first `Prepare` makes a
 * temporary directory, points the environment at it, and only then builds the Qt application, the
 * prompter and the settings; later calls return at once. `Home` and `FreshDirectory` read the path
 * it leaves in `HomePath`, so it must run before them.
 */
#include "fuzz_support.h"

#include "platform/prompt.h"
#include "services/config.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace quillet::fuzz {
namespace {

class TSilentPrompter : public TPrompter {
public:
    Answer Ask(const TPrompt& prompt) override { return prompt.buttons == PromptButtons::Ok ? Answer::Ok : Answer::No; }
    std::optional<std::string> AskText(const TTextPrompt&) override { return std::nullopt; }
    std::unique_ptr<TProgressDisplay> OpenProgress(std::string_view, int64_t) override { return nullptr; }
    void ShowActivity(std::string_view) override {}
};

Path& HomePath()
{
    static Path home;
    return home;
}

void RemoveHome()
{
    // An exception leaving an `atexit` handler would end in `std::terminate`, so errors go into a
    // code that is dropped. The process steps out of the directory before deleting it.
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(HomePath(), ignored);
}

} // namespace

void Prepare(bool gui)
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;

    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    HomePath() = pattern;
    // Registered after the first use of `HomePath`, so it runs before that static is destroyed.
    std::atexit(RemoveHome);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        unsetenv(name);
    setenv("QUILLET_HOME", pattern.c_str(), 1);
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The peers speak plain text; a bundle named here would be read again for every connection.
    unsetenv("SSL_CERT_FILE");
    std::filesystem::current_path(pattern);

    // Qt keeps a reference to these while the application lives, hence the static storage.
    static int argc = 1;
    static char name[] = "quillet-fuzz";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics may be gone before it.
    static QCoreApplication* const application =
        gui ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv);
    (void)application;

    static TSilentPrompter prompter;
    SetPrompter(&prompter);
    TConfigBase::Initialize(pattern);
}

const Path& Home()
{
    return HomePath();
}

void WriteInput(const Path& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush())
        std::abort();
}

const Path& FreshDirectory(std::string_view name)
{
    // One static serves every call: the next call changes the path behind an earlier reference, so
    // copy it to keep it.
    static Path path;
    path = HomePath() / name;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path);
    return path;
}

} // namespace quillet::fuzz
