/*
 * Routes help requests to one installed callback, so callers need not know the help window; with
 * none installed, ShowHelpTopic returns false.
 */
#include "services/ui/help.h"

namespace quillet {
namespace {

THelpHandler& Handler()
{
    static THelpHandler handler;
    return handler;
}

} // namespace

void SetHelpHandler(THelpHandler handler)
{
    Handler() = std::move(handler);
}

bool HasHelp()
{
    return static_cast<bool>(Handler());
}

bool ShowHelpTopic(QWidget* parent, int topic)
{
    if (!Handler())
        return false;
    Handler()(parent, topic);
    return true;
}

} // namespace quillet
