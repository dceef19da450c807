#pragma once
// The scene's audio service: sound effects by name, the music mixes, the two user volumes.
// Other components never call it; they raise events (GameEvent_PlaySoundClip,
// GameEvent_SpeakPrompt, GameEvent_MusicTransition, GameEvent_MusicVolumeChange,
// GameEvent_SoundVolumeChange).
// Initialized first of all by the scene's GameController, so it hears every start-up event.
//
// Music is not started here: the scene provides a looping AudioSource on the "Music" mixer group
// (the SoundManager template has one); this component only changes its mix and volume.
//
// Scene-data fields ("type": "SoundManager"):
//   "settings"         resource path of the settings asset (default "settings/UserSettings"),
//                      resolved through UserSettings::Shared, so it is the application's store
//   "SoundPool"        "@/path" of the object the one-shot sources are created under
//   "soundSourceBase"  "@/path:AudioSourceController" of the one-shot source template: an object
//                      with an AudioSource and an AudioSourceController; deactivated by Init
//   "muteSnapshot", "mainMusicSnapshot", "secondaryMusicSnapshot"
//                      names of the mixer's snapshots for Mute, Main and Secondary (defaults
//                      "Mute", "Main", "Secondary": the engine mixer's own)
// The mixer is not scene data: it is the one the audio device plays, installed in Services (code
// may point audioMixer at another).
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>

#include "core/AmbienceType.h"
#include "platform/base/AudioClip.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"

class GameEvent_PlaySoundClip;
class GameEvent_SpeakPrompt;
class GameEvent_MusicTransition;
class GameEvent_MusicVolumeChange;
class GameEvent_SoundVolumeChange;

namespace Platform {
class AudioMixer;
class SceneObject;
}  // namespace Platform

namespace Brindle::Game {

class UserSettings;
class AudioSourceController;

class SoundManager : public Platform::Component {
public:
    // The music mixes (core/AmbienceType.h; spelled so).
    using Enviroment = Brindle::Game::Enviroment;

    // Folder of the sound-effect clips in the resource store.
    static constexpr std::string_view SoundFXPAth = "Audio/Sound/";

    void Fields(Platform::FieldVisitor& v) override;

    // Called once on scene start by the GameController, before anything else is initialized. In
    // this order: a new empty clip pool; deactivates the one-shot template; registers the five
    // listeners; sets both mixer volumes from the settings store.
    void Init();
    // Removes the five listeners.
    void OnDestroy() override;

    // Listeners.
    void OnPlaySound(GameEvent_PlaySoundClip& e);
    // Stops the question being spoken, if any; then, for a key, plays "Audio/Voices/<key>" on a
    // copy of the one-shot template (the sound-and-voice volume, as every spoken name). The clip
    // is loaded anew each time, so a language changed meanwhile is heard. A key with no clip in
    // any language logs one line, once a scene; the dialog shows all the same.
    void OnSpeakPrompt(GameEvent_SpeakPrompt& e);
    // Fades the mixer to the mix's snapshot over e.time seconds of real time; Main for any value
    // but Mute and Secondary.
    void OnMusicTransition(GameEvent_MusicTransition& e);
    // Records the volume (whole decibels) in the settings store (in memory; saved with the store),
    // then sets the mixer parameter ("MusicVolume" / "SoundVolume") at once.
    void OnMusicVolumeChange(GameEvent_MusicVolumeChange& e);
    void OnSoundVolumeChange(GameEvent_SoundVolumeChange& e);

    // The mix most recently asked for, and over how many seconds.
    Enviroment CurrentEnviroment() const { return currentEnviroment_; }
    float CurrentTransitionTime() const { return currentTransitionTime_; }
    bool Initialized() const { return initialized_; }
    // The mixer in use: audioMixer when set, else the one installed in Services (may be null:
    // then nothing is mixed and nothing is logged).
    Platform::AudioMixer* Mixer() const;

    // Clips loaded so far, by name; lives as long as this manager (one scene).
    std::map<std::string, std::shared_ptr<const Platform::AudioClip>> _clipPool;
    // The shared settings store; resolved from the "settings" path by Init when not set in code.
    std::shared_ptr<UserSettings> settings;
    Platform::Ref<Platform::SceneObject> SoundPool;
    Platform::Ref<AudioSourceController> soundSourceBase;
    Platform::AudioMixer* audioMixer = nullptr;  // not owned
    std::string muteSnapshot = "Mute";
    std::string mainMusicSnapshot = "Main";
    std::string secondaryMusicSnapshot = "Secondary";

private:
    void InitSettings();
    // Plays the named effect on a fresh copy of the one-shot template under SoundPool, so the same
    // effect can overlap itself. Nothing for an empty name or a missing clip; without a template
    // an error line names the effect.
    void PlaySoundClip(const std::string& sound_name);
    // Starts the clip on a fresh copy of the one-shot template under SoundPool (soundSourceBase
    // must be set); the copy's controller, or null when the copy has none.
    AudioSourceController* PlayOnOneShot(std::shared_ptr<const Platform::AudioClip> clip);
    // The clip from the pool, else loaded from "Audio/Sound/<name>" and pooled. A missing clip
    // logs "SoundManager: Can't find audio clip -> Audio/Sound/<name>" and is not remembered, so
    // every later request loads and logs again. Null, silently, for an empty name.
    std::shared_ptr<const Platform::AudioClip> GetSoundClip(const std::string& sound_name);
    void SetMixerVolume(const char* parameter, int32_t db);

    Platform::AssetPath settingsPath_{"settings/UserSettings"};
    Platform::Ref<AudioSourceController> prompt_;  // the question being spoken
    std::set<std::string> missingPrompts_;         // keys already logged as having no clip
    bool initialized_ = false;
    Enviroment currentEnviroment_ = Mute;
    float currentTransitionTime_ = 0;
};

}  // namespace Brindle::Game
