/*
 * Keeps a moment as one count of ticks since the start of year 1 and turns it into calendar parts,
 * shifted dates and text. The count stays between 0 and kMaxTicks: the factories and the Add
 * methods stop at the nearer end instead of failing or wrapping round. Dates come from the whole
 * days in the count through the chrono calendar, and the time of day from its remainders. Format
 * reads these parts once and then walks the pattern, with English names whatever the game's
 * language.
 */
#include "locale/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace Brindle::Translation {

namespace {

// Years 1 to 9999 have 3,652,059 days. Taking one tick off keeps the last value inside the last
// day.
constexpr int64_t kMaxTicks = 3'652'059LL * DateTime::kTicksPerDay - 1;  // 31 December 9999, end of day

// Day 0 of the ticks.
constexpr std::chrono::sys_days kDayZero{std::chrono::year{1} / 1 / 1};

// Days from 1 January of year 1 (day 0) for a valid date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int y, int m, int d) {
    using namespace std::chrono;
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    return (sys_days{date} - kDayZero).count();
}

int DaysInMonth(int y, int m) {
    using namespace std::chrono;
    // The calendar settles leap years: February gives 29 for 2024 and 28 for 2023. The month must
    // already be 1 to 12.
    return static_cast<int>(static_cast<unsigned>((year{y} / month{static_cast<unsigned>(m)} / last).day()));
}

