/*
 * Subscribes handlers through TDBWin, by audience, and through TWindowNotifier, by notice, then
 * sends notices and checks who heard what. A window is the key of a subscription, which ends by an
 * explicit removal or when the window is destroyed. Delivery happens within the sending call, so
 * results are checked straight after it. The subscriptions are reached through static calls, so
 * the tests remove the ones they leave behind.
 */
#include "services/notifier.h"

#include <QObject>

#include <gmock/gmock.h>

#include <memory>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A window that records the notices it hears.
struct TListener {
    // Held by pointer so that a test can destroy the window early and still read what was heard.
    std::unique_ptr<QObject> window = std::make_unique<QObject>();
    std::vector<std::pair<Notice, int32_t>> heard;

    // The handler captures this, so the listener must stay where it is, neither moved nor copied,
    // for as long as its subscription lasts.
    TNoticeHandler Handler()
    {
        return [this](const TNotice& notice) { heard.emplace_back(notice.notice, notice.value); };
    }
};

TEST(NotifierTest, AWindowHearsItsAudienceAlone)
{
    TListener messages;
    TListener trash;
    TListener cabinets;
    TDBWin::AddNoticeWindow(messages.window.get(), Audience::Messages, messages.Handler());
    TDBWin::AddNoticeWindow(trash.window.get(), Audience::Trash, trash.Handler());
    TDBWin::AddNoticeWindow(cabinets.window.get(), Audience::Cabinets, cabinets.Handler());

    TDBWin::NotifyChange(Notice::RowAdded, Audience::Messages, 17);
    TDBWin::NotifyChange(Notice::RowRemoved, Audience::Messages, 17);
    // The same notice and value as the first one for Messages, so the audience alone decides who
    // hears it.
    TDBWin::NotifyChange(Notice::RowAdded, Audience::Trash, 17);
    TDBWin::NotifyChange(Notice::RowChanged, Audience::Cabinets, 3);

    EXPECT_THAT(messages.heard, ElementsAre(std::pair(Notice::RowAdded, 17), std::pair(Notice::RowRemoved, 17)));
    EXPECT_THAT(trash.heard, ElementsAre(std::pair(Notice::RowAdded, 17)));
    EXPECT_THAT(cabinets.heard, ElementsAre(std::pair(Notice::RowChanged, 3)));

    // The handlers point into local listeners, and the subscriptions would otherwise outlive them.
    TDBWin::RemoveNoticeWindow(messages.window.get(), Audience::Messages);
    TDBWin::RemoveNoticeWindow(trash.window.get(), Audience::Trash);
    TDBWin::RemoveNoticeWindow(cabinets.window.get(), Audience::Cabinets);
}

TEST(NotifierTest, AWindowHearsOneNoticeWhateverItsAudience)
{
    TListener listener;
    TWindowNotifier::AddWindow(listener.window.get(), Notice::CabinetsReloaded, listener.Handler());
    // Sent to one audience here and without naming one below; the listener hears both, but not the
    // font notice between them.
    TWindowNotifier::Broadcast(Notice::CabinetsReloaded, Audience::Cabinets, 0);
    TWindowNotifier::Broadcast(Notice::UpdateTextFont);
    TWindowNotifier::Broadcast(Notice::CabinetsReloaded);
    EXPECT_THAT(listener.heard,
                ElementsAre(std::pair(Notice::CabinetsReloaded, 0), std::pair(Notice::CabinetsReloaded, 0)));
    TWindowNotifier::RemoveWindow(listener.window.get(), Notice::CabinetsReloaded);
    TWindowNotifier::Broadcast(Notice::CabinetsReloaded);
    // Still the two from before, so nothing arrived after the removal.
    EXPECT_EQ(listener.heard.size(), 2U);
}

TEST(NotifierTest, SubscriptionsEndWithTheirWindow)
{
    TListener gone;
    TDBWin::AddNoticeWindow(gone.window.get(), Audience::Messages, gone.Handler());
    // Shared with the handler, which holds its own reference, so the count stays valid as long as
    // either needs it.
    auto heard = std::make_shared<int>(0);
    TListener later;
    TDBWin::AddNoticeWindow(later.window.get(), Audience::Messages, [heard](const TNotice&) { ++*heard; });
    // Destroys the window without removing its subscription first; the listener itself lives on to
    // be checked.
    gone.window.reset();
    TDBWin::NotifyChange(Notice::ReadChanged, Audience::Messages, 1);
    EXPECT_THAT(gone.heard, IsEmpty());
    // The other window heard the notice, so it was really sent, and the dead one did not stop its
    // delivery.
    EXPECT_EQ(*heard, 1);
    TDBWin::RemoveNoticeWindow(later.window.get(), Audience::Messages);
}

TEST(NotifierTest, HandlersMayChangeTheSubscriptions)
{
    TListener first;
    TListener second;
    TListener added;
    // With value 1 this handler removes the second window, adds the third and sends value 2 from
    // within the delivery. The inner notice runs the handler again, which repeats the removal and
    // the adding, and then reaches the added window once. Back in the outer delivery, the second
    // window is skipped, and the added one does not hear value 1 because it joined after that
    // notice was sent.
    TDBWin::AddNoticeWindow(first.window.get(), Audience::Messages, [&](const TNotice& notice) {
        first.heard.emplace_back(notice.notice, notice.value);
        TDBWin::RemoveNoticeWindow(second.window.get(), Audience::Messages);
        TDBWin::AddNoticeWindow(added.window.get(), Audience::Messages, added.Handler());
        // Value 2 sends nothing further, which ends the recursion.
        if (notice.value == 1)
            TDBWin::NotifyChange(Notice::RowChanged, Audience::Messages, 2);
    });
    TDBWin::AddNoticeWindow(second.window.get(), Audience::Messages, second.Handler());

    TDBWin::NotifyChange(Notice::RowAdded, Audience::Messages, 1);
    EXPECT_THAT(first.heard, ElementsAre(std::pair(Notice::RowAdded, 1), std::pair(Notice::RowChanged, 2)));
    EXPECT_THAT(second.heard, IsEmpty()) << "removed before its turn";
    EXPECT_THAT(added.heard, ElementsAre(std::pair(Notice::RowChanged, 2)));

    // The second window is not in this list because the handler has already removed it.
    for (TListener* listener : {&first, &added})
        TDBWin::RemoveNoticeWindow(listener->window.get(), Audience::Messages);
}

} // namespace
} // namespace quillet
