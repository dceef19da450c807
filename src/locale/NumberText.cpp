/*
 * Turns floats and whole numbers into plain text that does not depend on the system locale. Both
 * float formatters first set aside infinities, not-a-number and zero, then share one decimal
 * breakdown of the value and lay out its digits by hand. One picks the shortest form and may use
 * an exponent; the other rounds to a given number of decimals. No state is kept between calls.
 */
#include "locale/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace Brindle::Translation::NumberText {

namespace {

constexpr int kSignificantDigits = 7;

// The value as at most 7 significant digits (trailing zeros removed) and the position of the
// decimal point relative to the first digit: value = 0.d1d2d3... x 10^scale.
struct Digits {
    std::string digits;
    int scale = 0;
    bool negative = false;
};

// Expects a finite value, since the parsing below relies on an "e" in the text. For 1234.5 the
// buffer reads "1.234500e+03", giving digits "12345" and scale 4.
Digits SevenDigits(float value) {
    Digits d;
    d.negative = std::signbit(value);
    char buf[32];
    // d.dddddde+XX, correctly rounded from the exact binary value.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             kSignificantDigits - 1);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits.push_back(text[i]);
    int exponent = 0;
    // from_chars rejects a leading "+", so it is skipped; a "-" is left for it to read.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    d.scale = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.scale = 0;
    return d;
}

std::string Special(float value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

}  // namespace

std::string DefaultText(float value) {
    if (!std::isfinite(value)) return Special(value);
    if (value == 0.0f) return "0";
    Digits d = SevenDigits(value);
    std::string out;
    if (d.negative) out.push_back('-');
    // Plain notation covers scales -3 to 7: 0.0001 stays "0.0001", while 0.00001 becomes "1E-05"
    // and 10000000 becomes "1E+07".
    const bool scientific = d.scale > kSignificantDigits || d.scale < -3;
    int point = scientific ? 1 : d.scale;
    size_t next = 0;
    if (point > 0) {
        // Zeros stripped from the digit string are put back here: 100 is held as "1" with scale 3.
        for (; point > 0; --point) out.push_back(next < d.digits.size() ? d.digits[next++] : '0');
    } else {
        out.push_back('0');
    }
    if (next < d.digits.size() || point < 0) {
        out.push_back('.');
        for (; point < 0; ++point) out.push_back('0');
        out.append(d.digits, next, std::string::npos);
    }
    if (scientific) {
        const int exponent = d.scale - 1;
        out.push_back('E');
        out.push_back(exponent < 0 ? '-' : '+');
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) out.push_back('0');
        out += std::to_string(magnitude);
    }
    return out;
}

std::string FixedText(float value, int decimals) {
    if (!std::isfinite(value)) return Special(value);
    if (decimals < 0) decimals = 0;
    // Rounding works on the seven-digit decimal text, not on the binary value, so 1.005 at two
    // decimals gives "1.01".
    Digits d = value == 0.0f ? Digits{} : SevenDigits(value);
    // Round the digit string at the last shown decimal, halves away from zero.
    const int keep = d.scale + decimals;  // digits before the cut
    // The first digit lies at least one place beyond the cut, so the value rounds to zero.
    if (keep < 0) {
        d.digits.clear();
    } else if (static_cast<size_t>(keep) < d.digits.size()) {
        const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
        d.digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (d.digits[static_cast<size_t>(i)] == '9') {
                    d.digits[static_cast<size_t>(i)] = '0';
                } else {
                    ++d.digits[static_cast<size_t>(i)];
                    break;
                }
            }
            // The carry ran past the first digit: 9.96 at one decimal goes from "99" to "00" to
            // "100" with scale 2, shown as "10.0". With keep at 0 the loop is skipped and 0.6 at
            // no decimals becomes "1".
            if (i < 0) {
                d.digits.insert(d.digits.begin(), '1');
                ++d.scale;
            }
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Prevents "-0.00" when a small negative such as -0.004 rounds away.
    if (d.digits.empty()) d.negative = false;

    std::string out;
    if (d.negative) out.push_back('-');
    // Positions outside the digits read as zero; negative ones supply the zeros after the point,
    // as in 0.05.
    auto digitAt = [&](int i) { return i >= 0 && static_cast<size_t>(i) < d.digits.size() ? d.digits[i] : '0'; };
    if (d.scale <= 0) {
        out.push_back('0');
    } else {
        for (int i = 0; i < d.scale; ++i) out.push_back(digitAt(i));
    }
    if (decimals > 0) {
        out.push_back('.');
        for (int i = 0; i < decimals; ++i) out.push_back(digitAt(d.scale + i));
    }
    return out;
}

std::string IntegerText(long long value) { return std::to_string(value); }

}  // namespace Brindle::Translation::NumberText
