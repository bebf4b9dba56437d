#pragma once

#include <cstdint>
#include <functional>

class QObject;

namespace quillet {

enum class Notice {
    /// A message pane is to show the record.
    ShowRecord = 3024,
    RowAdded = 3025,
    /// A row changed its cabinet or sent state, or a cabinet its name or unread count.
    RowChanged = 3027,
    RowRemoved = 3028,
    ReadChanged = 3029,
    ShowRowsAgain = 3030,
    CabinetsReloaded = 3031,
    CabinetChosen = 3034,
    /// The window that lists or shows the record is to select it and come to the front.
    RaiseForRecord = 3035,

    // Settings changed.
    UpdateTextFont,
    UpdateListFont,
    UpdateTextWrap,
    UpdateHighlight,
};

/// Whom a change in the store concerns.
enum class Audience { None = 0, Messages = 1, Trash = 2, Cabinets = 3 };

struct TNotice {
    Notice notice;
    Audience audience = Audience::None;
    /// A record number, or for the audience Cabinets a cabinet's id.
    int32_t value = 0;
};

using TNoticeHandler = std::function<void(const TNotice&)>;

/// Delivers notices at once, in the order of subscription. A subscription ends with its window at the latest.
/// A handler may subscribe, unsubscribe and broadcast.
class TWindowNotifier {
public:
    /// Subscribes to one notice, whatever its audience.
    static void AddWindow(QObject* window, Notice notice, TNoticeHandler handler);
    static void RemoveWindow(QObject* window, Notice notice);
    static void Broadcast(Notice notice, Audience audience = Audience::None, int32_t value = 0);
};

/// The notifier as the store and its views use it.
class TDBWin : public TWindowNotifier {
public:
    /// Subscribes to every notice for one audience.
    static void AddNoticeWindow(QObject* window, Audience audience, TNoticeHandler handler);
    static void RemoveNoticeWindow(QObject* window, Audience audience);
    static void NotifyChange(Notice notice, Audience audience, int32_t value) { Broadcast(notice, audience, value); }
};

} // namespace quillet
