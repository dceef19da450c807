/*
 * Checks how numbers, money, durations, dates and file names become text through the locale
 * manager's static functions. Most tests are tables of inputs with their exact texts, run in a
 * loop. Two things reach the functions from outside their arguments: the separators, which tests
 * set through the peer, and the table's words, which the first lookup loads in the language stored
 * under LANGUAGE. That load also replaces the separators, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LocaleTestSupport.h"

namespace {

using Peer = LocaleManagerTestPeer;
using DateTime = LocaleManager::DateTime;

// English units in capitals, so that the lower-casing of some operations shows.
const char* const kUnitsTable =
    "key\ten\tru\n"
    "Language_name\tEnglish\tРусский\n"
    "_hora_short\tH\tЧ\n"
    "_dia_short\tDay\tДень\n"
    "_dias_short\tDays\tДн.\n"
    "FEBRERO\tFebruary\tФевраль\n"
    "MAYO\tMay\tМай\n";

// The fixture stores English, so the device's language plays no part. Its table has no separator
// rows, and a first lookup therefore leaves a space for thousands and a point for decimals.
class LocaleFormattingTest : public LocaleTest {
protected:
    void SetUp() override {
        SetTable(kUnitsTable);
        prefs.values["LANGUAGE"] = "en";
    }
    void Separators(const char* mile, const char* decimal) { Peer::SetSeparators(mile, decimal); }
};

struct NumberCase {
    float number;
    // Above 0 this is the exact number of places. At 0 the value goes down to the next whole
    // number, so -0.5 gives -1; below 0 it goes to the nearest one.
    int decimals;
    const char* mile;
    const char* decimal;
    const char* text;
};

TEST_F(LocaleFormattingTest, FormatNumberOfAFloat) {
    const NumberCase cases[] = {
        {1234.5f, 2, " ", ",", "1 234,50"},
        {1234567.0f, 1, ",", ".", "1,234,567.0"},
        {-123456.0f, 1, ",", ".", "-123,456.0"},
        {2.7f, 0, ",", ".", "2"},            // 0 decimals rounds down
        {2.7f, -1, ",", ".", "3"},           // negative decimals rounds to a whole number
        {-0.5f, 0, ",", ".", "-1"},
        {-2.5f, 0, ",", ".", "-3"},
        {2.5f, -1, ",", ".", "3"},           // halves away from zero in the fixed pattern
        {0.125f, 2, ",", ".", "0.13"},
        {-0.001f, 2, ",", ".", "0.00"},      // no minus sign on a zero result
        {999.0f, 0, ",", ".", "999"},
        {-999.0f, 0, ",", ".", "-999"},
        {1000.0f, 0, "'", ".", "1'000"},
        {9.996f, 2, ",", ".", "10.00"},
        {1234.5f, 3, "\xC2\xA0", ",", "1\xC2\xA0" "234,500"},
        {12345678.9f, 0, ",", ".", "1.234568E+07"},  // the default text of very large values
        // Exponents and non-finite texts are never grouped.
        {1e20f, 0, ",", ".", "1E+20"},
        {-1e20f, 0, ",", ".", "-1E+20"},
        {12345678.9f, 0, " ", ",", "1,234568E+07"},
        {std::numeric_limits<float>::infinity(), 0, ",", ".", "Infinity"},
        {-std::numeric_limits<float>::infinity(), 2, ",", ".", "-Infinity"},
        {std::nanf(""), 1, ",", ".", "NaN"},
    };
    for (const NumberCase& c : cases) {
        // The separators are static, so without this a case would inherit the pair of the one
        // before.
        Separators(c.mile, c.decimal);
        EXPECT_EQ(LocaleManager::formatNumber(c.number, c.decimals), c.text) << c.number << " " << c.decimals;
    }
}

TEST_F(LocaleFormattingTest, FormatNumberOfIntegersAndDigitTexts) {
    Separators(",", ".");
    EXPECT_EQ(LocaleManager::formatNumber(int64_t{1234567}), "1,234,567");
    EXPECT_EQ(LocaleManager::formatNumber(int64_t{-123456}), "-123,456");
    EXPECT_EQ(LocaleManager::formatNumber(int64_t{123}), "123");
    EXPECT_EQ(LocaleManager::formatNumber(int64_t{0}), "0");
    // The magnitude is one more than int64_t can hold, so negating the value before grouping its
    // digits would overflow.
    EXPECT_EQ(LocaleManager::formatNumber(std::numeric_limits<int64_t>::min()), "-9,223,372,036,854,775,808");
    // The minus sign stays out of the groups: -123 must not become -,123.
    const std::pair<const char*, const char*> texts[] = {
        {"1234567", "1,234,567"}, {"-1234", "-1,234"}, {"-123", "-123"}, {"12", "12"}, {"", ""}, {"123456", "123,456"},
    };
    for (const auto& [in, out] : texts) EXPECT_EQ(LocaleManager::formatNumber(std::string_view(in)), out) << in;
}

TEST_F(LocaleFormattingTest, SeparatorsBeforeAndAfterTheFirstLookup) {
    EXPECT_EQ(LocaleManager::formatNumber(1234.5f, 1), "1,234.5");
    EXPECT_FALSE(LocaleManager::localLanguageLoaded);  // formatting a number loads nothing
    // Called for its side effect: the first lookup selects the language and with it the
    // separators, so the comma checked above gives way to a space.
    LocaleManager::GetLiteral("anything");
    EXPECT_EQ(LocaleManager::formatNumber(1234.5f, 1), "1 234.5");  // the table has no separators
}

// The value is divided by a thousand, a million or a billion and marked K, M or B. Thousands start
// above 1000, so 1000 stays "1,000" while 1000.5 becomes "1.0K", but a million itself is already
// "1.00M". A value of -5000 is left whole, and 123456 loses its decimals.
TEST_F(LocaleFormattingTest, ShortenedNumbers) {
    Separators(",", ".");
    struct Case {
        const char* op;
        float num;
        int decimals;
        const char* text;
    } cases[] = {
        {"short", 1000.0f, 0, "1,000"},
        {"short", 1500.0f, 1, "1.5K"},
        {"short", 123456.0f, 2, "123K"},
        {"short", 1000.5f, 1, "1.0K"},
        {"short", 999.9f, 2, "999"},
        {"short", -5000.0f, 0, "-5,000"},
        {"short", 1999.0f, 1, "2.0K"},
        {"short", 2500000.0f, 1, "2.5M"},
        {"short", 3000000000.0f, 0, "3B"},
        {"short", 1000000.0f, 2, "1.00M"},
        {"short", 5e16f, 0, "5E+07B"},  // the exponent is not grouped
        {"floor", 1999.0f, 1, "1.0K"},
        {"floor", 123456.0f, 2, "123K"},
        {"floor", 2500000.0f, 1, "2.0M"},
        {"MHz", 2400.0f, 1, "2.4 GHz"},
        {"MHz", 1000.0f, 0, "1 GHz"},
        {"MHz", 999.0f, 0, "999 MHz"},
        {"money", 1234.5f, 2, "$1,234.50"},
        {"moneyShort", 1500.0f, 1, "$1.5K"},
        {"moneyShortDecimals", 1500.0f, 1, "$1.5K"},
    };
    for (const Case& c : cases) {
        const std::string op = c.op;
        std::string text;
        if (op == "short") text = LocaleManager::formatNumberShort(c.num, c.decimals);
        // The fraction is dropped before the decimals are printed: 1999 / 1000 = 1.999 becomes 1
        // and reads "1.0K", where the rounding form gives "2.0K".
        if (op == "floor") text = LocaleManager::formatNumberShort_Floor(c.num, c.decimals);
        if (op == "MHz") text = LocaleManager::formatNumberShortMHz(c.num, c.decimals);
        if (op == "money") text = LocaleManager::formatMoney(c.num, c.decimals);
        if (op == "moneyShort") text = LocaleManager::formatMoneyShort(c.num, c.decimals);
        if (op == "moneyShortDecimals") text = LocaleManager::formatMoneyShortDecimals(c.num, c.decimals);
        EXPECT_EQ(text, c.text) << op << " " << c.num << " " << c.decimals;
    }
    // The result is the fraction left by the division: 2,500,000 / 1,000,000 = 2.5 leaves 0.5. 999
    // is not divided and leaves 0.
    EXPECT_FLOAT_EQ(LocaleManager::formatNumberShortDecimals(2500000.0f), 0.5f);
    EXPECT_FLOAT_EQ(LocaleManager::formatNumberShortDecimals(999.0f), 0.0f);
    EXPECT_FLOAT_EQ(LocaleManager::formatNumberShortDecimals(1250.0f), 0.25f);
    EXPECT_FLOAT_EQ(LocaleManager::formatNumberShortDecimals(3500000000.0f), 0.0f);  // no billions step: 3500
}

// Decimals are taken away until the digits fit the limit: 1234.5 reads "1.23K" with three digits,
// and a limit of 2 brings it to "1.2K". Digits before the point are not cut. The sign does not
// count, and unlike formatNumberShort this function also shortens negative values.
TEST_F(LocaleFormattingTest, ShortenedNumbersWithADigitLimit) {
    Separators(",", ".");
    struct Case {
        float num;
        int decimals;
        int digits;
        const char* text;
    } cases[] = {
        {1234.5f, 2, 3, "1.23K"},
        {1234.5f, 2, 2, "1.2K"},
        {50.0f, 2, 1, "50"},  // the decimals run out first
        {-1234.5f, 2, 3, "-1.23K"},
        {1234.5f, 0, 1, "1K"},  // with a suffix at least one decimal, then cut down to none
        {1234.5f, 0, 5, "1.2K"},
        {-50.0f, 1, 5, "-50.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocaleManager::formatNumberShortDigits(c.num, c.decimals, c.digits), c.text)
            << c.num << " " << c.decimals << " " << c.digits;
    EXPECT_EQ(LocaleManager::formatMoneyShortDigits(1234.5f, 2, 3), "$1.23K");
}

// Counting goes by character, not by byte: the two Arabic-Indic digits take four bytes and count
// as 2.
TEST_F(LocaleFormattingTest, CountDigitsCountsTheDigitsOfEveryScript) {
    const std::pair<const char*, int> cases[] = {
        {"12a3", 3}, {"", 0}, {"1,234.5K", 5}, {"\xD9\xA3\xD9\xA4", 2} /* Arabic-Indic 3 4 */,
        {"\xEF\xBC\x91\xEF\xBC\x92", 2} /* full-width 1 2 */, {"\xC2\xB2", 0} /* superscript two is no Nd */,
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(Peer::CountDigits(text), count) << text;
}

