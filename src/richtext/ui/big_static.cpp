#include "richtext/ui/big_static.h"

#include "fhtool/ui/shared_utilities.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "services/ui/icons.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quillet {
namespace {

/// A larger source scrolls in steps of this range; below it the scroll bar counts bytes.
constexpr int64_t kScrollRange = 1'000'000'000;
/// How far back the paragraph structure before a position is rebuilt.
constexpr int64_t kReadBack = 500;
constexpr int kMaxReadBackParagraphs = 501;
constexpr int kAutoScrollMs = 40;
constexpr int kTabCharacters = 8;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool EndsAddress(char c)
{
    return IsBlank(c) || c == ')' || c == '>' || c == '}';
}

} // namespace

// Measuring.

void TBigStaticMetrics::SetFont(const QFont& font)
{
    font_ = font;
    linkFont_ = font;
    linkFont_.setUnderline(true);
    const QFontMetricsF metrics(font_);
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    tabWidth_ = kTabCharacters * metrics.averageCharWidth();
    for (int c = 0; c < 128; ++c)
        ascii_[c] = c < ' ' ? 0 : metrics.horizontalAdvance(QChar(c));
    others_.clear();
}

double TBigStaticMetrics::NextWidth(std::string_view text, size_t& index)
{
    const unsigned char byte = static_cast<unsigned char>(text[index]);
    if (byte == '\t') {
        ++index;
        return tabWidth_;
    }
    if (byte < 128) {
        ++index;
        return ascii_[byte];
    }
    const char32_t c = NextCharacter(text, index);
    const auto found = others_.find(c);
    if (found != others_.end())
        return found->second;
    std::string one;
    AppendCharacter(one, c);
    const double width = QFontMetricsF(font_).horizontalAdvance(ToQ(one));
    others_.emplace(c, width);
    return width;
}

// The viewer.

TBigStatic::TBigStatic(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName("BIGSTATIC");
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    autoScroll_ = new QTimer(this);
    autoScroll_->setInterval(kAutoScrollMs);
    connect(autoScroll_, &QTimer::timeout, this, &TBigStatic::AutoScroll);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &TBigStatic::OnScrollAction);
    launcher_ = [](const std::string& url) { LaunchUrl(url); };
    metrics_.SetFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    RecalcMetrics();
    ResetScroll();
}

TBigStatic::~TBigStatic()
{
    if (ownsSource_)
        delete source_;
}

void TBigStatic::ClearCaches()
{
    lineWindow_.clear();
    byEnd_.clear();
    byStart_.clear();
}

void TBigStatic::SetSource(TBigStaticData* source, bool owns)
{
    if (ownsSource_ && source != source_)
        delete source_;
    source_ = source;
    ownsSource_ = owns;
    ClearCaches();
    ResetScroll();
}

TBigStaticPara* TBigStatic::AddParagraph(std::string text, int64_t start, int64_t end)
{
    auto paragraph = std::make_unique<TBigStaticPara>();
    if (end < start)
        end = start + static_cast<int64_t>(text.size()) + 1;
    paragraph->text = std::move(text);
    paragraph->start = start;
    paragraph->end = end;
    TBigStaticPara* added = paragraph.get();
    byStart_[start] = std::move(paragraph);
    byEnd_[end] = added;
    return added;
}

void TBigStatic::PrependParagraph(std::string_view text, uint16_t attribute)
{
    const int64_t lowest = byStart_.empty() ? 0 : byStart_.begin()->first;
    const int64_t end = std::min<int64_t>(lowest, 0);
    const int64_t start = end - static_cast<int64_t>(text.size());
    TBigStaticPara* paragraph = AddParagraph(std::string(text), start, end);
    paragraph->attribute = attribute;
}

void TBigStatic::RecalcMetrics()
{
    clientWidth_ = viewport()->width();
    if (clientWidth_ >= 1) {
        viewport()->update();
        lineWindow_.clear();
    }
}

bool TBigStatic::Scaled() const
{
    return prependedExtent_ + sourceSize_ >= kScrollRange;
}

