/*
 * Switches scenes in two steps through a small loading scene. SceneLoader answers the load event
 * by recording the target and the current scene in static members, showing the overlay and loading
 * "scene_descarga". There Descarga reads those members, requests the target and watches the
 * switch, trying fallback scenes one after another when it fails.
 */
#include "core/SceneLoader.h"

#include "core/EventManager.h"
#include "core/GUI_Loading.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Runtime.h"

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
    // Reached only by a value outside the enumeration, which is treated as the main scene.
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
    // Both values are static because Descarga reads them after this loader's scene has been
    // replaced. The name has to be taken now, while the requesting scene is still the active one.
    _sceneToLoad = _scene;
    _sceneRequesting = GetSceneName();
    GUI_Loading::Show();
    // Real time: the switch goes on while a dialog holds the game-time scale at 0.
    co_await Platform::WaitRealtime(kOverlayDelay);
    auto op = Platform::Runtime::Current()->LoadSceneInBackground("scene_descarga");
    // Once the loading scene replaces this one, this sequence ends with its owner; still here
    // afterwards means it did not load (a later request superseding it never finishes it).
    while (!op->isDone) co_await Platform::NextFrame();
    if (op->failed) {
        Platform::Debug::LogError("SceneLoader: the loading scene did not load; staying in '" + _sceneRequesting + "'");
        GUI_Loading::Hide();
    }
}

void SceneLoader::LoadSceneDescarga() { Platform::Runtime::Current()->LoadScene(SceneName(_sceneToLoad)); }

std::string SceneLoader::GetSceneName() { return Platform::Runtime::Current()->ActiveSceneName(); }

void Descarga::OnSceneStart() {
    const std::string target = SceneLoader::SceneName(SceneLoader::_sceneToLoad);
    std::vector<std::string> fallbacks;
    const std::string& from = SceneLoader::_sceneRequesting;
    // The scene the player came from is tried first, then the main one, without repeats. Going
    // from SCENE_ANIMALS to SCENE_COLORS gives {SCENE_ANIMALS, SCENE_MAIN}; from SCENE_MAIN to
    // SCENE_COLORS gives {SCENE_MAIN}; reloading SCENE_MAIN from itself gives an empty list.
    if (!from.empty() && from != target && from != Owner()->GetScene()->Name()) fallbacks.push_back(from);
    if (target != "SCENE_MAIN" && from != "SCENE_MAIN") fallbacks.push_back("SCENE_MAIN");
    // Must precede the sequence, which picks up this request through PendingSwitch.
    SceneLoader::LoadSceneDescarga();
    StartSequence(cFollowSwitch(target, std::move(fallbacks)));
}

// Parameters are taken by value: the sequence keeps its own copies across waits, after the locals
// of OnSceneStart are gone.
Platform::Sequence Descarga::cFollowSwitch(std::string target, std::vector<std::string> fallbacks) {
    // The switch was asked for just before this started; a successful one ends this sequence
    // with the loading scene.
    Platform::Runtime* rt = Platform::Runtime::Current();
    std::shared_ptr<Platform::SceneLoadOperation> op = rt->PendingSwitch();
    // Each pass waits for one switch, and next is the index of the fallback to try if it fails.
    // With two fallbacks there are at most three attempts; the third failure finds next == 2 and
    // gives up. A null op counts as a failure.
    for (size_t next = 0;; ++next) {
        while (op && !op->isDone) co_await Platform::NextFrame();
        if (op && !op->failed) co_return;
        if (next == fallbacks.size()) {
            Platform::Debug::LogError("Descarga: '" + target + "' did not load and there is no scene to go back to");
            GUI_Loading::Hide();
            co_return;
        }
        Platform::Debug::LogError("Descarga: '" + target + "' did not load; going back to '" + fallbacks[next] + "'");
        GUI_Loading::Hide();
        // The fallback becomes the target, so a further failure is logged under its name.
        target = fallbacks[next];
        op = rt->LoadScene(target);
    }
}

}  // namespace Brindle::Game
