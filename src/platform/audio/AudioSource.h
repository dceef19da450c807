#pragma once
// An audio source on a scene object: plays one clip at a time through the mixer installed in
// Services (nothing plays, silently, when none is installed).
//
// Scene-data fields ("type": "AudioSource"):
//   "clip"        resource path without extension ("Audio/Music/music_main"); loaded when the
//                 component is created; a missing clip writes an error line, except one whose
//                 file the host brings later (ResourceStore::ClipExpected): that one is loaded
//                 once it has come (and then plays, if playOnAwake and the source is enabled)
//   "playOnAwake" bool (default true): plays whenever the source becomes enabled and active
//   "loop"        bool (default false)
//   "volume"      0..1 (default 1)
//   "output"      mixer group: "Music", "SoundEffects" (default) or "Voices"
// Music is a looping source with output "Music" and playOnAwake.
//
// Becoming disabled or inactive, and destruction, stop the source. Playback runs on the audio
// device's clock, independent of the game-time scale.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/scene/Component.h"

namespace Platform {

class AudioSource : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Its clip's path, when it has one.
    void AppendClipsToPreload(std::vector<std::string>& paths) const override;

    // Sets the clip to play next; stops the one playing.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }

    // Starts the clip from its beginning (restarting it if it plays). Nothing without a clip.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Playback position in seconds (0 when not playing).
    double Time() const;

    bool Loop() const { return loop_; }
    void SetLoop(bool loop);
    float Volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to 0..1
    MixerGroup Output() const { return output_; }
    void SetOutput(MixerGroup group);
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    const AssetPath& ClipPath() const { return clipPath_; }

private:
    AudioMixer* Mixer() const;
    void LoadClip();
    // Loads a clip waited for once the host says files came; true when it is here now.
    bool ClipCame();

    AssetPath clipPath_;
    bool playOnAwake_ = true;
    bool loop_ = false;
    float volume_ = 1;
    MixerGroup output_ = MixerGroup::SoundEffects;

    std::shared_ptr<const AudioClip> clip_;
    bool waiting_ = false;    // for a clip the host brings later (LoadClip)
    unsigned arrivals_ = 0;   // ResourceStore::ClipArrivals() when it began to wait
    AudioMixer* playingOn_ = nullptr;  // the mixer that holds voice_
    VoiceId voice_ = 0;
};

}  // namespace Platform