void TBigStatic::ResetScroll()
{
    viewport()->update();
    prependedExtent_ = 0;
    sourceSize_ = 0;
    anchor_ = end_ = previousEnd_ = 0;
    topOffset_ = 0;
    lineWindow_.clear();
    if (!byStart_.empty() && byStart_.begin()->first < 0)
        prependedExtent_ = -byStart_.begin()->first;
    topPosition_ = -prependedExtent_;
    if (source_)
        sourceSize_ = source_->Size();
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker block(bar);
    if (!Scaled()) {
        bar->setRange(static_cast<int>(-prependedExtent_), static_cast<int>(std::max<int64_t>(0, sourceSize_ - 1)));
        bar->setValue(static_cast<int>(-prependedExtent_));
    } else {
        bar->setRange(0, static_cast<int>(kScrollRange - 1));
        bar->setValue(0);
    }
    bar->setSingleStep(1);
    bar->setPageStep(std::max(1, PageHeight()));
}

void TBigStatic::SetViewerFont(const QFont& font, bool redraw)
{
    lineWindow_.clear();
    metrics_.SetFont(font);
    RecalcMetrics();
    if (redraw)
        viewport()->update();
}

TBigStaticPara* TBigStatic::GetParagraphAt(int64_t& position, int64_t& end)
{
    if (position >= sourceSize_ && position >= 0)
        return nullptr;
    if (const auto found = byStart_.find(position); found != byStart_.end()) {
        end = found->second->end;
        return found->second.get();
    }
    if (position < 0) {
        // A position inside a prepended paragraph resolves to it.
        const auto holder = byStart_.upper_bound(position);
        if (holder == byStart_.begin())
            return nullptr;
        TBigStaticPara* paragraph = std::prev(holder)->second.get();
        if (paragraph->start < -prependedExtent_ || paragraph->end <= position)
            return nullptr;
        position = paragraph->start;
        end = paragraph->end;
        return paragraph;
    }
    if (!source_)
        return nullptr;
    std::string text;
    const int64_t asked = position;
    const int64_t start = source_->ReadParagraph(text, end, position);
    position = start;
    if (start != asked && start >= 0)
        if (const auto found = byStart_.find(start); found != byStart_.end()) {
            end = found->second->end;
            return found->second.get();
        }
    if (start < 0 || start >= end)
        return nullptr;
    return AddParagraph(std::move(text), start, end);
}

TBigStaticPara* TBigStatic::GetParagraphBefore(int64_t position)
{
    if (const auto found = byEnd_.find(position); found != byEnd_.end())
        return found->second;
    if (position <= 0)
        return nullptr;
    int64_t at = std::max<int64_t>(0, position - kReadBack);
    for (int i = 0; i < kMaxReadBackParagraphs && at < position; ++i) {
        int64_t end = 0;
        if (!GetParagraphAt(at, end))
            break;
        at = end;
    }
    int64_t before = position - 1;
    int64_t end = 0;
    return GetParagraphAt(before, end);
}

