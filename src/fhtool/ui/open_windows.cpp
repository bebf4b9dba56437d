/*
 * Keeps a process-wide list of open windows, without owning them, and asks or closes them as a
 * group. Every access goes through OpenWindows(), which first drops the windows already destroyed.
 */
#include "fhtool/ui/open_windows.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include <algorithm>

namespace quillet {

namespace {

std::vector<QPointer<QWidget>>& OpenWindows()
{
    static std::vector<QPointer<QWidget>> windows;
    std::erase_if(windows, [](const QPointer<QWidget>& window) { return window.isNull(); });
    return windows;
}

} // namespace

void AddOpenWindow(QWidget* window)
{
    auto& windows = OpenWindows();
    const auto listed = [window](const QPointer<QWidget>& open) { return open.data() == window; };
    if (window && std::ranges::none_of(windows, listed))
        windows.emplace_back(window);
}

void RemoveOpenWindow(QWidget* window)
{
    std::erase_if(OpenWindows(), [window](const QPointer<QWidget>& open) { return open.data() == window; });
}

std::vector<QWidget*> GetOpenWindows()
{
    std::vector<QWidget*> windows;
    for (const auto& window : OpenWindows())
        windows.push_back(window.data());
    return windows;
}

bool HasOpenWindows()
{
    return !OpenWindows().empty();
}

bool CanCloseOpenWindows()
{
    for (QWidget* window : GetOpenWindows()) {
        // A close event that is ignored is the window's refusal; nothing closes here.
        QCloseEvent query;
        // Starting out ignored means that only a handler that accepts the event counts as consent.
        query.ignore();
        QCoreApplication::sendEvent(window, &query);
        if (!query.isAccepted())
            return false;
    }
    return true;
}

void CloseOpenWindows()
{
    // Walks a copy, since closing a window may change the list; a window destroyed on the way
    // turns null in the copy and is skipped.
    for (const QPointer<QWidget>& window : std::vector<QPointer<QWidget>>(OpenWindows()))
        if (window)
            window->close();
}

} // namespace quillet
