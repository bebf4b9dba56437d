/*
 * Shows a tip after a delay and takes it away once the mouse has left the item or a button is
 * down. A caller sets the placement first and then the text, which starts the timer. The same
 * timer serves both phases: its first timeout shows the tip, and the later ones check at kCheckMs
 * whether it may stay.
 */
#include "fhtool/ui/tree_tool_tip.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolTip>

namespace quillet {
namespace {

// Does not own the tip, and turns null by itself when the tip is destroyed.
QPointer<TTreeViewToolTip> sharedTip;

/// Room around the text inside the tip's frame.
constexpr QSize kTextMargins{8, 4};
/// Space between the item and a tip placed below or above it.
constexpr int kGap = 2;

} // namespace

TTreeViewToolTip::TTreeViewToolTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The tip can lie over its own item, and the tree must still get the moves and clicks there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setPalette(QToolTip::palette());
    connect(&timer_, &QTimer::timeout, this, &TTreeViewToolTip::OnTimer);
}

TTreeViewToolTip::~TTreeViewToolTip() = default;

TTreeViewToolTip* TTreeViewToolTip::GetShared()
{
    return sharedTip;
}

void TTreeViewToolTip::SetShared(TTreeViewToolTip* tip)
{
    sharedTip = tip;
}

void TTreeViewToolTip::SetPlacement(const QRect& itemRect, std::optional<QPoint> tipPosition, const QFont& font)
{
    itemRect_ = itemRect;
    tipPosition_ = tipPosition;
    font_ = font;
}

void TTreeViewToolTip::SetTipText(const QString& text)
{
    // An empty text never stops here, so Hide always gets through.
    if (!text.isEmpty() && text.left(kComparedCharacters) == text_.left(kComparedCharacters))
        return;
    text_ = text;
    if (isVisible())
        HideTip();
    timer_.stop();
    if (!text.isEmpty() && enabled_) {
        // Hiding a visible tip just above has restarted sinceHidden_, so going straight from one
        // tip to another takes the quick delay. A tip hidden 300 ms ago also gives 50 ms, one
        // hidden 700 ms ago the full 600.
        const bool justHidden = sinceHidden_.isValid() && sinceHidden_.elapsed() < kShowDelayMs;
        timer_.start(justHidden ? kQuickDelayMs : kShowDelayMs);
    }
}

void TTreeViewToolTip::OnTimer()
{
    const bool captured = QWidget::mouseGrabber() != nullptr || QGuiApplication::mouseButtons() != Qt::NoButton;
    if (!itemRect_.contains(QCursor::pos()) || captured) {
        HideTip();
        timer_.stop();
        return;
    }
    if (!isVisible()) {
        ShowTip();
        // The timer repeats, so from here on it keeps checking the mouse until the tip is hidden.
        timer_.start(kCheckMs);
    }
}

void TTreeViewToolTip::ShowTip()
{
    setFont(font_.value_or(QApplication::font()));
    setGeometry(TipGeometry());
    show();
    raise();
    update();
}

void TTreeViewToolTip::HideTip()
{
    if (isVisible()) {
        hide();
        sinceHidden_.start();
    }
    font_.reset();
}

QRect TTreeViewToolTip::TipGeometry() const
{
    const QFontMetrics metrics(font_.value_or(QApplication::font()));
    const QSize size = metrics.size(Qt::TextSingleLine, text_) + kTextMargins * 2;
    if (tipPosition_)
        return {QPoint(tipPosition_->x() - 1, tipPosition_->y()), size};
    const QScreen* screen = QGuiApplication::screenAt(itemRect_.center());
    const QRect room = (screen ? screen : QGuiApplication::primaryScreen())->geometry();
    QRect tip(QPoint(itemRect_.left(), itemRect_.bottom() + 1 + kGap), size);
    // With an item at y 100 to 119 and a tip 24 high, the top below is 122. Without room there it
    // moves up by 20 + 24 + 4 to 74, so the tip ends at 97, again 2 pixels clear of the item.
    if (tip.bottom() > room.bottom())
        tip.moveTop(tip.top() - (itemRect_.height() + size.height() + 2 * kGap));
    if (tip.right() > room.right())
        tip.moveRight(itemRect_.right());
    return tip;
}

void TTreeViewToolTip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::ToolTipBase));
    painter.setPen(colours.color(QPalette::ToolTipText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
    QColor frame = colours.color(QPalette::ToolTipText);
    frame.setAlphaF(0.35F);
    painter.setPen(frame);
    // An outline is drawn one pixel wider and higher than its rectangle; without the adjustment
    // the right and bottom edges would fall outside the tip.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace quillet
