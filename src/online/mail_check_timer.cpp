/*
 * Counts down minutes on a one-minute tick and runs a callback each time the count runs out. Start
 * sets both the count and the value it returns to; it is reached from the saved settings or from
 * Toggle, which also writes the new state back to them.
 */
#include "online/mail_check_timer.h"

#include "platform/prompt.h"
#include "platform/text.h"
#include "services/config.h"

#include <climits>

namespace quillet {
namespace {

constexpr std::string_view kSection = "LastEntry";
constexpr std::string_view kDefaultMinutes = "15";
/// The entry's buffer holds 256 characters with its terminating zero.
constexpr int kLongestEntry = 255;

} // namespace

TMailCheckTimer::TMailCheckTimer(std::function<void()> check, QObject* parent)
    : QObject(parent), check_(std::move(check))
{
    timer_.setInterval(kTick);
    connect(&timer_, &QTimer::timeout, this, &TMailCheckTimer::OnTick);
}

void TMailCheckTimer::LoadFromSettings()
{
    if (TQuilletConfig::GetInt(kSection, "AutoCheckOn", 0) != 0)
        Start(ParseInt(TQuilletConfig::GetString(kSection, "AutoCheck", kDefaultMinutes)));
}

void TMailCheckTimer::Start(int minutes)
{
    countdown_ = reload_ = minutes;
    on_ = true;
    timer_.start();
}

void TMailCheckTimer::Toggle()
{
    if (on_) {
        countdown_ = reload_ = 0;
        on_ = false;
        timer_.stop();
    } else {
        TTextPrompt prompt;
        prompt.caption = "Auto Check for Incoming Mail";
        prompt.label = "Enter check interval in minutes";
        prompt.initial = TQuilletConfig::GetString(kSection, "AutoCheck", kDefaultMinutes);
        prompt.maxLength = kLongestEntry;
        const std::optional<std::string> text = GetPrompter().AskText(prompt);
        // Cancelling, or a number below 1, leaves before either setting is written, so the check
        // stays off and the stored interval stands.
        if (!text)
            return;
        const int minutes = ParseInt(*text);
        if (minutes < 1) {
            ShowWarning("Enter a number of minutes from 1 to " + std::to_string(INT_MAX), prompt.caption);
            return;
        }
        TQuilletConfig::WriteString(kSection, "AutoCheck", std::string(Trim(*text)));
        Start(minutes);
    }
    TQuilletConfig::WriteInt(kSection, "AutoCheckOn", on_ ? 1 : 0);
}

void TMailCheckTimer::OnTick()
{
    if (--countdown_ > 0)
        return;
    // With an interval of 15 the fifteenth tick brings the count to 0. It is refilled before the
    // check runs, so that a check that lets further ticks in does not start again at the next one.
    countdown_ = reload_;
    if (check_)
        check_();
}

} // namespace quillet
