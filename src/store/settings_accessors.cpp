#include "store/skein.h"

// The reads are in the class; every write stores its value as given, without checking it.

namespace quillet {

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

bool TSkein::SetViewRTF(int16_t value)
{
    WriteInt("Config", "ViewRTF", value);
    return value != 0;
}

bool TSkein::SetSendOnCheck(int16_t value)
{
    WriteInt("Online", "SendOnCheck", value);
    return value != 0;
}

} // namespace quillet
