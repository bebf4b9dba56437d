#include "richtext/ui/tx_control.h"

#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "richtext/tx_document.h"
#include "richtext/tx_externals.h"
#include "richtext/tx_format.h"
#include "richtext/tx_rtf.h"
#include "richtext/ui/tx_button_bar.h"
#include "richtext/ui/tx_embedded.h"
#include "richtext/ui/tx_find_dialog.h"
#include "richtext/ui/tx_format_dialogs.h"
#include "richtext/ui/tx_object_windows.h"
#include "services/ui/command_actions.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QImageReader>
#include <QImageWriter>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillet {
namespace {

constexpr char kNativeMimeType[] = "application/x-tx";
constexpr char kRtfExportLoadError[] = "RTF export Load error";
constexpr char kRtfExportError[] = "RTF export error";
/// `InsertString` with this mode inserts the text as a field.
constexpr uint16_t kInsertAsField = 0xC018;
constexpr int kBulletIndent = 360; // twips
constexpr double kScreenDpi = 96.0;
constexpr double kInchesPerMeter = 39.37007874;
constexpr int kRangeOffShift = 8;

QString PlainOf(QString text)
{
    text.replace(QChar::ParagraphSeparator, '\n');
    text.replace(QChar::LineSeparator, '\n');
    text.replace(QChar::Nbsp, ' ');
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

/// Line ends as the editor keeps them: a line feed alone.
std::string WithoutCarriageReturns(std::string_view text)
{
    return ReplaceAll(text, "\r\n", "\n");
}

QTextBlockFormat RuleBlockFormat()
{
    QTextBlockFormat format;
    format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    return format;
}

bool HasCharacterLook(const QTextCharFormat& format, const QFont& base)
{
    const QFont font = format.font().resolve(base);
    return font.family() != base.family() || std::abs(font.pointSizeF() - base.pointSizeF()) > 0.25 ||
           font.weight() >= QFont::DemiBold || font.italic() || font.underline() || font.strikeOut() ||
           format.foreground().style() != Qt::NoBrush || format.background().style() != Qt::NoBrush ||
           format.verticalAlignment() != QTextCharFormat::AlignNormal || format.isAnchor() ||
           format.objectType() != QTextFormat::NoObject || format.isImageFormat();
}

bool HasParagraphLook(const QTextBlockFormat& format)
{
    return (format.alignment() & Qt::AlignHorizontal_Mask & ~(Qt::AlignLeft | Qt::AlignLeading)) != 0 ||
           format.leftMargin() != 0 || format.rightMargin() != 0 || format.textIndent() != 0 ||
           format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) ||
           format.lineHeightType() != QTextBlockFormat::SingleHeight;
}

void ReportFileError(const Path& file, std::string_view caption)
{
    ShowError(file.string(), caption);
}

} // namespace

TTX::TTX(QWidget* parent) : QTextEdit(parent)
{
    setObjectName("TX");
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    document()->setUndoRedoEnabled(true);
    QTextOption option = document()->defaultTextOption();
    option.setTabStopDistance(TwipsToPixels(kTXTabSpacing));
    document()->setDefaultTextOption(option);
    objectHandler_ = std::make_unique<TTXObjectHandler>(*this, [this](int32_t id) { return ObjectWindow(id); });
    document()->documentLayout()->registerHandler(kEmbeddedWindowObject, objectHandler_.get());
    connect(this, &QTextEdit::selectionChanged, this, [] { RequestCommandUpdate(); });
    connect(document(), &QTextDocument::undoAvailable, this, [] { RequestCommandUpdate(); });
    connect(document(), &QTextDocument::redoAvailable, this, [] { RequestCommandUpdate(); });
    connect(this, &QTextEdit::cursorPositionChanged, this, &TTX::LeaveFieldAtItsEnd);
    AddCommands();
}

