#include "fhtool/ui/split_window.h"

#include "platform/qt_text.h"
#include "platform/text.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

namespace quillet {
namespace {

/// The height of a pane's caption band.
constexpr int kCaptionHeight = 16;
constexpr int kBorderHeight = 1;
/// A dragged divider stays this far inside the split window.
constexpr int kDragMargin = 16;
/// How far across a divider a right click looks for the panes to swap.
constexpr int kSwapReach = 10;
constexpr int kLineWidth = 3;

bool IsInside(const QWidget* widget, const QWidget* ancestor)
{
    return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

bool TakesTabFocus(const QWidget& widget)
{
    return widget.isVisibleTo(widget.window()) && widget.isEnabled() && (widget.focusPolicy() & Qt::TabFocus);
}

} // namespace

// The frame of a pane.

TSplitWindowClient::TSplitWindowClient(QWidget* splitWindow, QWidget* pane, std::string_view name)
    : QWidget(splitWindow), name_(name), pane_(pane)
{
    setObjectName(ToQ(name));
    if (pane)
        pane->setParent(this);
}

void TSplitWindowClient::Zoom()
{
    zoomed_ = true;
    hidden_ = false;
    StateChanged();
}

void TSplitWindowClient::Hide()
{
    hidden_ = true;
    zoomed_ = false;
    StateChanged();
}

void TSplitWindowClient::Restore()
{
    hidden_ = false;
    zoomed_ = false;
    StateChanged();
}

int TSplitWindowClient::StripHeight()
{
    // A large font gets a taller band, so that the name is never clipped.
    const int caption = std::max(kCaptionHeight, QFontMetrics(QApplication::font()).height() + 2);
    return caption + 2 * kBorderHeight;
}

QWidget* TSplitWindowClient::FirstFocusable(QWidget* within) const
{
    for (QWidget* child : within->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isVisibleTo(window()) || !child->isEnabled())
            continue;
        if (TakesTabFocus(*child))
            return child;
        if (QWidget* inner = FirstFocusable(child))
            return inner;
    }
    return nullptr;
}

void TSplitWindowClient::FocusPane()
{
    focusing_ = true;
    QWidget* target = lastFocus_ && IsInside(lastFocus_, this) ? lastFocus_.data() : nullptr;
    if (!target && pane_)
        target = FirstFocusable(pane_);
    if (!target) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(window()) && child->isEnabled()) {
                target = child;
                break;
            }
        }
    }
    if (!target)
        target = pane_ ? pane_.data() : this;
    target->setFocus(Qt::OtherFocusReason);
    focusing_ = false;
}

void TSplitWindowClient::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!pane_)
        return;
    // A strip shows only the band with the pane's name.
    const bool strip = height() <= StripHeight();
    pane_->setVisible(!strip);
    if (!strip)
        pane_->setGeometry(0, 0, width(), height());
}

void TSplitWindowClient::paintEvent(QPaintEvent*)
{
    if (pane_ && pane_->isVisible())
        return;
    QPainter painter(this);
    QStyleOptionHeader band;
    band.initFrom(this);
    band.rect = QRect(0, 0, width(), std::min(height(), StripHeight()));
    band.text = ToQ(name_);
    band.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    band.position = QStyleOptionHeader::OnlyOneSection;
    if (active_)
        band.state |= QStyle::State_On;
    style()->drawControl(QStyle::CE_Header, &band, &painter, this);
}

void TSplitWindowClient::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !active_) {
        if (auto* split = qobject_cast<TSplitWindowBase*>(parentWidget()))
            split->ActivatePane(this);
    }
    QWidget::mousePressEvent(event);
}

// The panes in order.

TSplitWindowBase::TSplitWindowBase(QWidget* parent) : QWidget(parent)
{
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &TSplitWindowBase::FocusChanged);
    qApp->installEventFilter(this);
}

bool TSplitWindowBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    if (press->button() != Qt::LeftButton || !isAncestorOf(widget))
        return false;
    for (TSplitWindowClient* frame : panes_) {
        if (frame != widget && !frame->active_ && frame->isAncestorOf(widget)) {
            ActivatePane(frame);
            break;
        }
    }
    return false;
}

TSplitWindowBase::~TSplitWindowBase()
{
    // The panes go after this, and the focus with them.
    disconnect(focusWatch_);
    qApp->removeEventFilter(this);
    panes_.clear();
}

TSplitWindowClient* TSplitWindowBase::AddPane(QWidget* pane, std::string_view name)
{
    auto* frame = new TSplitWindowClient(this, pane, name);
    panes_.push_back(frame);
    frame->setVisible(isVisible());
    return frame;
}

TSplitWindowClient* TSplitWindowBase::GetPaneClient(int index) const
{
    return index >= 0 && index < GetPaneCount() ? panes_[static_cast<size_t>(index)] : nullptr;
}

