#include "core/SceneLoader.h"

#include "core/EventManager.h"
#include "core/GUI_Loading.h"
#include "core/GameEvents.h"
#include "platform/ComponentRegistry.h"
#include "platform/Runtime.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::SceneLoader, "SceneLoader")
BRINDLE_COMPONENT_NAMED(Brindle::Game::Descarga, "Descarga")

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

void SceneLoader::OnCreate() {
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_LoadScene>::Bind(this, &SceneLoader::OnSceneLoad));
}

void SceneLoader::OnDestroy() {
    EventManager::RemoveListener(EventManager::EventDelegate<GameEvent_LoadScene>::Bind(this, &SceneLoader::OnSceneLoad));
}

void SceneLoader::OnSceneLoad(GameEvent_LoadScene& loadEvent) { StartSequence(cLoadScene(loadEvent.scene)); }

Platform::Sequence SceneLoader::cLoadScene(SceneType _scene) {
    _sceneToLoad = _scene;
    GUI_Loading::Show();
    // Real time: the switch goes on while a dialog holds the game-time scale at 0.
    co_await Platform::WaitRealtime(kOverlayDelay);
    Platform::Runtime::Current()->LoadSceneInBackground("scene_descarga");
}

void SceneLoader::LoadSceneDescarga() { Platform::Runtime::Current()->LoadScene(SceneName(_sceneToLoad)); }

std::string SceneLoader::GetSceneName() { return Platform::Runtime::Current()->ActiveSceneName(); }

void Descarga::OnSceneStart() { SceneLoader::LoadSceneDescarga(); }

}  // namespace Brindle::Game