void TTX::LeaveFieldAtItsEnd()
{
    // The caret takes the format of the character before it: at the end of a link, what is typed would join it.
    const QTextCursor caret = textCursor();
    if (caret.hasSelection())
        return;
    const int field = caret.charFormat().property(kFieldIdProperty).toInt();
    if (field == 0)
        return;
    if (!caret.atEnd() &&
        CursorAt(caret.position() + 1, caret.position() + 1).charFormat().property(kFieldIdProperty).toInt() == field)
        return;
    int64_t start = 0, end = 0;
    if (!GetFieldRange(field, start, end))
        return;
    // What follows the link looks like what stood before it.
    QTextCharFormat format = start > 0 ? CursorAt(start, start).charFormat() : caret.block().charFormat();
    format.setAnchor(false);
    format.clearProperty(kFieldIdProperty);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(QTextFormat::AnchorName);
    setCurrentCharFormat(format);
}

TTX::~TTX()
{
    // The layout must not ask a handler that is gone.
    document()->documentLayout()->unregisterHandler(kEmbeddedWindowObject, objectHandler_.get());
}

void TTX::AddCommands()
{
    const auto hasSelection = [this] { return textCursor().hasSelection(); };
    const auto editable = [this] { return !isReadOnly(); };
    const auto canCut = [this] { return !isReadOnly() && textCursor().hasSelection(); };
    commands_.Add(Command::EditUndo, [this] { undo(); }).EnabledIf([this] {
        return !isReadOnly() && document()->isUndoAvailable();
    });
    commands_.Add(Command::EditRedo, [this] { redo(); }).EnabledIf([this] {
        return !isReadOnly() && document()->isRedoAvailable();
    });
    commands_.Add(Command::EditCut, [this] { cut(); }).EnabledIf(canCut);
    commands_.Add(Command::EditCopy, [this] { copy(); }).EnabledIf(hasSelection);
    commands_.Add(Command::EditPaste, this, &TTX::PasteFromClipboard).EnabledIf([this] {
        return !isReadOnly() && canPaste();
    });
    commands_.Add(Command::EditDelete, [this] { textCursor().removeSelectedText(); }).EnabledIf(canCut);
    commands_.Add(Command::EditClearAll, [this] { SetText(""); }).EnabledIf(editable);
    commands_.Add(Command::EditFind, [this] { ShowFindDialog(false); });
    commands_.Add(Command::EditFindNext, this, &TTX::FindNext);
    commands_.Add(Command::EditReplace, [this] { ShowFindDialog(true); }).EnabledIf(editable);
    commands_.Add(Command::TextColour, [this] { ChooseTextColor(); }).EnabledIf(editable);
    commands_.Add(Command::Bullet, [this] { InsertBullet(); }).EnabledIf(editable);
    commands_.Add(Command::CharacterFormat, [this] { CharacterFormatDialog(); }).EnabledIf(editable);
    commands_.Add(Command::ParagraphFormat, [this] { ParagraphFormatDialog(); }).EnabledIf(editable);
}

// The common interface.

int64_t TTX::GetTextLength() const
{
    return document()->characterCount() - 1;
}

int64_t TTX::Clamp(int64_t position) const
{
    return position < 0 ? GetTextLength() : std::min(position, GetTextLength());
}

bool TTX::GetSelection(int64_t& start, int64_t& end) const
{
    const QTextCursor cursor = textCursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
    return true;
}

int64_t TTX::GetSelLength() const
{
    int64_t start = 0, end = 0;
    GetSelection(start, end);
    return end - start;
}

int64_t TTX::GetSelStart() const
{
    return textCursor().selectionStart();
}

QTextCursor TTX::CursorAt(int64_t start, int64_t end) const
{
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(Clamp(start)));
    cursor.setPosition(static_cast<int>(Clamp(end)), QTextCursor::KeepAnchor);
    return cursor;
}

bool TTX::SetSelection(int64_t start, int64_t end)
{
    setTextCursor(CursorAt(start, end));
    return true;
}

int64_t TTX::SetSelLength(int64_t length)
{
    const int64_t start = GetSelStart();
    SetSelection(start, start + std::max<int64_t>(length, 0));
    return GetSelLength();
}

int64_t TTX::SetSelStart(int64_t start)
{
    const int64_t length = GetSelLength();
    SetSelection(start, start + length);
    return start;
}

bool TTX::ScrollToTop()
{
    SetSelection(0, 0);
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    return true;
}

void TTX::ClearDocument()
{
    for (auto& [id, window] : objects_)
        if (window)
            window->deleteLater();
    objects_.clear();
    pictures_.Clear();
    fields_.Clear();
    clear();
}

