#include "platform/locations.h"

#include <QStandardPaths>

#include <cstdlib>

namespace quillet {
namespace {

Path GetPrefix()
{
    return GetAppModuleFileName().parent_path().parent_path();
}

} // namespace

Path GetAppModuleFileName()
{
    static const Path program = std::filesystem::read_symlink("/proc/self/exe");
    return program;
}

Path GetModuleDirectory()
{
    return GetPrefix() / "lib" / "quillet";
}

Path GetResourceDirectory()
{
    return GetPrefix() / "share" / "quillet";
}

Path GetUserDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

Path GetDefaultDataDirectory()
{
    const char* home = std::getenv("QUILLET_HOME");
    return home && *home ? std::filesystem::absolute(home) : GetUserDataHome() / "quillet";
}

} // namespace quillet
