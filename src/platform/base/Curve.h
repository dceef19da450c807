#pragma once
// Keyframed curves and colour gradients, evaluated at a time. Authored in scene data.
#include <vector>

#include "platform/base/Math.h"

namespace Platform {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
};

// Cubic Hermite between keys; constant (the first or last value) beyond the ends. An empty
// curve evaluates to 0, a NaN time gives the first value. Keys are kept sorted by time; of keys
// with equal times the later one wins from that time on (a step).
class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys);
    static Curve Linear(float t0, float v0, float t1, float v1);
    static Curve EaseInOut(float t0, float v0, float t1, float v1);
    // Quadratic ease-out (fast start, flat arrival) and ease-in (flat start) between two keys.
    static Curve EaseOut(float t0, float v0, float t1, float v1);
    static Curve EaseIn(float t0, float v0, float t1, float v1);
    static Curve Constant(float t0, float t1, float v);

    float Evaluate(float time) const;
    void AddKey(Keyframe k);
    const std::vector<Keyframe>& Keys() const { return keys_; }
    size_t Length() const { return keys_.size(); }
    // The time of the last key (0 when empty).
    float EndTime() const { return keys_.empty() ? 0 : keys_.back().time; }
    bool operator==(const Curve&) const = default;

private:
    std::vector<Keyframe> keys_;
};
inline bool operator==(const Keyframe& a, const Keyframe& b) {
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent && a.outTangent == b.outTangent;
}

struct GradientColorKey {
    float time = 0;
    Color color;
    bool operator==(const GradientColorKey&) const = default;
};
struct GradientAlphaKey {
    float time = 0;
    float alpha = 1;
    bool operator==(const GradientAlphaKey&) const = default;
};

// Colour and alpha keys blended linearly, each list on its own; constant beyond the ends. With no
// colour keys the colour is white, with no alpha keys the alpha is 1.
class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    Color Evaluate(float time) const;
    const std::vector<GradientColorKey>& ColorKeys() const { return colors_; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphas_; }
    bool operator==(const Gradient&) const = default;

private:
    std::vector<GradientColorKey> colors_;
    std::vector<GradientAlphaKey> alphas_;
};

}  // namespace Platform
