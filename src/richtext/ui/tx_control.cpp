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
#include "richtext/ui/tx_control_text.h"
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

using tx_control_text::PlainOf;
namespace {

constexpr char kRtfExportLoadError[] = "RTF export Load error";
constexpr char kRtfExportError[] = "RTF export error";
/// `InsertString` with this mode inserts the text as a field.
constexpr uint16_t kInsertAsField = 0xC018;
constexpr double kScreenDpi = 96.0;
constexpr double kInchesPerMeter = 39.37007874;

/// Line ends as the editor keeps them: a line feed alone.
std::string WithoutCarriageReturns(std::string_view text)
{
    return ReplaceAll(text, "\r\n", "\n");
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
