#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace quillet {

/// A small window that shows the whole text of a tree item while the mouse rests on it, so that texts cut short
/// in a narrow tree stay readable. One serves the whole program; the mouse passes through it.
class TTreeViewToolTip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShowDelayMs = 600;
    /// The delay when the last tip went away only just now, so that moving from item to item shows tips at once.
    static constexpr int kQuickDelayMs = 50;
    /// How often a shown tip checks whether the mouse is still on its item.
    static constexpr int kCheckMs = 200;
    /// Texts that agree in this many characters count as the same tip.
    static constexpr int kComparedCharacters = 50;

    TTreeViewToolTip();
    ~TTreeViewToolTip() override;
    TTreeViewToolTip(const TTreeViewToolTip&) = delete;
    TTreeViewToolTip& operator=(const TTreeViewToolTip&) = delete;

    /// The program's tip, null when there is none.
    static TTreeViewToolTip* GetShared();
    static void SetShared(TTreeViewToolTip* tip);

    /// The item's rectangle on the screen; without a position the tip goes below the item.
    void SetPlacement(const QRect& itemRect, std::optional<QPoint> tipPosition, const QFont& font);
    /// Shows the text after a while, or hides the tip for an empty text.
    void SetTipText(const QString& text);
    void Hide() { SetTipText({}); }
    void SetTipsEnabled(bool enabled) { enabled_ = enabled; }

    QString GetTipText() const { return text_; }
    /// The delay until the tip next looks at the mouse; -1 when it waits for nothing.
    int GetPendingDelay() const { return timer_.isActive() ? timer_.interval() : -1; }
    /// Where the tip goes when it shows: below the item, above it near the screen's bottom, or at the position.
    QRect TipGeometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnTimer();
    void ShowTip();
    void HideTip();

    QTimer timer_;
    bool enabled_ = true;
    QElapsedTimer sinceHidden_;
    std::optional<QFont> font_;
    QRect itemRect_;
    std::optional<QPoint> tipPosition_;
    QString text_;
};

} // namespace quillet
