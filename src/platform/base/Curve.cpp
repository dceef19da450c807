/*
 * Builds keyframed curves and gradients and samples them at a time. The constructors and AddKey
 * keep keys in time order, which both Evaluate methods depend on because they find the surrounding
 * pair by binary search. The curve factories differ only in the values and tangents of their two
 * keys. Gradient blends its colour and alpha lists separately, so their key times and counts may
 * differ.
 */
#include "platform/base/Curve.h"

#include <algorithm>
#include <cmath>

namespace Platform {

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // A stable sort leaves keys of equal time in the order given, which decides the one that wins.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // With equal times the slope is 0 instead of a division by zero, and the two keys form a step.
    float slope = (t1 != t0) ? (v1 - v0) / (t1 - t0) : 0;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}
Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) { return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}}); }
Curve Curve::EaseOut(float t0, float v0, float t1, float v1) {
    float slope = (t1 != t0) ? (v1 - v0) / (t1 - t0) : 0;
    // Leaving at twice the average slope and arriving flat reduces the cubic to 2s - s²: from (0,
    // 0) to (1, 1), time 0.5 gives 0.75.
    return Curve({{t0, v0, 0, 2 * slope}, {t1, v1, 0, 0}});
}
Curve Curve::EaseIn(float t0, float v0, float t1, float v1) {
    float slope = (t1 != t0) ? (v1 - v0) / (t1 - t0) : 0;
    // The mirrored tangents reduce the cubic to s², so the same keys give 0.25 at time 0.5.
    return Curve({{t0, v0, 0, 0}, {t1, v1, 2 * slope, 0}});
}
Curve Curve::Constant(float t0, float t1, float v) { return Curve({{t0, v, 0, 0}, {t1, v, 0, 0}}); }

void Curve::AddKey(Keyframe k) {
    // The upper bound places the new key after existing ones of the same time, so the newest wins.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const Keyframe& key) { return t < key.time; });
    keys_.insert(it, k);
}

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    // A NaN time compares false with every key and would fall off the end of the search.
    if (std::isnan(t) || t < keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The returns above leave front time <= t < back time, so this search finds neither the first
    // key nor the end, and both neighbours exist.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas)
    : colors_(std::move(colors)), alphas_(std::move(alphas)) {
    std::stable_sort(colors_.begin(), colors_.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphas_.begin(), alphas_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

// Of keys with equal times the later one holds from that time on, as in Curve.
template <class Key, class Get, class Mix>
static auto Blend(const std::vector<Key>& keys, float t, Get get, Mix mix) {
    // The list must not be empty; Gradient::Evaluate checks that before calling.
    if (t >= keys.back().time) return get(keys.back());
    // The first key later than t; none earlier means t is before the first key.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    if (it == keys.begin()) return get(keys.front());
    const Key& b = *it;
    const Key& a = *(it - 1);
    float span = b.time - a.time;
    float s = span > 0 ? (t - a.time) / span : 1;
    return mix(get(a), get(b), s);
}

Color Gradient::Evaluate(float t) const {
    // A NaN would pass both range checks in Blend and make it read past the last key.
    if (std::isnan(t)) t = 0;
    Color c = Color::White();
    if (!colors_.empty())
        c = Blend(colors_, t, [](const GradientColorKey& k) { return k.color; },
                  [](Color a, Color b, float s) { return Color::Lerp(a, b, s); });
    // This overwrites the alpha that came with the blended colour, so alpha in a colour key has no
    // effect.
    c.a = alphas_.empty() ? 1.0f
                          : Blend(alphas_, t, [](const GradientAlphaKey& k) { return k.alpha; },
                                  [](float a, float b, float s) { return Mathf::Lerp(a, b, s); });
    return c;
}

}  // namespace Platform
