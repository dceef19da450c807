/*
 * Loads small JSON scenes and checks what start-up under GameController does and in which order. A
 * TransitionProbe listens on the event bus beside the real services and records the state of the
 * scene in g_seen at the moment a music transition arrives, so the tests can assert what was ready
 * at that point and not just the end result. The overlay and the AppController are reached through
 * static pointers that outlive a scene, so the fixture clears them together with g_seen before
 * each test. Further tests cover a missing mode, a second controller and a scene switch.
 */
#include "core/GameController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "camera/CameraController.h"
#include "camera/CameraRandomMover.h"
#include "core/AppController.h"
#include "core/EventManager.h"
#include "core/GUI_Loading.h"
#include "core/GameEvents.h"
#include "gui/GUIController.h"
#include "platform/scene/ComponentRegistry.h"
#include "scenes/AnimalsController.h"
#include "support/SceneFixture.h"

using namespace Brindle::Game;
using Platform::LogLevel;
using TestSupport::SceneFixture;

namespace {

// What the scene looked like each time a music transition went over the bus.
struct TransitionSeen {
    Enviroment env;
    float time;
    bool soundReady, guiReady, cameraReady, wandering, overlayShown;
    int reviewRequests;
};
// The probe is created from the scene's JSON, so it hands its records to the tests through this
// list. Entries left from an earlier test would spoil the size checks.
std::vector<TransitionSeen> g_seen;

class TransitionProbe : public Platform::Component {
public:
    void OnCreate() override {
        // Bound at creation, so the probe already listens when start-up raises its events during
        // the load.
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MusicTransition>::Bind(this, &TransitionProbe::On));
    }
    void On(GameEvent_MusicTransition& e) {
        auto* scene = Owner()->GetScene();
        auto* sound = scene->FindComponent<SoundManager>(true);
        auto* gui = scene->FindComponent<Brindle::GUI::GUIController>(true);
        auto* cam = scene->FindComponent<CameraController>(true);
        auto* mover = scene->FindComponent<CameraRandomMover>(true);
        auto* app = AppController::Instance.Get();
        // A service that is not in the scene reads as false, and an absent AppController as -1,
        // which keeps it apart from 0, "present but not asked yet". The play scene below, for
        // example, has no CameraRandomMover, so wandering is false there.
        g_seen.push_back({e.enviroment, e.time, sound && sound->Initialized(), gui && gui->Initialized(),
                          cam && cam->Initialized(), mover && mover->Wandering(),
                          GUI_Loading::child && GUI_Loading::child->ActiveSelf(), app ? app->ValorateRequests() : -1});
    }
};
}  // namespace
// Makes the type known by name, which lets a scene create it with "type": "TransitionProbe".
BRINDLE_COMPONENT(TransitionProbe)

namespace {

// A fragment, not a whole scene. Each scene here pastes it into its object list, so a second load
// brings a duplicate of an overlay that is already alive.
const char* kOverlay = R"({"name": "Loading", "components": [{"type": "GUI_Loading"}],
                            "children": [{"name": "Panel"}]})";

// A switch in progress: the overlay was created by an earlier scene and shown before the switch.
void ShowOverlayFromEarlierScene(SceneFixture& f) {
    // A failing ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(f.Load(std::string(R"({"objects": [)") + kOverlay + "]}", "Earlier"));
    GUI_Loading::Show();
    ASSERT_TRUE(GUI_Loading::child->ActiveSelf());
}

// The field is pasted directly behind the controller's type, so it must be empty or start with a
// comma: passing `, "gameModeType": "template:GameMode_Main"` adds the mode, passing "" leaves the
// field out. References such as "@/Wander/TL" may name objects that come later in the list.
std::string MenuScene(const std::string& gameModeField) {
    return std::string(R"({"objects": [
        {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "TransitionProbe"}]},
        {"name": "App", "components": [{"type": "AppController", "androidTv": "@/App:AndroidTvHelper"}, {"type": "AndroidTvHelper"}]},
        )") + kOverlay + R"(,
        {"name": "GameController", "components": [{"type": "GameController")" + gameModeField + R"(}],
         "children": [{"name": "Sound", "components": [{"type": "SoundManager"}]}]},
        {"name": "GUI", "components": [{"type": "GUIController"}]},
        {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CameraController"},
            {"type": "CameraRandomMover", "topLeft": "@/Wander/TL", "topRight": "@/Wander/TR", "bottomLeft": "@/Wander/BL"}]},
        {"name": "Wander", "children": [{"name": "TL", "position": [-2, 1]}, {"name": "TR", "position": [2, 1]},
                                        {"name": "BL", "position": [-2, -1]}]}
    ]})";
}

class SceneRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        GUI_Loading::instance = nullptr;
        AppController::Instance = nullptr;
    }
    SceneFixture f;
};

