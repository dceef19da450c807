/*
 * Turns sound events into mixer changes and one-shot playback. Init resolves the settings store,
 * applies its volumes and registers the listeners that OnDestroy takes away again; it works from
 * the scene-data fields, so those must be read first. Effects go through the clip pool and spoken
 * questions load their clip directly, but both end in PlayOnOneShot, which copies the template.
 * Volume events reach both the store and the mixer, while music events only choose a snapshot for
 * the mixer to fade to.
 */
#include "audio/SoundManager.h"

#include "audio/AudioSourceController.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "core/UserSettings.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/system/ResourceStore.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Services.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::SoundManager, "SoundManager")

namespace Brindle::Game {

using Platform::Debug::LogError;

void SoundManager::Fields(Platform::FieldVisitor& v) {
    v("settings", settingsPath_);
    v("SoundPool", SoundPool);
    v("soundSourceBase", soundSourceBase);
    v("muteSnapshot", muteSnapshot);
    v("mainMusicSnapshot", mainMusicSnapshot);
    v("secondaryMusicSnapshot", secondaryMusicSnapshot);
}

// Looked up at every use and not kept, so an audioMixer assigned after Init takes effect from the
// next volume or music event.
Platform::AudioMixer* SoundManager::Mixer() const { return audioMixer ? audioMixer : Platform::Services::Get().audio; }

void SoundManager::Init() {
    _clipPool = {};
    // A scene without the one-shot template hears about it when an effect is first asked for.
    if (soundSourceBase) soundSourceBase->Owner()->SetActive(false);
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(this, &SoundManager::OnPlaySound));
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_SpeakPrompt>::Bind(this, &SoundManager::OnSpeakPrompt));
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_MusicTransition>::Bind(this, &SoundManager::OnMusicTransition));
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_MusicVolumeChange>::Bind(this, &SoundManager::OnMusicVolumeChange));
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_SoundVolumeChange>::Bind(this, &SoundManager::OnSoundVolumeChange));
    // A store already set in code wins over the path. With neither, settings stays null:
    // InitSettings logs it, and later volume events still reach the mixer.
    if (!settings && !settingsPath_.empty()) settings = UserSettings::Shared(settingsPath_.path);
    InitSettings();
    initialized_ = true;
}

// Binds each delegate anew with the same object and method as Init did, so the two lists must
// match: a listener added there needs its removal here.
void SoundManager::OnDestroy() {
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(this, &SoundManager::OnPlaySound));
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_SpeakPrompt>::Bind(this, &SoundManager::OnSpeakPrompt));
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_MusicTransition>::Bind(this, &SoundManager::OnMusicTransition));
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_MusicVolumeChange>::Bind(this, &SoundManager::OnMusicVolumeChange));
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_SoundVolumeChange>::Bind(this, &SoundManager::OnSoundVolumeChange));
}

void SoundManager::InitSettings() {
    if (!settings) {
        LogError("SoundManager: no settings store; the mixer volumes are left as they are");
        return;
    }
    SetMixerVolume("MusicVolume", settings->GetValue(UserSettingsType::MusicVolume));
    SetMixerVolume("SoundVolume", settings->GetValue(UserSettingsType::SoundAndVoiceVolume));
}

void SoundManager::SetMixerVolume(const char* parameter, int32_t db) {
    if (Platform::AudioMixer* mixer = Mixer()) mixer->SetFloat(parameter, static_cast<float>(db));
}

void SoundManager::OnPlaySound(GameEvent_PlaySoundClip& e) { PlaySoundClip(e.soundName); }

// Stopping comes before the key is looked at, so an empty key simply silences the current
// question. Only the source is stopped; its object still waits out its own cWaitAndDestroy: a
// 4-second question cut off after 1 second is silent but stays for the other 3.
void SoundManager::OnSpeakPrompt(GameEvent_SpeakPrompt& e) {
    if (AudioSourceController* speaking = prompt_.Get()) {
        if (Platform::AudioSource* source = speaking->source.Get()) source->Stop();
        prompt_ = nullptr;
    }
    if (e.key.empty()) return;
    const std::string path = std::string(Platform::ResourceStore::kVoicesFolder) + e.key;
    const Platform::ResourceStore* store = Platform::Services::Get().resources;
    std::shared_ptr<const Platform::AudioClip> clip = store ? store->LoadAudioClip(path) : nullptr;
    if (!clip) {
        // The insert reports true only for a key not yet in the set, which limits the line to the
        // first failure.
        if (missingPrompts_.insert(e.key).second)
            LogError("SoundManager: no spoken question at " + path + "; the dialog is shown without it");
        return;
    }
    if (!soundSourceBase) {
        LogError("SoundManager: soundSourceBase is not set; the question \"" + e.key + "\" is not spoken");
        return;
    }
    if (AudioSourceController* controller = PlayOnOneShot(std::move(clip))) prompt_ = controller;
}

