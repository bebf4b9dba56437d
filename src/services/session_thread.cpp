#include "services/session_thread.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace quillet {
namespace {

std::deque<TSessionThread*>& ReadyThreads()
{
    static std::deque<TSessionThread*> ready;
    return ready;
}

bool runPending = false;

void ScheduleRun()
{
    if (runPending || !QCoreApplication::instance())
        return;
    runPending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        runPending = false;
        RunScheduledThreads();
    });
}

} // namespace

TSessionThread::~TSessionThread()
{
    Unschedule();
}

bool TSessionThread::Start(TTask<> body)
{
    if (state_ == State::Running)
        return false;
    body_.emplace(std::move(body));
    waiting_ = body_->GetHandle();
    state_ = State::Running;
    stopRequested_ = false;
    woken_ = false;
    ReadyThreads().push_back(this);
    ScheduleRun();
    return true;
}

void TSessionThread::Kill()
{
    if (running_) {
        killPending_ = true;
        state_ = State::Finished;
        return;
    }
    Unschedule();
    waiting_ = {};
    body_.reset();
    if (state_ == State::Running)
        state_ = State::Finished;
}

void TSessionThread::RequestStop()
{
    stopRequested_ = true;
    Wake();
}

void TSessionThread::Wake()
{
    if (state_ != State::Running)
        return;
    if (!waiting_) {
        woken_ = true;
        return;
    }
    if (std::find(ReadyThreads().begin(), ReadyThreads().end(), this) == ReadyThreads().end())
        ReadyThreads().push_back(this);
    ScheduleRun();
}

bool TSessionThread::TWaitForWake::await_ready() noexcept
{
    return std::exchange(thread.woken_, false);
}

void TSessionThread::TWaitForWake::await_suspend(std::coroutine_handle<> waiting) noexcept
{
    thread.waiting_ = waiting;
}

void TSessionThread::Resume()
{
    if (!waiting_ || running_)
        return;
    running_ = true;
    std::exchange(waiting_, {}).resume();
    running_ = false;
    if (std::exchange(killPending_, false)) {
        Kill();
        return;
    }
    if (body_ && body_->GetHandle().done()) {
        state_ = State::Finished;
        body_.reset();
    }
}

void TSessionThread::Unschedule()
{
    auto& ready = ReadyThreads();
    ready.erase(std::remove(ready.begin(), ready.end(), this), ready.end());
}

void RunScheduledThreads(std::chrono::milliseconds slice)
{
    const auto end = std::chrono::steady_clock::now() + slice;
    auto& ready = ReadyThreads();
    while (!ready.empty()) {
        TSessionThread* thread = ready.front();
        ready.pop_front();
        thread->Resume();
        if (std::chrono::steady_clock::now() >= end)
            break;
    }
    if (!ready.empty())
        ScheduleRun();
}

} // namespace quillet
