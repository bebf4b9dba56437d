#pragma once

#include "services/session_task.h"

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <optional>

namespace quillet {

/// A cooperative session thread: a coroutine on the window's own thread that runs whenever what it waits for has
/// happened. `RunScheduledThreads` resumes the ready ones, so none of them ever holds up the window.
class TSessionThread {
public:
    enum class State : int16_t { NotStarted = 0, Running = 1, Finished = 3 };

    TSessionThread() = default;
    TSessionThread(const TSessionThread&) = delete;
    TSessionThread& operator=(const TSessionThread&) = delete;
    /// Ends a body that has not finished.
    ~TSessionThread();

    /// Runs `body` from the next scheduling on. False when a body is running already.
    bool Start(TTask<> body);
    /// Ends the body at once, wherever it waits; from inside the body, as soon as it next waits.
    void Kill();
    State GetState() const { return state_; }

    /// Asks the body to end at its next convenient point; it reads this with `IsStopRequested`.
    void RequestStop();
    bool IsStopRequested() const { return stopRequested_; }

    /// Makes a waiting body ready; a wake with no body waiting is kept for its next wait.
    void Wake();

    /// Awaited by the body: suspends it until the next `Wake`.
    struct TWaitForWake {
        TSessionThread& thread;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiting) noexcept;
        void await_resume() const noexcept {}
    };
    TWaitForWake WaitForWake() { return {*this}; }

private:
    friend void RunScheduledThreads(std::chrono::milliseconds slice);
    void Resume();
    void Unschedule();

    std::optional<TTask<>> body_;
    std::coroutine_handle<> waiting_;
    State state_ = State::NotStarted;
    bool stopRequested_ = false;
    bool woken_ = false;
    bool running_ = false;
    bool killPending_ = false;
};

/// Resumes the ready session threads for at most about `slice`; what is left runs in a later turn of the event loop.
void RunScheduledThreads(std::chrono::milliseconds slice = std::chrono::milliseconds(20));

} // namespace quillet
