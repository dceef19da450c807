/*
 * Builds dates from calendar parts and compares what they give back with fixed values: parts and
 * weekday, tick counts, month steps and formatted text. Underneath lies one count of ticks that is
 * zero at the start of 1 January of year 1, so a day number is that count divided by the ticks of
 * a day. Each test makes its own values and shares no state. A day the month lacks is expected to
 * be pulled back to the month's last day, not refused.
 */
#include "locale/DateTime.h"

#include <gtest/gtest.h>

namespace {

using Brindle::Translation::DateTime;

TEST(DateTime, CalendarParts) {
    const DateTime d = DateTime::FromParts(2024, 2, 29, 13, 5, 9);
    EXPECT_EQ(d.Year(), 2024);
    EXPECT_EQ(d.Month(), 2);
    EXPECT_EQ(d.Day(), 29);
    EXPECT_EQ(d.Hour(), 13);
    EXPECT_EQ(d.Minute(), 5);
    EXPECT_EQ(d.Second(), 9);
    EXPECT_EQ(d.DayOfWeek(), 4);  // a Thursday
    EXPECT_EQ(DateTime::FromParts(2005, 1, 1).DayOfWeek(), 6);
    EXPECT_EQ(DateTime::FromParts(1, 1, 1).Ticks(), 0);
    EXPECT_EQ(DateTime::FromParts(2023, 2, 30), DateTime::FromParts(2023, 2, 28));  // clamped day
}

// Day numbers counted from 1 January of year 1, across the leap rules of the calendar (every 4th
// year, not every 100th, every 400th), and back from the day number to the date.
TEST(DateTime, DayNumbersAndBack) {
    struct Case {
        int year, month, day;
        int64_t dayNumber;
    } cases[] = {
        {1, 1, 1, 0},         {1, 12, 31, 364},      {4, 2, 29, 1154},
        {100, 3, 1, 36218},   {1600, 2, 29, 584081}, {1900, 3, 1, 693654},
        {1970, 1, 1, 719162}, {2000, 2, 29, 730178}, {9999, 12, 31, 3652058},
    };
    for (const Case& c : cases) {
        // At the day's last second the whole-number division must still give the same day. For 29
        // February of year 4 that is 3 * 365 + 31 + 28 = 1154.
        const DateTime d = DateTime::FromParts(c.year, c.month, c.day, 23, 59, 59);
        EXPECT_EQ(d.Ticks() / DateTime::kTicksPerDay, c.dayNumber)
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(d.Year(), c.year) << c.dayNumber;
        EXPECT_EQ(d.Month(), c.month) << c.dayNumber;
        EXPECT_EQ(d.Day(), c.day) << c.dayNumber;
    }
    EXPECT_EQ(DateTime::FromParts(1900, 2, 29), DateTime::FromParts(1900, 2, 28));  // no 29th in 1900
    EXPECT_EQ(DateTime::FromParts(2000, 2, 30), DateTime::FromParts(2000, 2, 29));
}

TEST(DateTime, CalendarSteps) {
    struct Case {
        DateTime from;
        int64_t months;
        DateTime to;
    } cases[] = {
        {DateTime::FromParts(2005, 1, 31), 1, DateTime::FromParts(2005, 2, 28)},
        {DateTime::FromParts(2004, 1, 31), 1, DateTime::FromParts(2004, 2, 29)},
        {DateTime::FromParts(2005, 3, 15, 6, 0, 0), -3, DateTime::FromParts(2004, 12, 15, 6, 0, 0)},
        {DateTime::FromParts(2005, 1, 1), 12 * 8000, DateTime::MaxValue()},
        {DateTime::FromParts(2005, 1, 1), -12 * 3000, DateTime::MinValue()},
    };
    // A step lands on the target month's last day when the starting day does not exist there. 8000
    // years past 2005 would be year 10005, beyond 9999, so the result stops at MaxValue; 3000
    // years back stops at MinValue.
    for (const Case& c : cases) EXPECT_EQ(c.from.AddMonths(c.months), c.to) << c.months;
    EXPECT_EQ(DateTime::FromParts(2004, 2, 29).AddYears(1), DateTime::FromParts(2005, 2, 28));
    EXPECT_DOUBLE_EQ(DateTime::FromParts(2005, 2, 1, 12, 0, 0).DaysSince(DateTime::FromParts(2005, 1, 1)), 31.5);
}

TEST(DateTime, Patterns) {
    // Ten million ticks make a second, so 1,230,000 ticks are 0.123 s.
    const DateTime d = DateTime::FromParts(2005, 2, 1, 9, 7, 3).AddTicks(1'230'000);
    const std::pair<const char*, const char*> cases[] = {
        {"", "02/01/2005 09:07:03"},
        {"d", "02/01/2005"},
        {"D", "Tuesday, 01 February 2005"},
        {"f", "Tuesday, 01 February 2005 09:07"},
        {"F", "Tuesday, 01 February 2005 09:07:03"},
        {"g", "02/01/2005 09:07"},
        {"M", "February 01"},
        {"o", "2005-02-01T09:07:03.1230000"},
        {"R", "Tue, 01 Feb 2005 09:07:03 GMT"},
        {"s", "2005-02-01T09:07:03"},
        {"t", "09:07"},
        {"u", "2005-02-01 09:07:03Z"},
        {"y", "2005 February"},
        {"%d", "1"},
        {"d/M/yy", "1/2/05"},
        {"ddd dd MMM", "Tue 01 Feb"},
        {"yyyyy", "02005"},
        {"h:mm t", "9:07 A"},
        {"HH:mm:ss.fff", "09:07:03.123"},
        {"ss.FFFFFFF", "03.123"},
        {"ss.FF", "03.12"},
        {"'at' H \"o'clock\" \\h", "at 9 o'clock h"},
        {"g K zzz", "A.D.  +00:00"},
    };
    // A lone letter picks a ready-made pattern, and a leading % makes it a plain field: "d" gives
    // 02/01/2005, "%d" gives 1.
    for (const auto& [pattern, text] : cases) {
        std::string out;
        EXPECT_TRUE(d.Format(pattern, out)) << pattern;
        EXPECT_EQ(out, text) << pattern;
    }
    const DateTime whole = DateTime::FromParts(2005, 2, 1, 9, 7, 3);
    std::string out;
    EXPECT_TRUE(whole.Format("ss.FFF", out));
    EXPECT_EQ(out, "03");  // an empty F group takes its point along
    // out still holds "03" on entry, so the empty result shows that a refused pattern clears the
    // caller's string.
    for (const char* bad : {"Q", "'open", "trailing\\", "ffffffff", "%"}) {
        EXPECT_FALSE(d.Format(bad, out)) << bad;
        EXPECT_EQ(out, "") << bad;
    }
}

}  // namespace
