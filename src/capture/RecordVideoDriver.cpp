/*
 * Polls the active scene until its controller is initialized, then builds a director there and
 * starts the matching rule on it. The director reference doubles as the state: while it is set for
 * the current scene nothing is done, and once it is null the old rule is dropped and the search
 * begins again. Begin leads straight to StartRule, except in the Numbers scene, where an event
 * listener calls it later.
 */
#include "capture/RecordVideoDriver.h"

#include "capture/RecordVideoDirector.h"
#include "capture/RecordVideo_SceneRules_Animals.h"
#include "capture/RecordVideo_SceneRules_Colors.h"
#include "capture/RecordVideo_SceneRules_Numbers.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "gui/GUI_Base.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "scenes/AnimalsController.h"
#include "scenes/ColorsController.h"
#include "scenes/NumbersController.h"

BRINDLE_COMPONENT(RecordVideoDriver)

using Platform::Runtime;

// Moving the unique_ptr hands over ownership but not the object's place in memory, so the driver
// pointer taken beforehand is still good to return. The persistent scene owns it.
RecordVideoDriver* RecordVideoDriver::Install(Runtime& runtime) {
    auto object = std::make_unique<Platform::SceneObject>("RecordVideoDriver");
    auto* driver = object->AddComponent<RecordVideoDriver>();
    Platform::SceneObject* raw = runtime.PersistentScene().AddRoot(std::move(object));
    runtime.Adopt(raw);
    return driver;
}

// A scene added here also needs a branch in SceneReady, which answers false for names it does not
// know, so that OnFrame would wait for it forever.
std::unique_ptr<RecordVideo_SceneRules> RecordVideoDriver::RuleFor(const std::string& sceneName) {
    if (sceneName == "SCENE_ANIMALS") return std::make_unique<RecordVideo_SceneRules_Animals>();
    if (sceneName == "SCENE_COLORS") return std::make_unique<RecordVideo_SceneRules_Colors>();
    if (sceneName == "SCENE_NUMBERS") return std::make_unique<RecordVideo_SceneRules_Numbers>();
    return nullptr;
}

// The rule is built just to test for null and dropped at once. That leaves nothing behind, since
// the rules touch the scene from InitData on, not when constructed.
bool RecordVideoDriver::IsPlayScene(const std::string& sceneName) { return RuleFor(sceneName) != nullptr; }

// OnFrame has already checked that there is a runtime. A missing or uninitialized controller means
// another try next frame.
bool RecordVideoDriver::SceneReady(const std::string& sceneName) const {
    Runtime* runtime = Runtime::Current();
    if (sceneName == "SCENE_ANIMALS") {
        auto* controller = runtime->FindComponentInAllScenes<AnimalsController>(true);
        return controller && controller->Initialized();
    }
    if (sceneName == "SCENE_COLORS") {
        auto* controller = runtime->FindComponentInAllScenes<ColorsController>(true);
        return controller && controller->Initialized();
    }
    if (sceneName == "SCENE_NUMBERS") {
        auto* controller = runtime->FindComponentInAllScenes<NumbersController>(true);
        return controller && controller->Initialized();
    }
    return false;
}

void RecordVideoDriver::OnFrame() {
    Runtime* runtime = Runtime::Current();
    if (!runtime) return;
    std::string scene = runtime->ActiveSceneName();
    if (director_ && directedScene_ == scene) return;
    // A reload of the same scene keeps the name, so the null director is what reveals it. The rule
    // must outlive its sequence, which is why it is released here, after the director has gone.
    if (!director_) {
        // Its sequences ended with the previous scene (the director, the Numbers controller).
        rule_.reset();
        playing_ = false;
        waitingOn_.Reset();
    }
    if (!IsPlayScene(scene) || !SceneReady(scene)) return;
    Begin(scene);
}

void RecordVideoDriver::Begin(const std::string& sceneName) {
    Runtime* runtime = Runtime::Current();
    Platform::Scene* scene = runtime->ActiveScene();
    // 1. The director lives in the scene it directs.
    auto object = std::make_unique<Platform::SceneObject>("RecordVideoDirector");
    auto* ui = object->AddComponent<UIRecordVideo>();
    auto* director = object->AddComponent<RecordVideoDirector>();
    director->uiRecord = ui;
    director->tempCamera = Platform::Camera::Main();
    runtime->Adopt(scene->AddRoot(std::move(object)));
    // From here on OnFrame returns early for this scene, also while the Numbers scene is still
    // waiting for its first end, so Begin does not run twice.
    director_ = director;
    directedScene_ = sceneName;

    // 2. No exit button in the picture.
    if (auto* gui = scene->FindComponent<Brindle::GUI::GUI_Base>(true))
        gui->PrepareForRecordScene();
    else
        Platform::Debug::LogWarning("RecordVideoDriver: " + sceneName + " has no screen GUI to prepare");

    // 3. The rule's snapshot, then its play; for the Numbers scene at the end of its first count.
    rule_ = RuleFor(sceneName);
    if (sceneName == "SCENE_NUMBERS") {
        waitingOn_ = EventManager::Instance();
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_NumbersResetVisibility>::Bind(
            this, &RecordVideoDriver::OnFirstNumbersEnd));
        return;
    }
    StartRule();
}

// InitData comes first because Play works on the snapshot: the Animals and Colors sequences log an
// error and end if they find it empty.
void RecordVideoDriver::StartRule() {
    rule_->InitData();
    director_->StartSequence(rule_->Play());
    playing_ = true;
    Platform::Debug::Log("RecordVideoDriver: playing " + directedScene_);
}

// The bus reference tells whether there is a listener to take off, so a second call, or one from
// OnDestroy after the event has come, does nothing.
void RecordVideoDriver::StopWaiting() {
    if (waitingOn_)
        EventManager::RemoveListener(EventManager::EventDelegate<GameEvent_NumbersResetVisibility>::Bind(
            this, &RecordVideoDriver::OnFirstNumbersEnd));
    waitingOn_.Reset();
}

void RecordVideoDriver::OnFirstNumbersEnd(GameEvent_NumbersResetVisibility& e) {
    // Stops listening first, so later ends reach the rule's own listener alone. StartRule must run
    // before the event is handed over, because OnShowNumbersEnd needs the controller that InitData
    // stores.
    StopWaiting();
    if (!director_ || playing_) return;
    StartRule();
    if (auto* numbers = dynamic_cast<RecordVideo_SceneRules_Numbers*>(rule_.get())) numbers->OnShowNumbersEnd(e);
}

// Without this the bus would keep a binding to a destroyed driver.
void RecordVideoDriver::OnDestroy() { StopWaiting(); }
