/*
 * Writes a window's geometry to the settings as five numbers with an optional tail, and puts the
 * window back from that text. Restore has Parse check the text and IsOnAScreen check the place
 * before it touches the window. The tail is taken over as soon as the text parses, even if the
 * place is then refused.
 */
#include "services/ui/window_placement.h"

#include "platform/text.h"
#include "services/config.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <charconv>

namespace quillet {
namespace {

constexpr int kNumbers = 5;
/// How much of the top edge must be on a screen.
constexpr int kGrip = 48;

// Consumes one number from the front of the view, so repeated calls walk along the text. A number
// must end at a space or at the end: "12 34" gives 12 and leaves " 34", while "12x" gives nothing.
std::optional<int> TakeNumber(std::string_view& text)
{
    text = TrimLeft(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || (end != text.data() + text.size() && *end != ' '))
        return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return value;
}

} // namespace

// "10 20 800 600 1 list" gives an 800 by 600 rectangle at 10, 20, maximized, with the tail "list".
std::optional<TWindowPlacement::TPlace> TWindowPlacement::Parse(std::string_view text)
{
    int numbers[kNumbers];
    for (int& number : numbers) {
        const std::optional<int> read = TakeNumber(text);
        if (!read)
            return std::nullopt;
        number = *read;
    }
    const auto [left, top, width, height, maximized] = numbers;
    if (width <= 0 || height <= 0 || (maximized != 0 && maximized != 1))
        return std::nullopt;
    return TPlace{QRect(left, top, width, height), maximized == 1, std::string(Trim(text))};
}

bool TWindowPlacement::IsOnAScreen(const QRect& rect)
{
    const QRect grip(rect.left(), rect.top(), rect.width(), kGrip);
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Asks for 48 shared pixels across, or the full width of a narrower window. On a single
        // screen 1920 wide, a window 800 wide at left 1900 shares just 20 and is refused.
        const QRect shared = screen->availableGeometry().intersected(grip);
        if (shared.width() >= std::min(kGrip, rect.width()) && shared.height() > 0)
            return true;
    }
    return false;
}

void TWindowPlacement::Save(const QWidget& window, std::string_view tail) const
{
    // For a maximized window the normal geometry is the place it returns to, which is the one
    // worth saving.
    const QRect rect = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    std::string text =
        Format("%d %d %d %d %d", rect.left(), rect.top(), rect.width(), rect.height(), window.isMaximized() ? 1 : 0);
    if (!tail.empty())
        text += Concat(" ", tail);
    TQuilletConfig::WriteString(section_, key_, text);
}

bool TWindowPlacement::Restore(QWidget& window)
{
    tail_.clear();
    const std::optional<TPlace> place = Parse(TQuilletConfig::GetString(section_, key_));
    if (!place)
        return false;
    tail_ = place->tail;
    if (!IsOnAScreen(place->rect))
        return false;
    // The geometry is set before maximizing, so that the window has the saved rectangle to return
    // to.
    window.setGeometry(place->rect);
    if (place->maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

} // namespace quillet