int TBigStatic::LayoutParagraph(TBigStaticPara& paragraph, int width)
{
    paragraph.lineEnds.clear();
    paragraph.hotSpots.clear();
    const std::string& text = paragraph.text;
    double sum = 0;
    size_t breakAt = 0; // one past the blank that a line may end with; 0 = none
    double sumAtBreak = 0;
    int colon = -1; // the recogniser: 0 after ':', 1 after ":/"; armed at 2
    size_t colonAt = 0;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Web addresses: a word, ':' and two '/'.
        if (c == ':' && colon != 2) {
            colon = 0;
            colonAt = i;
        } else if (c == '/' && (colon == 0 || colon == 1 || colon == 2)) {
            if (colon == 0) {
                colon = 1;
            } else {
                size_t first = colonAt;
                while (first > 0 && (IsAsciiLetter(text[first - 1]) || IsAsciiDigit(text[first - 1])))
                    --first;
                size_t last = i;
                while (last + 1 < text.size() && !EndsAddress(text[last + 1]))
                    ++last;
                if (paragraph.hotSpots.empty() || paragraph.hotSpots.back().first != first)
                    paragraph.hotSpots.push_back({false, first, last});
                colon = 2;
            }
        } else if (colon >= 0) {
            colon = -1;
        }
        const size_t at = i;
        if (IsBlank(c)) {
            breakAt = at + 1;
            sumAtBreak = sum;
        }
        sum += metrics_.NextWidth(text, i);
        if (!IsBlank(c) && sum > width) {
            if (breakAt < 1) {
                paragraph.lineEnds.push_back(i); // the character that passed the width stays on the line
                sum = 0;
            } else {
                paragraph.lineEnds.push_back(breakAt);
                sum -= sumAtBreak;
                breakAt = 0;
                sumAtBreak = 0;
            }
        }
    }
    if (paragraph.lineEnds.empty() || paragraph.lineEnds.back() != text.size())
        paragraph.lineEnds.push_back(text.size());
    paragraph.width = width;
    paragraph.height = static_cast<int>(paragraph.lineEnds.size()) * metrics_.LineHeight();
    return paragraph.height;
}

int TBigStatic::PageHeight() const
{
    const int height = viewport()->height();
    const int line = metrics_.LineHeight();
    return height - height % line;
}

// Scrolling.

void TBigStatic::ScrollBy(Scroll how)
{
    const int line = metrics_.LineHeight();
    switch (how) {
    case Scroll::LineDown: {
        if (lineWindow_.empty())
            return;
        topOffset_ += line;
        if (topOffset_ >= lineWindow_.front()->height) {
            lineWindow_.pop_front();
            topOffset_ = 0;
            if (!lineWindow_.empty())
                topPosition_ = lineWindow_.front()->start;
        }
        viewport()->scroll(0, -line);
        break;
    }
    case Scroll::LineUp: {
        if (lineWindow_.empty())
            return;
        topOffset_ -= line;
        if (topOffset_ < 0) {
            topOffset_ = 0;
            TBigStaticPara* before = GetParagraphBefore(lineWindow_.front()->start);
            if (!before)
                return;
            LayoutParagraph(*before, clientWidth_);
            lineWindow_.push_front(before);
            topOffset_ = before->height - line;
            topPosition_ = before->start;
        }
        viewport()->scroll(0, line);
        break;
    }
    case Scroll::PageUp: {
        const int page = PageHeight();
        int filled = line - topOffset_;
        while (filled < page && topPosition_ > -prependedExtent_) {
            TBigStaticPara* before = GetParagraphBefore(topPosition_);
            if (!before)
                return;
            topPosition_ = before->start;
            filled += LayoutParagraph(*before, clientWidth_);
            lineWindow_.push_front(before);
        }
        topOffset_ = topPosition_ <= -prependedExtent_ ? 0 : page - filled;
        viewport()->update();
        break;
    }
    case Scroll::PageDown: {
        const int page = PageHeight();
        int filled = line - topOffset_;
        size_t n = 0;
        while (n < lineWindow_.size() && filled < page)
            filled += lineWindow_[n++]->height;
        if (lineWindow_.empty())
            return;
        if (n < lineWindow_.size()) {
            topPosition_ = lineWindow_[n]->start;
            topOffset_ = page - filled;
        } else {
            topPosition_ = lineWindow_.back()->start;
            topOffset_ = lineWindow_.back()->height - line;
        }
        lineWindow_.clear();
        viewport()->update();
        break;
    }
    case Scroll::Top:
        topPosition_ = -prependedExtent_;
        topOffset_ = 0;
        lineWindow_.clear();
        viewport()->update();
        break;
    case Scroll::Bottom: ShowEnd(); break;
    }
    UpdateScrollBar();
}

