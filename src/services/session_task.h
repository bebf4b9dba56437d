#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace quillet {

/// A step of a session thread: a coroutine that runs when it is awaited and hands its result, or its exception, to
/// the one that awaits it.
template <class T = void>
class TTask;

namespace session_detail {

struct TPromiseBase {
    std::coroutine_handle<> continuation_;
    std::exception_ptr error_;
    /// Set while the awaiting coroutine is still on the stack, so that a step that ends without waiting returns to
    /// it instead of resuming it: a long run of such steps does not grow the stack.
    bool inline_ = false;

    struct TFinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept
        {
            auto& promise = self.promise();
            if (promise.inline_ || !promise.continuation_)
                return std::noop_coroutine();
            return promise.continuation_;
        }
        void await_resume() noexcept {}
    };

    std::suspend_always initial_suspend() noexcept { return {}; }
    TFinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error_ = std::current_exception(); }
    void Rethrow() const
    {
        if (error_)
            std::rethrow_exception(error_);
    }
};

template <class T>
struct TPromise : TPromiseBase {
    std::optional<T> value_;
    TTask<T> get_return_object() noexcept;
    void return_value(T value) { value_ = std::move(value); }
    T Take()
    {
        Rethrow();
        return std::move(*value_);
    }
};

template <>
struct TPromise<void> : TPromiseBase {
    TTask<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void Take() const { Rethrow(); }
};

} // namespace session_detail

template <class T>
class [[nodiscard]] TTask {
public:
    using promise_type = session_detail::TPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit TTask(Handle handle) : handle_(handle) {}
    TTask(TTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    TTask& operator=(TTask&& other) noexcept
    {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~TTask()
    {
        if (handle_)
            handle_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        auto& promise = handle_.promise();
        promise.continuation_ = awaiting;
        promise.inline_ = true;
        handle_.resume();
        promise.inline_ = false;
        return !handle_.done();
    }
    T await_resume() { return handle_.promise().Take(); }

    /// For the thread that runs this task as its body.
    Handle GetHandle() const { return handle_; }

private:
    Handle handle_;
};

namespace session_detail {

template <class T>
TTask<T> TPromise<T>::get_return_object() noexcept
{
    return TTask<T>(std::coroutine_handle<TPromise<T>>::from_promise(*this));
}

inline TTask<void> TPromise<void>::get_return_object() noexcept
{
    return TTask<void>(std::coroutine_handle<TPromise<void>>::from_promise(*this));
}

} // namespace session_detail

} // namespace quillet
