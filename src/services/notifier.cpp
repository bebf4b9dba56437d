/*
 * Keeps one list of subscriptions, each tying a window to a notice or an audience, and calls the
 * matching handlers directly from `Broadcast`. Unsubscribing only clears the window pointer, which
 * leaves an entry in the same state as a destroyed window does, and the next `Subscribe` sweeps
 * such entries out.
 */
#include "services/notifier.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <variant>
#include <vector>

namespace quillet {
namespace {

using TTopic = std::variant<Notice, Audience>;

struct TSubscription {
    /// Null once the subscription has ended.
    QPointer<QObject> window;
    TTopic topic;
    TNoticeHandler handler;
};

std::vector<std::shared_ptr<TSubscription>> subscriptions;

void Subscribe(QObject* window, TTopic topic, TNoticeHandler handler)
{
    std::erase_if(subscriptions, [](const auto& subscription) { return !subscription->window; });
    // Shared ownership keeps an entry and its running handler alive in the copy that `Broadcast`
    // walks, even when a nested `Subscribe` erases it here.
    subscriptions.push_back(std::make_shared<TSubscription>(TSubscription{window, topic, std::move(handler)}));
}

void Unsubscribe(QObject* window, TTopic topic)
{
    for (const auto& subscription : subscriptions) {
        if (subscription->window == window && subscription->topic == topic)
            subscription->window.clear();
    }
}

} // namespace

void TWindowNotifier::AddWindow(QObject* window, Notice notice, TNoticeHandler handler)
{
    Subscribe(window, notice, std::move(handler));
}

void TWindowNotifier::RemoveWindow(QObject* window, Notice notice)
{
    Unsubscribe(window, notice);
}

void TWindowNotifier::Broadcast(Notice notice, Audience audience, int32_t value)
{
    // A copy, since handlers may change the list.
    for (const auto& subscription : std::vector(subscriptions)) {
        // The window is tested at each turn, so a subscription ended by an earlier handler is
        // skipped. Variants compare by type first: a notice never matches an audience of the same
        // number.
        if (subscription->window && (subscription->topic == TTopic(notice) || subscription->topic == TTopic(audience)))
            subscription->handler({notice, audience, value});
    }
}

void TDBWin::AddNoticeWindow(QObject* window, Audience audience, TNoticeHandler handler)
{
    Subscribe(window, audience, std::move(handler));
}

void TDBWin::RemoveNoticeWindow(QObject* window, Audience audience)
{
    Unsubscribe(window, audience);
}

} // namespace quillet
