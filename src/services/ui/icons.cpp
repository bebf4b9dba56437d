#include "services/ui/icons.h"

#include "platform/qt_text.h"

namespace quillet {

void InitializeIconTheme()
{
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
}

QIcon GetIcon(std::string_view name)
{
    static const bool initialized = (InitializeIconTheme(), true);
    (void)initialized;
    return QIcon::fromTheme(ToQ(name));
}

} // namespace quillet