bool TTX::SetText(std::string_view text)
{
    ClearDocument();
    setPlainText(ToQ(WithoutCarriageReturns(text)));
    viewport()->update();
    return ScrollToTop();
}

bool TTX::ReplaceSel(std::string_view text)
{
    textCursor().insertText(ToQ(WithoutCarriageReturns(text)));
    return true;
}

bool TTX::InsertTX(std::string_view document)
{
    QTextCursor cursor = textCursor();
    const bool inserted = InsertTXDocument(cursor, document, pictures_, fields_);
    setTextCursor(cursor);
    return inserted;
}

bool TTX::InsertRTF(std::string_view rtf)
{
    const std::string document = RtfFilter().Import(rtf);
    return !document.empty() && InsertTX(document);
}

bool TTX::SetRTF(std::string_view rtf)
{
    ClearDocument();
    const bool inserted = InsertRTF(rtf);
    ScrollToTop();
    return inserted;
}

bool TTX::GetTextBuffer(char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return false;
    const std::string whole = GetText();
    const std::string_view text = CutToBytes(whole, size - 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = '\0';
    return true;
}

std::string TTX::GetText() const
{
    return FromQ(PlainOf(document()->toPlainText()));
}

std::string TTX::GetSelString() const
{
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() ? FromQ(PlainOf(cursor.selectedText())) : std::string();
}

std::string TTX::RtfOf(const std::string& document) const
{
    if (document.empty())
        return {};
    return RtfFilter().Export(document).value_or(std::string());
}

std::string TTX::ExportRTF() const
{
    if (!RtfFilter().Load())
        return kRtfExportLoadError;
    const std::string document = GetTXDocument();
    if (document.empty())
        return {};
    const auto rtf = RtfFilter().Export(document);
    return rtf ? *rtf : kRtfExportError;
}

std::string TTX::GetRTF() const
{
    return RtfOf(GetSelTXDocument());
}

void TTX::SetFormatFlag(bool on)
{
    // On, the text wraps at the window; off, at the width of the page that it prints on.
    if (on) {
        setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(TwipsToPixels(pageLayout_.printRight - pageLayout_.printLeft));
    }
}

int32_t TTX::InsertObjectWindow(QWidget* object, int64_t position, uint16_t /*flag*/)
{
    if (!object)
        return 0;
    const int32_t id = nextObject_++;
    object->setParent(viewport());
    object->hide();
    objects_[id] = object;
    QTextCharFormat format;
    format.setObjectType(kEmbeddedWindowObject);
    format.setProperty(kObjectIdProperty, id);
    QTextCursor cursor = position < 0 ? textCursor() : CursorAt(position, position);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    return id;
}

int32_t TTX::InsertString(std::string text, uint16_t mode)
{
    if (mode == kInsertAsField)
        return InsertField(text, kTXHyperlink, {});
    return ReplaceSel(text) ? 1 : 0;
}

int32_t TTX::InsertFileObject(std::string file, const char* caption, int64_t position, uint16_t flag)
{
    return InsertObjectWindow(new TTXImbeddedFileWindow(viewport(), file, caption), position, flag);
}

QWidget* TTX::ObjectWindow(int32_t id) const
{
    const auto found = objects_.find(id);
    return found == objects_.end() ? nullptr : found->second.data();
}

int64_t TTX::ObjectPosition(int32_t id) const
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().objectType() == kEmbeddedWindowObject &&
                it.fragment().charFormat().property(kObjectIdProperty).toInt() == id)
                return it.fragment().position();
    return -1;
}

int TTX::GetZoomStep() const
{
    return ZoomStepOf(zoom_);
}

void TTX::SetZoom(int value)
{
    const int percent = ZoomPercentOf(value);
    if (percent < kMinZoomFactor || percent > kMaxZoomFactor)
        return;
    zoom_ = percent;
    ApplyZoom();
}

void TTX::ApplyZoom()
{
    // The layout measures for a device whose resolution is the screen's times the zoom: fonts, pictures and
    // indents grow alike, and the stored sizes stay as they are.
    if (zoom_ == 100) {
        document()->documentLayout()->setPaintDevice(nullptr);
        zoomDevice_.reset();
    } else {
        auto device = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = static_cast<int>(std::lround(kScreenDpi * zoom_ / 100.0 * kInchesPerMeter));
        device->setDotsPerMeterX(dotsPerMeter);
        device->setDotsPerMeterY(dotsPerMeter);
        document()->documentLayout()->setPaintDevice(device.get());
        zoomDevice_ = std::move(device);
    }
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
}