int64_t ClampTicks(long double ticks) {
    if (!(ticks > 0)) return 0;  // also NaN
    // Both ends are caught before the cast, because converting a floating value outside the
    // int64_t range is undefined.
    if (ticks >= static_cast<long double>(kMaxTicks)) return kMaxTicks;
    return static_cast<int64_t>(ticks);
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kMonthAbbr[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kDayAbbr[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

void Padded(std::string& out, int64_t value, int width) {
    std::string digits = std::to_string(value);
    // Only ever lengthens: 7 at width 2 gives "07", while 123 at width 2 stays "123".
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
    out += digits;
}

// Gives the custom pattern behind a one-letter standard one, or an empty view for an unknown
// letter, which Format reports as failure. Quotes keep letters literal: without them the M in
// "GMT" would print the month.
std::string_view StandardPattern(char c) {
    switch (c) {
        case 'd': return "MM/dd/yyyy";
        case 'D': return "dddd, dd MMMM yyyy";
        case 'f': return "dddd, dd MMMM yyyy HH:mm";
        case 'F':
        case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g': return "MM/dd/yyyy HH:mm";
        case 'G': return "MM/dd/yyyy HH:mm:ss";
        case 'M':
        case 'm': return "MMMM dd";
        case 'O':
        case 'o': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffff";
        case 'R':
        case 'r': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't': return "HH:mm";
        case 'T': return "HH:mm:ss";
        case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'Y':
        case 'y': return "yyyy MMMM";
        default: return {};
    }
}

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    // The day comes last because its limit depends on the year and month already clamped. Hours,
    // minutes and seconds are not clamped but carry over: 31 February 2023 at hour 24 becomes 28
    // February and then 1 March at 0:00.
    day = std::clamp(day, 1, DaysInMonth(year, month));
    const int64_t days = DaysFromCivil(year, month, day);
    const int64_t ticks = days * kTicksPerDay + (int64_t{hour} * 3600 + int64_t{minute} * 60 + second) * kTicksPerSecond;
    return FromTicks(ticks);
}

DateTime DateTime::FromTicks(int64_t ticks) { return DateTime(std::clamp<int64_t>(ticks, 0, kMaxTicks)); }
DateTime DateTime::MinValue() { return DateTime(0); }
DateTime DateTime::MaxValue() { return DateTime(kMaxTicks); }

void DateTime::Civil(int& year, int& month, int& day) const {
    // The division drops the time of day and leaves whole days since day 0.
    const std::chrono::year_month_day date{kDayZero + std::chrono::days{ticks_ / kTicksPerDay}};
    year = static_cast<int>(date.year());
    month = static_cast<int>(static_cast<unsigned>(date.month()));
    day = static_cast<int>(static_cast<unsigned>(date.day()));
}

int DateTime::Year() const {
    int y, m, d;
    Civil(y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    Civil(y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    Civil(y, m, d);
    return d;
}
// Each part is the remainder of the next larger unit, divided by its own. At 13:45:30 the day has
// run 49,530 seconds: 49,530 / 3600 is 13, the remainder 2730 / 60 is 45, and 49,530 % 60 is 30.
int DateTime::Hour() const { return static_cast<int>(ticks_ % kTicksPerDay / (3600 * kTicksPerSecond)); }
int DateTime::Minute() const { return static_cast<int>(ticks_ % (3600 * kTicksPerSecond) / (60 * kTicksPerSecond)); }
int DateTime::Second() const { return static_cast<int>(ticks_ % (60 * kTicksPerSecond) / kTicksPerSecond); }
// Counts from Sunday as 0, in the order of kDayNames, so day 0 gives 1 and day 6 gives 0.
int DateTime::DayOfWeek() const { return static_cast<int>((ticks_ / kTicksPerDay + 1) % 7); }  // day 0 was a Monday

DateTime DateTime::AddTicks(int64_t ticks) const {
    // Added as floating values, so a sum beyond the int64_t range ends at a limit instead of
    // overflowing.
    return DateTime(ClampTicks(static_cast<long double>(ticks_) + static_cast<long double>(ticks)));
}

DateTime DateTime::AddSeconds(double seconds) const {
    return DateTime(ClampTicks(static_cast<long double>(ticks_) + static_cast<long double>(seconds) * kTicksPerSecond));
}

DateTime DateTime::AddMonths(int64_t months) const {
    int y, m, d;
    Civil(y, m, d);
    // Months counted from January of year 1; past either end of the calendar the result is that end.
    const int64_t limit = 9999LL * 12;
    // The shift is cut to twice the calendar's length, which still passes either end from any date
    // but cannot overflow the sum.
    const int64_t index = int64_t{y - 1} * 12 + (m - 1) + std::clamp<int64_t>(months, -2 * limit, 2 * limit);
    // Tested before the divisions below, which round toward zero and would put a negative index in
    // the wrong year.
    if (index < 0) return MinValue();
    if (index >= limit) return MaxValue();
    const int ny = static_cast<int>(index / 12 + 1);
    const int nm = static_cast<int>(index % 12 + 1);
    // 31 January 2024 plus one month has index 24,277, which is February 2024, and its day drops
    // to 29. The lost days do not come back: one month less then gives 29 January.
    const int nd = std::min(d, DaysInMonth(ny, nm));
    return DateTime(DaysFromCivil(ny, nm, nd) * kTicksPerDay + ticks_ % kTicksPerDay);
}

// Cut before the multiplication so that this cannot overflow; 10,000 years already pass either
// end. 29 February 2024 plus one year gives 28 February 2025.
DateTime DateTime::AddYears(int64_t years) const { return AddMonths(std::clamp<int64_t>(years, -10000, 10000) * 12); }

double DateTime::DaysSince(const DateTime& other) const {
    // Keeps the fraction and the sign: 36 hours later gives 1.5, and a later other gives a
    // negative result.
    return static_cast<double>(ticks_ - other.ticks_) / static_cast<double>(kTicksPerDay);
}

bool DateTime::Format(std::string_view pattern, std::string& out) const {
    out.clear();
    if (pattern.empty()) pattern = "G";
    // A single character is always taken as a standard pattern, so an unknown one fails even if it
    // would be plain text in a longer pattern.
    if (pattern.size() == 1) {
        pattern = StandardPattern(pattern[0]);
        if (pattern.empty()) return false;
    }
    int year, month, day;
    Civil(year, month, day);
    const int hour = Hour(), minute = Minute(), second = Second();
    const int64_t fraction = TicksOfSecond();

    // A failure part way through empties out, so the caller never sees half a result.
    auto fail = [&out] {
        out.clear();
        return false;
    };
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // The length of a run of equal characters picks the form: "d" gives 5, "dd" 05, "ddd" the
        // short day name, and four or more the full one.
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        const int n = static_cast<int>(run);
        switch (c) {
            case 'd':
                if (n == 1) Padded(out, day, 1);
                else if (n == 2) Padded(out, day, 2);
                else out += (n == 3 ? kDayAbbr : kDayNames)[DayOfWeek()];
                break;
            case 'M':
                if (n <= 2) Padded(out, month, n);
                else out += (n == 3 ? kMonthAbbr : kMonthNames)[month - 1];
                break;
            case 'y':
                // For the year 2007 "y" gives 7, "yy" 07 and "yyyy" 2007.
                if (n <= 2) Padded(out, year % 100, n);
                else Padded(out, year, n);
                break;
            // On the twelve-hour clock hour 0 and hour 12 both read 12, and hour 13 reads 1.
            case 'h': Padded(out, hour % 12 == 0 ? 12 : hour % 12, std::min(n, 2)); break;
            case 'H': Padded(out, hour, std::min(n, 2)); break;
            case 'm': Padded(out, minute, std::min(n, 2)); break;
            case 's': Padded(out, second, std::min(n, 2)); break;
            case 'f':
            case 'F': {
                if (n > 7) return fail();
                int64_t value = fraction;
                // Digits beyond the run are cut off, not rounded: a fraction of 1234567 under
                // "fff" gives 123. Padding keeps the leading zeros, so 0050000 gives 005.
                for (int k = n; k < 7; ++k) value /= 10;
                std::string digits;
                Padded(digits, value, n);
                if (c == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                    // When "F" leaves no digit, the point before it goes too: "ss.FFF" on a whole
                    // second prints just the seconds.
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += digits;
                break;
            }
            case 't': out += n == 1 ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM"); break;
            case 'g': out += "A.D."; break;
            // No time zone is kept with the moment, so "K" prints nothing and "z" prints an offset
            // of zero.
            case 'K': break;
            case 'z': out += n == 1 ? "+0" : n == 2 ? "+00" : "+00:00"; break;
            case ':':
            case '/':
                out.push_back(c);
                run = 1;
                break;
            case '\'':
            case '"': {
                const size_t close = pattern.find(c, i + 1);
                if (close == std::string_view::npos) return fail();
                out.append(pattern.substr(i + 1, close - i - 1));
                // Steps over both quotes and the text between them; a backslash inside quotes has
                // no special meaning.
                run = close - i + 1;
                break;
            }
            case '\\':
                if (i + 1 >= pattern.size()) return fail();
                out.push_back(pattern[i + 1]);
                run = 2;
                break;
            case '%':
                // "%d" is the custom "d", not the standard pattern.
                if (i + 1 >= pattern.size() || pattern[i + 1] == '%') return fail();
                run = 1;
                break;
            default:
                out.append(pattern.substr(i, run));
                break;
        }
        // Literal, quoted and escaped parts have set run to what they used up; the others consume
        // the whole run.
        i += run;
    }
    return true;
}

}  // namespace Brindle::Translation
