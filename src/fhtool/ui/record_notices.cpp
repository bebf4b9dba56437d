/*
 * Turns a notice into a call of the matching handler, either directly or through a subscription
 * that keeps the handlers and ignores what they return.
 */
#include "fhtool/ui/record_notices.h"

namespace quillet {

int32_t DispatchRecordNotice(const TNotice& notice, const TRecordNoticeHandlers& handlers)
{
    const auto call = [&notice](const auto& handler) -> int32_t {
        if (!handler)
            return 0;
        // Handlers that take an id get the notice's value; the others are called without it. The
        // choice falls at compile time, since each form compiles only for its own kind.
        if constexpr (std::is_invocable_v<decltype(handler), int32_t>)
            return handler(notice.value);
        else
            return handler();
    };
    switch (notice.notice) {
    case Notice::RowAdded: return call(handlers.added);
    case Notice::RowChanged: return call(handlers.changed);
    case Notice::RowRemoved: return call(handlers.removed);
    case Notice::ShowRowsAgain: return call(handlers.showAgain);
    case Notice::CabinetsReloaded: return call(handlers.reloaded);
    default: return 0;
    }
}

void ListenForRecordNotices(QObject& box, Audience audience, TRecordNoticeHandlers handlers)
{
    TDBWin::AddNoticeWindow(&box, audience, [handlers = std::move(handlers)](const TNotice& notice) {
        DispatchRecordNotice(notice, handlers);
    });
}

} // namespace quillet
