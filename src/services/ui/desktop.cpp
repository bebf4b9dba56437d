#include "services/ui/desktop.h"

#include "platform/qt_text.h"
#include "platform/text.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace quillet {

namespace {

TDesktopOpener& Opener()
{
    static TDesktopOpener opener;
    return opener;
}

/// A directory list of the XDG base directory variables: the variable's directories, else the fallback.
std::vector<Path> DirectoriesFrom(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    std::vector<Path> directories;
    for (const std::string_view piece : Split(value && *value ? value : fallback, ':')) {
        if (!piece.empty() && piece.front() == '/')
            directories.emplace_back(piece);
    }
    return directories;
}

Path HomeDirectory(const char* variable, const char* belowHome)
{
    const char* value = std::getenv(variable);
    if (value && *value == '/')
        return value;
    const char* home = std::getenv("HOME");
    return home ? Path(home) / belowHome : Path();
}

std::vector<Path> ApplicationDirectories()
{
    std::vector<Path> directories{HomeDirectory("XDG_DATA_HOME", ".local/share") / "applications"};
    for (const Path& data : DirectoriesFrom("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        directories.push_back(data / "applications");
    return directories;
}

/// The association files, in the order in which the desktop reads them.
std::vector<Path> AssociationFiles()
{
    std::vector<Path> files{HomeDirectory("XDG_CONFIG_HOME", ".config") / "mimeapps.list"};
    for (const Path& config : DirectoriesFrom("XDG_CONFIG_DIRS", "/etc/xdg"))
        files.push_back(config / "mimeapps.list");
    for (const Path& applications : ApplicationDirectories()) {
        files.push_back(applications / "mimeapps.list");
        files.push_back(applications / "defaults.list");
    }
    return files;
}

std::string ReadSmallFile(const Path& file)
{
    try {
        return ReadFileIfExists(file).value_or(std::string());
    } catch (const TFileError&) {
        return {};
    }
}

/// The value of a key in a section of a desktop file or an association list.
std::string FindEntry(std::string_view text, std::string_view section, std::string_view key)
{
    bool inSection = false;
    for (std::string_view line : SplitLines(text)) {
        line = Trim(line);
        if (line.starts_with('[')) {
            inSection = line == Concat("[", section, "]");
            continue;
        }
        const size_t equals = line.find('=');
        if (inSection && equals != std::string_view::npos && Trim(line.substr(0, equals)) == key)
            return std::string(Trim(line.substr(equals + 1)));
    }
    return {};
}

std::string FindDesktopEntry(std::string_view id)
{
    if (id.empty() || id.find('/') != std::string_view::npos)
        return {};
    for (const Path& directory : ApplicationDirectories()) {
        std::string text = ReadSmallFile(directory / std::string(id));
        if (!text.empty())
            return text;
    }
    return {};
}

/// The program of an entry: the file name of the first word of its command line.
std::string ProgramOfEntry(std::string_view id, std::string_view entry)
{
    const std::string exec = FindEntry(entry, "Desktop Entry", "Exec");
    std::string_view command = Trim(exec);
    if (!command.empty() && command.front() == '"') {
        command.remove_prefix(1);
        command = command.substr(0, command.find('"'));
    } else {
        command = command.substr(0, command.find_first_of(" \t"));
    }
    if (!command.empty())
        return Path(command).filename().string();
    return std::string(id.substr(0, id.rfind(".desktop")));
}

/// The first installed entry that an association list gives for the type.
std::string FindProgramFor(std::string_view mimeType)
{
    const std::pair<std::string, std::vector<Path>> sources[] = {
        {"Default Applications", AssociationFiles()},
        {"Added Associations", AssociationFiles()},
        {"MIME Cache",
         [] {
             std::vector<Path> caches;
             for (const Path& applications : ApplicationDirectories())
                 caches.push_back(applications / "mimeinfo.cache");
             return caches;
         }()},
    };
    for (const auto& [section, files] : sources) {
        for (const Path& file : files) {
            const std::string list = FindEntry(ReadSmallFile(file), section, mimeType);
            for (const std::string_view id : Split(list, ';')) {
                const std::string entry = FindDesktopEntry(Trim(id));
                if (!entry.empty())
                    return ProgramOfEntry(Trim(id), entry);
            }
        }
    }
    return {};
}

} // namespace

void SetDesktopOpener(TDesktopOpener opener)
{
    Opener() = std::move(opener);
}

bool OpenUrlWithDesktop(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
}

bool OpenFileWithDesktop(const Path& file)
{
    return OpenUrlWithDesktop(QUrl::fromLocalFile(ToQ(FileArgument(file))));
}

std::string FindDesktopProgram(const Path& file)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(ToQ(file.string()));
    QStringList names{type.name()};
    names << type.allAncestors();
    for (const QString& name : names) {
        std::string program = FindProgramFor(FromQ(name));
        if (!program.empty())
            return program;
    }
    return {};
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return false;
    QStringList list;
    for (const std::string& argument : arguments)
        list << ToQ(argument);
    return QProcess::startDetached(ToQ(program), list);
}

std::string FileArgument(const Path& file)
{
    return std::filesystem::absolute(file).lexically_normal().string();
}

} // namespace quillet
