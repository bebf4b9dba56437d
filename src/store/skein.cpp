#include "store/skein.h"

#include "mime/mime_object.h"
#include "platform/locations.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "store/mess_cache.h"

#include <QCoreApplication>

namespace quillet {
namespace {

constexpr std::string_view kDesktopFileName = "quillet-mailto.desktop";

/// Quotes a path for the Exec line of a desktop entry.
std::string DesktopQuoted(const Path& path)
{
    std::string quoted = "\"";
    for (const char c : path.string()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

TSkein& Skein()
{
    static TSkein skein;
    return skein;
}

TSkein::TSkein()
{
    // The cache and the store's hooks are made first, so that they outlive the global object.
    FlushMessListCache();
    SharedEmptyMessCache();
    OpenMessCache();
}

TSkein::~TSkein() = default;

void RegisterApplicationTypes(std::string_view text)
{
    while (!text.empty()) {
        const std::string_view line = Trim(TrimRight(TakeLine(text), "\r"));
        std::vector<std::string_view> fields = Split(line, ',');
        fields.resize(std::max<size_t>(fields.size(), 3));
        const std::string_view subtype = Trim(fields[0]);
        if (!subtype.empty())
            TMimeApplicationObject::RegisterType(subtype, fields[1], fields[2]);
    }
}

bool TSkein::InitAppData(const Path& dataDirectory)
{
    TConfigBase::Initialize(dataDirectory);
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
    const std::string directory = GetDownloadDir();
    const Path absolute = std::filesystem::absolute(BuildDataFilePath(directory.empty() ? "." : directory));
    Path probe;
    bool writable = false;
    for (int attempt = 0; attempt < 100 && !writable; ++attempt) {
        probe = absolute / Format(".probe-%d-%d", static_cast<int>(QCoreApplication::applicationPid()), attempt);
        try {
            TFile(probe, TFile::Mode::CreateNew);
            writable = true;
        } catch (const TFileError& error) {
            if (error.Code() != EEXIST)
                break;
        }
    }
    WriteString("Config", "DownloadDir", directory);
    if (!writable) {
        ShowWarning(Concat("Directory <", directory, "> not accessible\r\n",
                           "File downloads will fail until this is rectified"),
                    "Download Directory Error");
    } else {
        RemoveFile(probe);
        std::string path = absolute.lexically_normal().string();
        if (!path.ends_with('/'))
            path += '/';
        SetDownloadDir(path);
        TMimeObject::SetDownloadDirectory(path);
    }
    RegisterMailtoHandler(GetUserDataHome() / "applications");
}

bool RegisterMailtoHandler(const Path& applicationsDirectory)
{
    const std::string entry = Concat("[Desktop Entry]\nType=Application\nName=Quillet\nComment=Mail client\n",
                                     "Exec=", DesktopQuoted(GetAppModuleFileName()), " /n /nTo %u\n",
                                     "MimeType=x-scheme-handler/mailto;\nNoDisplay=true\n");
    try {
        const Path file = applicationsDirectory / kDesktopFileName;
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
    messages_.reset();
    messages_ = std::make_unique<Data4Mess>(table, &cabinets_);
}

std::string TSkein::SetDownloadDir(std::string_view directory)
{
    WriteString("Config", "DownloadDir", directory);
    return std::string(directory);
}

bool TSkein::SetAutoSend(int16_t value)
{
    WriteInt("LastEntry", "AutoSend", value);
    return value != 0;
}

bool TSkein::SetSendOnCheck(int16_t value)
{
    WriteInt("Online", "SendOnCheck", value);
    return value != 0;
}

} // namespace quillet
