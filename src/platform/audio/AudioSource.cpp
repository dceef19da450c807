#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"

BRINDLE_COMPONENT_NAMED(Platform::AudioSource, "AudioSource")

namespace Platform {

void AudioSource::Fields(FieldVisitor& v) {
    v("clip", clipPath_);
    v("playOnAwake", playOnAwake_);
    v("loop", loop_);
    v("volume", volume_);
    // The group travels as its name; an unknown name keeps the current group.
    std::string output = MixerGroupName(output_);
    v("output", output);
    if (auto g = ParseMixerGroup(output); g && *g != MixerGroup::Master) output_ = *g;
    volume_ = std::isfinite(volume_) ? std::clamp(volume_, 0.0f, 1.0f) : 1.0f;
}

void AudioSource::OnCreate() {
    if (clip_ || clipPath_.empty()) return;
    LoadClip();
}

void AudioSource::LoadClip() {
    ResourceStore* store = Services::Get().resources;
    waiting_ = false;
    if (store) clip_ = store->LoadAudioClip(clipPath_.path);
    if (clip_) {
        Debug::Loaded("missing-clip:" + clipPath_.path);
        return;
    }
    // A file the host has not brought yet is waited for: loaded at the first frame or play after
    // it has come.
    if (store && ResourceStore::ClipExpected(clipPath_.path)) {
        waiting_ = true;
        arrivals_ = ResourceStore::ClipArrivals();
        return;
    }
    // A file that exists but was refused has its line already, with the reason.
    if (!(store && store->ClipRefused(clipPath_.path)))
        Debug::Refuse("missing-clip:" + clipPath_.path, LogLevel::Error,
                      "AudioSource: Can't find audio clip -> " + clipPath_.path);
}

bool AudioSource::ClipCame() {
    if (!waiting_ || ResourceStore::ClipArrivals() == arrivals_) return false;
    LoadClip();
    return clip_ != nullptr;
}

void AudioSource::AppendClipsToPreload(std::vector<std::string>& paths) const {
    if (!clipPath_.empty()) paths.push_back(clipPath_.path);
}

void AudioSource::OnEnable() {
    ClipCame();
    if (playOnAwake_ && clip_) Play();
}

// A clip that came while the source was enabled starts as it would have on becoming enabled.
void AudioSource::OnFrame() {
    if (ClipCame() && playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

AudioMixer* AudioSource::Mixer() const { return Services::Get().audio; }

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    Stop();
    clip_ = std::move(clip);
    waiting_ = false;
}

void AudioSource::Play() {
    ClipCame();
    Stop();
    AudioMixer* mixer = Mixer();
    if (!mixer || !clip_) return;
    voice_ = mixer->Play(clip_, VoiceSettings{loop_, volume_, output_});
    playingOn_ = voice_ ? mixer : nullptr;
}

void AudioSource::Stop() {
    // The mixer may have been replaced (tests swap services); only the one that holds the voice
    // is asked, and only while it is still the installed one.
    if (voice_ && playingOn_ && playingOn_ == Mixer()) playingOn_->Stop(voice_);
    voice_ = 0;
    playingOn_ = nullptr;
}

bool AudioSource::IsPlaying() const {
    return voice_ && playingOn_ && playingOn_ == Mixer() && playingOn_->IsPlaying(voice_);
}

double AudioSource::Time() const { return IsPlaying() ? playingOn_->VoiceTime(voice_) : 0.0; }

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (IsPlaying()) playingOn_->SetVoiceLoop(voice_, loop);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : volume_;
    if (IsPlaying()) playingOn_->SetVoiceVolume(voice_, volume_);
}

void AudioSource::SetOutput(MixerGroup group) {
    if (group == MixerGroup::Master) return;
    output_ = group;
    if (IsPlaying()) playingOn_->SetVoiceGroup(voice_, group);
}

}  // namespace Platform