// The format is cut at the slash and its first piece decides, so "i/extra" acts as "i", while "/i"
// has an empty first piece and gives nothing.
TEST_F(LocaleFormattingTest, CustomVarNumberByItsFirstPiece) {
    Separators(",", ".");
    const std::pair<const char*, const char*> cases[] = {
        {"i", "1,234"}, {"f", "1,234.00"}, {"m", "$1,234"}, {"i/extra", "1,234"},
        {"d", "**decide how to format dates**"}, {"x", ""}, {"", ""}, {"/i", ""},
    };
    for (const auto& [format, text] : cases) EXPECT_EQ(Peer::formatCustomVarNumber(1234, format), text) << format;
}

// Except for "secs", the times are in days: 0.1 x 24 gives 2.4 hours.
TEST_F(LocaleFormattingTest, Times) {
    struct Case {
        const char* op;
        float time;
        const char* text;
    } cases[] = {
        {"time", 0.1f, "2.4 H"},
        {"time", 0.09375f, "2.2 H"},  // 22.5 tenths: halves to even
        {"time", 0.03125f, "0.8 H"},  // 7.5 tenths
        {"time", 1.0f, "24 H"},
        {"noDecimal", 0.5f, "12 h"},
        {"noDecimal", 0.1875f, "4 h"},  // 4.5 hours: halves to even
        {"noDecimal", 0.0625f, "2 h"},  // 1.5 hours
        {"left", 1.5f, "1 day 12h"},
        {"left", 7.25f, "7 days"},
        {"left", 0.5f, " 12h"},
        {"left", 6.5f, "6 days"},
        {"left", 5.5f, "5 days 12h"},
        {"left", 2.0f, "2 days"},
        {"left", 0.0f, ""},
        {"left", -1.5f, ""},
        {"left", 1e30f, "2147483647 days"},
        {"secs", 75.0f, "01:15"},
        {"secs", 5.0f, "00:05"},
        {"secs", 3725.0f, "62:05"},
        {"secs", 59.9f, "00:59"},
        {"secs", 600.0f, "10:00"},
        {"secs", 0.0f, "00:00"},
        {"secs", -5.0f, "00:00"},  // nothing left, not 00:55
        {"secs", std::nanf(""), "00:00"},
        {"secs", 1e12f, "2147483647:59"},  // minutes clamped, seconds still a seconds field
        {"secs", std::numeric_limits<float>::infinity(), "2147483647:59"},
    };
    for (const Case& c : cases) {
        const std::string op = c.op;
        std::string text;
        if (op == "time") text = LocaleManager::formatTime(c.time);
        if (op == "noDecimal") text = LocaleManager::formatTimeNoDecimal(c.time);
        // Half a day keeps the space that would follow the day part. Hours show at 5.5 days but
        // not at 6.5, and a whole number of days shows none.
        if (op == "left") text = LocaleManager::formatTimeLeft(c.time);
        // Takes seconds and has no hour field: 3725 is 62 x 60 + 5 and reads "62:05".
        if (op == "secs") text = LocaleManager::formatTimeLeftSecs(c.time);
        EXPECT_EQ(text, c.text) << op << " " << c.time;
    }
}

