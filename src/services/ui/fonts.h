#pragma once

#include <QFont>

namespace quillet {

// The fonts that the user chose in the preferences, kept in the settings section "Fonts".

/// Message lists, cabinet trees and other lists.
QFont GetListFont();
/// Plain message bodies.
QFont GetMessageFont();
/// Rich message bodies and signatures.
QFont GetAlternateMessageFont();

void SetListFont(const QFont& font);
void SetMessageFont(const QFont& font);
void SetAlternateMessageFont(const QFont& font);

} // namespace quillet
