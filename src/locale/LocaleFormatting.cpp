// The formatting half of LocaleManager: numbers, times, dates, truncation and file names in the
// conventions of the current language.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "locale/LocaleManager.h"
#include "locale/NumberText.h"
#include "locale/Unicode.h"
#include "platform/base/Log.h"
#include "platform/system/Services.h"
#include "platform/system/SystemServices.h"

namespace Unicode = Brindle::Translation::Unicode;
namespace NumberText = Brindle::Translation::NumberText;

namespace {

// A whole-valued double as a 32-bit count: clamped to the type's range, not-a-number as 0.
int32_t ToCount(double whole) {
    // This check comes first because not-a-number fails both range comparisons below and would
    // reach the cast, whose result is then undefined.
    if (std::isnan(whole)) return 0;
    // Both limits are exact as doubles, so these tests catch every value the cast could not
    // represent.
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

// Nearest whole number, halves to the even neighbour.
double RoundHalfEven(double x) {
    const double r = std::round(x);
    // std::round takes halves away from zero, so an exact half is rounded at half its size and
    // doubled: 2.5 gives 1.25, 1, then 2, and 3.5 gives 1.75, 2, then 4.
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return r;
}

// Pads only 0..9. Longer or negative values pass unpadded, so 123 stays "123".
std::string TwoDigits(int32_t value) {
    std::string out(value <= 9 && value >= 0 ? 1 : 0, '0');
    return out.append(std::to_string(value));
}

// "$" and the text. (Built by appending: GCC 12 misreports prepending to a temporary.)
std::string Dollars(const std::string& text) { return std::string(1, '$').append(text); }

}  // namespace

namespace {

// Inserts `separator` every three characters, counted from the end, never right after a leading
// minus sign.
std::string Group(std::string_view text, const std::string& separator) {
    // Splitting by decoded character rather than by byte keeps a multi-byte character whole and
    // counts it as one place.
    std::vector<std::string_view> chars;
    chars.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        Unicode::DecodeNext(text, pos);
        chars.push_back(text.substr(start, pos - start));
    }
    std::vector<std::string_view> reversed;
    reversed.reserve(chars.size() * 2);
    size_t written = 0;
    for (size_t i = chars.size(); i-- > 0;) {
        // The text is walked from its end, so "1234567" is collected as 7 6 5, separator, 4 3 2,
        // separator, 1. In "-123" three characters are already written when the minus is reached,
        // and the test keeps a separator from following the sign.
        if (written > 0 && written % 3 == 0 && chars[i] != "-") reversed.push_back(separator);
        reversed.push_back(chars[i]);
        ++written;
    }
    std::string out;
    out.reserve(text.size() + (text.size() / 3 + 1) * separator.size());
    // A second backward walk restores reading order. The pieces are views into `text` and
    // `separator`, so both must stay alive until this loop ends.
    for (size_t i = reversed.size(); i-- > 0;) out.append(reversed[i]);
    return out;
}

}  // namespace

std::string LocaleManager::formatNumber(float number, int32_t decimals) {
    // Zero decimals means rounding down, not to the nearest: 2.9 shows as 2 and -0.5 as -1. Any
    // other count is left to FixedText.
    const std::string text =
        decimals == 0 ? NumberText::DefaultText(std::floor(number)) : NumberText::FixedText(number, decimals);
    // Only digits are grouped: an exponent form ("1E+20", "1.5E+20") or "Infinity" / "NaN" is
    // shown as the conversion wrote it, with the locale's decimal mark.
    if (text.find_first_of("EIN") != std::string::npos) {
        // With a comma as the locale's mark, "1.5E+20" becomes "1,5E+20"; without a point there is
        // nothing to swap.
        const size_t point = text.find('.');
        if (point == std::string::npos) return text;
        return text.substr(0, point) + decimal_separator + text.substr(point + 1);
    }
    // The decimal mark may be a point or a comma.
    const size_t cut = text.find_first_of(".,");
    if (cut == std::string::npos) return Group(text, mile_separator);
    // The fraction ends at a second mark if there is one, and what follows it is dropped.
    const size_t next = text.find_first_of(".,", cut + 1);
    const std::string_view fraction = std::string_view(text).substr(cut + 1, next == std::string::npos ? next : next - cut - 1);
    // Only the part before the mark is grouped; the fraction is copied as it is. With a space and
    // a comma as marks, "-1234.50" becomes "-1 234,50".
    return Group(std::string_view(text).substr(0, cut), mile_separator) + decimal_separator + std::string(fraction);
}

