#include "store/skein.h"

#include "mime/mime_object.h"
#include "platform/locations.h"
#include "platform/profile.h"
#include "platform/prompt.h"
#include "platform/text.h"

#include <cerrno>

#include <array>
#include <random>

namespace quillet {
namespace {

TSkein* instance = nullptr;

constexpr std::string_view kDataDictionaryFile = "DATADIC.INI";
constexpr std::array<std::string_view, 4> kShippedFiles = {kDataDictionaryFile, "htmlchar.chr", "apptype.txt",
                                                           "welcome.msg"};
constexpr std::string_view kApplicationTypesFile = "apptype.txt";

int DictionaryVersion(const std::optional<std::string>& text)
{
    return text ? TProfile(*text).GetInt("DataDic", "Version", 0) : 0;
}

void LayShippedFile(const Path& from, const Path& to)
{
    const std::optional<std::string> shipped = ReadFileIfExists(from);
    if (!shipped)
        return;
    if (FileExists(to)) {
        if (to.filename() != kDataDictionaryFile || DictionaryVersion(shipped) <= DictionaryVersion(ReadFile(to)))
            return;
    }
    ReplaceFile(to, *shipped);
}

/// A name in the directory that no file has yet.
std::optional<TFile> CreateProbeFile(const Path& directory)
{
    constexpr int kAttempts = 8;
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const Path probe = directory / Concat("~ql", Format("%08x", static_cast<unsigned>(random())), ".tmp");
        try {
            return TFile(probe, TFile::Mode::CreateNew);
        } catch (const TFileError& error) {
            if (error.Code() != EEXIST)
                return std::nullopt;
        }
    }
    return std::nullopt;
}

/// One word of a desktop entry's command line, quoted as the desktop entry format asks.
std::string QuoteExecArgument(std::string_view word)
{
    std::string quoted = "\"";
    for (const char c : word) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The entry's own escapes come on top of the command line's.
    return ReplaceAll(ReplaceAll(quoted, "\\", "\\\\"), "%", "%%");
}

} // namespace

TSkein::TSkein()
{
    instance = this;
}

TSkein::~TSkein()
{
    if (instance == this)
        instance = nullptr;
}

TSkein* TSkein::Instance()
{
    return instance;
}

bool TSkein::InitAppData(const Path& moduleFileName, const Path& dataDirectory)
{
    MakeDirectory(dataDirectory);
    LayShippedFiles(GetResourceDirectory(), dataDirectory);
    Initialize(dataDirectory);
    if (IsFirstRun())
        WriteInt("Setup", "Welcome", 1);
    appDirectory_ = moduleFileName.empty() ? Path() : std::filesystem::absolute(moduleFileName).parent_path();
    WriteString("FHCAPPS", "AppDir", appDirectory_.native());
    WriteString("General", "AppDir", GetDataDirectory().native());
    TMimeApplicationObject::ClearTypes();
    TMimeApplicationObject::RegisterType("octet-stream", "", "Any Binary data");
    TMimeApplicationObject::RegisterType("postscript", "PS", "Postscript files");
    LoadApplicationTypes(BuildDataFilePath(std::string(kApplicationTypesFile)));
    return true;
}

void TSkein::CheckDownloadDir()
{
    const bool isDefault = !HasKey("Config", "DownloadDir");
    const std::string directory = GetDownloadDir();
    const Path path = directory.empty() ? Path(".") : Path(directory);
    // The default folder is the program's own to make.
    if (isDefault && !std::filesystem::exists(path)) {
        try {
            MakeDirectory(path);
        } catch (const TFileError&) {
        }
    }
    std::optional<TFile> probe = CreateProbeFile(path);
    SetDownloadDir(directory);
    if (!probe) {
        ShowWarning(Concat("Directory <", directory, "> not accessible\r\n",
                           "File downloads will fail until this is rectified"),
                    "Download Directory Error");
    } else {
        const Path probePath = probe->GetPath();
        probe.reset();
        RemoveFile(probePath);
        std::error_code error;
        const Path absolute = std::filesystem::absolute(path, error).lexically_normal();
        const std::string chosen = error ? directory : Concat(TrimRight(absolute.native(), "/"), "/");
        SetDownloadDir(chosen);
        TMimeObject::SetDownloadDirectory(chosen);
    }
    Signals().BalloonHelpSwitched(GetBallonHelpOn() != 0);
    RegisterMailtoHandler(GetAppModuleFileName(), GetUserDataHome() / "applications");
    GetMainWindow();
}

QObject* TSkein::GetMainWindow() const
{
    return TQuilletConfig::GetMainWindow();
}

bool TSkein::Shutdown()
{
    Close();
    return true;
}

void LayShippedFiles(const Path& resourceDirectory, const Path& dataDirectory)
{
    for (const std::string_view name : kShippedFiles)
        LayShippedFile(resourceDirectory / std::string(name), dataDirectory / std::string(name));
}

void LoadApplicationTypes(const Path& file)
{
    const std::optional<std::string> text = ReadFileIfExists(file);
    if (!text)
        return;
    for (const std::string_view rawLine : SplitLines(*text)) {
        const std::string_view line = Trim(TrimRight(rawLine, "\r"));
        const std::vector<std::string_view> fields = Split(line, ',');
        const auto field = [&fields](size_t at) { return at < fields.size() ? fields[at] : std::string_view(); };
        const std::string_view subtype = Trim(field(0));
        if (!subtype.empty())
            TMimeApplicationObject::RegisterType(subtype, field(1), field(2));
    }
}

bool RegisterMailtoHandler(const Path& program, const Path& applicationsDirectory)
{
    const std::string entry = Concat("[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Name=Quillet\n"
                                     "GenericName=Mail Client\n"
                                     "Comment=URL:MailTo Protocol\n"
                                     "Icon=internet-mail\n"
                                     "Exec=",
                                     QuoteExecArgument(program.native()),
                                     " /n /nTo %u\n"
                                     "MimeType=x-scheme-handler/mailto;\n"
                                     "Categories=Network;Email;\n"
                                     "NoDisplay=true\n"
                                     "Terminal=false\n");
    const Path file = applicationsDirectory / std::string(kMailtoDesktopEntry);
    try {
        if (ReadFileIfExists(file) == entry)
            return true;
        MakeDirectory(applicationsDirectory);
        ReplaceFile(file, entry);
    } catch (const TFileError&) {
        return false;
    }
    return true;
}

} // namespace quillet
