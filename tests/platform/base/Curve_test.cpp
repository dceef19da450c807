/*
 * Pins how curves interpolate between keys and how gradients blend colour and alpha, mostly
 * through tables that pair a time with the expected result and a text printed on failure. Curves
 * and gradients follow the same conventions: a time outside the keys holds the nearest end value,
 * and where keys share a time the later one wins. Each test builds its own objects and needs
 * nothing from another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/base/Curve.h"

using namespace Platform;

namespace {
// NaN compares false with every number, so a key search made of comparisons needs a defined answer
// for it: here, the value at the start.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct CurveCase {
    const char* what;
    Curve curve;
    float time;
    float expected;
};
}  // namespace

TEST(Curve, EvaluatesKeysSegmentsAndEnds) {
    // Keys 0 -> 10 over one second with straight-line tangents, then a flat hold to 2 s.
    Curve ramp({{0, 0, 10, 10}, {1, 10, 10, 0}, {2, 10, 0, 0}});
    // Two keys at time 1 make a jump. The segment between them has no length, so its span cannot
    // be divided by; the value is still 0 at 0.999 and 5 at exactly 1.
    Curve step({{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}});
    // A key is time, value, incoming tangent, outgoing tangent. Ease in-out at 0.1 is 3 * 0.01 - 2
    // * 0.001 = 0.028. Ease-out from 10 to 20 over times 2 to 4 is halfway at time 3, giving 10 +
    // 10 * 0.75 = 17.5.
    const CurveCase cases[] = {
        {"empty curve", Curve(), 0.5f, 0},
        {"empty curve, NaN", Curve(), kNaN, 0},
        {"single key before", Curve({{1, 7, 3, 3}}), -5, 7},
        {"single key at", Curve({{1, 7, 3, 3}}), 1, 7},
        {"single key after", Curve({{1, 7, 3, 3}}), 50, 7},
        {"before the first key", ramp, -1, 0},
        {"at the first key", ramp, 0, 0},
        {"inside, straight tangents", ramp, 0.25f, 2.5f},
        {"at an inner key", ramp, 1, 10},
        {"flat hold", ramp, 1.5f, 10},
        {"after the last key", ramp, 3, 10},
        {"+infinity", ramp, kInf, 10},
        {"-infinity", ramp, -kInf, 0},
        {"NaN gives the first value", ramp, kNaN, 0},
        {"step: just before", step, 0.999f, 0},
        {"step: equal times, the later key wins", step, 1, 5},
        {"step: after", step, 1.5f, 5},
        {"equal times at the first key", Curve({{0, 1, 0, 0}, {0, 4, 0, 0}, {1, 4, 0, 0}}), 0, 4},
        {"equal times at the last key", Curve({{0, 0, 0, 0}, {1, 2, 0, 0}, {1, 3, 0, 0}}), 1, 3},
        {"linear helper", Curve::Linear(0, 0, 2, 4), 0.5f, 1},
        {"linear helper, zero span", Curve::Linear(1, 3, 1, 8), 1, 8},
        {"ease in-out is symmetric", Curve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease in-out is flat near the start", Curve::EaseInOut(0, 0, 1, 1), 0.1f, 0.028f},
        {"ease-out: 2s - s^2", Curve::EaseOut(0, 0, 1, 1), 0.5f, 0.75f},
        {"ease-out over another span", Curve::EaseOut(2, 10, 4, 20), 3, 17.5f},
        {"ease-in: s^2", Curve::EaseIn(0, 0, 1, 1), 0.5f, 0.25f},
        {"constant", Curve::Constant(0, 1, 3), 0.5f, 3},
        // Hermite with steep tangents overshoots between equal values: h10 * 4 - h11 * 4 at 0.5.
        {"tangents shape the segment", Curve({{0, 0, 0, 4}, {1, 0, -4, 0}}), 0.5f, 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-4) << c.what;
}

TEST(Curve, KeepsKeysSortedWhateverTheOrderTheyArriveIn) {
    Curve c({{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}});
    ASSERT_EQ(c.Length(), 3u);
    EXPECT_EQ(c.Keys()[0].time, 0);
    EXPECT_EQ(c.Keys()[2].time, 2);
    EXPECT_EQ(c.EndTime(), 2);
    // This key becomes the second and moves the old key at time 1 to index 2; the next key added
    // then lands at index 3.
    c.AddKey({0.5f, 99, 0, 0});
    c.AddKey({1, 11, 0, 0});  // after the existing key at the same time
    ASSERT_EQ(c.Length(), 5u);
    EXPECT_EQ(c.Keys()[1].value, 99);
    EXPECT_EQ(c.Keys()[2].value, 10);
    EXPECT_EQ(c.Keys()[3].value, 11);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 11);
    EXPECT_EQ(Curve().EndTime(), 0);
}

TEST(Curve, EaseOutArrivesFlatAndEaseInLeavesFlat) {
    Curve out = Curve::EaseOut(0, 0, 1, 1);
    Curve in = Curve::EaseIn(0, 0, 1, 1);
    const float e = 1e-3f;
    // Slopes are measured over a step of e = 0.001. For 2s - s^2 the last step works out at e and
    // the first at 2 - e, both inside the 0.01 tolerance.
    EXPECT_NEAR((out.Evaluate(1) - out.Evaluate(1 - e)) / e, 0, 0.01);
    EXPECT_NEAR((out.Evaluate(e) - out.Evaluate(0)) / e, 2, 0.01);
    EXPECT_NEAR((in.Evaluate(e) - in.Evaluate(0)) / e, 0, 0.01);
    EXPECT_NEAR((in.Evaluate(1) - in.Evaluate(1 - e)) / e, 2, 0.01);
    // Monotonic, never passing the target.
    float last = -1;
    // Starting from -1 lets the first sample, 0, pass; equal neighbours are accepted, a fall is
    // not.
    for (int i = 0; i <= 100; ++i) {
        float v = out.Evaluate(i / 100.0f);
        EXPECT_GE(v, last);
        EXPECT_LE(v, 1.0f);
        last = v;
    }
}

namespace {
struct GradientCase {
    const char* what;
    float time;
    Color expected;
};
void ExpectColor(Color got, Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-4) << what;
    EXPECT_NEAR(got.g, want.g, 1e-4) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4) << what;
    EXPECT_NEAR(got.a, want.a, 1e-4) << what;
}
}  // namespace

TEST(Gradient, BlendsColourAndAlphaKeysEachOnTheirOwn) {
    Gradient g({{0.2f, Color(1, 0, 0)}, {0.6f, Color(0, 0, 1)}, {1, Color(0, 1, 0)}},
               {{0, 1}, {0.5f, 0}});
    // At 0.4 the colour is halfway from red at 0.2 to blue at 0.6, while alpha, on its own keys
    // from 0 to 0.5, is 1 - 0.4 / 0.5 = 0.2.
    const GradientCase cases[] = {
        {"before the first colour key", 0, Color(1, 0, 0, 1)},
        {"at the first colour key", 0.2f, Color(1, 0, 0, 0.6f)},
        {"between colour keys, alpha halfway down", 0.4f, Color(0.5f, 0, 0.5f, 0.2f)},
        {"alpha past its last key", 0.8f, Color(0, 0.5f, 0.5f, 0)},
        {"after the end", 2, Color(0, 1, 0, 0)},
        {"before the start", -1, Color(1, 0, 0, 1)},
        {"NaN reads as time 0", kNaN, Color(1, 0, 0, 1)},
    };
    for (const auto& c : cases) ExpectColor(g.Evaluate(c.time), c.expected, c.what);
}

// An empty list falls back on its own: no colour keys give white and no alpha keys give 1,
// whatever the other list holds.
TEST(Gradient, EdgeCasesOfKeyLists) {
    ExpectColor(Gradient().Evaluate(0.3f), Color::White(), "no keys: opaque white");
    ExpectColor(Gradient({{0.5f, Color(0.2f, 0.4f, 0.6f)}}, {}).Evaluate(0.9f), Color(0.2f, 0.4f, 0.6f, 1),
                "one colour key, no alpha keys");
    ExpectColor(Gradient({}, {{0.5f, 0.25f}}).Evaluate(0), Color(1, 1, 1, 0.25f), "alpha keys only");
    Gradient hard({{0, Color(1, 0, 0)}, {0.5f, Color(1, 0, 0)}, {0.5f, Color(0, 0, 1)}, {1, Color(0, 0, 1)}}, {});
    ExpectColor(hard.Evaluate(0.49f), Color(1, 0, 0), "hard edge: before");
    ExpectColor(hard.Evaluate(0.5f), Color(0, 0, 1), "hard edge: equal times, the later key wins");
    // Keys given out of order are sorted.
    Gradient shuffled({{1, Color(0, 0, 1)}, {0, Color(1, 0, 0)}}, {{1, 0}, {0, 1}});
    ExpectColor(shuffled.Evaluate(0.25f), Color(0.75f, 0, 0.25f, 0.75f), "sorted keys");
}