void TBigStatic::ShowEnd()
{
    // The last paragraphs fill the window from its bottom up, so that the end of the text shows.
    lineWindow_.clear();
    topOffset_ = 0;
    const int page = std::max(PageHeight(), metrics_.LineHeight());
    int filled = 0;
    int64_t position = sourceSize_;
    while (filled < page) {
        TBigStaticPara* before = GetParagraphBefore(position);
        if (!before)
            break;
        filled += LayoutParagraph(*before, clientWidth_);
        lineWindow_.push_front(before);
        position = before->start;
        if (position <= -prependedExtent_)
            break;
    }
    if (lineWindow_.empty()) {
        topPosition_ = -prependedExtent_;
    } else {
        topPosition_ = lineWindow_.front()->start;
        topOffset_ = std::max(0, filled - page);
    }
    viewport()->update();
}

void TBigStatic::ScrollToThumb(int thumb)
{
    const QScrollBar* bar = verticalScrollBar();
    if (thumb >= bar->maximum() && bar->maximum() > bar->minimum()) {
        ShowEnd();
        UpdateScrollBar();
        return;
    }
    if (!Scaled()) {
        topPosition_ = thumb < -prependedExtent_ || thumb > sourceSize_ - 1 ? -prependedExtent_ : thumb;
    } else {
        const double share = std::clamp(thumb, 0, static_cast<int>(kScrollRange - 1)) / double(kScrollRange - 1);
        topPosition_ = std::min<int64_t>(
            sourceSize_ - 1, static_cast<int64_t>((prependedExtent_ + sourceSize_) * share) - prependedExtent_);
    }
    // A position inside a paragraph shows that paragraph from its first line.
    int64_t start = topPosition_;
    int64_t end = 0;
    if (GetParagraphAt(start, end))
        topPosition_ = start;
    topOffset_ = 0;
    lineWindow_.clear();
    viewport()->update();
    UpdateScrollBar();
}

void TBigStatic::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker block(bar);
    int value = 0;
    if (!Scaled())
        value = static_cast<int>(topPosition_);
    else
        value = static_cast<int>((prependedExtent_ + topPosition_) / double(prependedExtent_ + sourceSize_) *
                                 double(kScrollRange - 1));
    // The end of the text shows the thumb at the end.
    if (!lineWindow_.empty() && lineWindow_.back()->end >= sourceSize_ && topOffset_ + PageHeight() >= 0) {
        int below = -topOffset_;
        for (const TBigStaticPara* paragraph : lineWindow_)
            below += paragraph->height;
        if (below <= viewport()->height() && topPosition_ > -prependedExtent_)
            value = bar->maximum();
    }
    bar->setSliderPosition(value);
    bar->setValue(value);
}

void TBigStatic::OnScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: ScrollBy(Scroll::LineDown); break;
    case QAbstractSlider::SliderSingleStepSub: ScrollBy(Scroll::LineUp); break;
    case QAbstractSlider::SliderPageStepAdd: ScrollBy(Scroll::PageDown); break;
    case QAbstractSlider::SliderPageStepSub: ScrollBy(Scroll::PageUp); break;
    case QAbstractSlider::SliderToMinimum: ScrollBy(Scroll::Top); break;
    case QAbstractSlider::SliderToMaximum: ScrollBy(Scroll::Bottom); break;
    case QAbstractSlider::SliderMove: ScrollToThumb(verticalScrollBar()->sliderPosition()); break;
    default: return;
    }
    // The scroll bar shows where the text is, not where the action would have put it.
    QScrollBar* bar = verticalScrollBar();
    const int shown = bar->value();
    bar->setSliderPosition(shown);
}

// Painting.

QColor TBigStatic::QuoteColour() const
{
    return IsDarkPalette() ? QColor(0x78, 0xAE, 0xED) : QColor(0x1A, 0x5F, 0xB4);
}

QColor TBigStatic::VisitedColour() const
{
    return IsDarkPalette() ? QColor(0xDC, 0x8A, 0xDD) : QColor(0x81, 0x3D, 0x9C);
}

QColor TBigStatic::RuleColour() const
{
    const QColor text = palette().color(QPalette::Text);
    const QColor base = palette().color(QPalette::Base);
    return QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2, (text.blue() + base.blue()) / 2);
}

QColor TBigStatic::SelectedLinkColour() const
{
    return palette().color(QPalette::HighlightedText);
}

