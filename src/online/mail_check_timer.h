#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace quillet {

/// The frame's automatic mail check: once a minute it counts down the interval of LastEntry/AutoCheck, in minutes,
/// and checks mail when it reaches 0. LastEntry/AutoCheckOn keeps it on from one run to the next.
class TMailCheckTimer : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTick{60000};

    /// `check` runs when the interval is over; the frame closes the pending-headers window there, or checks mail.
    explicit TMailCheckTimer(std::function<void()> check, QObject* parent = nullptr);

    /// At start: on when the settings say so.
    void LoadFromSettings();
    /// The Auto Check command: off when on; otherwise asks for the interval and, given one, goes on.
    void Toggle();
    bool IsOn() const { return on_; }
    int GetCountdown() const { return countdown_; }

    void SetTickForTesting(std::chrono::milliseconds tick) { timer_.setInterval(tick); }

private:
    void Start(int minutes);
    void OnTick();

    std::function<void()> check_;
    QTimer timer_;
    bool on_ = false;
    int countdown_ = 0;
    int reload_ = 0;
};

} // namespace quillet
