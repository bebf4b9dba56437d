#pragma once

// Text helpers shared by the parts of the text control.

#include <QString>
#include <QTextCharFormat>

class QPoint;
class QTextDocument;
class QTextEdit;

namespace quillet::tx_control_text {

/// The characters of a stretch of the document as plain text: paragraph and line separators as line feeds, hard
/// spaces as spaces, and no object characters.
inline QString PlainOf(QString text)
{
    text.replace(QChar::ParagraphSeparator, '\n');
    text.replace(QChar::LineSeparator, '\n');
    text.replace(QChar::Nbsp, ' ');
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

/// The character under a point of the control's viewport, -1 when the point is beside the text.
int CharacterAt(const QTextEdit& control, const QPoint& point);
/// The format of the character at a position.
QTextCharFormat FormatAt(const QTextDocument& document, int position);
/// The format of the character under a point; an empty one beside the text.
QTextCharFormat FormatAtPoint(const QTextEdit& control, const QPoint& point);

} // namespace quillet::tx_control_text
