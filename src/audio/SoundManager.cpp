#include "audio/SoundManager.h"

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/ComponentRegistry.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::SoundManager, "SoundManager")

namespace Brindle::Game {

void SoundManager::Init() {
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(this, &SoundManager::OnPlaySound));
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_MusicTransition>::Bind(this, &SoundManager::OnMusicTransition));
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_MusicVolumeChange>::Bind(this, &SoundManager::OnMusicVolumeChange));
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_SoundVolumeChange>::Bind(this, &SoundManager::OnSoundVolumeChange));
    initialized_ = true;
}

void SoundManager::OnDestroy() {
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(this, &SoundManager::OnPlaySound));
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_MusicTransition>::Bind(this, &SoundManager::OnMusicTransition));
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_MusicVolumeChange>::Bind(this, &SoundManager::OnMusicVolumeChange));
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_SoundVolumeChange>::Bind(this, &SoundManager::OnSoundVolumeChange));
}

void SoundManager::OnPlaySound(GameEvent_PlaySoundClip&) {}

void SoundManager::OnMusicTransition(GameEvent_MusicTransition& e) {
    currentEnviroment_ = e.enviroment;
    currentTransitionTime_ = e.time;
}

void SoundManager::OnMusicVolumeChange(GameEvent_MusicVolumeChange&) {}
void SoundManager::OnSoundVolumeChange(GameEvent_SoundVolumeChange&) {}

}  // namespace Brindle::Game