TEST_F(LocaleFormattingTest, UnitWordsAreLowerCasedInEveryScript) {
    // Must be set before the first formatting call, because that call selects the language for
    // good.
    prefs.values["LANGUAGE"] = "ru";
    // Lower-casing needs more than ASCII rules to turn "День" and "Ч" into "день" and "ч";
    // formatTime leaves its "Ч" as it stands.
    EXPECT_EQ(LocaleManager::formatTimeLeft(1.5f), "1 день 12ч");
    EXPECT_EQ(LocaleManager::formatTimeLeft(3.0f), "3 дн.");
    EXPECT_EQ(LocaleManager::formatTime(0.1f), "2.4 Ч");
}

// Day 0 is 1 January 2005. Whole days move the date and the fraction moves the clock: 31.5 passes
// January's 31 days and lands on 1 February at noon. Values outside the calendar stop at its ends.
TEST_F(LocaleFormattingTest, DaysFromTheBaseDate) {
    struct Case {
        float days;
        DateTime date;
    } cases[] = {
        {0.0f, DateTime::FromParts(2005, 1, 1)},
        {31.5f, DateTime::FromParts(2005, 2, 1, 12, 0, 0)},
        {-0.5f, DateTime::FromParts(2004, 12, 31, 12, 0, 0)},
        {40.1f, DateTime::FromParts(2005, 2, 10, 2, 23, 59)},  // 40.1 is 40.09999847 as a float; parts truncate
        {365.25f, DateTime::FromParts(2006, 1, 1, 6, 0, 0)},
        {1e30f, DateTime::MaxValue()},
        {-1e30f, DateTime::MinValue()},
    };
    for (const Case& c : cases) {
        const DateTime got = LocaleManager::getDateTime(c.days);
        EXPECT_EQ(got, c.date) << c.days << ": " << got.Year() << "-" << got.Month() << "-" << got.Day() << " "
                               << got.Hour() << ":" << got.Minute() << ":" << got.Second();
    }
    // Quarter and half days are exact in a float and end on whole seconds, so the way there and
    // back loses nothing.
    for (float days : {0.0f, 31.5f, -0.5f, 365.25f, 7300.75f})
        EXPECT_FLOAT_EQ(LocaleManager::DeFormatDate(LocaleManager::getDateTime(days)), days);
}

