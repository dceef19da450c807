#pragma once
// The scene's audio service: sound effects by name, the music mixes, the two user volumes.
// Other components never call it; they raise events. Initialized first of all by the scene's
// GameController, so it hears every start-up event.
#include <cstdint>

#include "platform/Component.h"

class GameEvent_PlaySoundClip;
class GameEvent_MusicTransition;
class GameEvent_MusicVolumeChange;
class GameEvent_SoundVolumeChange;

namespace Brindle::Game {

class SoundManager : public Platform::Component {
public:
    // The music mixes (spelled so).
    enum Enviroment : int32_t { Mute = 0, Main = 1, Secondary = 2 };

    void Init();
    void OnDestroy() override;

    void OnPlaySound(GameEvent_PlaySoundClip& e);
    void OnMusicTransition(GameEvent_MusicTransition& e);
    void OnMusicVolumeChange(GameEvent_MusicVolumeChange& e);
    void OnSoundVolumeChange(GameEvent_SoundVolumeChange& e);

    // The mix most recently asked for, and over how many seconds.
    Enviroment CurrentEnviroment() const { return currentEnviroment_; }
    float CurrentTransitionTime() const { return currentTransitionTime_; }
    bool Initialized() const { return initialized_; }

private:
    bool initialized_ = false;
    Enviroment currentEnviroment_ = Mute;
    float currentTransitionTime_ = 0;
};

}  // namespace Brindle::Game
