#pragma once
// The music mixes the sound manager fades between, named by GameEvent_MusicTransition. Also known
// as SoundManager::Enviroment; the enumerators live in Brindle::Game.
#include <cstdint>

namespace Brindle::Game {

// The music mixes (spelled so).
enum Enviroment : int32_t { Mute = 0, Main = 1, Secondary = 2 };

}  // namespace Brindle::Game
