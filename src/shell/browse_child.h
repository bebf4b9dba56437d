#pragma once

#include "services/ui/command_table.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quillet {

class TFCListWin;
class TMemHarbor;
class TMessListWin;
class TMessDlg;
class TSkein;
class TSplitWindow;
class TSplitWindowClient;
class TVDB2;
struct TMenuTable;
struct TToolBarTable;

/// A window that browses messages: a split window of named panes, one of them the message list and one the current
/// message. It keeps its place and the layout of its panes, builds its tool bars when it is first shown, and gives
/// the focus back to the pane that had it.
class TBrowseChild : public QMainWindow, public TCommandTarget {
    Q_OBJECT

public:
    TBrowseChild(QWidget* parent, std::string_view title, bool threePanes, std::string_view placementKey);
    ~TBrowseChild() override;

    TSplitWindow& GetSplitWindow() const { return *split_; }
    TMessListWin* GetMessageList() const { return list_; }
    TMessDlg* GetMessagePane() const { return pane_; }
    /// Null until the window is first shown.
    TMemHarbor* GetHarbour() const { return harbour_.get(); }
    const std::string& GetPlacementKey() const { return placementKey_; }

    /// The arrangement of the panes, its two divider positions and whether hidden panes keep a strip, as the
    /// placement text carries them after the window's place.
    std::string SaveLayout() const;
    /// A text that is not four numbers with a known arrangement changes nothing.
    void RestoreLayout(std::string_view text);

    /// Its own commands, then those every browse window has, then the panes'.
    const TCommandEntry* FindCommand(Command id) const override;

protected:
    /// Moves the window to its saved place, or gives it the size when there is none.
    void RestorePlacement(QSize size);
    /// Makes the list and the pane the window's, and shows the list's current message in the pane.
    void SetPanes(TMessListWin* list, TMessDlg* pane);
    /// Gives the list its saved column widths and the pane its compact flag, from the window's keys.
    void RestorePaneSettings(std::string_view widthsKey, std::string_view compactKey);
    /// Writes them back.
    void SavePaneSettings(std::string_view widthsKey, std::string_view compactKey) const;
    virtual void BuildToolBars() {}
    /// Docks the bars at the top, each right of the one before unless its saved place says otherwise.
    void AddToolBars(std::string_view section, std::span<const TToolBarTable> tables);
    void AddMenus(std::span<const TMenuTable> menus);
    /// Saves what the window remembers; runs once, when it closes.
    virtual void CleanupWindow();
    void RunCleanup();

    /// The tool bars are built as the window is first shown, before it appears.
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

    TSkein* skein_ = nullptr;

private:
    void AddBrowseCommands();
    void FocusListOrPane(int step);
    void Activated();

    std::string placementKey_;
    TSplitWindow* split_;
    std::unique_ptr<TMemHarbor> harbour_;
    QPointer<TSplitWindowClient> activePane_;
    TMessListWin* list_ = nullptr;
    TMessDlg* pane_ = nullptr;
    TCommandTable browseCommands_;
    bool cleanedUp_ = false;
};

/// The three panes "Cabinets", "Messages" and "Current Message": the window the program opens with.
class TFCBrowseChild : public TBrowseChild {
    Q_OBJECT

public:
    static constexpr char kPlacementKey[] = "FCBrowse";
    static constexpr char kCompactKey[] = "FCBrowse_Compact";
    static constexpr char kColumnWidthsKey[] = "FCBrowse_Cols2";

    TFCBrowseChild(QWidget* parent, TSkein& skein, std::string_view title);

    TFCListWin* GetCabinetPane() const { return cabinets_; }

protected:
    void CleanupWindow() override;

private:
    TFCListWin* cabinets_;
};

/// The two panes "Messages" and "Current Message" over rows of their own: the results of a search. It is a window of
/// its own, listed among the main window's open windows while it exists.
class TCabinetBrowseChild : public TBrowseChild {
    Q_OBJECT

public:
    static constexpr char kPlacementKey[] = "SearchBrowse";
    static constexpr char kCompactKey[] = "SearchBrowse_Compact";
    static constexpr char kColumnWidthsKey[] = "SearchBrowse_Cols2";
    static constexpr char kToolBarSection[] = "MessListTools3";

    /// The window takes the source.
    TCabinetBrowseChild(QWidget* parent, TSkein& skein, TVDB2* source, std::string_view title);
    ~TCabinetBrowseChild() override;

protected:
    void BuildToolBars() override;
    void CleanupWindow() override;
};

} // namespace quillet
