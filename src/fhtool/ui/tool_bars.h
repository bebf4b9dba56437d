#pragma once

#include "platform/commands.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QToolBar>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMainWindow;

namespace quillet {

/// Where a bar docks, as its placement text numbers it.
enum class DockLocation : int { Floating = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

/// The six numbers of a bar's placement text: "location x y width height shown".
struct TBarPlacement {
    DockLocation location = DockLocation::Top;
    /// On the screen: of the bar when it is docked, of its floating window when it floats.
    QPoint position;
    QSize size;
    bool shown = true;

    /// Nothing for a text that does not start with six sound numbers.
    static std::optional<TBarPlacement> Parse(std::string_view text);
    std::string ToText() const;
};

/// A tool bar that reads its placement from the settings when it is built and writes it back when its frame
/// closes.
class TMemDockableControlBar : public QToolBar {
    Q_OBJECT

public:
    TMemDockableControlBar(std::string_view section, std::string_view key, QWidget* parent,
                           std::string_view title = {});

    bool HasPlacement() const { return hasPlacement_; }
    const TBarPlacement& GetPlacement() const { return placement_; }
    bool IsShown() const { return placement_.shown; }
    void SetShown(bool shown) { placement_.shown = shown; }
    /// Whether the harbour holds the bar.
    bool IsDocked() const { return docked_; }

    /// Writes where the bar is now.
    void SavePlacement();

private:
    friend class TMemHarbor;

    std::string section_;
    std::string key_;
    bool hasPlacement_ = false;
    bool docked_ = false;
    TBarPlacement placement_;
};

/// How a bar docks beside another when it has no placement of its own.
enum class DockRelation { None, After, Below };

/// The docking area of a frame: it docks each remembered bar where it was, and saves every bar's placement when
/// the frame closes, unless the frame is minimised.
class TMemHarbor : public QObject {
    Q_OBJECT

public:
    explicit TMemHarbor(QMainWindow& frame);

    /// Docks the bar at its remembered place, or at the given one when it has none or placements are ignored. A
    /// bar remembered hidden stays hidden and out of the harbour.
    void Insert(TMemDockableControlBar* bar, DockLocation location, DockRelation relation = DockRelation::None,
                TMemDockableControlBar* relative = nullptr);
    /// Puts a bar back at its own location and position.
    void Dock(TMemDockableControlBar* bar);
    /// Takes a bar out of the harbour and hides it.
    void Remove(TMemDockableControlBar* bar);

    const std::vector<QPointer<TMemDockableControlBar>>& GetBars() const { return bars_; }
    QMainWindow& GetFrame() const { return frame_; }
    void SavePlacements();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// `restoring` while the bars come back from the settings, before the frame has laid them out.
    void DockAt(TMemDockableControlBar* bar, DockLocation location, const QPoint& position, bool restoring = false);

    QMainWindow& frame_;
    std::vector<QPointer<TMemDockableControlBar>> bars_;
};

/// Runs the dialog that shows and hides the bars of a harbour.
void ShowToolBarDialog(TMemHarbor& harbour);

/// A remembered bar on which messages can be dropped: a drop on one of its drop-target buttons runs that button's
/// command in the window that the messages came from.
class TDTDockableControlBar : public TMemDockableControlBar {
    Q_OBJECT

public:
    TDTDockableControlBar(std::string_view section, std::string_view key, QWidget* parent, std::string_view title = {});

    /// Makes the button of the command take dropped messages.
    void AddDropTarget(Command id);
    /// The command of the drop-target button under a point of the bar, None when there is none.
    Command DropTargetAt(const QPoint& at) const;
    /// Runs the command of the drop-target button under the point in the window that the messages came from;
    /// false when there is no such button.
    bool DropMessages(const QPoint& at, QWidget* source);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::vector<Command> dropTargets_;
};

/// The MIME type of messages dragged from a message list: their record numbers.
inline constexpr char kMessageDragMimeType[] = "application/x-quillet-message-records";

} // namespace quillet