std::string TSplitWindowBase::GetPaneName(int index) const
{
    const TSplitWindowClient* frame = GetPaneClient(index);
    return frame ? frame->GetName() : std::string();
}

int TSplitWindowBase::GetVisiblePaneCount() const
{
    return static_cast<int>(std::ranges::count_if(panes_, [](const auto* frame) { return !frame->IsHidden(); }));
}

bool TSplitWindowBase::IsPaneRestorable(int index) const
{
    const TSplitWindowClient* frame = GetPaneClient(index);
    return frame && (frame->IsZoomed() || frame->IsHidden());
}

int TSplitWindowBase::IndexOf(const TSplitWindowClient* frame) const
{
    const auto found = std::ranges::find(panes_, frame);
    return found == panes_.end() ? -1 : static_cast<int>(found - panes_.begin());
}

bool TSplitWindowBase::SwapPanes(TSplitWindowClient* first, TSplitWindowClient* second)
{
    const int a = IndexOf(first);
    const int b = IndexOf(second);
    if (!first || !second || a < 0 || b < 0)
        return false;
    std::swap(panes_[static_cast<size_t>(a)], panes_[static_cast<size_t>(b)]);
    return true;
}

int TSplitWindowBase::GetActivePaneIndex() const
{
    const auto found = std::ranges::find_if(panes_, [](const auto* frame) { return frame->IsActive(); });
    return found == panes_.end() ? -1 : static_cast<int>(found - panes_.begin());
}

TSplitWindowClient* TSplitWindowBase::GetActivePane() const
{
    return GetPaneClient(GetActivePaneIndex());
}

int TSplitWindowBase::ActivatePane(TSplitWindowClient* frame)
{
    if (!frame)
        return -1;
    const int index = IndexOf(frame);
    if (index >= 0 && frame->active_)
        return index;
    for (TSplitWindowClient* each : panes_) {
        if (each != frame && each->active_) {
            each->active_ = false;
            each->update();
        }
    }
    if (index < 0)
        return -1;
    frame->active_ = true;
    frame->update();
    window()->activateWindow();
    frame->FocusPane();
    return index;
}

const TCommandEntry* TSplitWindowBase::FindCommand(Command id) const
{
    for (const TSplitWindowClient* frame : panes_) {
        if (const auto* target = dynamic_cast<const TCommandTarget*>(frame->GetPaneWindow())) {
            if (const TCommandEntry* entry = target->FindCommand(id))
                return entry;
        }
    }
    return TCommandTarget::FindCommand(id);
}

void TSplitWindowBase::FocusChanged(QWidget* lost, QWidget* gained)
{
    TSplitWindowClient* gaining = nullptr;
    for (TSplitWindowClient* frame : panes_) {
        if (frame->focusing_)
            return;
        if (IsInside(gained, frame))
            gaining = frame;
        else if (IsInside(lost, frame))
            frame->lastFocus_ = lost;
    }
    // Focus that goes elsewhere leaves the panes as they were.
    if (!gaining)
        return;
    gaining->lastFocus_ = gained;
    for (TSplitWindowClient* frame : panes_) {
        if (frame->active_ != (frame == gaining)) {
            frame->active_ = frame == gaining;
            frame->update();
        }
    }
}

// The split window.

TSplitWindow::TSplitWindow(QWidget* parent, bool threePanes, int percent1, int percent2)
    : TSplitWindowBase(parent), splitMode_(threePanes ? 3 : 2), percent1_(percent1), percent2_(percent2)
{
    AddCommands();
}

void TSplitWindow::AddCommands()
{
    const std::pair<Command, int> modes[] = {
        {Command::SplitMode1, 1}, {Command::SplitMode2, 2}, {Command::SplitMode3, 3}};
    for (const auto& [id, splitMode] : modes) {
        const int mode = splitMode;
        commands_.Add(id, [this, mode] { KeepingActivePane([this, mode] { Layout(mode); }); }).CheckedIf([this, mode] {
            return splitMode_ == mode;
        });
    }
    commands_.Add(Command::ToggleHiddenPaneStrips, [this] { KeepingActivePane([this] { CmToggleOption(); }); })
        .CheckedIf([this] { return hiddenPaneStrips_; });
    const std::pair<Command, int> zooms[] = {{Command::ZoomPane1, 0}, {Command::ZoomPane2, 1}, {Command::ZoomPane3, 2}};
    for (const auto& [id, pane] : zooms)
        commands_.Add(id, [this, index = pane] { KeepingActivePane([this, index] { CmZoomPane(index); }); });
}

void TSplitWindow::KeepingActivePane(const std::function<void()>& command)
{
    QPointer<TSplitWindowClient> active = GetActivePane();
    command();
    if (active)
        ActivatePane(active);
}

