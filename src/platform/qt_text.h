#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quillet {

/// Our text as Qt takes it; stray bytes are read as Windows-1252.
QString ToQ(std::string_view text);
std::string FromQ(const QString& text);

} // namespace quillet