// month counts from 1 and year is an offset from 2005, so (3, 1) lies two months and one year on,
// and month 0 is December 2004. For the smallest int, month - 1 no longer fits 32 bits, yet the
// result must stop at MinValue.
TEST_F(LocaleFormattingTest, MonthAndYearStepsFromTheBaseDate) {
    struct Case {
        int month, year;
        DateTime date;
    } cases[] = {
        {3, 1, DateTime::FromParts(2006, 3, 1)},
        {1, 0, DateTime::FromParts(2005, 1, 1)},
        {13, 0, DateTime::FromParts(2006, 1, 1)},
        {0, 0, DateTime::FromParts(2004, 12, 1)},
        {1, -2004, DateTime::FromParts(1, 1, 1)},
        {1, std::numeric_limits<int32_t>::max(), DateTime::MaxValue()},
        {std::numeric_limits<int32_t>::min(), 0, DateTime::MinValue()},
    };
    for (const Case& c : cases) EXPECT_EQ(LocaleManager::formatDate(c.month, c.year), c.date) << c.month << " " << c.year;
}

// "default" joins the month's name from the table to a two-digit day, and shortformat cuts that
// name to three characters. Other formats are read as DateTime patterns.
TEST_F(LocaleFormattingTest, FormatDate) {
    struct Case {
        float days;
        const char* format;
        bool shortformat;
        const char* text;
    } cases[] = {
        {40.0f, "default", false, "February 10"},
        {40.0f, "default", true, "Feb 10"},
        {120.0f, "default", true, "May 01"},  // a three-character literal stays
        {31.5f, "yyyy-MM-dd HH:mm", false, "2005-02-01 12:00"},
        {31.5f, "d", false, "02/01/2005"},
        {31.5f, "dddd, MMMM d", false, "Tuesday, February 1"},
        {31.5f, "hh:mm tt", false, "12:00 PM"},
        {31.5f, "'day' d", false, "day 1"},
        {31.5f, "Default", false, "De0aulP"},  // only "default" exactly; this is a pattern (f: tenths, t: P)
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocaleManager::formatDate(c.days, c.format, c.shortformat), c.text) << c.format;

    // Loading and earlier cases may have written lines, so the log is emptied before the rejected
    // pattern has to account for exactly one.
    log.Clear();
    EXPECT_EQ(LocaleManager::formatDate(31.5f, "Q", false), "");
    EXPECT_EQ(log.Count(Platform::LogLevel::Log), 1u);
}

