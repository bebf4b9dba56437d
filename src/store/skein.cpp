/*
 * Sets up the global data object and its surroundings. InitAppData lays the shipped files, loads
 * the settings, makes the data directory current and registers file types, in that order.
 * CheckDownloadDir relies on those settings and so comes afterwards: it tests the download folder
 * by making a file in it, then registers the mailto entry. The object itself holds the tables, the
 * cabinets and the application folder.
 */
#include "store/skein.h"

#include "mime/mime_object.h"
#include "platform/profile.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "store/mess_cache.h"

#include <QCoreApplication>

#include <array>
#include <cerrno>

namespace quillet {
namespace {

constexpr std::string_view kDataDictionaryFile = "DATADIC.INI";
constexpr std::array<std::string_view, 4> kShippedFiles = {kDataDictionaryFile, "htmlchar.chr", "apptype.txt",
                                                           "welcome.msg"};
constexpr int kProbeAttempts = 100;

// A missing text or version counts as 0, so an unversioned dictionary gives way to a shipped one
// with any positive version.
int DictionaryVersion(const std::optional<std::string>& text)
{
    return text ? TProfile(*text).GetInt("DataDic", "Version", 0) : 0;
}

void LayShippedFile(const Path& from, const Path& to)
{
    const std::optional<std::string> shipped = ReadFileIfExists(from);
    if (!shipped)
        return;
    // With a shipped dictionary of version 3, a version 2 file is replaced and a version 3 or 4
    // file is kept. The other files are never overwritten, so changes made to them stay.
    if (FileExists(to) &&
        (to.filename() != kDataDictionaryFile || DictionaryVersion(shipped) <= DictionaryVersion(ReadFile(to))))
        return;
    ReplaceFile(to, *shipped);
}

/// A file in the directory under a name that no file had; nothing when none can be made there.
std::optional<Path> CreateProbeFile(const Path& directory)
{
    for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
        const Path probe =
            directory / Format(".probe-%d-%d", static_cast<int>(QCoreApplication::applicationPid()), attempt);
        try {
            // The temporary closes the file at once. CreateNew fails on an existing name, and only
            // that failure (EEXIST) moves on to the next number; any other error means that the
            // directory cannot be used.
            TFile(probe, TFile::Mode::CreateNew); // NOLINT(bugprone-unused-raii): making the file is the probe
            return probe;
        } catch (const TFileError& error) {
            if (error.Code() != EEXIST)
                return std::nullopt;
        }
    }
    return std::nullopt;
}

/// One word of a desktop entry's command line, quoted as the desktop entry format asks.
std::string DesktopQuoted(const Path& path)
{
    std::string quoted = "\"";
    for (const char c : path.string()) {
        // A path /opt/a$b becomes "/opt/a\$b" here and "/opt/a\\$b" after the replacement below,
        // which has to run last so that it doubles these added backslashes too. A % is doubled so
        // that it is not read as a field code such as %u.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The entry's own escapes come on top of the command line's.
    return ReplaceAll(ReplaceAll(quoted, "\\", "\\\\"), "%", "%%");
}

} // namespace

TSkein& Skein()
{
    static TSkein skein;
    return skein;
}

TSkein* TSkein::instance_ = nullptr;

TSkein* TSkein::Instance()
{
    return instance_;
}

TSkein::TSkein()
{
    if (!instance_)
        instance_ = this;
    // The cache and the store's hooks are made first, so that they outlive the global object.
    FlushMessListCache();
    SharedEmptyMessCache();
    OpenMessCache();
}

TSkein::~TSkein()
{
    // An object that did not become the instance leaves the pointer alone when it goes.
    if (instance_ == this)
        instance_ = nullptr;
}

void LayShippedFiles(const Path& resourceDirectory, const Path& dataDirectory)
{
    for (const std::string_view name : kShippedFiles)
        LayShippedFile(resourceDirectory / name, dataDirectory / name);
}

void RegisterApplicationTypes(std::string_view text)
{
    while (!text.empty()) {
        const std::string_view line = Trim(TrimRight(TakeLine(text), "\r"));
        std::vector<std::string_view> fields = Split(line, ',');
        // Short lines are filled up with empty fields, so "zip,ZIP" registers with an empty
        // description and fields[2] is always there to read.
        fields.resize(std::max<size_t>(fields.size(), 3));
        const std::string_view subtype = Trim(fields[0]);
        if (!subtype.empty())
            TMimeApplicationObject::RegisterType(subtype, fields[1], fields[2]);
    }
}

bool TSkein::InitAppData(const Path& dataDirectory, const Path& moduleFileName)
{
    MakeDirectory(dataDirectory);
    LayShippedFiles(GetResourceDirectory(), dataDirectory);
    TConfigBase::Initialize(dataDirectory);
    // Table definitions, logs and the welcome message are named relative to it.
    std::filesystem::current_path(GetDataDirectory());
    if (IsFirstRun())
        WriteInt("Setup", "Welcome", 1);
    appDirectory_ = moduleFileName.empty() ? Path() : std::filesystem::absolute(moduleFileName).parent_path();
    WriteString("FHCAPPS", "AppDir", appDirectory_.string());
    WriteString("General", "AppDir", GetDataDirectory().string());
    TMimeApplicationObject::RegisterType("octet-stream", "", "Any Binary data");
    TMimeApplicationObject::RegisterType("postscript", "PS", "Postscript files");
    try {
        if (const std::optional<std::string> types = ReadFileIfExists(BuildDataFilePath("apptype.txt")))
            RegisterApplicationTypes(*types);
    } catch (const TFileError&) {
        // An unreadable list leaves the built-in types.
    }
    return true;
}

void TSkein::CheckDownloadDir()
{
    // Has to be read before the WriteString below stores the key, after which the folder no longer
    // counts as the default.
    const bool isDefault = !HasKey("Config", "DownloadDir");
    const std::string directory = GetDownloadDir();
    // A relative folder is taken from the data directory, and an empty setting stands for that
    // directory itself.
    const Path absolute = std::filesystem::absolute(BuildDataFilePath(directory.empty() ? "." : directory));
    // The default folder is the program's own to make.
    if (isDefault && !std::filesystem::exists(absolute)) {
        try {
            // A failure is passed over here because the probe below finds it and warns the user.
            MakeDirectory(absolute);
        } catch (const TFileError&) {
        }
    }
    const std::optional<Path> probe = CreateProbeFile(absolute);
    WriteString("Config", "DownloadDir", directory);
    if (!probe) {
        ShowWarning(Concat("Directory <", directory, "> not accessible\r\n",
                           "File downloads will fail until this is rectified"),
                    "Download Directory Error");
    } else {
        RemoveFile(*probe);
        std::string path = absolute.lexically_normal().string();
        if (!path.ends_with('/'))
            path += '/';
        SetDownloadDir(path);
        TMimeObject::SetDownloadDirectory(path);
    }
    Signals().BalloonHelpSwitched(GetBallonHelpOn() != 0);
    RegisterMailtoHandler(GetUserDataHome() / "applications");
    GetMainWindow();
}

bool RegisterMailtoHandler(const Path& applicationsDirectory, const Path& program)
{
    const std::string entry =
        Concat("[Desktop Entry]\nType=Application\nName=Quillet\nGenericName=Mail Client\n",
               "Comment=URL:MailTo Protocol\nIcon=internet-mail\n", "Exec=", DesktopQuoted(program), " /n /nTo %u\n",
               "MimeType=x-scheme-handler/mailto;\nCategories=Network;Email;\nNoDisplay=true\n", "Terminal=false\n");
    try {
        const Path file = applicationsDirectory / kMailtoDesktopEntry;
        // An identical entry is left untouched, so repeated starts do not rewrite the file.
        if (ReadFileIfExists(file) == entry)
            return true;
        MakeDirectory(applicationsDirectory);
        ReplaceFile(file, entry);
        return true;
    } catch (const TFileError&) {
        return false;
    }
}

bool TSkein::Shutdown()
{
    TConfigBase::Close();
    return true;
}

void TSkein::SetMessageTable(const Data4& table)
{
    // The old table object is destroyed before the new one is built, so references from an earlier
    // GetMessageTable call must not be used after this.
    messages_.reset();
    messages_ = std::make_unique<Data4Mess>(table, &cabinets_);
}

} // namespace quillet
