#pragma once
// The audio mixer: playing voices routed to groups, group volumes from snapshots and from
// parameters set by name in decibels, and the software mix that the audio device pulls.
//
// Groups: Master, and under it Music, SoundEffects and Voices. A group's gain is the product of
// three stages, each in decibels: the current snapshot's volume for the group, the sum of the
// exposed parameters routed to it, and the same two stages of Master. A stage at or below
// kSilentDb (-80 dB) is silence.
//
// Exposed parameters (a fresh mixer has these two, both 0 dB):
//   "MusicVolume" -> Music
//   "SoundVolume" -> SoundEffects and Voices
//
// Snapshots: named per-group volumes. A fresh mixer has "Main" (all 0 dB, the start), "Secondary"
// (Music -8 dB) and "Mute" (Music silent). TransitionTo moves every group's snapshot volume from
// where it is now (even in the middle of another transition) to the target, linearly in decibels
// over the given seconds of real time: fades go on while the game-time scale is 0 (a dialog is
// open), as the sound itself does.
//
// Threads: everything is called on the main thread except Render, which the audio device calls
// on its own thread. Voices and the gains the mix uses are shared under one lock; Render never
// allocates. A voice holds its clip, so destroying the source or dropping the clip from a cache
// while the device plays it is safe. Gains move smoothly across one output buffer, so volume
// steps do not click; a stopped voice fades out over about 5 ms.
//
// Time: the mixer advances in frame step 5 through AudioMixerFrameSystem, which the first
// AudioSource, SetFloat or TransitionTo adds to the current Runtime; it advances the mixer
// installed in Services. A mixer that is not installed is advanced by calling Advance directly.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/AudioClip.h"
#include "platform/scene/Runtime.h"

namespace Platform {

enum class MixerGroup : int { Master = 0, Music = 1, SoundEffects = 2, Voices = 3 };
constexpr int kMixerGroupCount = 4;
const char* MixerGroupName(MixerGroup group);
std::optional<MixerGroup> ParseMixerGroup(std::string_view name);

struct MixerSnapshot {
    std::string name;
    std::array<float, kMixerGroupCount> volumeDb{};  // by MixerGroup; 0 dB = unchanged

    float& operator[](MixerGroup g) { return volumeDb[static_cast<int>(g)]; }
    float operator[](MixerGroup g) const { return volumeDb[static_cast<int>(g)]; }
};

// A playing sound. 0 is "no voice".
using VoiceId = uint64_t;

struct VoiceSettings {
    bool loop = false;
    float volume = 1;  // linear, clamped to 0..1
    MixerGroup group = MixerGroup::SoundEffects;
};

class AudioMixer {
public:
    static constexpr size_t kMaxVoices = 64;

    // Output format of Render: interleaved float frames of 1 or 2 channels.
    explicit AudioMixer(int sampleRate = 48000, int channels = 2);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }

    // ---- parameters ----
    // Sets an exposed parameter, in decibels. False (nothing changes) for an unknown name or a
    // value that is not a finite number. Takes effect at once.
    bool SetFloat(const std::string& name, float db);
    // The parameter's value as last set; nothing for an unknown name.
    std::optional<float> GetFloat(const std::string& name) const;
    // Adds (or reroutes) a parameter that attenuates the given groups.
    void ExposeParameter(const std::string& name, std::vector<MixerGroup> groups, float db = 0);

    // ---- snapshots ----
    // Adds a snapshot, replacing one of the same name. Volumes are clamped to kSilentDb..+20 dB.
    void AddSnapshot(MixerSnapshot snapshot);
    const MixerSnapshot* FindSnapshot(const std::string& name) const;
    // Starts moving to the snapshot over `seconds` of real time (0 or less: at once). False (no
    // change) for an unknown name.
    bool TransitionTo(const std::string& snapshotName, float seconds);
    void TransitionTo(const MixerSnapshot& snapshot, float seconds);
    // The snapshot most recently transitioned to ("Main" at start).
    const std::string& TargetSnapshot() const { return targetName_; }
    bool InTransition() const { return elapsed_ < duration_; }
    // The snapshot stage of a group now, in decibels.
    float SnapshotVolumeDb(MixerGroup group) const { return currentDb_[static_cast<int>(group)]; }
    // The group's linear gain now, all stages included (Master's too for the other groups).
    float GroupGain(MixerGroup group) const;

