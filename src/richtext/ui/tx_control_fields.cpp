/*
 * Keeps links and anchors as runs of characters whose format carries a field id, while `fields_`
 * holds the kind and target under the same id. No positions are stored: a field's range is found
 * by scanning the document's fragments for its id, so edits to the text need no bookkeeping here.
 * Changing a field therefore means changing both the table entry and the character formats. Mouse
 * lookups go the other way, from a viewport point to a character, to its format and to the id in
 * it.
 */
#include "platform/qt_text.h"
#include "platform/text.h"
#include "richtext/tx_format.h"
#include "richtext/ui/tx_control.h"
#include "richtext/ui/tx_control_text.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace quillet {

using tx_control_text::CharacterAt;
using tx_control_text::PlainOf;
// Links and anchors.

int TTX::InsertField(std::string_view text, uint16_t kind, std::string_view target)
{
    if (text.empty())
        return 0;
    // The table entry comes first because the characters must carry the id that it hands out.
    const int id = fields_.Add(kind, target);
    const QTextCharFormat before = currentCharFormat();
    QTextCharFormat format = before;
    format.setAnchor(true);
    format.setProperty(kFieldIdProperty, id);
    if (kind == kTXAnchor)
        format.setAnchorNames({ToQ(target)});
    else
        format.setAnchorHref(ToQ(target));
    QTextCursor cursor = textCursor();
    cursor.insertText(ToQ(text), format);
    setTextCursor(cursor);
    // What is typed after the field is not part of it.
    QTextCharFormat after = before;
    // `before` may itself be a field's format when the caret stood inside one, so the id and both
    // link properties are removed, not just left unset. This has to follow `setTextCursor`: the
    // typing format belongs to the control's own cursor, which that call replaces.
    after.setAnchor(false);
    after.clearProperty(kFieldIdProperty);
    after.clearProperty(QTextFormat::AnchorHref);
    after.clearProperty(QTextFormat::AnchorName);
    setCurrentCharFormat(after);
    return id;
}

bool TTX::GetFieldRange(int field, int64_t& start, int64_t& end) const
{
    // Both outputs are overwritten even when the result is false.
    start = -1;
    end = -1;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A character without the property reads as 0, the same value that `FieldAt` gives for
            // "no field".
            if (fragment.charFormat().property(kFieldIdProperty).toInt() != field)
                continue;
            // Bold text or a paragraph break splits a field into several fragments. The first sets
            // the start and each later one moves the end: pieces 10 to 14 and 14 to 20 give 10 to
            // 20. Other text standing between two pieces falls inside the span, which is why
            // `ReformatField` tests the id again.
            if (start < 0)
                start = fragment.position();
            end = fragment.position() + fragment.length();
        }
    return start >= 0;
}

std::string TTX::GetFieldText(int field) const
{
    int64_t start = 0, end = 0;
    if (!GetFieldRange(field, start, end))
        return {};
    return FromQ(PlainOf(CursorAt(start, end).selectedText()));
}

void TTX::SetFieldLook(int field, bool link)
{
    int64_t start = 0, end = 0;
    if (!GetFieldRange(field, start, end))
        return;
    QTextCursor cursor = CursorAt(start, end);
    // One edit block makes the change a single undo step, however many fragments the field has.
    cursor.beginEditBlock();
    ReformatField(field, start, end, [link](QTextCharFormat& format) {
        if (link)
            return;
        format.setAnchor(false);
        format.clearProperty(kFieldIdProperty);
        format.clearProperty(QTextFormat::AnchorHref);
        format.clearProperty(QTextFormat::AnchorName);
        format.clearForeground();
        // The stored colour goes together with the foreground, as in `ResetSelColours`, so that
        // neither outlives the other.
        format.clearProperty(kStoredColourProperty);
        format.setFontUnderline(false);
    });
    cursor.endEditBlock();
}

void TTX::ReformatField(int field, int64_t start, int64_t end, const std::function<void(QTextCharFormat&)>& change)
{
    // Whole blocks are walked, from the one containing `start` to the last one beginning before
    // `end`; the id test below picks out the field's own fragments.
    for (QTextBlock block = document()->findBlock(static_cast<int>(start)); block.isValid() && block.position() < end;
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (format.property(kFieldIdProperty).toInt() != field)
                continue;
            change(format);
            // Each fragment gets its own changed format back, so bold in one part of the field
            // stays there. The format is set and not merged because a merge cannot take a property
            // away.
            CursorAt(fragment.position(), fragment.position() + fragment.length()).setCharFormat(format);
        }
}

void TTX::RemoveField(int field)
{
    SetFieldLook(field, false);
    fields_.Remove(field);
}

