/*
 * Checks interpolation and rotation, the ranges of random numbers and the parsing of hex colours
 * against worked values. Angles are in degrees, and rotation results are compared with a tolerance
 * because they are rounded on the way. The random checks draw enough samples to tell a wrong range
 * or a skew from chance.
 */
#include <gtest/gtest.h>

#include "platform/base/Math.h"
#include "platform/base/Random.h"

using namespace Platform;

TEST(Quaternion, LerpClampsItsParameterAndStaysUnit) {
    Quaternion a = Quaternion::Identity();
    Quaternion b = Quaternion::Euler(0, 0, 90);
    struct Case {
        float t;
        float expectedZ;
    } cases[] = {{-1, 0}, {0, 0}, {0.5f, 45}, {1, 90}, {2, 90}};
    for (auto c : cases) {
        Quaternion q = Quaternion::Lerp(a, b, c.t);
        EXPECT_NEAR(q.EulerAngles().z, c.expectedZ, 1e-3) << "t=" << c.t;
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5);
    }
}

TEST(Quaternion, LerpTakesTheShorterArc) {
    Quaternion a = Quaternion::Euler(0, 0, 10);
    // 10 and 350 degrees lie 20 apart through 0, so halfway is 0; blending the long way round
    // would give 180.
    Quaternion b = Quaternion::Euler(0, 0, 350);
    Quaternion mid = Quaternion::Lerp(a, b, 0.5f);
    EXPECT_NEAR(mid.EulerAngles().z, 0, 1e-3);
}

TEST(Quaternion, RotatesVectorsAboutTheViewAxis) {
    Vector3 v = Quaternion::Euler(0, 0, 90) * Vector3::Right();
    EXPECT_NEAR(v.x, 0, 1e-5);
    EXPECT_NEAR(v.y, 1, 1e-5);
}

TEST(Vector3, LerpClampsItsParameter) {
    Vector3 a{0, 0, 0}, b{10, -10, 4};
    EXPECT_EQ(Vector3::Lerp(a, b, -0.5f), a);
    EXPECT_EQ(Vector3::Lerp(a, b, 1.5f), b);
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(5, -5, 2));
}

TEST(Random, FloatRangeIncludesBothEndsAndIntRangeExcludesTheTop) {
    Random::InitState(42);
    EXPECT_EQ(RandomStream::ToUnit(0), 0.0f);
    EXPECT_EQ(RandomStream::ToUnit(0xFFFFFFFFu), 1.0f) << "both ends of [0, 1] are reachable";
    RandomStream s(7);
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        float v = s.Range(-2.0f, 2.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 2.0f);
        sum += v;
    }
    // The mean of 100000 even draws has a standard deviation near 0.004, so 0.03 leaves room for
    // chance but still shows a skew.
    EXPECT_NEAR(sum / 100000, 0.0, 0.03);
    int counts[3] = {};
    for (int i = 0; i < 30000; ++i) {
        int v = Random::Range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5);
        // The asserts above leave the test on a value outside 2 to 4, so this index stays within 0
        // to 2.
        counts[v - 2]++;
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 600);
    EXPECT_EQ(Random::Range(3, 3), 3);
}

TEST(Color, HexTextIsSixOrEightDigitsAfterAHashAndNothingElse) {
    struct Case {
        const char* text;
        bool accepted;
        Color expected;  // for accepted texts
    };
    const Case cases[] = {
        {"#FF8000", true, {1, 128 / 255.0f, 0, 1}},
        {"#ff800040", true, {1, 128 / 255.0f, 0, 64 / 255.0f}},
        {"#aBcDeF", true, Color::FromRGB(0xABCDEF)},
        {"#00000000", true, {0, 0, 0, 0}},
        {"", false, {}},
        {"#", false, {}},
        {"FF8000", false, {}},
        {"#FF800", false, {}},
        {"#FF80000", false, {}},
        {"#FF8000000", false, {}},
        {"#GG8000", false, {}},
        {"#-F8000", false, {}},
        {"#+F8000", false, {}},
        {"# F8000", false, {}},
        {"#0xFF80", false, {}},
        {" #FF8000", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled with values that no accepted case expects, so a refused text that still writes to
        // the output, even zeros, is noticed.
        Color out{0.25f, 0.5f, 0.75f, 0.125f};
        EXPECT_EQ(ParseHexColor(c.text, out), c.accepted);
        EXPECT_EQ(out, c.accepted ? c.expected : Color(0.25f, 0.5f, 0.75f, 0.125f));
    }
}
