#pragma once

#include <QPoint>

#include <optional>

namespace quillet {

/// Tells when a press has become a drag: once the mouse has gone far enough from where the button went down.
class TDragStart {
public:
    /// Pixels on either axis.
    static constexpr int kDistance = 5;

    void Press(QPoint at) { start_ = at; }
    void Cancel() { start_.reset(); }
    bool IsWaiting() const { return start_.has_value(); }
    QPoint GetStart() const { return start_.value_or(QPoint()); }

    /// True once, at the move that starts the drag; the wait then ends.
    bool Moved(QPoint to)
    {
        if (!start_ || (std::abs(to.x() - start_->x()) < kDistance && std::abs(to.y() - start_->y()) < kDistance))
            return false;
        start_.reset();
        return true;
    }

private:
    std::optional<QPoint> start_;
};

} // namespace quillet