void TBigStatic::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setFont(metrics_.Font());
    const QRect paint = event->rect();
    const int height = viewport()->height();
    int y = -topOffset_;
    for (size_t i = 0; y < height; ++i) {
        if (i == lineWindow_.size()) {
            int64_t position = lineWindow_.empty() ? topPosition_ : lineWindow_.back()->end;
            int64_t end = 0;
            TBigStaticPara* next = GetParagraphAt(position, end);
            if (!next)
                break;
            LayoutParagraph(*next, clientWidth_);
            lineWindow_.push_back(next);
        }
        TBigStaticPara& paragraph = *lineWindow_[i];
        if (paint.bottom() >= y && y + paragraph.height >= paint.top())
            DrawParagraph(painter, paragraph, y, paint);
        y += paragraph.height;
    }
}

void TBigStatic::DrawParagraph(QPainter& painter, const TBigStaticPara& paragraph, int top, const QRect& paint)
{
    const std::string& text = paragraph.text;
    if (text.empty())
        return;
    const int line = metrics_.LineHeight();
    const int ascent = QFontMetrics(metrics_.Font()).ascent();
    int64_t s = std::min(anchor_, end_) - paragraph.start;
    int64_t e = std::max(anchor_, end_) - paragraph.start; // inclusive
    const bool selected = anchor_ != end_;
    const QPalette& colours = palette();
    const QColor lineColour = text[0] == '>' ? QuoteColour() : colours.color(QPalette::Text);
    size_t hot = 0;
    for (size_t l = 0; l < paragraph.lineEnds.size(); ++l) {
        const size_t from = paragraph.LineStart(l);
        const size_t to = paragraph.lineEnds[l]; // exclusive
        const int y = top + static_cast<int>(l) * line;
        while (hot < paragraph.hotSpots.size() && paragraph.hotSpots[hot].last < from)
            ++hot;
        if (paint.bottom() < y || y + line < paint.top())
            continue;
        double x = 0;
        for (size_t c = from; c < to;) {
            size_t stop = to;
            bool inSelection = false;
            if (selected && static_cast<int64_t>(c) <= e && s < static_cast<int64_t>(to)) {
                if (static_cast<int64_t>(c) < s) {
                    stop = std::min(stop, static_cast<size_t>(s));
                } else {
                    inSelection = true;
                    stop = std::min(stop, static_cast<size_t>(e + 1));
                }
            }
            bool inHot = false;
            if (hot < paragraph.hotSpots.size()) {
                const THotPos& spot = paragraph.hotSpots[hot];
                if (spot.first > c)
                    stop = std::min(stop, spot.first);
                else {
                    inHot = true;
                    stop = std::min(stop, spot.last + 1);
                }
            }
            // Never split a character.
            while (stop < to && IsContinuationByte(text[stop]))
                ++stop;
            const std::string_view piece(text.data() + c, stop - c);
            double width = 0;
            for (size_t i = 0; i < piece.size();)
                width += metrics_.NextWidth(piece, i);
            QColor fore = lineColour;
            if (inHot) {
                painter.setFont(metrics_.LinkFont());
                fore = inSelection ? SelectedLinkColour()
                                   : (paragraph.hotSpots[hot].visited ? VisitedColour() : QuoteColour());
            } else {
                painter.setFont(metrics_.Font());
                if (inSelection)
                    fore = colours.color(QPalette::HighlightedText);
            }
            const QRectF cell(x, y, width, line);
            if (inSelection)
                painter.fillRect(cell, colours.color(QPalette::Highlight));
            painter.setPen(fore);
            // Tabs take their fixed width: the text between them is drawn piece by piece.
            double px = x;
            size_t runStart = 0;
            for (size_t i = 0; i <= piece.size(); ++i) {
                if (i == piece.size() || piece[i] == '\t') {
                    if (i > runStart) {
                        const std::string_view run = piece.substr(runStart, i - runStart);
                        painter.drawText(QPointF(px, y + ascent), ToQ(run));
                        for (size_t k = 0; k < run.size();)
                            px += metrics_.NextWidth(run, k);
                    }
                    if (i < piece.size())
                        px += metrics_.TabWidth();
                    runStart = i + 1;
                }
            }
            x += width;
            if (inHot && stop > paragraph.hotSpots[hot].last)
                ++hot;
            c = stop;
        }
    }
    if ((paragraph.attribute & TBigStaticPara::kRuleBelow) != 0) {
        painter.setPen(RuleColour());
        const int bottom = top + paragraph.height - 1;
        painter.drawLine(0, bottom, paragraph.width, bottom);
    }
}

