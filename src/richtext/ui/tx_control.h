#pragma once

#include "platform/file.h"
#include "richtext/ui/tx_base.h"
#include "richtext/ui/tx_qt_document.h"

#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QImage;
class QPainter;

namespace quillet {

class TTXButtonBar;
class TTXFindDialog;
class TTXObjectHandler;

/// How a document travels in and out of the control.
enum class TTXFormat { Plain = 4, Native = 5, Rtf = 7 };

/// Character styles that keys, the button bar and callers switch.
enum TTXStyle : int { kStyleBold = 0x04, kStyleItalic = 0x08, kStyleUnderline = 0x10, kStyleStrikeOut = 0x20 };

/// The page that printing lays the document out on, in twips.
struct TTXPageLayout {
    int16_t first = 0;
    int16_t second = 3;
    int16_t margins[4] = {1440, 1440, 1440, 1440};
    int16_t pageWidth = 12240;
    int16_t pageHeight = 15840;
    int16_t printLeft = 1440;
    int16_t printTop = 1440;
    int16_t printRight = 10800;
    int16_t printBottom = 14400;
};

/// Attributes that `ChangeRangeAttributes` switches on (low byte) and off (the same bits in the high byte).
inline constexpr int kRangeProtected = 0x08;

/// The rich text editor: the native document, RTF and plain text go in and out; formats, links, pictures and
/// embedded windows live in it.
class TTX : public QTextEdit, public TTXBase {
    Q_OBJECT

public:
    explicit TTX(QWidget* parent = nullptr);
    ~TTX() override;

    // The common interface.
    int64_t GetTextLength() const override;
    int64_t GetSelLength() const override;
    int64_t SetSelLength(int64_t length) override;
    int64_t GetSelStart() const override;
    int64_t SetSelStart(int64_t start) override;
    bool SetSelection(int64_t start, int64_t end) override;
    bool GetSelection(int64_t& start, int64_t& end) const override;
    bool ScrollToTop() override;
    bool SetText(std::string_view text) override;
    bool ReplaceSel(std::string_view text) override;
    bool SetRTF(std::string_view rtf) override;
    bool InsertRTF(std::string_view rtf) override;
    bool GetTextBuffer(char* buffer, size_t size) const override;
    std::string GetText() const override;
    std::string GetSelString() const override;
    std::string ExportRTF() const override;
    std::string GetRTF() const override;
    void SetFormatFlag(bool on) override;
    int32_t InsertObjectWindow(QWidget* object, int64_t position, uint16_t flag) override;
    int32_t InsertString(std::string text, uint16_t mode) override;
    int32_t InsertFileObject(std::string file, const char* caption, int64_t position, uint16_t flag) override;
    int GetZoomStep() const override;
    void SetZoom(int value) override;
    bool ChooseTextColor() override;
    /// Checks the selection, or the whole text without one, in the spell checker module.
    void CheckSpelling(std::string custom, std::string standard) override;

    // Documents in and out.
    /// Replaces the document by a native one; false when the document check refuses it.
    bool SetTXDocument(std::string_view document);
    /// The whole document in the native format; empty when it holds no text.
    std::string GetTXDocument() const;
    /// The selection in the native format, or the whole document without one.
    std::string GetSelTXDocument() const;
    /// Loads data in a format, replacing the document or inserting it at the caret.
    bool LoadDocument(std::string_view data, TTXFormat format, bool replaceAll);
    std::string SaveDocument(TTXFormat format) const;
    /// A failure to read or write is reported and gives false.
    bool LoadFile(const Path& file, TTXFormat format, bool replaceAll);
    bool SaveFile(const Path& file, TTXFormat format) const;
    /// Whether the text uses any character or paragraph format but the default, or holds pictures or objects.
    bool IsRichText() const;

    // Character and paragraph formats.
    void SetSelFont(const QFont& font, bool redraw = true);
    /// The font for the whole text; the selection stays.
    void SetFont(const QFont& font, bool redraw = true);
    /// Switches a style of the selection on or off, or toggles it.
    void SetSelStyle(int styles, bool on);
    void ToggleSelStyle(int style);
    bool SelHasStyle(int style) const;
    void SetSelFaceName(const QString& face);
    void SetSelPointSize(double points);
    void SetSelColour(const QColor& colour);
    void SetSelBackground(const QColor& colour);
    /// Text and background back to the window's colours.
    void ResetSelColours();
    void SetParagraphAlignment(Qt::Alignment alignment);
    /// Indents in twips; the first line's is relative to the left one.
    void SetParagraphIndents(int left, int right, int firstLine);
    bool CharacterFormatDialog();
    bool ParagraphFormatDialog();
    /// A bullet and a tab at the start of the caret's paragraph, with a hanging indent.
    bool InsertBullet();
    /// A horizontal rule as a paragraph of its own at the caret.
    void InsertRule();
    bool ChangeRangeAttributes(int flags);