bool TTX::ChooseTextColor()
{
    const bool background = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    const QTextCharFormat current = currentCharFormat();
    const QBrush brush = background ? current.background() : current.foreground();
    const QColor initial =
        brush.style() != Qt::NoBrush ? brush.color() : palette().color(background ? QPalette::Base : QPalette::Text);
    QColorDialog dialog(initial, this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted)
        background ? SetSelBackground(dialog.selectedColor()) : SetSelColour(dialog.selectedColor());
    return true;
}

// Documents in and out.

bool TTX::SetTXDocument(std::string_view document)
{
    ClearDocument();
    const bool loaded = InsertTX(document);
    ScrollToTop();
    return loaded;
}

std::string TTX::GetTXDocument() const
{
    return WriteTXDocument(*document(), 0, -1, pictures_, fields_);
}

std::string TTX::GetSelTXDocument() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return GetTXDocument();
    return WriteTXDocument(*document(), cursor.selectionStart(), cursor.selectionEnd(), pictures_, fields_);
}

bool TTX::LoadDocument(std::string_view data, TTXFormat format, bool replaceAll)
{
    if (replaceAll)
        ClearDocument();
    bool loaded = true;
    switch (format) {
    case TTXFormat::Native: loaded = InsertTX(data); break;
    case TTXFormat::Rtf: loaded = InsertRTF(data); break;
    case TTXFormat::Plain: textCursor().insertText(ToQ(WithoutCarriageReturns(data))); break;
    }
    if (replaceAll)
        ScrollToTop();
    return loaded;
}

std::string TTX::SaveDocument(TTXFormat format) const
{
    switch (format) {
    case TTXFormat::Native: return GetTXDocument();
    case TTXFormat::Rtf: return RtfOf(GetTXDocument());
    case TTXFormat::Plain: break;
    }
    return GetText();
}

bool TTX::LoadFile(const Path& file, TTXFormat format, bool replaceAll)
{
    std::string data;
    try {
        data = ReadFile(file);
    } catch (const std::exception&) {
        ReportFileError(file, "Error opening file");
        return false;
    }
    return LoadDocument(data, format, replaceAll);
}

bool TTX::SaveFile(const Path& file, TTXFormat format) const
{
    try {
        ReplaceFile(file, SaveDocument(format));
        return true;
    } catch (const std::exception&) {
        ReportFileError(file, "Error opening file");
        return false;
    }
}

bool TTX::IsRichText() const
{
    const QFont base = document()->defaultFont();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (HasParagraphLook(block.blockFormat()))
            return true;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (HasCharacterLook(it.fragment().charFormat(), base))
                return true;
    }
    return false;
}

// Character and paragraph formats.

void TTX::MergeSelFormat(const QTextCharFormat& format)
{
    mergeCurrentCharFormat(format);
}

void TTX::SetSelFont(const QFont& font, bool redraw)
{
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    if (font.pointSizeF() > 0)
        format.setFontPointSize(font.pointSizeF());
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    format.setFontUnderline(font.underline());
    format.setFontStrikeOut(font.strikeOut());
    MergeSelFormat(format);
    ResetSelColours();
    if (redraw)
        viewport()->update();
}

void TTX::SetFont(const QFont& font, bool redraw)
{
    const QTextCursor kept = textCursor();
    selectAll();
    SetSelFont(font, redraw);
    setTextCursor(kept);
}

void TTX::SetSelStyle(int styles, bool on)
{
    QTextCharFormat format;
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
    cursor.beginEditBlock();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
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
    format.setTextIndent(-PixelsOfTwips(kBulletIndent));
    cursor.setBlockFormat(format);
    cursor.endEditBlock();
    SetSelection(start + 2, start + 2);
    return true;
}

