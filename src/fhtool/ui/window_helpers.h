#pragma once

#include <QPalette>
#include <QRect>
#include <Qt>

#include <string>
#include <string_view>

class QBitmap;
class QColor;
class QFontMetrics;
class QImage;
class QPainter;
class QPixmap;
class QWidget;

namespace quillet {

/// Sets a window's caption, or a control's text.
void SetWindowTitle(QWidget& window, std::string_view text);

/// Moves the window, without resizing it, to the centre of the reference window, or of the screen when there is
/// none; it is kept on the screen, and where it is larger than the screen its top left corner stays on it.
void CenterWindow(const QWidget* reference, QWidget& window);

/// Cuts a text that is wider than `width` pixels in the font to its longest leading part that fits with "..."
/// after it, and appends the "...". A text that fits stays as it is; a character is never split.
void CutTextToWidth(const QFontMetrics& metrics, std::string& text, int width);
std::string FitTextWithEllipsis(std::string_view text, const QFontMetrics& metrics, int width);

/// Removes and adds window flags; false, and nothing written, when that changes nothing.
bool ModifyWindowFlags(QWidget& window, Qt::WindowFlags remove, Qt::WindowFlags add);

/// The colour of a picture's bottom-left pixel, the one that a bitmap file stores first: its background.
QColor GetBitmapBackgroundColor(const QImage& image);
/// A mask of the picture that leaves out every pixel of the colour and keeps the others.
QBitmap CreateMaskBitmap(const QPixmap& pixmap, const QColor& color);
/// The picture with every pixel of its background colour painted in the colour.
QPixmap MakeBackgroundBitmap(const QPixmap& pixmap, const QColor& color);

/// The sides of a rectangle, as `DrawEdges` and `Draw3dFrame` take them.
constexpr int EdgeLeft = 1;
constexpr int EdgeRight = 2;
constexpr int EdgeTop = 4;
constexpr int EdgeBottom = 8;
constexpr int EdgeAll = 15;

/// Draws a one-pixel line along each side asked for (left and top in the first colour, right and bottom in the
/// second) and moves that side of the rectangle inwards by one pixel.
void DrawEdges(QPainter& painter, QRect& rect, int edges, const QColor& topLeft, const QColor& bottomRight);

// The parts of a three-dimensional frame.
constexpr int InnerRaised = 1;
constexpr int InnerSunken = 2;
constexpr int OuterRaised = 4;
constexpr int OuterSunken = 8;
/// Swaps the top-left colours of the outer and inner borders.
constexpr int FrameSwapTopLeft = 0x80;
/// Fills what remains with the window colour.
constexpr int FrameFill = 0x10;
/// Gives back the rectangle inside the frame.
constexpr int FrameAdjust = 0x20;

/// Draws an outer and an inner border in the colours of the palette; the low four bits of `flags` are the edges.
void Draw3dFrame(QPainter& painter, QRect& rect, int border, int flags, const QPalette& palette);

} // namespace quillet