void TBigStatic::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecalcMetrics();
    verticalScrollBar()->setPageStep(std::max(1, PageHeight()));
}

void TBigStatic::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        viewport()->update();
}

// Hit testing and selection.

TBigStaticPara* TBigStatic::ParagraphAtPoint(const QPoint& point, QRect& rect)
{
    int y = -topOffset_;
    TBigStaticPara* last = nullptr;
    for (TBigStaticPara* paragraph : lineWindow_) {
        rect = QRect(0, y, paragraph->width, paragraph->height);
        last = paragraph;
        if (point.y() >= rect.top() && point.y() < rect.top() + rect.height())
            return paragraph;
        y += paragraph->height;
    }
    return last;
}

int64_t TBigStatic::PositionInParagraph(const TBigStaticPara& paragraph, const QPoint& point)
{
    if (point.y() < 0)
        return -1;
    if (point.y() > paragraph.height)
        return paragraph.start + static_cast<int64_t>(paragraph.text.size());
    const size_t lines = paragraph.lineEnds.size();
    const size_t line = std::min(lines - 1, static_cast<size_t>(point.y() / metrics_.LineHeight()));
    const size_t from = paragraph.LineStart(line);
    const size_t to = paragraph.lineEnds[line];
    if (from >= to)
        return paragraph.start + static_cast<int64_t>(from);
    double width = 0;
    size_t i = from;
    for (;;) {
        const size_t at = i;
        width += metrics_.NextWidth(paragraph.text, i);
        if (width >= point.x() || i >= to)
            return paragraph.start + static_cast<int64_t>(at);
    }
}

int64_t TBigStatic::PositionAtPoint(const QPoint& point)
{
    QRect rect;
    TBigStaticPara* paragraph = ParagraphAtPoint(point, rect);
    if (!paragraph)
        return -1;
    return PositionInParagraph(*paragraph, point - rect.topLeft());
}

const THotPos* TBigStatic::HitTest(const QPoint& point, TBigStaticPara** found)
{
    QRect rect;
    TBigStaticPara* paragraph = ParagraphAtPoint(point, rect);
    if (found)
        *found = paragraph;
    if (!paragraph || point.y() < rect.top() || point.y() >= rect.bottom() + 1)
        return nullptr;
    const int64_t position = PositionInParagraph(*paragraph, point - rect.topLeft());
    if (position < 0)
        return nullptr;
    const auto index = static_cast<size_t>(position - paragraph->start);
    for (const THotPos& spot : paragraph->hotSpots)
        if (spot.first <= index && index <= spot.last)
            return &spot;
    return nullptr;
}

void TBigStatic::InvalidateRange(int64_t a, int64_t b)
{
    if (a == b)
        return;
    if (a > b)
        std::swap(a, b);
    int y = -topOffset_;
    for (const TBigStaticPara* paragraph : lineWindow_) {
        if (y > viewport()->height())
            break;
        if (paragraph->start <= b && paragraph->end > a)
            viewport()->update(0, y, viewport()->width(), paragraph->height);
        y += paragraph->height;
    }
}

void TBigStatic::SetSelectionEnds(int64_t anchor, int64_t end)
{
    anchor_ = anchor;
    end_ = end;
    previousEnd_ = end;
}

void TBigStatic::NormalizeSelection()
{
    if (anchor_ > end_)
        std::swap(anchor_, end_);
}