// The request is recorded before the mixer is tried, so CurrentEnviroment and
// CurrentTransitionTime tell what was asked for even when there is no mixer or it lacks the
// snapshot.
void SoundManager::OnMusicTransition(GameEvent_MusicTransition& e) {
    currentEnviroment_ = e.enviroment;
    currentTransitionTime_ = e.time;
    const std::string& snapshot = e.enviroment == Secondary ? secondaryMusicSnapshot
                                  : e.enviroment == Mute    ? muteSnapshot
                                                            : mainMusicSnapshot;
    Platform::AudioMixer* mixer = Mixer();
    if (mixer && !mixer->TransitionTo(snapshot, e.time))
        LogError("SoundManager: the mixer has no snapshot \"" + snapshot + "\"");
}

// Store and mixer are served independently: without a store the volume still changes but is not
// recorded, and without a mixer it is only recorded.
void SoundManager::OnMusicVolumeChange(GameEvent_MusicVolumeChange& e) {
    if (settings) settings->SetValue(UserSettingsType::MusicVolume, e.volume);
    SetMixerVolume("MusicVolume", e.volume);
}

void SoundManager::OnSoundVolumeChange(GameEvent_SoundVolumeChange& e) {
    if (settings) settings->SetValue(UserSettingsType::SoundAndVoiceVolume, e.volume);
    SetMixerVolume("SoundVolume", e.volume);
}

// For "click" the first request loads "Audio/Sound/click" and pools it under "click"; the next
// finds it there and skips the store. Only loaded clips are pooled, so a name that failed is tried
// again on each request.
std::shared_ptr<const Platform::AudioClip> SoundManager::GetSoundClip(const std::string& sound_name) {
    if (sound_name.empty()) return nullptr;
    if (auto it = _clipPool.find(sound_name); it != _clipPool.end()) return it->second;
    const std::string path = std::string(SoundFXPAth) + sound_name;
    const Platform::ResourceStore* store = Platform::Services::Get().resources;
    std::shared_ptr<const Platform::AudioClip> clip = store ? store->LoadAudioClip(path) : nullptr;
    if (clip) {
        _clipPool.emplace(sound_name, clip);
        Platform::Debug::Loaded("missing-clip:" + path);
    } else if (!store || !store->ClipRefused(path)) {
        // Once for the path, not at every press; a file that exists but was refused has its line
        // already, with the reason.
        Platform::Debug::Refuse("missing-clip:" + path, Platform::LogLevel::Error,
                                "SoundManager: Can't find audio clip -> " + path);
    }
    return clip;
}

// Ends quietly on a null clip because GetSoundClip has already dealt with the reporting. The
// template is checked second, so a clip is pooled even when it cannot be played.
void SoundManager::PlaySoundClip(const std::string& sound_name) {
    std::shared_ptr<const Platform::AudioClip> clip = GetSoundClip(sound_name);
    if (!clip) return;
    if (!soundSourceBase) {
        LogError("SoundManager: soundSourceBase is not set; \"" + sound_name + "\" is not played");
        return;
    }
    PlayOnOneShot(std::move(clip));
}

// Callers check soundSourceBase first, as it is dereferenced here untested. The copy starts out
// deactivated like its template until the controller's Init wakes it.
AudioSourceController* SoundManager::PlayOnOneShot(std::shared_ptr<const Platform::AudioClip> clip) {
    Platform::SceneObject* copy = Platform::Runtime::Current()->Instantiate(*soundSourceBase->Owner(), SoundPool.Get());
    auto* controller = copy ? copy->GetComponent<AudioSourceController>() : nullptr;
    if (controller) controller->Init(std::move(clip));
    return controller;
}

}  // namespace Brindle::Game