void TSplitWindow::CmZoomPane(int index)
{
    if (index == 2)
        index = std::min(2, GetPaneCount() - 1);
    TSplitWindowClient* frame = GetPaneClient(index);
    if (!frame)
        return;
    if (frame->IsZoomed() || frame->IsHidden())
        RestorePanes();
    else
        ZoomPane(frame);
    ActivatePane(frame);
    Layout();
}

void TSplitWindow::CmToggleOption()
{
    hiddenPaneStrips_ = !hiddenPaneStrips_;
    for (TSplitWindowClient* frame : Panes())
        frame->StateChanged();
    Layout();
}

void TSplitWindow::QueryZoomPane(int index, TCommandState& state) const
{
    const TSplitWindowClient* frame = GetPaneClient(index);
    if (!frame) {
        state.visible = false;
        return;
    }
    state.text = Concat(IsPaneRestorable(index) ? "Restore " : "Zoom ", frame->GetName());
}

const TCommandEntry* TSplitWindow::FindCommand(Command id) const
{
    if (const TCommandEntry* entry = commands_.Find(id))
        return entry;
    return TSplitWindowBase::FindCommand(id);
}

void TSplitWindow::SetSplitMode(int mode)
{
    if (mode >= 1 && mode <= 3)
        splitMode_ = mode;
}

void TSplitWindow::ZoomPane(TSplitWindowClient* frame)
{
    for (TSplitWindowClient* each : Panes()) {
        if (each == frame)
            each->Zoom();
        else
            each->Hide();
    }
    Layout();
}

void TSplitWindow::HidePane(TSplitWindowClient* frame)
{
    if (frame)
        frame->Hide();
    Layout();
}

void TSplitWindow::RestorePanes()
{
    for (TSplitWindowClient* each : Panes())
        each->Restore();
    Layout();
}

void TSplitWindow::RequestLayout()
{
    if (std::exchange(layoutQueued_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        layoutQueued_ = false;
        Layout();
    });
}

void TSplitWindow::Layout(int mode, int percent1, int percent2)
{
    if (Panes().empty())
        return;
    if (mode != 0)
        SetSplitMode(mode);
    if (percent1 >= 0)
        percent1_ = percent1;
    if (percent2 >= 0)
        percent2_ = percent2;
    laidOut_ = true;
    percent1_ = std::clamp(percent1_, kMinPercent, kMaxPercent);
    percent2_ = std::clamp(percent2_, kMinPercent, kMaxPercent);

    // The pointers would clear themselves; clearing them here lets the analyser see it too.
    delete divider1_;
    delete divider2_;
    divider1_ = nullptr;
    divider2_ = nullptr;
    std::vector<int> order;
    for (int index = 0; index < GetPaneCount(); ++index) {
        if (!GetPaneClient(index)->IsHidden())
            order.push_back(index);
    }
    const int visible = static_cast<int>(order.size());
    for (int index = 0; index < GetPaneCount(); ++index) {
        if (GetPaneClient(index)->IsHidden())
            order.push_back(index);
    }
    order.resize(3, -1);
    if (visible == 3) {
        divider1_ = new TDivWindow(this, splitMode_ != 2, order[0], order[1], -1);
        divider2_ = new TDivWindow(this, splitMode_ == 2, order[2], order[1], order[0]);
    } else if (visible == 2) {
        divider1_ = new TDivWindow(this, splitMode_ == 1, order[0], order[1], -1);
    }
    Place();
}

int TSplitWindow::DividerThickness() const
{
    return std::max(4, style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this));
}