std::string TBigStatic::GetSelectedText(std::string_view separator)
{
    if (anchor_ == end_)
        return {};
    NormalizeSelection();
    std::string out;
    int64_t position = anchor_;
    int64_t end = 0;
    TBigStaticPara* paragraph = GetParagraphAt(position, end);
    while (paragraph) {
        const std::string& text = paragraph->text;
        const int64_t last = static_cast<int64_t>(text.size()) - 1;
        const int64_t from = std::max(paragraph->start, anchor_) - paragraph->start;
        const int64_t to = std::min(std::min(paragraph->end - 1, end_) - paragraph->start, last);
        bool reachedEnd = false;
        if (from >= 0 && from <= to) {
            out.append(text, static_cast<size_t>(from), static_cast<size_t>(to - from + 1));
            reachedEnd = to == last;
        }
        if (reachedEnd || text.empty())
            out += separator;
        if (paragraph->end >= end_)
            break;
        position = paragraph->end;
        paragraph = GetParagraphAt(position, end);
    }
    return out;
}

std::string TBigStatic::GetAllText(std::string_view separator) const
{
    std::string out;
    for (const auto& [start, paragraph] : byStart_) {
        out += paragraph->text;
        out += separator;
    }
    return out;
}

void TBigStatic::CmEditCopy()
{
    const std::string text = GetSelectedText("\n");
    if (!text.empty())
        QApplication::clipboard()->setText(ToQ(text));
}

// Mouse and keys.

void TBigStatic::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    if (anchor_ != end_)
        viewport()->update();
    const int64_t position = PositionAtPoint(event->position().toPoint());
    anchor_ = end_ = previousEnd_ = position;
    dragging_ = true;
    autoScroll_->start();
}

void TBigStatic::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton) || !dragging_) {
        viewport()->setCursor(HitTest(point) ? Qt::PointingHandCursor : Qt::IBeamCursor);
        return;
    }
    previousEnd_ = end_;
    end_ = PositionAtPoint(point);
    InvalidateRange(previousEnd_, end_);
}

void TBigStatic::AutoScroll()
{
    if (!dragging_ || !(QApplication::mouseButtons() & Qt::LeftButton)) {
        autoScroll_->stop();
        return;
    }
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    if (point.y() < 0) {
        ScrollBy(Scroll::LineUp);
    } else if (point.y() > viewport()->height()) {
        ScrollBy(Scroll::LineDown);
        previousEnd_ = end_;
        end_ = PositionAtPoint(point);
        InvalidateRange(previousEnd_, end_);
    }
}

void TBigStatic::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    dragging_ = false;
    autoScroll_->stop();
    TBigStaticPara* paragraph = nullptr;
    const THotPos* spot = HitTest(event->position().toPoint(), &paragraph);
    NormalizeSelection();
    if (anchor_ != end_ || !spot || !paragraph)
        return;
    auto* hot = const_cast<THotPos*>(spot);
    if (!hot->visited) {
        hot->visited = true;
        InvalidateRange(paragraph->start + static_cast<int64_t>(hot->first),
                        paragraph->start + static_cast<int64_t>(hot->last) + 1);
    }
    if (launcher_)
        launcher_(paragraph->text.substr(hot->first, hot->last - hot->first + 1));
}

void TBigStatic::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (event->matches(QKeySequence::Copy)) {
        CmEditCopy();
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageUp: ScrollBy(Scroll::PageUp); return;
    case Qt::Key_PageDown: ScrollBy(Scroll::PageDown); return;
    case Qt::Key_9:
        if (keypad)
            return ScrollBy(Scroll::PageUp);
        break;
    case Qt::Key_3:
        if (keypad)
            return ScrollBy(Scroll::PageDown);
        break;
    case Qt::Key_End:
        if (ctrl)
            ScrollBy(Scroll::Bottom);
        return;
    case Qt::Key_Home:
        if (ctrl)
            ScrollBy(Scroll::Top);
        return;
    case Qt::Key_Up: ScrollBy(Scroll::LineUp); return;
    case Qt::Key_Down: ScrollBy(Scroll::LineDown); return;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace quillet
