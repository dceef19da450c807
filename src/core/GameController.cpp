/*
 * Starts a playable scene. OnSceneStart finds the sound, dialog and camera pieces, initializes
 * those present and creates the game mode, whose Init requests the music and, outside the main
 * menu, hands over to the scene's own controller. Modes reach the sound side only through events,
 * which are delivered inside the TriggerEvent call, so listeners must be registered before a mode
 * runs. A missing piece is logged and the remaining steps still run.
 */
#include "core/GameController.h"

#include "audio/SoundManager.h"
#include "camera/CameraController.h"
#include "camera/CameraRandomMover.h"
#include "core/AppController.h"
#include "core/EventManager.h"
#include "core/GUI_Loading.h"
#include "core/GameEvents.h"
#include "gui/GUIController.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "scenes/AnimalsController.h"
#include "scenes/ColorsController.h"
#include "scenes/NumbersController.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::GameController, "GameController")
BRINDLE_ABSTRACT_COMPONENT_NAMED(Brindle::Game::GameMode_Base, "GameMode_Base")
BRINDLE_COMPONENT(GameMode_Main)
BRINDLE_COMPONENT(GameMode_Animals)
BRINDLE_COMPONENT(GameMode_Colors)
BRINDLE_COMPONENT(GameMode_Numbers)
BRINDLE_COMPONENT(GameMode_ToCopy)

using Platform::Runtime;

namespace {
// Null both when the component's owner is in no scene and when the scene has no T, so callers need
// a single check.
template <class T>
T* FindInScene(const Platform::Component& c) {
    Platform::Scene* scene = c.Owner()->GetScene();
    return scene ? scene->FindComponent<T>() : nullptr;
}
}  // namespace

namespace Brindle::Game {

void GameController::Fields(Platform::FieldVisitor& v) { v("gameModeType", gameModeType); }

void GameController::OnCreate() { Instance = this; }

Brindle::GUI::GUIController* GameController::gui() const { return _gui.Get(); }
CameraController* GameController::cameraController() const { return _cameraController.Get(); }

void GameController::OnSceneStart() {
    // Checked before anything else, so without a template none of the pieces below is initialized.
    if (!gameModeType) {
        Platform::Debug::LogError("gameModeType is NULL, please assign a GameMode prefab");
        return;
    }
    // The sound manager first, so it hears every music and sound event of the start-up. A piece
    // missing from the scene setup is logged and skipped rather than dereferenced.
    _soundManager = Owner()->GetComponentInChildren<SoundManager>();
    if (_soundManager)
        _soundManager->Init();
    else
        Platform::Debug::LogError("GameController: no SoundManager on '" + Owner()->name + "' or its children");
    _gui = FindInScene<Brindle::GUI::GUIController>(*this);
    if (_gui)
        _gui->Init();
    else
        Platform::Debug::LogError("GameController: no GUIController in the scene");
    // The camera records its default pose before any move is requested.
    _cameraController = FindInScene<CameraController>(*this);
    if (_cameraController)
        _cameraController->Init();
    else
        Platform::Debug::LogError("GameController: no CameraController in the scene");
    // The mode comes after the pieces because its Init acts at once: it raises a music event, and
    // the main menu's also sends the camera mover to a position.
    _gameMode = Runtime::Current()->Instantiate(gameModeType, Owner());
    if (_gameMode)
        _gameMode->Init();
    else
        Platform::Debug::LogError("GameController: the template '" + gameModeType.name + "' has no GameMode_Base");
    // Reached even when pieces were missing, so the overlay does not stay over a scene that
    // started incompletely.
    GUI_Loading::Hide();
}

// Scale 0 stops game time only; waits in real time, such as the one in SceneLoader::cLoadScene,
// still run out.
void GameController::PauseGame() { Platform::Time::SetTimeScale(0); }
void GameController::ResumeGame() { Platform::Time::SetTimeScale(1); }

}  // namespace Brindle::Game

namespace {
// Finds the scene's controller of type T and calls its Init; logs when the scene lacks one.
template <class T>
void InitSceneController(Platform::Component& mode, Platform::Ref<T>& field, const char* typeName) {
    // T is deduced from the mode's field, which is assigned even when the search fails and is then
    // null.
    field = FindInScene<T>(mode);
    if (field)
        field->Init();
    else
        Platform::Debug::LogError(std::string(mode.TypeName()) + ": no " + typeName + " in the scene");
}
}  // namespace

void GameMode_Main::Init() {
    randomCameraMover = FindInScene<Brindle::Game::CameraRandomMover>(*this);
    if (randomCameraMover)
        randomCameraMover->GoToRandomPosition();
    else
        Platform::Debug::LogError("GameMode_Main: no CameraRandomMover in the scene");
    // Raised whether or not a camera mover was found. The fade here takes 2 seconds, against 1 in
    // the other modes.
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Main, 2.0f));
    if (auto* app = Brindle::Game::AppController::Instance.Get())
        app->ShowValorateMessage();
    else
        Platform::Debug::LogError("GameMode_Main: no AppController");
}

void GameMode_Animals::Init() {
    // The music request is delivered before the controller's Init starts, so events raised by that
    // Init come after it. The same order holds in the two modes below.
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Main, 1.0f));
    InitSceneController(*this, animalsController, "AnimalsController");
}

void GameMode_Colors::Init() {
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Main, 1.0f));
    InitSceneController(*this, colorsController, "ColorsController");
}

void GameMode_Numbers::Init() {
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Main, 1.0f));
    InitSceneController(*this, numbersController, "NumbersController");
}
