/*
 * Keeps the process's settings in memory and writes them back to one file in the data directory.
 * Readers and writers work on the profile in `state`; a write that changes something marks it
 * unsaved and queues one `Flush` on the event loop. `Initialize` must come before the other calls
 * that need the directory, and `Close` saves before it clears everything but the main window.
 */
#include "services/config.h"

#include "platform/data_file.h"
#include "platform/profile.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/version.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace quillet {
namespace {

struct TSettingsState {
    Path directory;
    TProfile profile;
    bool firstRun = false;
    bool unsaved = false;
    bool flushQueued = false;
} state;

/// Outlives the settings: the frame is named once for the run.
QPointer<QObject> mainWindow;

// Throws before the profile is touched, so a file with a zero byte in it leaves the settings as
// they were.
void ParseSettings(std::string_view text)
{
    if (text.find('\0') != text.npos)
        throw std::runtime_error("It is not a text file.");
    state.profile = TProfile(text);
}

void NoteChange(bool changed)
{
    if (!changed)
        return;
    state.unsaved = true;
    // Ten writes in one event handler queue a single timer and so a single save. Without an
    // application object nothing is queued, and the change waits for `Flush` or `Close`.
    if (QCoreApplication::instance() && !std::exchange(state.flushQueued, true)) {
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            // Cleared before the save, so that a change made while it runs can queue the next one.
            // A timer that fires after `Close` finds no directory and saves nothing.
            state.flushQueued = false;
            TQuilletConfig::Flush();
        });
    }
}

} // namespace

void TConfigBase::Initialize(const Path& dataDirectory)
{
    MakeDirectory(dataDirectory);
    // Set before the load, which takes its file name from the directory. It is made absolute so
    // that a later change of the working directory does not move the files.
    state = {.directory = std::filesystem::absolute(dataDirectory)};
    state.firstRun = LoadDataFile(GetSettingsFileName(), ParseSettings) == LoadResult::Missing;
}

void TConfigBase::Close()
{
    // Must come first, since it needs the directory and profile cleared below.
    TQuilletConfig::Flush();
    state = {};
}

const Path& TConfigBase::GetDataDirectory()
{
    return state.directory;
}

Path TConfigBase::GetSettingsFileName()
{
    return BuildDataFilePath("quillet.ini");
}

bool TConfigBase::IsFirstRun()
{
    return state.firstRun;
}

std::string TQuilletConfig::GetString(std::string_view section, std::string_view key, std::string_view fallback)
{
    return state.profile.GetString(section, key, fallback);
}

int TQuilletConfig::GetInt(std::string_view section, std::string_view key, int fallback)
{
    return state.profile.GetInt(section, key, fallback);
}

bool TQuilletConfig::GetBool(std::string_view section, std::string_view key, bool fallback)
{
    return GetInt(section, key, fallback ? 1 : 0) != 0;
}

bool TQuilletConfig::HasKey(std::string_view section, std::string_view key)
{
    return state.profile.Find(section, key).has_value();
}

std::vector<std::string> TQuilletConfig::GetSections()
{
    return state.profile.GetSections();
}

std::vector<std::string> TQuilletConfig::GetKeys(std::string_view section)
{
    return state.profile.GetKeys(section);
}

void TQuilletConfig::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    NoteChange(state.profile.Set(section, key, value));
}

void TQuilletConfig::WriteInt(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TQuilletConfig::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteInt(section, key, value ? 1 : 0);
}

void TQuilletConfig::RemoveKey(std::string_view section, std::string_view key)
{
    NoteChange(state.profile.RemoveKey(section, key));
}

bool TQuilletConfig::Flush()
{
    // Cleared first, because the box that reports a failure runs the event loop.
    if (state.directory.empty() || !std::exchange(state.unsaved, false))
        return true;
    if (SaveDataFile(GetSettingsFileName(), state.profile.ToText()))
        return true;
    // Marked again so that the next change or `Flush` retries; no timer is queued here.
    state.unsaved = true;
    return false;
}

QObject* TQuilletConfig::GetMainWindow()
{
    // The `QPointer` turns null by itself when the window is destroyed.
    return mainWindow;
}

void TQuilletConfig::SetMainWindow(QObject* window)
{
    mainWindow = window;
}

std::string TQuilletConfig::GetMailerName()
{
    return Concat(kProgramName, " ", GetProgramVersion());
}

void TQuilletConfig::BeginProgress(std::string_view text)
{
    GetPrompter().ShowActivity(text);
}

void TQuilletConfig::SetProgressText(std::string_view text)
{
    GetPrompter().ShowActivity(text);
}

// Calls are not counted: one call passes the empty text, however often `BeginProgress` ran.
void TQuilletConfig::EndProgress()
{
    GetPrompter().ShowActivity({});
}

Path BuildDataFilePath(const Path& fileName)
{
    // Before `Initialize` and after `Close` the directory is empty, and a relative name comes back
    // unchanged.
    return state.directory / fileName;
}

} // namespace quillet