void TTX::InsertRule()
{
    QTextCursor cursor = textCursor();
    const QTextBlockFormat before = cursor.blockFormat();
    cursor.beginEditBlock();
    cursor.insertBlock(RuleBlockFormat());
    cursor.insertBlock(before);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

bool TTX::ChangeRangeAttributes(int flags)
{
    if (flags & kRangeProtected)
        setReadOnly(true);
    if (flags & (kRangeProtected << kRangeOffShift))
        setReadOnly(false);
    return true;
}

// Links and anchors.

int TTX::InsertField(std::string_view text, uint16_t kind, std::string_view target)
{
    if (text.empty())
        return 0;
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
    after.setAnchor(false);
    after.clearProperty(kFieldIdProperty);
    after.clearProperty(QTextFormat::AnchorHref);
    after.clearProperty(QTextFormat::AnchorName);
    setCurrentCharFormat(after);
    return id;
}

bool TTX::GetFieldRange(int field, int64_t& start, int64_t& end) const
{
    start = -1;
    end = -1;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().property(kFieldIdProperty).toInt() != field)
                continue;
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
    cursor.beginEditBlock();
    ReformatField(field, start, end, [link](QTextCharFormat& format) {
        if (link)
            return;
        format.setAnchor(false);
        format.clearProperty(kFieldIdProperty);
        format.clearProperty(QTextFormat::AnchorHref);
        format.clearProperty(QTextFormat::AnchorName);
        format.clearForeground();
        format.clearProperty(kStoredColourProperty);
        format.setFontUnderline(false);
    });
    cursor.endEditBlock();
}

void TTX::ReformatField(int field, int64_t start, int64_t end, const std::function<void(QTextCharFormat&)>& change)
{
    for (QTextBlock block = document()->findBlock(static_cast<int>(start)); block.isValid() && block.position() < end;
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (format.property(kFieldIdProperty).toInt() != field)
                continue;
            change(format);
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
    if (!GetFieldRange(field, start, end))
        return false;
    fields_.Set(field, kind, text);
    // The characters carry the target too, so that a copy into another program keeps the link.
    ReformatField(field, start, end, [kind, target = ToQ(text)](QTextCharFormat& format) {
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
    const auto next = all.upper_bound(field);
    return next == all.end() ? 0 : next->first;
}

int TTX::FieldAt(int64_t position) const
{
    const QTextBlock block = document()->findBlock(static_cast<int>(position));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(static_cast<int>(position)))
            return fragment.charFormat().property(kFieldIdProperty).toInt();
    }
    return 0;
}

namespace {

/// The character under a point of the viewport, -1 when the point is beside the text.
int CharacterAt(const QTextEdit& control, const QPoint& point)
{
    const QPointF at =
        QPointF(point) + QPointF(control.horizontalScrollBar()->value(), control.verticalScrollBar()->value());
    const QTextDocument& document = *control.document();
    const int hit = document.documentLayout()->hitTest(at, Qt::FuzzyHit);
    for (const int candidate : {hit, hit - 1}) {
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
        if (at.x() >= std::min(left, right) && at.x() <= std::max(left, right) && at.y() >= lineRect.top() &&
            at.y() <= lineRect.bottom())
            return candidate;
    }
    return -1;
}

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

} // namespace

int TTX::FieldAtPoint(const QPoint& point) const
{
    const int position = CharacterAt(*this, point);
    return position < 0 ? 0 : FieldAt(position);
}

int64_t TTX::FindAnchor(std::string_view name) const
{
    for (const auto& [id, field] : fields_.All()) {
        int64_t start = 0, end = 0;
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
    verticalScrollBar()->setValue(verticalScrollBar()->value() + caret.top());
    return true;
}

// Pictures and objects.

std::vector<std::string> TTX::PictureTypes()
{
    std::vector<std::string> types;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        types.emplace_back(format.toStdString());
    return types;
}

bool TTX::InsertPictureFile(const Path& file, bool storeInDocument)
{
    TTXPicture picture;
    picture.type = ExtensionOf(file.string());
    picture.path = std::filesystem::absolute(file).string();
    const QImage image = DecodePicture(picture);
    if (image.isNull())
        return false;
    if (storeInDocument) {
        picture.data = PictureBytes(picture);
        picture.path.clear();
    }
    return InsertStoredPicture(std::move(picture), image);
}

bool TTX::InsertStoredPicture(TTXPicture picture, const QImage& image)
{
    picture.width = image.width();
    picture.height = image.height();
    const QString name = pictures_.Add(std::move(picture));
    document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    textCursor().insertImage(format);
    return true;
}

bool TTX::InsertPicture(const QImage& image)
{
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    TTXPicture picture;
    picture.type = "png";
    picture.data = bytes.toStdString();
    return InsertStoredPicture(std::move(picture), image);
}

QString TTX::PictureAt(const QPoint& point) const
{
    const QTextCharFormat format = FormatAtPoint(*this, point);
    return format.isImageFormat() ? format.toImageFormat().name() : QString();
}

void TTX::CopyPicture(const QString& name) const
{
    if (pictures_.Find(name))
        QGuiApplication::clipboard()->setImage(pictures_.Image(name));
}

bool TTX::SavePicture(const QString& name, const Path& file) const
{
    const TTXPicture* picture = pictures_.Find(name);
    return picture && SavePictureTo(*picture, file);
}

bool TTX::ConvertPictureToInline(const QString& name)
{
    TTXPicture* picture = pictures_.Find(name);
    if (!picture || !MakePictureInline(*picture))
        return false;
    document()->setModified(true);
    return true;
}

std::string TTX::DefaultPictureFileSpec(const QString& name) const
{
    return TQuilMessObjectImageWindow(const_cast<TTX*>(this), name).GetDefaultFileSpec();
}

int32_t TTX::FindObjectAt(const QPoint& point) const
{
    const QTextCharFormat format = FormatAtPoint(*this, point);
    return format.objectType() == kEmbeddedWindowObject ? format.property(kObjectIdProperty).toInt() : 0;
}

void TTX::PasteFromClipboard()
{
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        insertFromMimeData(data);
}

bool TTX::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(kNativeMimeType) || source->hasFormat(QString::fromLatin1(kRtfMimeType)) ||
           source->hasText() || source->hasImage();
}

void TTX::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly())
        return;
    if (source->hasFormat(kNativeMimeType) && InsertTX(source->data(kNativeMimeType).toStdString()))
        return;
    const QString rtf = QString::fromLatin1(kRtfMimeType);
    if (source->hasFormat(rtf) && InsertRTF(source->data(rtf).toStdString()))
        return;
    if (source->hasImage() && !source->hasText() && InsertPicture(qvariant_cast<QImage>(source->imageData())))
        return;
    if (source->hasText())
        textCursor().insertText(source->text());
}

