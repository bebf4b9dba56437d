#pragma once

#include <functional>
#include <memory>

namespace quillet {

/// A job that is asked for often and done once: every request until it runs is met by one run at the next turn of
/// the event loop, and none once this object is gone. Without an event loop a request runs the job at once.
class TDeferredCall {
public:
    explicit TDeferredCall(std::function<void()> job);
    TDeferredCall(const TDeferredCall&) = delete;
    TDeferredCall& operator=(const TDeferredCall&) = delete;
    ~TDeferredCall();

    void Request();
    bool IsQueued() const { return queued_; }

private:
    std::function<void()> job_;
    bool queued_ = false;
    /// Tells a queued run whether this object still lives.
    std::shared_ptr<TDeferredCall*> self_;
};

} // namespace quillet
