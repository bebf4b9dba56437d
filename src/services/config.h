#pragma once

#include "platform/file.h"

#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace quillet {

/// The data directory of this process.
class TConfigBase {
public:
    /// Makes the directory when it is missing (or throws `TFileError`) and loads its settings.
    static void Initialize(const Path& dataDirectory);
    /// Saves and forgets the settings.
    static void Close();

    static const Path& GetDataDirectory();
    static Path GetSettingsFileName();
    /// Whether `Initialize` found no settings file.
    static bool IsFirstRun();
};

/// The settings in "quillet.ini". Changes reach the file in the next turn of the event loop, or with `Flush`.
class TQuilletConfig : public TConfigBase {
public:
    static std::string GetString(std::string_view section, std::string_view key, std::string_view fallback = {});
    static int GetInt(std::string_view section, std::string_view key, int fallback = 0);
    static bool GetBool(std::string_view section, std::string_view key, bool fallback = false);
    static bool HasKey(std::string_view section, std::string_view key);
    static std::vector<std::string> GetSections();
    static std::vector<std::string> GetKeys(std::string_view section);

    static void WriteString(std::string_view section, std::string_view key, std::string_view value);
    static void WriteInt(std::string_view section, std::string_view key, int value);
    static void WriteBool(std::string_view section, std::string_view key, bool value);
    static void RemoveKey(std::string_view section, std::string_view key);

    /// Forces the changes to the disk now. A failure is shown to the user and gives false.
    static bool Flush();

    /// The main frame, once start-up has named it; null before and after it lives.
    static QObject* GetMainWindow();
    static void SetMainWindow(QObject* window);

    /// The value of the X-Mailer field.
    static std::string GetMailerName();

    // Says what the program is busy with.
    static void BeginProgress(std::string_view text);
    static void SetProgressText(std::string_view text);
    static void EndProgress();
};

/// The path of a file in the data directory; an absolute name stays as it is.
Path BuildDataFilePath(const Path& fileName);

} // namespace quillet