void TSplitWindow::Place()
{
    std::vector<TSplitWindowClient*> order;
    for (TSplitWindowClient* frame : Panes()) {
        if (!frame->IsHidden())
            order.push_back(frame);
    }
    const size_t visible = order.size();
    for (TSplitWindowClient* frame : Panes()) {
        if (frame->IsHidden())
            order.push_back(frame);
    }
    order.resize(3, nullptr);
    TSplitWindowClient* const p1 = order[0];
    TSplitWindowClient* const p2 = order[1];
    TSplitWindowClient* const p3 = order[2];

    const int w = width();
    const int h = height();
    const int t = DividerThickness();
    const int strip = hiddenPaneStrips_ ? TSplitWindowClient::StripHeight() : 0;
    const int x1 = percent1_ * w / 100;
    const int y1 = percent1_ * h / 100;
    const int x2 = percent2_ * w / 100;
    const int y2 = percent2_ * h / 100;

    const auto put = [](QWidget* widget, int x, int y, int width, int height) {
        if (!widget)
            return;
        widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
        widget->setVisible(width > 0 && height > 0);
    };
    if (visible == 3) {
        if (splitMode_ == 1) {
            put(divider1_, x1, 0, t, h);
            put(divider2_, 0, y2, x1, t);
            put(p1, 0, 0, x1, y2);
            put(p2, 0, y2 + t, x1, h - y2 - t);
            put(p3, x1 + t, 0, w - x1 - t, h);
        } else if (splitMode_ == 2) {
            put(divider1_, 0, y1, w, t);
            put(divider2_, x2, 0, t, y1);
            put(p1, 0, 0, x2, y1);
            put(p2, x2 + t, 0, w - x2 - t, y1);
            put(p3, 0, y1 + t, w, h - y1 - t);
        } else {
            put(divider1_, x1, 0, t, h);
            put(divider2_, x1 + t, y2, w - x1 - t, t);
            put(p1, 0, 0, x1, h);
            put(p2, x1 + t, 0, w - x1 - t, y2);
            put(p3, x1 + t, y2 + t, w - x1 - t, h - y2 - t);
        }
    } else if (visible == 2) {
        const int top = p3 ? strip : 0;
        put(p3, 0, 0, w, strip);
        if (splitMode_ == 1) {
            put(divider1_, x1, top, t, h - top);
            put(p1, 0, top, x1, h - top);
            put(p2, x1 + t, top, w - x1 - t, h - top);
        } else {
            const int bar = std::max(y1, top);
            put(divider1_, 0, bar, w, t);
            put(p1, 0, top, w, bar - top);
            put(p2, 0, bar + t, w, h - bar - t);
        }
    } else if (visible == 1) {
        const int half = p3 ? w / 2 : w;
        put(p2, 0, 0, half, strip);
        put(p3, half, 0, w - half, strip);
        const int top = p2 ? strip : 0;
        put(p1, 0, top, w, h - top);
    }
}

TSplitWindowClient* TSplitWindow::FrameAt(const QPoint& point) const
{
    for (TSplitWindowClient* frame : Panes()) {
        if (frame->isVisible() && frame->geometry().contains(point))
            return frame;
    }
    return nullptr;
}

void TSplitWindow::showEvent(QShowEvent* event)
{
    TSplitWindowBase::showEvent(event);
    if (!laidOut_)
        Layout();
}

void TSplitWindow::resizeEvent(QResizeEvent* event)
{
    TSplitWindowBase::resizeEvent(event);
    if (laidOut_)
        Place();
}

// The dividers.

TDivWindow::TDivWindow(TSplitWindow* parent, bool vertical, int paneIndex1, int paneIndex2, int paneIndex3)
    : QWidget(parent), vertical_(vertical), paneIndex1_(paneIndex1), paneIndex2_(paneIndex2), paneIndex3_(paneIndex3)
{
    setObjectName(vertical ? QStringLiteral("TVDivWindow") : QStringLiteral("THDivWindow"));
    setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}

TSplitWindow& TDivWindow::Split() const
{
    return static_cast<TSplitWindow&>(*parentWidget());
}

void TDivWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    if (vertical_)
        option.state |= QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}

void TDivWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    lastLine_ = -1;
}

void TDivWindow::DrawLine(int at)
{
    if (!line_)
        line_ = new QRubberBand(QRubberBand::Line, parentWidget());
    if (vertical_)
        line_->setGeometry(at - kLineWidth / 2, y(), kLineWidth, height());
    else
        line_->setGeometry(x(), at - kLineWidth / 2, width(), kLineWidth);
    line_->raise();
    line_->show();
}

void TDivWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    const QPoint at = mapToParent(event->position().toPoint());
    const QWidget& split = *parentWidget();
    const int extent = vertical_ ? split.width() : split.height();
    const int wanted = vertical_ ? at.x() : at.y();
    lastLine_ = std::clamp(wanted, std::min(kDragMargin, extent / 2), std::max(extent - kDragMargin, extent / 2));
    DrawLine(lastLine_);
}

void TDivWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        SwapNeighbours(mapToParent(event->position().toPoint()));
        return;
    }
    if (event->button() != Qt::LeftButton || !dragging_)
        return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    if (lastLine_ < 0)
        return;
    if (line_)
        line_->hide();
    TSplitWindow& split = Split();
    const int extent = vertical_ ? split.width() : split.height();
    if (extent > 0) {
        const int percent = static_cast<int>(int64_t{lastLine_} * 100 / extent);
        if (IsFirst())
            split.SetPercent1(percent);
        else
            split.SetPercent2(percent);
        split.RequestLayout();
    }
    lastLine_ = -1;
}

void TDivWindow::SwapNeighbours(const QPoint& at)
{
    TSplitWindow& split = Split();
    const QPoint reach = vertical_ ? QPoint(kSwapReach, 0) : QPoint(0, kSwapReach);
    if (split.SwapPanes(split.FrameAt(at - reach), split.FrameAt(at + reach)))
        split.RequestLayout();
}

} // namespace quillet
