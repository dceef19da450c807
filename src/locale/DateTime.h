#pragma once
// A date and time of day without a time zone, as the locale's day counts use it: whole ticks of
// 100 ns since 1 January of year 1, 00:00, in the proleptic Gregorian calendar, from year 1 to
// year 9999. Arithmetic that would leave that range stops at its ends.
#include <cstdint>
#include <string>
#include <string_view>

namespace Brindle::Translation {

class DateTime {
public:
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

    constexpr DateTime() = default;
    // Month 1..12, day 1..the month's length; out-of-range parts are clamped into range.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static DateTime FromTicks(int64_t ticks);
    static DateTime MinValue();
    static DateTime MaxValue();

    int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;  // 1..12
    int Day() const;    // 1..31
    int Hour() const;
    int Minute() const;
    int Second() const;
    int64_t TicksOfSecond() const { return ticks_ % kTicksPerSecond; }  // 0..9'999'999
    int DayOfWeek() const;                                              // 0 Sunday .. 6 Saturday

    DateTime AddTicks(int64_t ticks) const;
    DateTime AddSeconds(double seconds) const;
    // Calendar steps: the day of the month is kept, or the last day of a shorter month
    // (31 January plus one month is 28 or 29 February).
    DateTime AddMonths(int64_t months) const;
    DateTime AddYears(int64_t years) const;

    // This date minus `other`, in days with their fraction.
    double DaysSince(const DateTime& other) const;

    auto operator<=>(const DateTime&) const = default;

    // The date written by a pattern of the runtime the formatting rules were written for, in its
    // invariant culture (English month and day names, "/" and ":" as separators):
    // - one-letter standard patterns: d "MM/dd/yyyy", D "dddd, dd MMMM yyyy", f and F (the long
    //   date with "HH:mm" or "HH:mm:ss"), g "MM/dd/yyyy HH:mm", G "MM/dd/yyyy HH:mm:ss",
    //   M or m "MMMM dd", O or o "yyyy-MM-ddTHH:mm:ss.fffffff", R or r
    //   "ddd, dd MMM yyyy HH:mm:ss GMT", s "yyyy-MM-ddTHH:mm:ss", t "HH:mm", T "HH:mm:ss",
    //   u "yyyy-MM-dd HH:mm:ssZ", U as F, Y or y "yyyy MMMM"; the empty pattern is G;
    // - otherwise a custom pattern: d dd ddd dddd, M MM MMM MMMM, y yy yyy yyyy (and longer), h hh
    //   (12-hour clock), H HH, m mm, s ss, f..fffffff and F..FFFFFFF (fractions of a second; F
    //   drops trailing zeros, and a point before an empty F group), t tt (A or AM, P or PM), g gg
    //   (the era, "A.D."), K (nothing: the value has no time zone), z zz zzz ("+0", "+00",
    //   "+00:00"), : and /, text in single or double quotes, a backslash before one character,
    //   % before a lone one-letter specifier; every other character stands for itself.
    // Returns false (and leaves `out` empty) for a pattern the runtime rejects: an unknown
    // one-letter pattern, an unclosed quote, a trailing backslash or %, more than seven f or F.
    bool Format(std::string_view pattern, std::string& out) const;

private:
    explicit constexpr DateTime(int64_t ticks) : ticks_(ticks) {}
    void Civil(int& year, int& month, int& day) const;

    int64_t ticks_ = 0;
};

}  // namespace Brindle::Translation
