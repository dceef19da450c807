#pragma once
// Switches scenes through the loading scene. The target of the switch in progress is static, so it
// outlives the scene in which it was set.
#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace Brindle::Game {

class SceneLoader : public Platform::Component {
public:
    // The name of each value is also the name of its scene.
    enum SceneType : int32_t { SCENE_MAIN = 0, SCENE_ANIMALS = 1, SCENE_COLORS = 2, SCENE_NUMBERS = 3 };

    static const char* SceneName(SceneType scene);

    static inline SceneType _sceneToLoad = SCENE_MAIN;
};

}  // namespace Brindle::Game