    // Moves transitions on by real seconds and publishes the new gains to the mix.
    void Advance(float realSeconds);

    // ---- voices ----
    // Starts the clip on a new voice; 0 (and a warning) when no clip or kMaxVoices are playing.
    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings);
    // Stops at once (a 5 ms fade in the mix); unknown or finished ids are ignored.
    void Stop(VoiceId id);
    // True until the voice ends (a looping voice never does) or is stopped.
    bool IsPlaying(VoiceId id) const;
    void SetVoiceVolume(VoiceId id, float volume);
    void SetVoiceLoop(VoiceId id, bool loop);
    void SetVoiceGroup(VoiceId id, MixerGroup group);
    // Playback position in seconds of the clip (0 for an unknown voice).
    double VoiceTime(VoiceId id) const;
    size_t PlayingVoiceCount() const;
    void StopAll();
    // The clips that Play started most recently, oldest first (at most kStartedHistory), whether or
    // not they still play: what automation scripts check a voice against, whatever the audio
    // device's clock has done since. Main thread; keeping them allocates nothing.
    static constexpr size_t kStartedHistory = 32;
    std::vector<std::shared_ptr<const AudioClip>> RecentlyStarted() const;

    // ---- output (audio thread, or a test pulling frames directly) ----
    // Writes `frames` interleaved frames: the sum of the playing voices times their gains,
    // clamped to -1..1. Voices that reach their end are finished here.
    void Render(float* out, size_t frames);
    // Keeps a copy of everything Render writes from now on, up to maxFrames frames.
    void StartRecording(size_t maxFrames);
    // The recorded interleaved samples; recording stops.
    std::vector<float> StopRecording();
    // Frames recorded so far.
    size_t RecordedFrames() const;

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // in clip frames
        VoiceSettings settings;
        float appliedGain = -1;  // gain at the end of the last buffer; -1 before the first
        bool stopping = false;
        int fadeLeft = 0;  // frames of the stop fade still to play
    };
    Voice* FindVoice(VoiceId id);
    const Voice* FindVoice(VoiceId id) const;
    float TargetGain(MixerGroup group) const;  // main-thread state
    void PublishGains();                       // copies target gains to the mix (takes the lock)
    void AttachToFrame();
    bool MixVoice(Voice& v, float* out, size_t frames, float groupGain);

    std::array<std::shared_ptr<const AudioClip>, kStartedHistory> started_;
    size_t startedCount_ = 0;
    int sampleRate_;
    int channels_;

    // Main-thread state.
    struct Parameter {
        std::vector<MixerGroup> groups;
        float db = 0;
    };
    std::map<std::string, Parameter> parameters_;
    std::map<std::string, MixerSnapshot> snapshots_;
    std::string targetName_ = "Main";
    std::array<float, kMixerGroupCount> currentDb_{};
    std::array<float, kMixerGroupCount> fromDb_{};
    std::array<float, kMixerGroupCount> toDb_{};
    float elapsed_ = 0;
    float duration_ = 0;
    VoiceId nextId_ = 1;

    // Shared with the audio thread, under mutex_.
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::array<float, kMixerGroupCount> mixGains_{};  // Master already folded into the others
    std::vector<float> recording_;
    size_t recordingLimit_ = 0;  // in samples
    bool recordingOn_ = false;
};

// Advances the mixer installed in Services in frame step 5, by the frame's real delta.
class AudioMixerFrameSystem : public FrameSystem {
public:
    void Advance(float gameDelta, float realDelta) override;
};

}  // namespace Platform
