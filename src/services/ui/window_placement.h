#pragma once

#include <QRect>

#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace quillet {

/// Where a window stood, kept in the settings as "left top width height maximized" and whatever its owner appends.
class TWindowPlacement {
public:
    TWindowPlacement(std::string_view section, std::string_view key) : section_(section), key_(key) {}

    void SetKey(std::string_view key) { key_ = key; }

    /// The owner's words after the placement travel with it.
    void Save(const QWidget& window, std::string_view tail = {}) const;
    /// Moves the window to its saved place. A saved text that is malformed, or a place off every screen, leaves the
    /// window where it is and answers false.
    bool Restore(QWidget& window);
    /// The owner's words of the last restored text, empty when there were none.
    const std::string& GetTail() const { return tail_; }

    struct TPlace {
        QRect rect;
        bool maximized = false;
        std::string tail;
    };
    /// Nothing for a text that does not hold a sound placement.
    static std::optional<TPlace> Parse(std::string_view text);
    /// Whether enough of the window's top edge lies on a screen to take hold of it.
    static bool IsOnAScreen(const QRect& rect);

private:
    std::string section_;
    std::string key_;
    std::string tail_;
};

} // namespace quillet