std::string LocaleManager::formatNumber(int64_t number) {
    // Stays in integers throughout, so large values keep all their digits, which the float
    // overload could not promise.
    return Group(NumberText::IntegerText(number), mile_separator);
}

// Counts every character as a place, so callers should pass a whole number: a decimal point in the
// text would be grouped as if it were a digit.
std::string LocaleManager::formatNumber(std::string_view num) { return Group(num, mile_separator); }

// The dollar sign goes before the whole text, the minus included: -5 reads "$-5".
std::string LocaleManager::formatMoney(float number, int32_t decimals) { return Dollars(formatNumber(number, decimals)); }

std::string LocaleManager::formatMoneyShort(float number, int32_t decimals) {
    return Dollars(formatNumberShort(number, decimals));
}

std::string LocaleManager::formatMoneyShortDecimals(float number, int32_t decimals) {
    return Dollars(formatNumberShort(number, decimals));
}

std::string LocaleManager::formatMoneyShortDigits(float number, int32_t decimals, int32_t digits) {
    return Dollars(formatNumberShortDigits(number, decimals, digits));
}

namespace {

// Divides by a billion, a million or a thousand (above 1000 only) and names the suffix.
float Shorten(float num, const char*& suffix) {
    // Set before any test so that the caller gets a valid, empty suffix for numbers left
    // unshortened. The suffixes are string literals, so nobody has to free them.
    suffix = "";
    if (num >= 1000000000.0f) {
        suffix = "B";
        return num / 1000000000.0f;
    }
    if (num >= 1000000.0f) {
        suffix = "M";
        return num / 1000000.0f;
    }
    // Strictly above, unlike the two larger steps: 1000 stays 1000, while 1000000 becomes 1 with
    // "M". Negative numbers pass no test here and come back unchanged.
    if (num > 1000.0f) {
        suffix = "K";
        return num / 1000.0f;
    }
    return num;
}

}  // namespace

std::string LocaleManager::formatNumberShort(float num, int32_t decimals) {
    const char* suffix;
    const float value = Shorten(num, suffix);
    // From 100 upwards the decimals are dropped: 123456 becomes 123.456 and reads "123K", while
    // 12345 with one decimal reads "12.3K". The rule also holds without a suffix, so 250.7 reads
    // "250".
    return formatNumber(value, value >= 100.0f ? 0 : decimals) + suffix;
}

std::string LocaleManager::formatNumberShort_Floor(float num, int32_t decimals) {
    const char* suffix;
    const float value = Shorten(num, suffix);
    // The rounding down happens after the division, so 1999 becomes 1 thousand, not 1.999.
    return formatNumber(std::floor(value), value >= 100.0f ? 0 : decimals) + suffix;
}

std::string LocaleManager::formatNumberShortDigits(float num, int32_t decimals, int32_t digits) {
    const char* suffix;
    // Shorten ignores negative numbers, so the size is shortened alone and the sign is put back in
    // the return.
    const float value = Shorten(std::fabs(num), suffix);
    // A shortened number starts with at least one decimal even if the caller asked for none; the
    // loop below removes it when the digits do not fit.
    int32_t used = *suffix ? std::max(decimals, 1) : decimals;
    std::string text = formatNumber(value, used);
    // Drops one decimal at a time until the digits fit. For 12345 with 2 decimals and 3 digits,
    // 12.345 first shows four digits, then "12.3" fits and gives "12.3K". Whole digits are never
    // cut, so a large number may still exceed `digits`.
    while (used >= 1 && CountDigits(text) > digits) {
        --used;
        text = formatNumber(value, used);
    }
    return (num < 0 ? "-" : "") + text + suffix;
}

float LocaleManager::formatNumberShortDecimals(float num) {
    float value = num;
    if (num >= 1000000.0f)
        value = num / 1000000.0f;
    else if (num > 1000.0f)
        value = num / 1000.0f;
    // Only the part after the point is returned: 1250 becomes 1.25 and gives 0.25. Since floor
    // rounds downwards, a negative input gives a non-negative part too: -0.25 gives 0.75.
    return value - std::floor(value);
}

std::string LocaleManager::formatNumberShortMHz(float num, int32_t decimals) {
    // 1000 itself already counts as GHz. With zero decimals the result is rounded down, so 3500
    // reads "3 GHz".
    if (num >= 1000.0f) return formatNumber(num / 1000.0f, decimals) + " GHz";
    return formatNumber(num, decimals) + " MHz";
}

int32_t LocaleManager::CountDigits(std::string_view s) {
    int32_t count = 0;
    // Separators, decimal marks and signs are decoded but not counted, so formatNumberShortDigits
    // can pass text that is already grouped.
    for (size_t pos = 0; pos < s.size();)
        if (Unicode::IsDigit(Unicode::DecodeNext(s, pos))) ++count;
    return count;
}

