#include "services/ui/desktop.h"

#include "platform/qt_text.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>

namespace quillet {

bool OpenUrlWithDesktop(const QUrl& url)
{
    return url.isValid() && !url.scheme().isEmpty() && QDesktopServices::openUrl(url);
}

bool OpenFileWithDesktop(const Path& file)
{
    return OpenUrlWithDesktop(QUrl::fromLocalFile(ToQ(FileArgument(file))));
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
