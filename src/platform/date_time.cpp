#include "platform/date_time.h"

#include "platform/qt_text.h"
#include "platform/text.h"

#include <QDate>
#include <QLocale>

#include <cstdlib>
#include <ctime>

namespace quillet {
namespace {

constexpr int kTmYearBase = 1900;

QDate ToQDate(const TDate& date)
{
    return {date.year, date.month, date.day};
}

TTime FromClock(const TClockTime& clock, time_t (*convert)(tm*))
{
    if (!clock.date.IsValid())
        return {};
    tm fields = {.tm_sec = clock.second,
                 .tm_min = clock.minute,
                 .tm_hour = clock.hour,
                 .tm_mday = clock.date.day,
                 .tm_mon = clock.date.month - 1,
                 .tm_year = clock.date.year - kTmYearBase,
                 .tm_isdst = -1};
    return TTime::FromUnixSeconds(convert(&fields));
}

TClockTime ToClock(time_t seconds, tm* (*convert)(const time_t*, tm*))
{
    tm fields = {};
    if (seconds == 0 || !convert(&seconds, &fields))
        return {};
    return {{fields.tm_year + kTmYearBase, fields.tm_mon + 1, fields.tm_mday},
            fields.tm_hour,
            fields.tm_min,
            fields.tm_sec};
}

} // namespace

TDate TDate::FromJulianDay(int64_t julianDay)
{
    TDate date;
    QDate::fromJulianDay(julianDay).getDate(&date.year, &date.month, &date.day);
    return date;
}

bool TDate::IsValid() const
{
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

int64_t TDate::ToJulianDay() const
{
    return IsValid() ? ToQDate(*this).toJulianDay() : 0;
}

int TDate::DayOfWeek() const
{
    return ToQDate(*this).dayOfWeek() % 7;
}

std::string TDate::AsString() const
{
    return FromQ(QLocale::c().toString(ToQDate(*this), u"MMMM d, yyyy"));
}

TTime TTime::Now()
{
    return FromUnixSeconds(std::time(nullptr));
}

TTime TTime::FromUnixSeconds(int64_t seconds)
{
    TTime time;
    time.seconds_ = seconds;
    return time;
}

TTime TTime::FromLocal(const TClockTime& clock)
{
    // Without TZ the C library looks at the zone file again on every conversion; naming the same default file once
    // keeps that to the first.
    static const bool pinned = [] {
        if (!std::getenv("TZ"))
            setenv("TZ", ":/etc/localtime", 0);
        tzset();
        return true;
    }();
    (void)pinned;
    return FromClock(clock, std::mktime);
}

TTime TTime::FromUtc(const TClockTime& clock)
{
    return FromClock(clock, timegm);
}

TClockTime TTime::Local() const
{
    return ToClock(seconds_, localtime_r);
}

TClockTime TTime::Utc() const
{
    return ToClock(seconds_, gmtime_r);
}

int TTime::UtcOffsetMinutes() const
{
    const time_t seconds = seconds_;
    tm fields = {};
    return localtime_r(&seconds, &fields) ? static_cast<int>(fields.tm_gmtoff / 60) : 0;
}

std::string TTime::AsString() const
{
    if (!IsValid())
        return {};
    const TClockTime clock = Local();
    return clock.date.AsString() + Format(" %d:%02d:%02d %s", (clock.hour + 11) % 12 + 1, clock.minute, clock.second,
                                          clock.hour < 12 ? "am" : "pm");
}

std::string FormatShortDate(const TDate& date)
{
    return FromQ(QLocale().toString(ToQDate(date), QLocale::ShortFormat));
}

std::string FormatShortTime(const TTime& time)
{
    if (!time.IsValid())
        return {};
    const TClockTime clock = time.Local();
    return FromQ(QLocale().toString(QTime(clock.hour, clock.minute, clock.second), QLocale::ShortFormat));
}

} // namespace quillet
