/*
 * Keeps two text panes in the main window's status bar and lets other code set their text and
 * colour without holding the widgets. AddStatusPanes names each pane after its index, and
 * GetStatusPane finds it again by that name in the bar given to SetMainStatusBar. The setters all
 * go through SetPane, which drops the text when no pane is found.
 */
#include "fhtool/ui/status_panes.h"

#include "platform/qt_text.h"

#include <QPointer>
#include <QStatusBar>

#include <array>

namespace quillet {
namespace {

constexpr int kPaneCharacters = 30;
constexpr int kPaneCount = 2;

// Becomes null by itself when the bar is destroyed, so late calls find no pane.
QPointer<QStatusBar> mainStatusBar;

void SetPane(int index, std::string_view text, std::optional<QColor> color)
{
    if (TColorTextGadget* pane = GetStatusPane(index)) {
        pane->SetTextColor(color);
        pane->setText(ToQ(text));
    }
}

} // namespace

TColorTextGadget::TColorTextGadget(QWidget* parent, Qt::Alignment alignment, int widthInCharacters) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(alignment | Qt::AlignVCenter);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The frame takes room on both sides: 30 characters of 7 pixels with a frame of 2 give 214.
    // The frame style is set first because frameWidth() depends on it.
    setMinimumWidth(fontMetrics().averageCharWidth() * widthInCharacters + 2 * frameWidth());
}

void TColorTextGadget::SetTextColor(std::optional<QColor> color)
{
    // Starting from the parent's palette drops the colour of an earlier call.
    QPalette colors = parentWidget() ? parentWidget()->palette() : QPalette();
    if (color)
        colors.setColor(QPalette::WindowText, *color);
    // A session shows a status line for every message: the same colours again are not set again.
    if (textColor_ == color && palette() == colors)
        return;
    textColor_ = color;
    setPalette(colors);
}

void SetMainStatusBar(QStatusBar* bar)
{
    mainStatusBar = bar;
}

QStatusBar* GetMainStatusBar()
{
    return mainStatusBar;
}

void AddStatusPanes(QStatusBar& bar)
{
    for (int index = 0; index < kPaneCount; ++index) {
        auto* pane = new TColorTextGadget(&bar, Qt::AlignLeft, kPaneCharacters);
        pane->setObjectName(QStringLiteral("pane%1").arg(index));
        bar.addPermanentWidget(pane);
    }
}

TColorTextGadget* GetStatusPane(int index)
{
    if (!mainStatusBar || index < 0 || index >= kPaneCount)
        return nullptr;
    // Found once for the bar, as long as the pane lives.
    static QPointer<QStatusBar> searched;
    static std::array<QPointer<TColorTextGadget>, kPaneCount> panes;
    QPointer<TColorTextGadget>& pane = panes[static_cast<size_t>(index)];
    if (searched != mainStatusBar || !pane) {
        // A new bar empties both entries, or the other index would still lead to the old bar's
        // pane.
        if (searched != mainStatusBar)
            panes = {};
        searched = mainStatusBar;
        pane = mainStatusBar->findChild<TColorTextGadget*>(QStringLiteral("pane%1").arg(index));
    }
    return pane;
}

void SetStatusPane0Text(std::string_view text)
{
    SetPane(0, text, std::nullopt);
}

void SetStatusPane0TextColor(std::string_view text, const QColor& color)
{
    SetPane(0, text, color);
}

void SetStatusPane1Text(std::string_view text)
{
    SetPane(1, text, std::nullopt);
}

void SetStatusPane1TextColor(std::string_view text, const QColor& color)
{
    SetPane(1, text, color);
}

} // namespace quillet