TEST_F(SceneRuntime, MainMenuStartsServicesInOrderThenTheModeThenHidesTheOverlay) {
    ShowOverlayFromEarlierScene(f);
    // The whole start-up runs inside Load: music event, review prompt and hiding of the overlay
    // are checked below without stepping a frame.
    ASSERT_TRUE(f.Load(MenuScene(R"(, "gameModeType": "template:GameMode_Main")")));
    // Must be an ASSERT, since the next line reads element 0.
    ASSERT_EQ(g_seen.size(), 1u);
    const TransitionSeen& t = g_seen[0];
    EXPECT_EQ(t.env, Enviroment::Main);
    EXPECT_FLOAT_EQ(t.time, 2.0f);
    // When the mode raises its music event, every shared service is initialized already, the
    // camera wanders, the review prompt has not been asked yet, and the overlay still shows.
    EXPECT_TRUE(t.soundReady && t.guiReady && t.cameraReady);
    EXPECT_TRUE(t.wandering);
    EXPECT_EQ(t.reviewRequests, 0);
    EXPECT_TRUE(t.overlayShown);

    EXPECT_EQ(AppController::Instance->ValorateRequests(), 1) << "review prompt asked after the music";
    EXPECT_FALSE(GUI_Loading::child->ActiveSelf()) << "overlay hidden last";
    auto* sound = f.runtime.ActiveScene()->FindComponent<SoundManager>();
    EXPECT_EQ(sound->CurrentEnviroment(), Enviroment::Main) << "the sound manager heard the mode's event";
    auto* controller = f.Get<GameController>("/GameController");
    EXPECT_EQ(G::Get(), controller);
    ASSERT_NE(controller->gameMode(), nullptr);
    EXPECT_EQ(controller->gameMode()->Owner()->Parent(), controller->Owner()) << "mode created under the controller";
    EXPECT_EQ(controller->gui(), f.runtime.ActiveScene()->FindComponent<Brindle::GUI::GUIController>());
    // The bare GUIController of this fixture has no dialogs to find; the start-up itself logs nothing.
    for (const std::string& e : f.log.Texts(LogLevel::Error)) EXPECT_EQ(e.rfind("GUIController:", 0), 0u) << e;
}

TEST_F(SceneRuntime, PlaySceneAsksForTheMainMixTwiceAndHidesTheOverlayAfterTheController) {
    ShowOverlayFromEarlierScene(f);
    ASSERT_TRUE(f.Load(std::string(R"({"objects": [
        {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "TransitionProbe"}]},
        )") + kOverlay + R"(,
        {"name": "GameController", "components": [{"type": "GameController", "gameModeType": "template:GameMode_Animals"}],
         "children": [{"name": "Sound", "components": [{"type": "SoundManager"}]}]},
        {"name": "GUI", "components": [{"type": "GUIController"}]},
        {"name": "Animals", "components": [{"type": "AnimalsController"}]},
        {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CameraController"}]}
    ]})"));
    // Both requests carry a time of 1.0, where the main menu's single one carries 2.0, and both
    // arrive while the overlay still shows. It is hidden only after the second.
    ASSERT_EQ(g_seen.size(), 2u);
    for (auto& t : g_seen) {
        EXPECT_EQ(t.env, Enviroment::Main);
        EXPECT_FLOAT_EQ(t.time, 1.0f);
        EXPECT_TRUE(t.overlayShown);
    }
    EXPECT_TRUE(f.runtime.ActiveScene()->FindComponent<AnimalsController>()->Initialized());
    EXPECT_FALSE(GUI_Loading::child->ActiveSelf());
}

TEST_F(SceneRuntime, MissingGameModeTypeLogsTheErrorAndLeavesEverythingUninitialized) {
    ShowOverlayFromEarlierScene(f);
    // The empty field leaves gameModeType out of the JSON. Start-up then stops before the first
    // service: no music event is raised and the overlay is not hidden.
    ASSERT_TRUE(f.Load(MenuScene("")));
    auto errors = f.log.Texts(LogLevel::Error);
    // One error in all, so even the "GUIController:" lines that the main menu test tolerates must
    // be absent.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "gameModeType is NULL, please assign a GameMode prefab");
    EXPECT_TRUE(g_seen.empty());
    EXPECT_FALSE(f.runtime.ActiveScene()->FindComponent<SoundManager>()->Initialized());
    EXPECT_TRUE(GUI_Loading::child->ActiveSelf()) << "the overlay stays on screen";
    EXPECT_EQ(f.Get<GameController>("/GameController")->gameMode(), nullptr);
}

TEST_F(SceneRuntime, TheNewestControllerWinsAndResumeGameSetsScaleOne) {
    ASSERT_TRUE(f.Load(MenuScene(R"(, "gameModeType": "template:GameMode_ToCopy")")));
    auto* first = G::Get();
    // Added to a running scene, with no frame stepped before the check, so the newer controller
    // has to take over as soon as it is created.
    auto* second = f.Find("/GUI")->AddComponent<GameController>();
    EXPECT_EQ(G::Get(), second);
    EXPECT_NE(first, second);
    // A scale other than 1 shows that resuming does not restore the earlier value: 0.25 becomes 0
    // on pause and 1 on resume. The calls go through the older controller, which still works after
    // being replaced.
    Platform::Time::SetTimeScale(0.25f);
    first->PauseGame();
    EXPECT_EQ(Platform::Time::TimeScale(), 0.0f);
    first->ResumeGame();
    EXPECT_EQ(Platform::Time::TimeScale(), 1.0f);
}

TEST_F(SceneRuntime, TheOverlayAndTheAppControllerSurviveASwitchAndALaterDuplicateRemovesItself) {
    ASSERT_TRUE(f.Load(MenuScene(R"(, "gameModeType": "template:GameMode_ToCopy")")));
    auto overlay = GUI_Loading::instance;
    auto app = AppController::Instance;
    ASSERT_TRUE(f.Load(MenuScene(R"(, "gameModeType": "template:GameMode_ToCopy")"), "Second"));
    // One frame passes before the count, giving the duplicates' removal time to take effect.
    f.Step();
    EXPECT_EQ(GUI_Loading::instance, overlay);
    EXPECT_EQ(AppController::Instance, app);
    EXPECT_TRUE(overlay) << "the first overlay is alive";
    // One root for the overlay and one for the app object. Had the second scene's copies stayed,
    // there would be four.
    EXPECT_EQ(f.runtime.PersistentScene().Roots().size(), 2u) << "the duplicates are gone";
    EXPECT_EQ(f.runtime.ActiveSceneName(), "Second");
}

}  // namespace
