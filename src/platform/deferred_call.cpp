#include "platform/deferred_call.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace quillet {

TDeferredCall::TDeferredCall(std::function<void()> job)
    : job_(std::move(job)), self_(std::make_shared<TDeferredCall*>(this))
{
}

TDeferredCall::~TDeferredCall()
{
    *self_ = nullptr;
}

void TDeferredCall::Request()
{
    if (!QCoreApplication::instance()) {
        job_();
        return;
    }
    if (std::exchange(queued_, true))
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [self = std::weak_ptr<TDeferredCall*>(self_)] {
        const auto alive = self.lock();
        if (!alive || !*alive)
            return;
        TDeferredCall& call = **alive;
        call.queued_ = false;
        call.job_();
    });
}

} // namespace quillet
