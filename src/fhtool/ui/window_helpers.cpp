/*
 * Free helpers, keeping no state between calls, that title and place windows, shorten text to a
 * pixel width, recolour or mask bitmaps by a background colour, and draw bevelled frames. The
 * frame drawing rests on DrawEdges shrinking the rectangle it is given, so that one ring of edges
 * lands inside the other.
 */
#include "fhtool/ui/window_helpers.h"

#include "platform/qt_text.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quillet {
namespace {

// The area leaves out space the desktop reserves, such as a task bar; without any screen it is
// empty.
QRect ScreenOf(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The end is exclusive. Size 300 over a start of 100 and an extent of 200 gives 50. The start
// limit is applied last and wins when the window is larger than the screen: size 1200 on a screen
// from 0 to 1000 ends at 0, keeping its left or top edge visible.
int Centre(int start, int extent, int size, int screenStart, int screenEnd)
{
    int at = start + (extent - size) / 2;
    if (at + size > screenEnd)
        at = screenEnd - size;
    return std::max(at, screenStart);
}

} // namespace

void SetWindowTitle(QWidget& window, std::string_view text)
{
    if (window.isWindow())
        window.setWindowTitle(ToQ(text)); // NOLINT(bugprone-branch-clone): a window's title wins over its kind
    else if (auto* label = qobject_cast<QLabel*>(&window))
        label->setText(ToQ(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(&window))
        button->setText(ToQ(text));
    else
        window.setWindowTitle(ToQ(text));
}

void CenterWindow(const QWidget* reference, QWidget& window)
{
    const QRect screen = ScreenOf(window);
    const QRect area = reference ? reference->frameGeometry() : screen;
    const QSize size = window.frameGeometry().size();
    // The ends are computed as start plus extent because QRect::right() and bottom() lie one pixel
    // short of that.
    window.move(Centre(area.left(), area.width(), size.width(), screen.left(), screen.left() + screen.width()),
                Centre(area.top(), area.height(), size.height(), screen.top(), screen.top() + screen.height()));
}

// A text that fits is left untouched. At 10 pixels a character, "abcdefgh" in a width of 50 has
// room for 20 beside the dots and becomes "ab...". If not even the dots fit, the result is still
// "...", wider than asked for.
void CutTextToWidth(const QFontMetrics& metrics, std::string& text, int width)
{
    const QString whole = ToQ(text);
    if (whole.isEmpty() || metrics.horizontalAdvance(whole) <= width)
        return;
    const int room = width - 3 * metrics.horizontalAdvance(QLatin1Char('.'));
    qsizetype keep = 0;
    for (qsizetype end = 1; end <= whole.size(); ++end) {
        // A cut here would split a surrogate pair and leave half a character.
        if (end < whole.size() && whole.at(end).isLowSurrogate())
            continue;
        if (metrics.horizontalAdvance(whole.left(end)) > room)
            break;
        keep = end;
    }
    text = FromQ(whole.left(keep)) + "...";
}

std::string FitTextWithEllipsis(std::string_view text, const QFontMetrics& metrics, int width)
{
    std::string fitted(text);
    CutTextToWidth(metrics, fitted, width);
    return fitted;
}

bool ModifyWindowFlags(QWidget& window, Qt::WindowFlags remove, Qt::WindowFlags add)
{
    const Qt::WindowFlags before = window.windowFlags();
    // Removal comes first, so a flag named in both sets ends up set.
    const Qt::WindowFlags after = (before & ~remove) | add;
    if (after == before)
        return false;
    // Read beforehand because setWindowFlags hides the window.
    const bool visible = window.isVisible();
    window.setWindowFlags(after);
    if (visible)
        window.show();
    return true;
}

// The lower left pixel stands for the background; a null image gives an invalid colour.
QColor GetBitmapBackgroundColor(const QImage& image)
{
    return image.isNull() ? QColor() : image.pixelColor(0, image.height() - 1);
}

QBitmap CreateMaskBitmap(const QPixmap& pixmap, const QColor& color)
{
    // In this mode the pixels matching the colour become the transparent part of the mask.
    return pixmap.createMaskFromColor(color, Qt::MaskInColor);
}

QPixmap MakeBackgroundBitmap(const QPixmap& pixmap, const QColor& color)
{
    // In this format a scan line is an array of QRgb, which the cast and the comparison below
    // depend on.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // Only pixels equal to this value, alpha included, are replaced; blended shades along an
    // outline keep their colour.
    const QRgb background = GetBitmapBackgroundColor(image).rgba();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::replace(row, row + image.width(), background, color.rgba());
    }
    return QPixmap::fromImage(image);
}

// Each edge drawn takes one pixel off the rectangle, so the next one starts beside it. With all
// four, a 10 by 10 rectangle gets a left edge 10 long, top and right edges of 9 and a bottom edge
// of 8, and 8 by 8 remains. The top right and bottom left corners thus take the topLeft colour.
void DrawEdges(QPainter& painter, QRect& rect, int edges, const QColor& topLeft, const QColor& bottomRight)
{
    if (edges & EdgeLeft) {
        painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
        rect.setLeft(rect.left() + 1);
    }
    if (edges & EdgeTop) {
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
        rect.setTop(rect.top() + 1);
    }
    if (edges & EdgeRight) {
        painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
        rect.setRight(rect.right() - 1);
    }
    if (edges & EdgeBottom) {
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
        rect.setBottom(rect.bottom() - 1);
    }
}

void Draw3dFrame(QPainter& painter, QRect& rect, int border, int flags, const QPalette& palette)
{
    const QColor face = palette.color(QPalette::Button);
    const QColor shadow = palette.color(QPalette::Dark);
    const QColor light = palette.color(QPalette::Light);
    const QColor frame = palette.color(QPalette::Shadow);
    QColor outerTopLeft = (border & OuterRaised) ? face : shadow;
    const QColor outerBottomRight = (border & OuterRaised) ? frame : light;
    QColor innerTopLeft = (border & InnerRaised) ? light : frame;
    const QColor innerBottomRight = (border & InnerRaised) ? shadow : face;
    // Only the top and left colours trade places; for a border raised twice the light line moves
    // to the outer ring.
    if (flags & FrameSwapTopLeft)
        std::swap(outerTopLeft, innerTopLeft);
    // Drawing shrinks this copy, and the caller's rectangle changes only under FrameAdjust. Two
    // full rings turn 20 by 20 into 16 by 16.
    QRect inside = rect;
    const int edges = flags & EdgeAll;
    if (border & (OuterRaised | OuterSunken)) {
        DrawEdges(painter, inside, edges, outerTopLeft, outerBottomRight);
        if (border & (InnerRaised | InnerSunken))
            DrawEdges(painter, inside, edges, innerTopLeft, innerBottomRight);
    }
    if (flags & FrameFill)
        painter.fillRect(inside, palette.color(QPalette::Base));
    if (flags & FrameAdjust)
        rect = inside;
}

} // namespace quillet
