/*
 * Looks icons up by name in Qt's icon theme, after extending the search paths and picking a Breeze
 * variant from the window colour. GetIcon runs that set-up once before its first lookup, while a
 * direct call to InitializeIconTheme repeats it with the palette of that moment.
 */
#include "services/ui/icons.h"

#include "platform/qt_text.h"

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>

namespace quillet {
namespace {

/// Where the desktop keeps icon themes; a platform without a desktop theme names none of them.
void AddSystemThemePaths()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(data).filePath(QStringLiteral("icons"));
        if (!paths.contains(icons) && QDir(icons).exists())
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
}

} // namespace

void InitializeIconTheme()
{
    AddSystemThemePaths();
    const QString breeze = IsDarkPalette() ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
    QIcon::setFallbackThemeName(breeze);
    // A desktop theme of another name is kept, with Breeze only as its fallback. An empty name,
    // hicolor or a Breeze theme gives way to the variant chosen above.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor") ||
        QIcon::themeName().startsWith(QLatin1String("breeze")))
        QIcon::setThemeName(breeze);
}

bool IsDarkPalette()
{
    constexpr int kMiddle = 128;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < kMiddle;
}

QIcon GetIcon(std::string_view name)
{
    static const bool initialized = (InitializeIconTheme(), true);
    (void)initialized;
    return QIcon::fromTheme(ToQ(name));
}

} // namespace quillet
