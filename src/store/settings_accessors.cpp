#include "store/skein.h"

// Every read names its default; no accessor checks or clamps what it reads or writes.

namespace quillet {
namespace {

constexpr std::string_view kConfig = "Config";

int16_t ReadShort(std::string_view section, std::string_view key, int16_t fallback)
{
    return static_cast<int16_t>(TQuilletConfig::GetInt(section, key, fallback));
}

} // namespace

int16_t TSkein::GetUseTaskBar() const
{
    return ReadShort(kConfig, "UseTaskBar", 1);
}

int16_t TSkein::GetQueryDLSize() const
{
    return ReadShort(kConfig, "QueryDLSize", 0);
}

int16_t TSkein::GetBallonHelpOn() const
{
    return ReadShort(kConfig, "BallonHelpOn", 1);
}

int16_t TSkein::GetTextWrapWidth() const
{
    return ReadShort(kConfig, "TextWrapWidth", 71);
}

std::string TSkein::GetDownloadDir() const
{
    return GetString(kConfig, "DownloadDir", "DL");
}

std::string TSkein::SetDownloadDir(std::string_view directory)
{
    WriteString(kConfig, "DownloadDir", directory);
    return std::string(directory);
}

std::string TSkein::GetDictionary() const
{
    return GetString(kConfig, "Dictionary", "american");
}

std::string TSkein::GetCustomDic() const
{
    return GetString(kConfig, "CustomDic", "private.dic");
}

int16_t TSkein::GetUseDefaultWebBrowser() const
{
    return ReadShort(kConfig, "UseDefaultWebBrowser", 1);
}

std::string TSkein::GetWebBrowse() const
{
    return GetString(kConfig, "WebBrowse", "???");
}

int16_t TSkein::GetAutoSend() const
{
    return ReadShort("LastEntry", "AutoSend", 0);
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

int16_t TSkein::GetFCHighAll() const
{
    return ReadShort(kConfig, "FCHighAll", 1);
}

int16_t TSkein::GetFCHighInBox() const
{
    return ReadShort(kConfig, "FCHighInBox", 1);
}

int16_t TSkein::GetFCHighOutBox() const
{
    return ReadShort(kConfig, "FCHighOutBox", 1);
}

int16_t TSkein::GetFCHigh() const
{
    return ReadShort(kConfig, "FCHigh", 1);
}

int16_t TSkein::GetFCHighSent() const
{
    return ReadShort(kConfig, "FCHighSent", 1);
}

} // namespace quillet