    // Links and anchors.
    /// Inserts the text at the caret as a field; gives its id, 0 for an empty text.
    int InsertField(std::string_view text, uint16_t kind, std::string_view target);
    /// The field's characters, start to end; false when no character carries it.
    bool GetFieldRange(int field, int64_t& start, int64_t& end) const;
    std::string GetFieldText(int field) const;
    /// Turns the field back into plain text: its characters stay, without link colour and underline.
    void RemoveField(int field);
    bool SetFieldData(int field, uint16_t kind, std::string_view text);
    /// Kind 0 and an empty text for a field that is not there.
    std::string GetFieldData(int field, uint16_t& kind) const;
    /// The next field after `field` in id order; 0 starts from the first and ends after the last.
    int NextField(int field) const;
    int FieldAt(int64_t position) const;
    int FieldAtPoint(const QPoint& point) const;
    /// The position of the first anchor of that name, regardless of case; -1 when none.
    int64_t FindAnchor(std::string_view name) const;
    bool GoToAnchor(std::string_view name);

    // Pictures and objects.
    /// The picture types that the control reads, as extensions.
    static std::vector<std::string> PictureTypes();
    /// Inserts a picture at the caret, referring to its file or holding its bytes.
    bool InsertPictureFile(const Path& file, bool storeInDocument);
    bool InsertPicture(const QImage& image);
    /// The name of the picture under the point, empty when none.
    QString PictureAt(const QPoint& point) const;
    const TTXPicture* FindPicture(const QString& name) const { return pictures_.Find(name); }
    void CopyPicture(const QString& name) const;
    bool SavePicture(const QString& name, const Path& file) const;
    /// Reads the file that the picture refers to into the document; false when it cannot be read.
    bool ConvertPictureToInline(const QString& name);
    std::string DefaultPictureFileSpec(const QString& name) const;
    /// The id of the embedded window whose character lies under the point, 0 when none.
    int32_t FindObjectAt(const QPoint& point) const;
    QWidget* ObjectWindow(int32_t id) const;
    int64_t ObjectPosition(int32_t id) const;
    /// Pastes RTF, text or a picture from the clipboard.
    void PasteFromClipboard();

    // Find and replace.
    bool FindText(const QString& text, QTextDocument::FindFlags flags);
    /// Replaces every occurrence; gives how many.
    int ReplaceAllText(const QString& text, const QString& replacement, QTextDocument::FindFlags flags);
    void ShowFindDialog(bool replace);
    /// Finds the last text again, or asks for one.
    void FindNext();

    // The button bar and printing.
    /// A bar with font, size, styles, alignment, colour, bullet and link that works on this control.
    TTXButtonBar* CreateButtonBar(QWidget* parent);
    TTXPageLayout& PageLayout() { return pageLayout_; }
    /// Pages of the print rectangle's size that the document fills.
    int PageCount();
    /// Only the document's own pictures: nothing that a document names is fetched.
    QVariant loadResource(int type, const QUrl& name) override;
    /// Draws one page, 1-based, on a painter whose device is the printer; false past the last page.
    bool DrawPage(QPainter& painter, int page);
    /// The document laid out on pages of the print rectangle, so that many pages are drawn from one layout.
    std::unique_ptr<QTextDocument> LayOutPages();
    bool DrawPage(QPainter& painter, int page, QTextDocument& pages);

Q_SIGNALS:
    void LinkClicked(int field);
    void LinkHovered(int field);
    /// A right click: the control's owner shows its menu.
    void ContextMenuRequested(const QPoint& globalPoint);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void AddCommands();
    void ApplyZoom();
    void ClearDocument();
    QTextCursor CursorAt(int64_t start, int64_t end) const;
    void MergeSelFormat(const QTextCharFormat& format);
    bool InsertTX(std::string_view document);
    bool InsertStoredPicture(TTXPicture picture, const QImage& image);
    std::string RtfOf(const std::string& document) const;
    int64_t Clamp(int64_t position) const;
    void SetFieldLook(int field, bool link);
    /// Gives each stretch of the field's characters between start and end the format that `change` makes of its own.
    void ReformatField(int field, int64_t start, int64_t end, const std::function<void(QTextCharFormat&)>& change);
    void LeaveFieldAtItsEnd();

    TTXPictureStore pictures_;
    TTXFieldTable fields_;
    std::map<int32_t, QPointer<QWidget>> objects_;
    int32_t nextObject_ = 1;
    std::unique_ptr<TTXObjectHandler> objectHandler_;
    int zoom_ = 100;
    std::unique_ptr<QImage> zoomDevice_;
    TTXPageLayout pageLayout_;
    QPointer<TTXFindDialog> findDialog_;
    QString lastFind_;
    QTextDocument::FindFlags lastFlags_;
    QPoint pressPoint_;
    int pressedField_ = 0;
    int hoveredField_ = 0;
};

} // namespace quillet
