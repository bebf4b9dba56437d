#pragma once

#include "services/notifier.h"

#include <cstdint>
#include <functional>

class QObject;

namespace quillet {

/// What a box that shows records does on each of the store's notices; a notice without a handler gives 0.
struct TRecordNoticeHandlers {
    std::function<int32_t(int32_t id)> added;
    std::function<int32_t(int32_t id)> changed;
    std::function<int32_t(int32_t id)> removed;
    std::function<int32_t()> showAgain;
    std::function<int32_t()> reloaded;
};

int32_t DispatchRecordNotice(const TNotice& notice, const TRecordNoticeHandlers& handlers);
/// Subscribes the box to the notices of the audience for as long as it lives.
void ListenForRecordNotices(QObject& box, Audience audience, TRecordNoticeHandlers handlers);

} // namespace quillet