std::string LocaleManager::formatCustomVarNumber(int64_t value, std::string_view formatstring) {
    // The kind is whatever stands before the first slash, or the whole string when there is none.
    // A kind not listed below gives an empty text.
    const std::string_view kind = formatstring.substr(0, formatstring.find('/'));
    if (kind == "i") return formatNumber(static_cast<float>(value), 0);
    if (kind == "f") return formatNumber(static_cast<float>(value), 2);
    if (kind == "m") return formatMoney(static_cast<float>(value), 0);
    if (kind == "d") return "**decide how to format dates**";
    return "";
}

std::string LocaleManager::formatTime(float time) {
    // `time` is in days. Rounding is done on tenths of an hour, so 0.26 days is 6.24 hours, 62.4
    // tenths, 62, and finally 6.2.
    const float tenths = static_cast<float>(RoundHalfEven(time * 24.0f * 10.0f));
    return NumberText::DefaultText(tenths / 10.0f) + " " + GetLiteral("_hora_short");
}

std::string LocaleManager::formatTimeNoDecimal(float time) {
    const float hours = static_cast<float>(RoundHalfEven(time * 24.0f));
    return NumberText::DefaultText(hours) + " " + Unicode::ToLower(GetLiteral("_hora_short"));
}

std::string LocaleManager::formatTimeLeft(float time) {
    int32_t days = ToCount(std::floor(time));
    // `time` is in days, and the remainder leaves the hours beyond the whole days: 2.75 gives 2
    // days and 66 % 24 = 18 hours. Negative times give negative parts, which the next lines raise
    // to 0.
    int32_t hours = ToCount(std::floor(time * 24.0f)) % 24;
    if (days < 0) days = 0;
    if (hours < 0) hours = 0;
    std::string out;
    if (days == 1)
        out.append("1 ").append(Unicode::ToLower(GetLiteral("_dia_short")));
    else if (days > 1)
        out.append(std::to_string(days)).append(" ").append(Unicode::ToLower(GetLiteral("_dias_short")));
    // Hours are shown only up to five days and only when not zero. With neither days nor hours the
    // text stays empty.
    if (days <= 5 && hours != 0)
        out.append(" ").append(std::to_string(hours)).append(Unicode::ToLower(GetLiteral("_hora_short")));
    return out;
}

