#pragma once
// Decoded sound: float samples, interleaved, at the clip's own sample rate. Clips are immutable once
// made and shared (std::shared_ptr<const AudioClip>) between the resource cache, audio sources and
// the mixer's voices, so a clip stays alive while any voice still plays it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

class AudioClip {
public:
    // samples.size() must be a multiple of channels; channels is 1 or 2; sampleRate > 0.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    size_t Frames() const { return frames_; }
    // Length in seconds.
    double Length() const { return static_cast<double>(frames_) / sampleRate_; }
    const std::vector<float>& Samples() const { return samples_; }

    // A sine tone with a short linear fade at both ends (tests and tools).
    static std::shared_ptr<const AudioClip> Tone(std::string name, double frequency, double seconds, float amplitude,
                                                 int sampleRate = 48000, int channels = 1);

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    size_t frames_;
    std::vector<float> samples_;
};

// How loud a stretch of samples is: root mean square and peak of the absolute value.
struct AudioLevel {
    float rms = 0;
    float peak = 0;
    // In decibels relative to full scale; -inf for silence.
    float RmsDb() const;
};
AudioLevel MeasureLevel(const float* samples, size_t count);
inline AudioLevel MeasureLevel(const std::vector<float>& samples) { return MeasureLevel(samples.data(), samples.size()); }

// Decibels and linear gain. Volumes at or below kSilentDb are silence (gain 0).
constexpr float kSilentDb = -80.0f;
float DbToGain(float db);
float GainToDb(float gain);

// Turns an encoded file into a clip. Installed into the resource store by the backend; the store
// reads the file through the file layer and calls it only with the bytes of a file whose extension
// names the type (no guessing from the content).
enum class AudioFileType { Wav, Ogg };
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;
    // The file's whole contents in, a clip out; null when they cannot be decoded. Called from
    // several threads at once when a scene's clips are decoded side by side.
    virtual std::shared_ptr<const AudioClip> Decode(const std::string& contents, AudioFileType type,
                                                    const std::string& name) = 0;
    // Why Decode would refuse these contents before decoding them, in words for a log line
    // ("8 channels", "its data chunk states ... bytes"); empty when its checks pass, though the
    // decoding itself may still fail. Cheap, and safe on any thread.
    virtual std::string Refusal(const std::string& /*contents*/, AudioFileType /*type*/) const { return {}; }
};

}  // namespace Platform
