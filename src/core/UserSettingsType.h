#pragma once
#include <cstdint>

namespace Brindle::Game {

// The settings the game keeps between runs. Volumes are whole decibels.
enum class UserSettingsType : int32_t {
    None = 0,                 // no setting; never holds a value
    MusicVolume = 1,          // music volume, dB
    SoundAndVoiceVolume = 2,  // sound effects and voices, dB
    HasValorated = 3,         // 1 once the user accepted the review prompt, else 0
    SceneExecutions = 4,      // play-scene launches plus review prompts shown
};

}  // namespace Brindle::Game