bool TTX::SetFieldData(int field, uint16_t kind, std::string_view text)
{
    int64_t start = 0, end = 0;
    // A field whose characters have all been deleted is refused before the table is touched.
    if (!GetFieldRange(field, start, end))
        return false;
    fields_.Set(field, kind, text);
    // The characters carry the target too, so that a copy into another program keeps the link.
    ReformatField(field, start, end, [kind, target = ToQ(text)](QTextCharFormat& format) {
        // Both properties are cleared first because the kind may change: an anchor turned into a
        // link would otherwise keep its old name beside the new target.
        format.clearProperty(QTextFormat::AnchorHref);
        format.clearProperty(QTextFormat::AnchorName);
        if (kind == kTXAnchor)
            format.setAnchorNames({target});
        else
            format.setAnchorHref(target);
    });
    return true;
}

std::string TTX::GetFieldData(int field, uint16_t& kind) const
{
    const TTXFieldTable::TField* found = fields_.Find(field);
    kind = found ? found->kind : 0;
    return found ? found->text : std::string();
}

int TTX::NextField(int field) const
{
    const auto& all = fields_.All();
    // The search is for the first id greater than `field`, which need not exist itself: with ids
    // 2, 5 and 9, both 2 and 3 give 5, and 9 gives 0.
    const auto next = all.upper_bound(field);
    return next == all.end() ? 0 : next->first;
}

int TTX::FieldAt(int64_t position) const
{
    const QTextBlock block = document()->findBlock(static_cast<int>(position));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // The break at the end of a paragraph belongs to no fragment, so its position gives 0.
        if (fragment.contains(static_cast<int>(position)))
            return fragment.charFormat().property(kFieldIdProperty).toInt();
    }
    return 0;
}

namespace tx_control_text {

/// The character under a point of the viewport, -1 when the point is beside the text.
int CharacterAt(const QTextEdit& control, const QPoint& point)
{
    // The layout works in document coordinates: a point at y 30 in a view scrolled down by 200 is
    // looked up at 230.
    const QPointF at =
        QPointF(point) + QPointF(control.horizontalScrollBar()->value(), control.verticalScrollBar()->value());
    const QTextDocument& document = *control.document();
    const int hit = document.documentLayout()->hitTest(at, Qt::FuzzyHit);
    // The hit test gives the nearest caret position, which lies between characters. A point on the
    // right half of character 7 gives 8, whose box starts further right, so the character before
    // the hit is tried as well.
    for (const int candidate : {hit, hit - 1}) {
        // The count includes the final paragraph break, so an empty document counts 1 and no
        // candidate passes.
        if (candidate < 0 || candidate >= document.characterCount() - 1)
            continue;
        const QTextBlock block = document.findBlock(candidate);
        const QTextLayout* layout = block.layout();
        const int index = candidate - block.position();
        const QTextLine line = layout->lineForTextPosition(index);
        if (!line.isValid() || index >= block.length() - 1)
            continue;
        const QPointF origin = layout->position();
        const double left = origin.x() + line.cursorToX(index);
        const double right = origin.x() + line.cursorToX(index + 1);
        const QRectF lineRect = line.rect().translated(origin);
        // In right-to-left text the character's end lies left of its start, hence the smaller and
        // the larger of the two edges.
        if (at.x() >= std::min(left, right) && at.x() <= std::max(left, right) && at.y() >= lineRect.top() &&
            at.y() <= lineRect.bottom())
            return candidate;
    }
    return -1;
}

// Reads the fragment because a text cursor placed at `position` would report the format of the
// character before it.
QTextCharFormat FormatAt(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().contains(position))
            return it.fragment().charFormat();
    return {};
}

/// The format of the character under a point; an empty one beside the text.
QTextCharFormat FormatAtPoint(const QTextEdit& control, const QPoint& point)
{
    const int position = CharacterAt(control, point);
    return position < 0 ? QTextCharFormat() : FormatAt(*control.document(), position);
}

} // namespace tx_control_text

int TTX::FieldAtPoint(const QPoint& point) const
{
    const int position = CharacterAt(*this, point);
    return position < 0 ? 0 : FieldAt(position);
}

int64_t TTX::FindAnchor(std::string_view name) const
{
    for (const auto& [id, field] : fields_.All()) {
        int64_t start = 0, end = 0;
        // Anchors are tried in id order, not in text order. The range comes last since it scans
        // the document, and it passes over anchors whose characters are gone.
        if (field.kind == kTXAnchor && EqualsNoCase(field.text, name) && GetFieldRange(id, start, end))
            return start;
    }
    return -1;
}

bool TTX::GoToAnchor(std::string_view name)
{
    const int64_t position = FindAnchor(name);
    if (position < 0)
        return false;
    SetSelection(position, position);
    const QRect caret = cursorRect();
    // The caret's rectangle is relative to the viewport, so it is read after the selection has
    // moved. Scrolled to 500 with the caret at 120, the bar goes to 620 and the anchor's line
    // reaches the top, or as near as the bar's range allows.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + caret.top());
    return true;
}

} // namespace quillet