QMimeData* TTX::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    const std::string document = GetSelTXDocument();
    if (!document.empty()) {
        data->setData(kNativeMimeType, QByteArray::fromStdString(document));
        const std::string rtf = RtfOf(document);
        if (!rtf.empty())
            data->setData(QString::fromLatin1(kRtfMimeType), QByteArray::fromStdString(rtf));
    }
    data->setText(ToQ(GetSelString()));
    return data;
}

QVariant TTX::loadResource(int type, const QUrl& name)
{
    // Only the document's own pictures are shown: nothing that a document names is fetched.
    if (type != QTextDocument::ImageResource)
        return {};
    return pictures_.Image(name.toString());
}

// Find and replace.

bool TTX::FindText(const QString& text, QTextDocument::FindFlags flags)
{
    if (text.isEmpty())
        return false;
    lastFind_ = text;
    lastFlags_ = flags;
    if (find(text, flags))
        return true;
    QTextCursor wrapped = document()->find(text, (flags & QTextDocument::FindBackward) ? GetTextLength() : 0, flags);
    if (wrapped.isNull())
        return false;
    setTextCursor(wrapped);
    return true;
}

int TTX::ReplaceAllText(const QString& text, const QString& replacement, QTextDocument::FindFlags flags)
{
    if (text.isEmpty() || isReadOnly())
        return 0;
    flags &= ~QTextDocument::FindBackward;
    int count = 0;
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (QTextCursor found = document()->find(text, 0, flags); !found.isNull();
         found = document()->find(text, found, flags)) {
        found.insertText(replacement);
        ++count;
    }
    edit.endEditBlock();
    return count;
}