// These letters take two bytes apiece, so a cut after three bytes would split the second letter of
// "Февраль"; three characters are six bytes.
TEST_F(LocaleFormattingTest, ShortMonthCutsCharactersNotBytes) {
    prefs.values["LANGUAGE"] = "ru";
    EXPECT_EQ(LocaleManager::formatDate(40.0f, "default", true), "Фев 10");
    EXPECT_EQ(LocaleManager::formatDate(40.0f, "default", false), "Февраль 10");
}

// The text keeps as many characters as the maximum minus the suffix, is trimmed at both ends and
// then gets the suffix: "  Hi there" at 6 with "~" keeps "  Hi " and becomes "Hi~". Text that fits
// gets no suffix.
TEST_F(LocaleFormattingTest, TruncateCutsAndTrims) {
    struct Case {
        std::optional<std::string> s;
        int max;
        const char* suffix;
        std::optional<std::string> text;
    } cases[] = {
        {"Hello world", 9, "...", "Hello..."},  // "Hello " trimmed: 8 characters
        {"Hello world", 11, "...", "Hello world"},
        {"Hello world", 10, "", "Hello worl"},
        {"  Hi there", 6, "~", "Hi~"},
        {std::nullopt, 5, "...", std::nullopt},
        {"", 1, "", ""},
        {"Привет мир", 8, "…", "Привет…"},
    };
    for (const Case& c : cases) EXPECT_EQ(LocaleManager::Truncate(c.s, c.max, std::string(c.suffix)), c.text);
}

// The order shows where two arguments are bad at once: a missing suffix is reported before a
// maximum of 0, and that before a suffix that is too long. A suffix as long as the maximum is
// refused too, as it would leave no room for text.
TEST_F(LocaleFormattingTest, TruncateArgumentErrorsInOrder) {
    struct Case {
        int max;
        std::optional<std::string> suffix;
        bool missing;
        const char* message;
        const char* param;
    } cases[] = {
        {0, std::nullopt, true, "Value cannot be null.", "suffix"},
        {0, "...", false, "Maximum length must be greater than zero.", "maximumLength"},
        {-3, "", false, "Maximum length must be greater than zero.", "maximumLength"},
        {3, "...", false, "Length of suffix string is greater or equal to maximumLength", ""},
        {2, "…………", false, "Length of suffix string is greater or equal to maximumLength", ""},
    };
    for (const Case& c : cases) {
        try {
            LocaleManager::Truncate(std::string("Hello world"), c.max, c.suffix);
            ADD_FAILURE() << "no error for " << c.max;
        } catch (const LocaleArgumentMissingError& e) {
            EXPECT_TRUE(c.missing);
            EXPECT_EQ(e.ParamName(), c.param);
            EXPECT_EQ(e.Message(), c.message);
        } catch (const LocaleArgumentError& e) {
            EXPECT_FALSE(c.missing) << c.max;
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.ParamName(), c.param);
        }
    }
    // Four characters (twelve bytes) of suffix leave room in five.
    EXPECT_EQ(LocaleManager::Truncate(std::string("Hello world"), 5, std::string("…………")), "H…………");
}

TEST_F(LocaleFormattingTest, FileNames) {
    // The length is passed because a plain C string would end at the embedded zero.
    EXPECT_EQ(LocaleManager::getValidFilename(std::string_view("a/b\0c", 5)), "abc");
    EXPECT_EQ(LocaleManager::getValidFilename("photo: 1.png"), "photo: 1.png");

    // A part is lower-cased, stripped to letters, digits and underscores and limited to 15
    // characters. The underscores between parts stay even when a part is empty: "../.." vanishes
    // and leaves "a_b__c".
    struct Case {
        const char* a;
        const char* b;
        const char* c;
        const char* text;
    } cases[] = {
        {"My Photo!", "Level 2", "abcdefghijklmnopq", "myphoto_level2_abcdefghijklmno"},
        {"", "", "", "__"},
        {"abcdefghijklmno", "ABCDEFGHIJKLMNOP", "x", "abcdefghijklmno_abcdefghijklmno_x"},
        {"Ünïcode Ñame", "日本語", "Łódź-2", "ünïcodeñame_日本語_łódź2"},
        {"a_b", "../..", "c\xff", "a_b__c"},
    };
    for (const Case& c : cases) EXPECT_EQ(LocaleManager::getValidFilenameSecure(c.a, c.b, c.c), c.text) << c.a;
}

}  // namespace
