#include "core/SceneLoader.h"

#include "platform/ComponentRegistry.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::SceneLoader, "SceneLoader")

namespace Brindle::Game {

const char* SceneLoader::SceneName(SceneType scene) {
    switch (scene) {
        case SCENE_MAIN: return "SCENE_MAIN";
        case SCENE_ANIMALS: return "SCENE_ANIMALS";
        case SCENE_COLORS: return "SCENE_COLORS";
        case SCENE_NUMBERS: return "SCENE_NUMBERS";
    }
    return "SCENE_MAIN";
}

}  // namespace Brindle::Game