void TTX::ShowFindDialog(bool replace)
{
    if (!findDialog_)
        findDialog_ = new TTXFindDialog(*this);
    findDialog_->SetReplacing(replace && !isReadOnly());
    findDialog_->SetFindText(textCursor().hasSelection() ? textCursor().selectedText() : lastFind_);
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

void TTX::FindNext()
{
    if (lastFind_.isEmpty())
        ShowFindDialog(false);
    else
        FindText(lastFind_, lastFlags_);
}

// The button bar and printing.

TTXButtonBar* TTX::CreateButtonBar(QWidget* parent)
{
    return new TTXButtonBar(*this, parent);
}

int TTX::PageCount()
{
    return LayOutPages()->pageCount();
}

std::unique_ptr<QTextDocument> TTX::LayOutPages()
{
    std::unique_ptr<QTextDocument> pages(document()->clone(this));
    pages->setPageSize(QSizeF(TwipsToPixels(pageLayout_.printRight - pageLayout_.printLeft),
                              TwipsToPixels(pageLayout_.printBottom - pageLayout_.printTop)));
    return pages;
}

bool TTX::DrawPage(QPainter& painter, int page)
{
    return DrawPage(painter, page, *LayOutPages());
}

bool TTX::DrawPage(QPainter& painter, int page, QTextDocument& pages)
{
    const QSizeF size = pages.pageSize();
    if (page < 1 || page > pages.pageCount())
        return false;
    const double scale = painter.device()->logicalDpiX() / kScreenDpi;
    painter.save();
    painter.translate(TwipsToPixels(pageLayout_.printLeft) * scale, TwipsToPixels(pageLayout_.printTop) * scale);
    painter.scale(scale, scale);
    painter.translate(0, -size.height() * (page - 1));
    pages.drawContents(&painter, QRectF(QPointF(0, size.height() * (page - 1)), size));
    painter.restore();
    return true;
}

// Keys and the mouse.

void TTX::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_B: ToggleSelStyle(kStyleBold); return;
        case Qt::Key_I: ToggleSelStyle(kStyleItalic); return;
        case Qt::Key_U: ToggleSelStyle(kStyleUnderline); return;
        case Qt::Key_S: ToggleSelStyle(kStyleStrikeOut); return;
        case Qt::Key_Tab: return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // To the start of this paragraph or the one before, or of the next.
            QTextCursor cursor = textCursor();
            const auto mode =
                event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
            if (event->key() == Qt::Key_Up) {
                if (cursor.atBlockStart())
                    cursor.movePosition(QTextCursor::PreviousBlock, mode);
                cursor.movePosition(QTextCursor::StartOfBlock, mode);
            } else {
                cursor.movePosition(QTextCursor::NextBlock, mode);
            }
            setTextCursor(cursor);
            return;
        }
        default: break;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void TTX::mousePressEvent(QMouseEvent* event)
{
    pressPoint_ = event->position().toPoint();
    pressedField_ = event->button() == Qt::LeftButton ? FieldAtPoint(pressPoint_) : 0;
    QTextEdit::mousePressEvent(event);
}

void TTX::mouseMoveEvent(QMouseEvent* event)
{
    const int field = FieldAtPoint(event->position().toPoint());
    if (field != hoveredField_) {
        hoveredField_ = field;
        const TTXFieldTable::TField* found = fields_.Find(field);
        const bool link = found && found->kind == kTXHyperlink;
        viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
        if (field != 0)
            Q_EMIT LinkHovered(field);
    }
    QTextEdit::mouseMoveEvent(event);
}

void TTX::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    const bool click = (point - pressPoint_).manhattanLength() < QApplication::startDragDistance();
    if (event->button() == Qt::LeftButton && click && pressedField_ != 0 && FieldAtPoint(point) == pressedField_ &&
        !textCursor().hasSelection())
        Q_EMIT LinkClicked(pressedField_);
    pressedField_ = 0;
}

void TTX::contextMenuEvent(QContextMenuEvent* event)
{
    const QString picture = PictureAt(event->pos());
    if (!picture.isEmpty()) {
        ShowPictureMenu(*this, picture, event->globalPos());
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&TTX::ContextMenuRequested))) {
        Q_EMIT ContextMenuRequested(event->globalPos());
        return;
    }
    QTextEdit::contextMenuEvent(event);
}

} // namespace quillet
