/*
 * Changes the look of the selected text and paragraphs. Most character setters fill a format with
 * just the properties they change and pass it to `MergeSelFormat`, which leaves the rest of a
 * mixed selection as it was. Removing a property cannot be done by merging, so `ResetSelColours`
 * rewrites the selection piece by piece instead. Paragraph settings go through the block format,
 * with lengths turned from twips into pixels.
 */
#include "richtext/ui/tx_control.h"
#include "richtext/ui/tx_format_dialogs.h"

#include <QTextBlock>

#include <algorithm>

namespace quillet {
namespace {

constexpr int kBulletIndent = 360; // twips
constexpr int kRangeOffShift = 8;

QTextBlockFormat RuleBlockFormat()
{
    QTextBlockFormat format;
    // The rule is a property of the paragraph, not a character in it; its length is 100 percent of
    // the available width.
    format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    return format;
}

} // namespace

// Character and paragraph formats.

void TTX::MergeSelFormat(const QTextCharFormat& format)
{
    // Without a selection this sets the format of what is typed next.
    mergeCurrentCharFormat(format);
}

void TTX::SetSelFont(const QFont& font, bool redraw)
{
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    // A font sized in pixels reports -1 points; the text then keeps its size.
    if (font.pointSizeF() > 0)
        format.setFontPointSize(font.pointSizeF());
    // Weight and styles are written even when they are off, so a regular font also removes bold
    // and italic from the selection.
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    format.setFontUnderline(font.underline());
    format.setFontStrikeOut(font.strikeOut());
    MergeSelFormat(format);
    // A new font also drops the text colour and background.
    ResetSelColours();
    if (redraw)
        viewport()->update();
}

void TTX::SetFont(const QFont& font, bool redraw)
{
    // The copy keeps anchor and caret. Formatting moves no characters, so both still fit
    // afterwards.
    const QTextCursor kept = textCursor();
    selectAll();
    SetSelFont(font, redraw);
    setTextCursor(kept);
}

void TTX::SetSelStyle(int styles, bool on)
{
    QTextCharFormat format;
    // `styles` is a mask: 0x0C switches bold and italic together and leaves the other two alone.
    if (styles & kStyleBold)
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    if (styles & kStyleItalic)
        format.setFontItalic(on);
    if (styles & kStyleUnderline)
        format.setFontUnderline(on);
    if (styles & kStyleStrikeOut)
        format.setFontStrikeOut(on);
    MergeSelFormat(format);
}

bool TTX::SelHasStyle(int style) const
{
    const QTextCharFormat format = currentCharFormat();
    // Takes one style at a time; a combined mask such as 0x0C matches no case and gives false. A
    // mixed selection is judged by the format at the caret alone.
    switch (style) {
    case kStyleBold: return format.fontWeight() >= QFont::DemiBold;
    case kStyleItalic: return format.fontItalic();
    case kStyleUnderline: return format.fontUnderline();
    case kStyleStrikeOut: return format.fontStrikeOut();
    default: return false;
    }
}

void TTX::ToggleSelStyle(int style)
{
    SetSelStyle(style, !SelHasStyle(style));
}

void TTX::SetSelFaceName(const QString& face)
{
    QTextCharFormat format;
    format.setFontFamilies({face});
    MergeSelFormat(format);
}

void TTX::SetSelPointSize(double points)
{
    if (points <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    MergeSelFormat(format);
}

void TTX::SetSelColour(const QColor& colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    // A merge cannot clear an older stored colour, so -1 is written over it.
    format.setProperty(kStoredColourProperty, qlonglong{-1});
    MergeSelFormat(format);
}

void TTX::SetSelBackground(const QColor& colour)
{
    QTextCharFormat format;
    format.setBackground(colour);
    MergeSelFormat(format);
}

void TTX::ResetSelColours()
{
    QTextCursor cursor = textCursor();
    const auto clear = [](QTextCharFormat format) {
        format.clearForeground();
        format.clearBackground();
        format.clearProperty(kStoredColourProperty);
        return format;
    };
    if (!cursor.hasSelection()) {
        setCurrentCharFormat(clear(currentCharFormat()));
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // Edit blocks count for the whole document, so the changes made through the `piece` cursors
    // below join this one undo step.
    cursor.beginEditBlock();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments are cut to the selection: for 5 to 12, a fragment 0 to 8 gives 5 to 8, and
            // the next one, 8 to 20, gives 8 to 12. Fragments outside give an empty range and are
            // skipped.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            QTextCursor piece = CursorAt(from, to);
            piece.setCharFormat(clear(fragment.charFormat()));
        }
    }
    cursor.endEditBlock();
}

void TTX::SetParagraphAlignment(Qt::Alignment alignment)
{
    setAlignment(alignment);
}

void TTX::SetParagraphIndents(int left, int right, int firstLine)
{
    QTextBlockFormat format;
    format.setLeftMargin(PixelsOfTwips(left));
    format.setRightMargin(PixelsOfTwips(right));
    format.setTextIndent(PixelsOfTwips(firstLine));
    textCursor().mergeBlockFormat(format);
}

bool TTX::CharacterFormatDialog()
{
    TTXCharFormatDialog dialog(this, currentCharFormat(), document()->defaultFont());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    MergeSelFormat(dialog.Format());
    return true;
}

bool TTX::ParagraphFormatDialog()
{
    TTXParagraphFormatDialog dialog(this, textCursor().blockFormat());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    textCursor().mergeBlockFormat(dialog.Format());
    return true;
}

bool TTX::InsertBullet()
{
    const int start = textCursor().selectionStart();
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.insertText(QString(QChar(0x2022)) + '\t');
    QTextBlockFormat format = cursor.blockFormat();
    format.setLeftMargin(PixelsOfTwips(kBulletIndent));
    // The negative indent cancels the left margin on the first line, 360 - 360 = 0 twips, so the
    // bullet stands at the edge and wrapped lines start at 360.
    format.setTextIndent(-PixelsOfTwips(kBulletIndent));
    cursor.setBlockFormat(format);
    cursor.endEditBlock();
    // Bullet and tab are two characters, so a caret at 10 returns to 12. A selection collapses to
    // its start.
    SetSelection(start + 2, start + 2);
    return true;
}

void TTX::InsertRule()
{
    QTextCursor cursor = textCursor();
    const QTextBlockFormat before = cursor.blockFormat();
    cursor.beginEditBlock();
    cursor.insertBlock(RuleBlockFormat());
    // The second block gets the earlier format explicitly, since a plain `insertBlock` would copy
    // the rule into it. Text that followed the caret ends up here, below the rule.
    cursor.insertBlock(before);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

// Acts on the read-only state of the whole control: 0x08 sets it and 0x800 clears it. With both
// bits given, clearing wins because it is tested last.
bool TTX::ChangeRangeAttributes(int flags)
{
    if (flags & kRangeProtected)
        setReadOnly(true);
    if (flags & (kRangeProtected << kRangeOffShift))
        setReadOnly(false);
    return true;
}

} // namespace quillet
