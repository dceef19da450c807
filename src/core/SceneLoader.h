#pragma once
// Switches scenes through the loading scene: on GameEvent_LoadScene it shows the loading overlay,
// waits half a second of real time and loads "scene_descarga" in the background; the loading
// scene's Descarga then loads the target at once. The target is static, so it outlives the scene in
// which it was set.
//
// A switch that fails never strands the child on the overlay: when the loading scene does not load,
// the requesting scene stays and the overlay hides; when the target does not load, Descarga goes
// back to the scene the request came from, else to the main menu, hiding the overlay. The failed
// scene's loader has already logged why.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Sequence.h"

class GameEvent_LoadScene;

namespace Brindle::Game {

class SceneLoader : public Platform::Component {
public:
    // The name of each value is also the name of its scene.
    enum SceneType : int32_t { SCENE_MAIN = 0, SCENE_ANIMALS = 1, SCENE_COLORS = 2, SCENE_NUMBERS = 3 };

    static const char* SceneName(SceneType scene);

    void OnCreate() override;   // registers OnSceneLoad
    void OnDestroy() override;  // removes it

    // Listener: begins cLoadScene with the event's scene.
    void OnSceneLoad(GameEvent_LoadScene& loadEvent);

    // Loads the scene named after _sceneToLoad, at once (in this frame's scene-switch step),
    // replacing the current scene.
    static void LoadSceneDescarga();
    // The name of the active scene.
    static std::string GetSceneName();

    static inline SceneType _sceneToLoad = SCENE_MAIN;
    // The scene that asked for the switch in progress (where a failed switch returns); empty
    // before the first request.
    static inline std::string _sceneRequesting;

    // The real-time wait before the loading scene replaces the requesting one, in real seconds.
    static constexpr float kOverlayDelay = 0.5f;

private:
    Platform::Sequence cLoadScene(SceneType _scene);
};

// Placed in the loading scene: on scene start, loads the target of the switch in progress.
class Descarga : public Platform::Component {
public:
    void OnSceneStart() override;

private:
    // Waits for the switch to `target`; if it fails, tries the next of `fallbacks` (in order).
    Platform::Sequence cFollowSwitch(std::string target, std::vector<std::string> fallbacks);
};

}  // namespace Brindle::Game
