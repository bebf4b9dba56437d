#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace quillet {

/// A day of the Gregorian calendar; the default is no date.
struct TDate {
    int year = 0;
    int month = 0;
    int day = 0;

    static TDate FromJulianDay(int64_t julianDay);

    /// A real day of the years 1 to 9999.
    bool IsValid() const;
    int64_t ToJulianDay() const;
    /// 0 for Sunday.
    int DayOfWeek() const;
    /// "March 2, 2026"
    std::string AsString() const;

    auto operator<=>(const TDate&) const = default;
};

/// What a calendar and a clock show.
struct TClockTime {
    TDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const TClockTime&) const = default;
};

/// A moment, to the second; the default is no time.
class TTime {
public:
    TTime() = default;

    static TTime Now();
    static TTime FromUnixSeconds(int64_t seconds);
    // An invalid date gives no time.
    static TTime FromLocal(const TClockTime& clock);
    static TTime FromUtc(const TClockTime& clock);

    bool IsValid() const { return seconds_ != 0; }
    int64_t UnixSeconds() const { return seconds_; }
    // No time gives no date.
    TClockTime Local() const;
    TClockTime Utc() const;
    /// How far the local zone is east of Greenwich at this moment.
    int UtcOffsetMinutes() const;
    /// "March 2, 2026 10:00:00 am", in local time.
    std::string AsString() const;

    auto operator<=>(const TTime&) const = default;

private:
    int64_t seconds_ = 0;
};

/// The short forms of the user's locale; empty for no date or time.
std::string FormatShortDate(const TDate& date);
std::string FormatShortTime(const TTime& time);

} // namespace quillet
