#pragma once

#include <QColor>
#include <QLabel>

#include <optional>
#include <string_view>

class QStatusBar;

namespace quillet {

/// A pane of the status bar whose text has a colour of its own, or the system's.
class TColorTextGadget : public QLabel {
    Q_OBJECT

public:
    /// `widthInCharacters` of the status bar's font.
    TColorTextGadget(QWidget* parent, Qt::Alignment alignment, int widthInCharacters);

    /// Nothing for the system's text colour.
    void SetTextColor(std::optional<QColor> color);
    std::optional<QColor> GetTextColor() const { return textColor_; }

private:
    std::optional<QColor> textColor_;
};

/// The main frame's status bar, null before the frame builds it.
void SetMainStatusBar(QStatusBar* bar);
QStatusBar* GetMainStatusBar();
/// Puts the two text panes into a status bar.
void AddStatusPanes(QStatusBar& bar);
/// Pane 0 or 1 of the main status bar, null when there is none.
TColorTextGadget* GetStatusPane(int index);

// Each does nothing while there is no status bar. Pane 0 tells of receiving, pane 1 of sending.

void SetStatusPane0Text(std::string_view text);
void SetStatusPane0TextColor(std::string_view text, const QColor& color);
void SetStatusPane1Text(std::string_view text);
void SetStatusPane1TextColor(std::string_view text, const QColor& color);
inline void SetStatusPane0String(std::string_view text)
{
    SetStatusPane0Text(text);
}
inline void SetStatusPane0StringColor(std::string_view text, const QColor& color)
{
    SetStatusPane0TextColor(text, color);
}
inline void SetStatusPane1String(std::string_view text)
{
    SetStatusPane1Text(text);
}
inline void SetStatusPane1StringColor(std::string_view text, const QColor& color)
{
    SetStatusPane1TextColor(text, color);
}

} // namespace quillet
