/*
 * Builds clips from interleaved samples, synthesizes sine tones, and measures and converts
 * loudness. Tone ends in the same constructor as decoded data, so both get the same frame count
 * and trimming. The level functions keep no state.
 */
#include "platform/base/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>

namespace Platform {

// frames_ is declared before samples_, so it is computed while the argument still holds its data;
// swapping the two members would count a moved-from vector.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      frames_(channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0),
      samples_(std::move(samples)) {
    assert(sampleRate > 0 && (channels == 1 || channels == 2));
    // Drops a trailing partial frame: 7 stereo samples give 3 frames and keep 6.
    samples_.resize(frames_ * static_cast<size_t>(channels_));
}

std::shared_ptr<const AudioClip> AudioClip::Tone(std::string name, double frequency, double seconds, float amplitude,
                                                 int sampleRate, int channels) {
    size_t frames = static_cast<size_t>(std::max(0.0, seconds) * sampleRate);
    // At 48000 Hz this is 240 frames; the frames / 2 cap keeps the two ramps of a very short tone
    // from overlapping.
    size_t fade = std::min(frames / 2, static_cast<size_t>(sampleRate / 200));  // 5 ms
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        float env = 1;
        if (fade > 0 && i < fade) env = static_cast<float>(i) / fade;
        if (fade > 0 && frames - 1 - i < fade) env = std::min(env, static_cast<float>(frames - 1 - i) / fade);
        float s = amplitude * env *
                  static_cast<float>(std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate));
        for (int c = 0; c < channels; ++c) samples[i * channels + c] = s;
    }
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
}

float AudioLevel::RmsDb() const {
    return rms > 0 ? 20.0f * std::log10(rms) : -std::numeric_limits<float>::infinity();
}

// Counts samples, not frames, so the channels of a stereo clip are pooled into one level.
AudioLevel MeasureLevel(const float* samples, size_t count) {
    AudioLevel level;
    if (count == 0) return level;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        double s = samples[i];
        sum += s * s;
        level.peak = std::max(level.peak, static_cast<float>(std::fabs(s)));
    }
    level.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
    return level;
}

float DbToGain(float db) {
    if (!(db > kSilentDb)) return 0.0f;  // NaN is silence too
    return std::pow(10.0f, db / 20.0f);
}

float GainToDb(float gain) {
    if (!(gain > 0)) return kSilentDb;
    return std::max(kSilentDb, 20.0f * std::log10(gain));
}

}  // namespace Platform
