/*
 * Stores three font choices as text under one settings section and reads them back on each call,
 * with nothing cached here. Read starts from a system font and replaces it only when the saved
 * text parses; Write saves the form that QFont::fromString reads.
 */
#include "services/ui/fonts.h"

#include "platform/qt_text.h"
#include "services/config.h"

#include <QFontDatabase>

namespace quillet {
namespace {

constexpr std::string_view kSection = "Fonts";

QFont Read(std::string_view key, QFontDatabase::SystemFont fallback)
{
    QFont font = QFontDatabase::systemFont(fallback);
    const std::string saved = TQuilletConfig::GetString(kSection, key);
    if (!saved.empty()) {
        // Parsing goes into a separate font, so text that fromString rejects leaves the system
        // fallback untouched.
        QFont chosen;
        if (chosen.fromString(ToQ(saved)))
            font = chosen;
    }
    return font;
}

void Write(std::string_view key, const QFont& font)
{
    TQuilletConfig::WriteString(kSection, key, FromQ(font.toString()));
}

} // namespace

QFont GetListFont()
{
    return Read("List", QFontDatabase::GeneralFont);
}

QFont GetMessageFont()
{
    return Read("Message", QFontDatabase::FixedFont);
}

QFont GetAlternateMessageFont()
{
    return Read("AlternateMessage", QFontDatabase::GeneralFont);
}

void SetListFont(const QFont& font)
{
    Write("List", font);
}

void SetMessageFont(const QFont& font)
{
    Write("Message", font);
}

void SetAlternateMessageFont(const QFont& font)
{
    Write("AlternateMessage", font);
}

} // namespace quillet
