#include "fhtool/ui/tree_tool_tip.h"
#include "fhtool/ui/widget_prompter.h"
#include "mime/mime_object.h"
#include "platform/locations.h"
#include "platform/prompt.h"
#include "richtext/html_tokenizer.h"
#include "rules/rule_migration.h"
#include "services/config.h"
#include "shell/instance_channel.h"
#include "shell/mess_list_source.h"
#include "shell/skein_app.h"
#include "shell/startup_hooks.h"
#include "store/command_line_args.h"
#include "store/mailbox_import.h"
#include "store/mime_to_message.h"
#include "store/open_databases.h"
#include "store/skein.h"

#include <QApplication>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

using namespace quillet;

namespace {

constexpr int kFailure = 1;

bool startingWindows = false;

/// While the windowing system is being reached, its complaints become the one line below.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (startingWindows && type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "quillet: cannot open a window: no display%s%s can be reached\n", display ? " " : "",
                     display ? display : "");
        std::_Exit(kFailure);
    }
    if (startingWindows && context.category && std::string_view(context.category).starts_with("qt.qpa"))
        return;
    std::fputs(qFormatLogMessage(type, context, message).toLocal8Bit().append('\n').constData(), stderr);
}

/// The platform Qt will use, from the environment or the "-platform" argument.
std::string PlatformName(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "-platform")
            return argv[i + 1];
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform ? platform : "";
}

bool HasDisplay(int argc, char** argv)
{
    const std::string platform = PlatformName(argc, argv);
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (platform.empty())
        return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
    if (platform.starts_with("xcb"))
        return isSet("DISPLAY");
    if (platform.starts_with("wayland"))
        return isSet("WAYLAND_DISPLAY");
    return true;
}

/// Runs the program once its data directory is claimed; the run's result.
int RunProgram(TSkein& skein, TInstanceChannel& channel)
{
    TTreeViewToolTip treeTips;
    TTreeViewToolTip::SetShared(&treeTips);
    LoadHTMLEntities(BuildDataFilePath("htmlchar.chr"));
    skein.Reset(0);
    // What the floors below ask of the program, connected before the first table opens.
    ConnectMimeConversions();
    ConnectMessListCache();
    SetWelcomeImporter([](Data4Mess& table, const Path& file, bool quiet) { ImportRfc822File(table, file, quiet); });
    InstallOldRuleConverter();
    if (!OpenDatabases(skein, false))
        return kFailure;
    ConnectStartupHooks(skein);
    TSkeinApp app(skein, channel);
    const int result = app.Run();
    TTreeViewToolTip::SetShared(nullptr);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // Large blocks (the window's picture, the lists' arrays as they grow) go back to the system when freed, rather
    // than leaving holes in the heap that a long fetch never fills again.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    GetCommandLineArgs().Parse(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (!HasDisplay(argc, argv)) {
        std::fputs("quillet: cannot open a window: no display is set (DISPLAY or WAYLAND_DISPLAY)\n", stderr);
        return kFailure;
    }
    qInstallMessageHandler(&StartupMessageHandler);
    startingWindows = true;
    QApplication application(argc, argv);
    startingWindows = false;
    QApplication::setApplicationName("Quillet");
    QApplication::setDesktopFileName("quillet");
    QApplication::setQuitOnLastWindowClosed(false);
    TWidgetPrompter prompter;
    SetPrompter(&prompter);
    WatchTerminationSignals();

    const Path dataDirectory = GetDefaultDataDirectory();
    try {
        MakeDirectory(dataDirectory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillet: %s\n", error.what());
        return kFailure;
    }
    TInstanceChannel channel(dataDirectory);
    if (!channel.Claim()) {
        if (!WriteHandedOverArgs(dataDirectory))
            return kFailure;
        if (!channel.NotifyRunningInstance()) {
            std::fputs("quillet: another instance holds this data directory but does not answer\n", stderr);
            return kFailure;
        }
        return 0;
    }

    TSkein& skein = Skein();
    int result = kFailure;
    bool ended = false;
    try {
        skein.InitAppData(dataDirectory);
        GetCommandLineArgs().ApplySettings();
        result = RunProgram(skein, channel);
        ended = result == 0;
        if (!ended)
            std::fprintf(stderr, "quillet: Abnormal Termination: Run returned %i\n", result);
    } catch (const std::exception& error) {
        ShowError(std::string("Abnormal Termination, uncaught exception: ") + error.what(), "Abnormal Termination");
    } catch (...) {
        ShowError("Abnormal Termination, uncaught ...", "Abnormal Termination");
    }
    // Only a run that ended as it should records a clean exit; otherwise the next start checks the tables.
    if (ended)
        MarkCleanExit(skein);
    skein.ReleaseKit();
    skein.Shutdown();
    SetPrompter(nullptr);
    return result;
}
