#include "online/mail_check_timer.h"

#include "platform/prompt.h"
#include "services/config.h"

#include <charconv>
#include <climits>

namespace quillet {
namespace {

constexpr std::string_view kSection = "LastEntry";
constexpr std::string_view kDefaultMinutes = "15";
constexpr int kLongestEntry = 256;

/// The leading number of the text, as the interval setting has always been read; 0 when it starts with none.
int LeadingNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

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
        Start(LeadingNumber(TQuilletConfig::GetString(kSection, "AutoCheck", kDefaultMinutes)));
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
        if (!text)
            return;
        const int minutes = LeadingNumber(*text);
        if (minutes < 1) {
            ShowWarning("The interval is a number of minutes from 1 up.", prompt.caption);
            return;
        }
        TQuilletConfig::WriteString(kSection, "AutoCheck", *text);
        Start(minutes);
    }
    TQuilletConfig::WriteInt(kSection, "AutoCheckOn", on_ ? 1 : 0);
}

void TMailCheckTimer::OnTick()
{
    if (--countdown_ > 0)
        return;
    countdown_ = reload_;
    if (check_)
        check_();
}

} // namespace quillet