std::string LocaleManager::formatTimeLeftSecs(float time) {
    int32_t minutes = 0, seconds = 0;
    // Below zero nothing is left: computing seconds from the rounded-down minutes would count back
    // from 60 (-5 would read 00:55).
    if (time > 0) {
        // Minutes are not carried into hours: 125 seconds reads "02:05" and 3725 reads "62:05".
        // Not-a-number fails the test above and reads "00:00".
        minutes = ToCount(std::floor(time / 60.0f));
        seconds = ToCount(std::floor(time - 60.0f * static_cast<float>(minutes)));
    }
    if (minutes < 0) minutes = 0;
    // The seconds field always reads 0..59: far beyond a float's whole-second precision the
    // difference above is meaningless, and past the largest minute count it is all that is left.
    seconds = std::clamp(seconds, 0, 59);
    if (minutes == std::numeric_limits<int32_t>::max()) seconds = 59;
    return TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

LocaleManager::DateTime LocaleManager::getDateTime(float current_date) {
    // Each step takes the whole part and passes the rest on in the next smaller unit: 1.75 is 1
    // day, then 0.75 * 24 = 18 hours. Truncating, rather than rounding down, gives all parts the
    // same sign, so -1.25 is -1 day and -6 hours.
    const int32_t days = ToCount(std::trunc(current_date));
    float rest = (current_date - static_cast<float>(days)) * 24.0f;
    const int32_t hours = ToCount(std::trunc(rest));
    rest = (rest - static_cast<float>(hours)) * 60.0f;
    const int32_t minutes = ToCount(std::trunc(rest));
    rest = (rest - static_cast<float>(minutes)) * 60.0f;
    const int32_t seconds = ToCount(std::trunc(rest));
    // The sum is made in 64 bits because 32 bits hold only about 24855 days' worth of seconds.
    const int64_t span = int64_t{days} * 86400 + int64_t{hours} * 3600 + int64_t{minutes} * 60 + seconds;
    return default_stating_date.AddSeconds(static_cast<double>(span));
}

std::string LocaleManager::formatDate(float current_date, const std::string& format, bool shortformat) {
    const DateTime date = getDateTime(current_date);
    // Any pattern other than "default" goes to DateTime::Format, which writes English names
    // whatever the current language. A rejected pattern is logged and gives an empty text.
    if (format != "default") {
        std::string out;
        if (!date.Format(format, out)) Platform::Debug::Log("formatDate: unknown date pattern \"" + format + "\"");
        return out;
    }
    // `months` holds table keys in calendar order, so month 1..12 maps to index 0..11. The short
    // form cuts the translated name to three characters, not bytes.
    std::string literal = GetLiteral(months[static_cast<size_t>(date.Month() - 1)]);
    if (shortformat && Unicode::Length(literal) > 3) literal = std::string(Unicode::Prefix(literal, 3));
    return literal + " " + TwoDigits(date.Day());
}

LocaleManager::DateTime LocaleManager::formatDate(int32_t month, int32_t year) {
    // Both arguments count from the starting date, and `year` is a number of years to add, not a
    // calendar year: from 1 January 2005, month 3 and year 2 give 1 March 2007. Widening before
    // the subtraction keeps the smallest month from overflowing.
    return default_stating_date.AddMonths(int64_t{month} - 1).AddYears(year);
}

float LocaleManager::DeFormatDate(const DateTime& current_date) {
    // The reverse of getDateTime: days since the same starting date, with the time of day as the
    // fraction.
    return static_cast<float>(current_date.DaysSince(default_stating_date));
}

std::optional<std::string> LocaleManager::Truncate(const std::optional<std::string>& s, int32_t maximumLength,
                                                   const std::optional<std::string>& suffix) {
    // The arguments are checked before `s` is looked at, so a bad suffix or length throws even
    // when there is no text to cut.
    if (!suffix) throw LocaleArgumentMissingError("suffix");
    if (maximumLength <= 0) throw LocaleArgumentError("Maximum length must be greater than zero.", "maximumLength");
    const int64_t suffixLength = static_cast<int64_t>(Unicode::Length(*suffix));
    // At least one place must remain for the text itself. Lengths here are characters, not bytes.
    if (maximumLength - suffixLength <= 0)
        throw LocaleArgumentError("Length of suffix string is greater or equal to maximumLength", "");
    if (!s || static_cast<int64_t>(Unicode::Length(*s)) <= maximumLength) return s;
    // The suffix counts towards the maximum: "Hello world" with 9 and "..." keeps "Hello ", which
    // is trimmed to give "Hello...". Trimming can make the result shorter than the maximum.
    const std::string_view kept = Unicode::Prefix(*s, static_cast<size_t>(maximumLength - suffixLength));
    return std::string(Unicode::Trim(kept)) + *suffix;
}

std::string LocaleManager::getValidFilename(std::string_view name) {
    // The fallback list is built with an explicit length of 2, because a plain literal starting
    // with a zero byte would give an empty string.
    const Platform::SystemServices* system = Platform::Services::Get().system;
    // Without the device's lists, the characters no file system accepts in a name.
    const std::string invalid =
        system ? system->InvalidFileNameChars() + system->InvalidPathChars() : std::string("\0/", 2);
    std::unordered_set<char32_t> forbidden;
    for (size_t pos = 0; pos < invalid.size();) forbidden.insert(Unicode::DecodeNext(invalid, pos));
    std::string out;
    out.reserve(name.size());
    for (size_t pos = 0; pos < name.size();) {
        const size_t start = pos;
        // Forbidden characters are removed, not replaced, so "a/b" and "ab" give the same name,
        // and a name made only of such characters comes out empty.
        if (!forbidden.count(Unicode::DecodeNext(name, pos))) out.append(name.substr(start, pos - start));
    }
    return out;
}

std::string LocaleManager::getValidFilenameSecure(std::string_view name1, std::string_view name2,
                                                  std::string_view name3) {
    // Each name keeps at most 15 characters: one of 15 passes whole, one of 16 loses its last.
    auto cut = [](std::string_view name) { return Unicode::Length(name) >= 16 ? Unicode::Prefix(name, 15) : name; };
    std::string joined;
    joined.append(cut(name1)).append("_").append(cut(name2)).append("_").append(cut(name3));
    // Positions in the loop below refer to this lowered text, not to `joined`, since changing case
    // can change the byte length.
    const std::string lower = Unicode::ToLower(joined);
    std::string out;
    for (size_t pos = 0; pos < lower.size();) {
        const size_t start = pos;
        const char32_t c = Unicode::DecodeNext(lower, pos);
        // The two joining underscores pass this filter, so three empty names still give "__".
        if (c == '_' || Unicode::IsLetterOrDigit(c)) out.append(lower, start, pos - start);
    }
    return out;
}
