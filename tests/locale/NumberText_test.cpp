/*
 * Compares the text made from floats with exact strings, in the default form, which picks plain or
 * exponent notation itself, and in the fixed form, which takes a number of decimals.
 */
#include "locale/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Brindle::Translation::NumberText;

TEST(NumberText, DefaultTextHasSevenSignificantDigits) {
    // Plain notation holds up to 9999999 and down to 0.0001; beyond either end the exponent form
    // takes over, with a sign and at least two exponent digits. Negative zero loses its sign.
    const std::pair<float, const char*> cases[] = {
        {12.0f, "12"},
        {0.1f, "0.1"},
        {2.4f, "2.4"},
        {1.0f / 3.0f, "0.3333333"},
        {-2.5f, "-2.5"},
        {9999999.0f, "9999999"},
        {10000000.0f, "1E+07"},
        {12345678.0f, "1.234568E+07"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {1.5e-10f, "1.5E-10"},
        {std::numeric_limits<float>::max(), "3.402823E+38"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(DefaultText(value), text) << value;
}

// A negative count of decimals acts like zero, so 2.7 with -1 gives 3. A negative value that
// rounds to nothing drops its sign: -0.001 with two decimals gives 0.00.
TEST(NumberText, FixedTextRoundsTheSevenDigitsHalfAwayFromZero) {
    struct Case {
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        {2.5f, 0, "3"},       {-2.5f, 0, "-3"},     {0.5f, 0, "1"},        {0.05f, 0, "0"},
        {0.125f, 2, "0.13"},  {1234.5f, 2, "1234.50"}, {9.996f, 2, "10.00"}, {-0.001f, 2, "0.00"},
        {2.7f, -1, "3"},      {0.0f, 3, "0.000"},   {1e20f, 2, "100000000000000000000.00"},
        {1.0f / 3.0f, 9, "0.333333300"},  // digits past the seventh are zeros
        {0.0004f, 3, "0.000"},            {0.0005f, 3, "0.001"},
    };
    for (const Case& c : cases) EXPECT_EQ(FixedText(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

}  // namespace
