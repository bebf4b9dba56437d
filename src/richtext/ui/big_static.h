#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QTimer;

// A read-only view of a long plain text that never holds the whole of it: it reads one paragraph at a time from
// its source, keeps what it has read, lays out only what reaches the window and scrolls by byte position.

namespace quillet {

/// Where the paragraphs come from: an input stream, owned.
class TBigStaticData {
public:
    TBigStaticData() = default;
    explicit TBigStaticData(std::unique_ptr<std::istream> stream) : stream_(std::move(stream)) {}
    virtual ~TBigStaticData() = default;
    TBigStaticData(const TBigStaticData&) = delete;
    TBigStaticData& operator=(const TBigStaticData&) = delete;

    void SetStream(std::unique_ptr<std::istream> stream) { stream_ = std::move(stream); }

    /// The length in bytes; 0 without a stream.
    virtual int64_t Size();
    virtual int64_t Tell();
    virtual int64_t Seek(int64_t offset, std::ios_base::seekdir direction);
    virtual bool Fail() const;
    virtual bool IsOpen() const { return stream_ != nullptr; }
    virtual void Clear();
    /// The next byte without taking it; -1 at the end.
    virtual int Peek();
    /// One line without its line feed, trailing carriage returns and end-of-file characters; gives its length.
    virtual size_t ReadLine(std::string& text);
    /// The paragraph that holds the position: its text and end, and its start as the result; -1 when none.
    virtual int64_t ReadParagraph(std::string& text, int64_t& end, int64_t position);

protected:
    std::unique_ptr<std::istream> stream_;
};

/// A source over a file.
class TBigStaticFileData : public TBigStaticData {
public:
    /// Blanks around the name are dropped; an empty name opens nothing.
    explicit TBigStaticFileData(std::string_view fileName);

    bool IsOpen() const override;
};

/// A web address in a paragraph: its first and last byte, both inclusive.
struct THotPos {
    bool visited = false;
    size_t first = 0;
    size_t last = 0;
};

/// One paragraph as read and laid out.
struct TBigStaticPara {
    /// The paragraph draws a rule along its bottom.
    static constexpr uint16_t kRuleBelow = 2;

    std::string text;
    /// Where each laid-out line ends: one past its last byte.
    std::vector<size_t> lineEnds;
    int width = 0;
    int height = 0;
    uint16_t attribute = 0;
    std::vector<THotPos> hotSpots;
    int64_t start = 0;
    int64_t end = 0;

    size_t LineStart(size_t line) const { return line == 0 ? 0 : lineEnds[line - 1]; }
};

/// Draws and measures with one font: widths of characters, the line height and the link font.
class TBigStaticMetrics {
public:
    void SetFont(const QFont& font);
    const QFont& Font() const { return font_; }
    const QFont& LinkFont() const { return linkFont_; }
    int LineHeight() const { return lineHeight_; }
    double TabWidth() const { return tabWidth_; }
    /// The width of the character that starts at `index`, which moves past it.
    double NextWidth(std::string_view text, size_t& index);

private:
    QFont font_;
    QFont linkFont_;
    int lineHeight_ = 1;
    double tabWidth_ = 8;
    double ascii_[128] = {};
    std::unordered_map<char32_t, double> others_;
};

class TBigStatic : public QAbstractScrollArea {
    Q_OBJECT

public:
    using Launcher = std::function<void(const std::string& url)>;

    explicit TBigStatic(QWidget* parent = nullptr);
    ~TBigStatic() override;

    /// Takes a new source, null allowed; the old one is deleted when the viewer owned it.
    virtual void SetSource(TBigStaticData* source, bool owns);
    TBigStaticData* Source() const { return source_; }
    /// Puts a line above everything shown so far.
    void PrependParagraph(std::string_view text, uint16_t attribute = 0);
    void RecalcMetrics();
    void ResetScroll();
    /// The font of the text; the links take it underlined.
    void SetViewerFont(const QFont& font, bool redraw = true);
    const QFont& ViewerFont() const { return metrics_.Font(); }

    /// The paragraph that holds the position, which becomes its start; null when none.
    TBigStaticPara* GetParagraphAt(int64_t& position, int64_t& end);
    /// The paragraph that ends at the position.
    TBigStaticPara* GetParagraphBefore(int64_t position);
    /// Breaks the paragraph into lines of the width and finds its web addresses; gives its height.
    int LayoutParagraph(TBigStaticPara& paragraph, int width);

    int64_t TopPosition() const { return topPosition_; }
    int TopOffset() const { return topOffset_; }
    int LineHeight() const { return metrics_.LineHeight(); }
    int64_t PrependedExtent() const { return prependedExtent_; }
    int64_t SourceSize() const { return sourceSize_; }
    /// The paragraphs laid out for the window, from the top down.
    const std::deque<TBigStaticPara*>& LineWindow() const { return lineWindow_; }
    size_t CachedParagraphs() const { return byStart_.size(); }

    enum class Scroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom };
    void ScrollBy(Scroll how);
    /// Jumps to a position of the scroll bar's thumb.
    void ScrollToThumb(int thumb);

    // Selection and text.
    int64_t SelectionAnchor() const { return anchor_; }
    int64_t SelectionEnd() const { return end_; }
    void SetSelectionEnds(int64_t anchor, int64_t end);
    bool HasSelection() const { return anchor_ != end_; }
    void NormalizeSelection();
    std::string GetSelectedText(std::string_view separator);
    /// The paragraphs read so far, each followed by the separator.
    std::string GetAllText(std::string_view separator) const;
    void CmEditCopy();

    /// The position of the character under a point of the window, -1 when none.
    int64_t PositionAtPoint(const QPoint& point);
    /// The web address under the point, or null.
    const THotPos* HitTest(const QPoint& point, TBigStaticPara** paragraph = nullptr);
    /// What a click on a web address does; by default the address is launched.
    void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

    QColor QuoteColour() const;
    QColor VisitedColour() const;
    QColor SelectedLinkColour() const;
    /// Halfway between the text and its background, so that it shows in light and dark.
    QColor RuleColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int, int) override {}

private:
    TBigStaticPara* AddParagraph(std::string text, int64_t start, int64_t end);
    TBigStaticPara* ParagraphAtPoint(const QPoint& point, QRect& rect);
    int64_t PositionInParagraph(const TBigStaticPara& paragraph, const QPoint& point);
    void DrawParagraph(QPainter& painter, const TBigStaticPara& paragraph, int top, const QRect& paint);
    void InvalidateRange(int64_t a, int64_t b);
    int PageHeight() const;
    void ShowEnd();
    void UpdateScrollBar();
    void OnScrollAction(int action);
    void AutoScroll();
    void ClearCaches();
    bool Scaled() const;

    TBigStaticMetrics metrics_;
    TBigStaticData* source_ = nullptr;
    bool ownsSource_ = false;
    int64_t prependedExtent_ = 0;
    int64_t sourceSize_ = 0;
    int clientWidth_ = 0;
    int64_t topPosition_ = 0;
    int topOffset_ = 0;
    std::map<int64_t, std::unique_ptr<TBigStaticPara>> byStart_;
    std::map<int64_t, TBigStaticPara*> byEnd_;
    std::deque<TBigStaticPara*> lineWindow_;
    int64_t anchor_ = 0;
    int64_t end_ = 0;
    int64_t previousEnd_ = 0;
    bool dragging_ = false;
    QTimer* autoScroll_;
    Launcher launcher_;
};

} // namespace quillet
