#pragma once

#include "services/ui/command_actions.h"
#include "services/ui/command_table.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

class QRubberBand;

namespace quillet {

class TSplitWindow;

/// The menu items of a split window's arrangement, as the frame's menus show them.
inline constexpr TMenuItem kSplitWindowMenuItems[] = {
    {Command::ZoomPane3, "&Full Screen", "Esc"},
    {Command::SplitMode1, "Left"},
    {Command::SplitMode2, "Top"},
    {Command::SplitMode3, "Right"},
};

/// The frame of one pane of a split window: it carries the pane's name and state, and keeps the pane as large as
/// itself. A hidden pane may keep a strip that shows its name.
class TSplitWindowClient : public QWidget {
    Q_OBJECT

public:
    TSplitWindowClient(QWidget* splitWindow, QWidget* pane, std::string_view name);

    const std::string& GetName() const { return name_; }
    QWidget* GetPaneWindow() const { return pane_; }
    bool IsZoomed() const { return zoomed_; }
    bool IsHidden() const { return hidden_; }
    bool IsActive() const { return active_; }

    // These change the flags only; the split window lays itself out.
    void Zoom();
    void Hide();
    void Restore();

    /// Gives the focus to where it last was in this pane, else to the pane's first control.
    void FocusPane();
    /// Called when the zoom state or the strip option changes.
    virtual void StateChanged() {}

    /// The height of a hidden pane's strip.
    static int StripHeight();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class TSplitWindowBase;

    QWidget* FirstFocusable(QWidget* within) const;

    std::string name_;
    QPointer<QWidget> pane_;
    bool zoomed_ = false;
    bool hidden_ = false;
    bool active_ = false;
    QPointer<QWidget> lastFocus_;
    bool focusing_ = false;
};

/// Keeps the ordered panes of a split window and which of them is active, and hands commands on to them.
class TSplitWindowBase : public QWidget, public TCommandTarget {
    Q_OBJECT

public:
    explicit TSplitWindowBase(QWidget* parent = nullptr);
    ~TSplitWindowBase() override;

    /// The split window takes the pane.
    TSplitWindowClient* AddPane(QWidget* pane, std::string_view name);
    int GetPaneCount() const { return static_cast<int>(panes_.size()); }
    /// Null outside the panes.
    QWidget* GetPane(int index) const { return GetPaneClient(index); }
    TSplitWindowClient* GetPaneClient(int index) const;
    /// Empty outside the panes.
    std::string GetPaneName(int index) const;
    int GetVisiblePaneCount() const;
    /// Whether the pane is zoomed or hidden, so that its zoom command restores.
    bool IsPaneRestorable(int index) const;
    bool SwapPanes(TSplitWindowClient* first, TSplitWindowClient* second);
    int IndexOf(const TSplitWindowClient* frame) const;

    /// -1 when none is active.
    int GetActivePaneIndex() const;
    TSplitWindowClient* GetActivePane() const;
    /// Makes the frame the active pane and moves the focus into it; its index, or -1.
    int ActivatePane(TSplitWindowClient* frame);
    int ActivatePaneAt(int index) { return ActivatePane(GetPaneClient(index)); }

    /// The panes' own windows, in order.
    const TCommandEntry* FindCommand(Command id) const override;

protected:
    const std::vector<TSplitWindowClient*>& Panes() const { return panes_; }
    /// A click anywhere in an inactive pane makes it the active one.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusChanged(QWidget* lost, QWidget* gained);

    std::vector<TSplitWindowClient*> panes_;
    QMetaObject::Connection focusWatch_;
};

class TDivWindow;

/// Up to three panes side by side or one above the other, with dividers that the user drags. Mode 1 ("Left") puts
/// the first two panes one above the other on the left; mode 2 ("Top") puts them side by side at the top; mode 3
/// ("Right") puts the last two one above the other on the right.
class TSplitWindow : public TSplitWindowBase {
    Q_OBJECT

public:
    static constexpr int kMinPercent = 2;
    static constexpr int kMaxPercent = 98;

    TSplitWindow(QWidget* parent, bool threePanes, int percent1, int percent2);

    /// A nonzero mode and percentages of 0 or more replace the stored ones; then the panes are laid out again.
    virtual void Layout(int mode = 0, int percent1 = -1, int percent2 = -1);
    /// Lays out again in the next turn of the event loop.
    void RequestLayout();
    bool IsLaidOut() const { return laidOut_; }

    int GetSplitMode() const { return splitMode_; }
    /// 1, 2 or 3; the layout follows with the next `Layout`.
    void SetSplitMode(int mode);
    int GetPercent1() const { return percent1_; }
    int GetPercent2() const { return percent2_; }
    void SetPercent1(int percent) { percent1_ = percent; }
    void SetPercent2(int percent) { percent2_ = percent; }
    bool GetHiddenPaneStrips() const { return hiddenPaneStrips_; }
    void SetHiddenPaneStrips(bool strips) { hiddenPaneStrips_ = strips; }

    void ZoomPane(TSplitWindowClient* frame);
    void HidePane(TSplitWindowClient* frame);
    void RestorePanes();

    TDivWindow* GetDivider1() const { return divider1_; }
    TDivWindow* GetDivider2() const { return divider2_; }
    /// The frame whose rectangle holds the point, null when none.
    TSplitWindowClient* FrameAt(const QPoint& point) const;

    /// Its own commands first, then the panes'.
    const TCommandEntry* FindCommand(Command id) const override;

    /// The text of a zoom command for pane 0, 1 or 2: "Zoom " or "Restore " and the pane's name; hidden when there
    /// is no such pane.
    void QueryZoomPane(int index, TCommandState& state) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddCommands();
    /// Runs a command of the split window and gives the active pane back its place.
    void KeepingActivePane(const std::function<void()>& command);
    void CmZoomPane(int index);
    void CmToggleOption();
    void Place();
    int DividerThickness() const;

    bool laidOut_ = false;
    bool hiddenPaneStrips_ = false;
    int splitMode_;
    int percent1_;
    int percent2_;
    QPointer<TDivWindow> divider1_;
    QPointer<TDivWindow> divider2_;
    bool layoutQueued_ = false;
};

/// A bar between panes. Dragging it shows a line and stores a new percentage; a right click swaps the panes on
/// either side.
class TDivWindow : public QWidget {
    Q_OBJECT

public:
    /// `paneIndex3` of -1 marks the first divider of an arrangement.
    TDivWindow(TSplitWindow* parent, bool vertical, int paneIndex1, int paneIndex2, int paneIndex3);

    bool IsVertical() const { return vertical_; }
    bool IsFirst() const { return paneIndex3_ < 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TSplitWindow& Split() const;
    void DrawLine(int at);
    void SwapNeighbours(const QPoint& at);

    bool vertical_;
    bool dragging_ = false;
    int lastLine_ = -1;
    int paneIndex1_;
    int paneIndex2_;
    int paneIndex3_;
    QRubberBand* line_ = nullptr;
};

} // namespace quillet
