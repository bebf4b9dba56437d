/*
 * Converts text between UTF-8 strings and QString, first turning bytes that are not valid UTF-8
 * into characters.
 */
#include "platform/qt_text.h"

#include "platform/utf8.h"

namespace quillet {

QString ToQ(std::string_view text)
{
    if (!IsValidUtf8(text))
        return QString::fromStdString(ToValidUtf8(text));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQ(const QString& text)
{
    return text.toStdString();
}

} // namespace quillet
