#include "core/SceneLoader.h"

#include <gtest/gtest.h>

#include "core/EventManager.h"
#include "core/GUI_Loading.h"
#include "core/GameEvents.h"
#include "support/SceneFixture.h"

using namespace Brindle::Game;
using TestSupport::SceneFixture;

namespace {

class SceneFlow : public ::testing::Test {
protected:
    void SetUp() override {
        GUI_Loading::instance = nullptr;
        SceneLoader::_sceneToLoad = SceneLoader::SCENE_MAIN;
    }
    void LoadRequester() {
        ASSERT_TRUE(f.Load(R"({"objects": [
            {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "SceneLoader"}]},
            {"name": "Loading", "components": [{"type": "GUI_Loading"}], "children": [{"name": "Panel"}]}
        ]})", "Requester"));
    }
    SceneFixture f{0.1};
};

TEST_F(SceneFlow, ARequestShowsTheOverlayWaitsHalfASecondThenGoesThroughTheLoadingScene) {
    LoadRequester();
    EXPECT_FALSE(GUI_Loading::child->ActiveSelf()) << "hidden on creation";
    EventManager::TriggerEvent(std::make_shared<GameEvent_LoadScene>(SceneLoader::SCENE_ANIMALS));
    EXPECT_TRUE(GUI_Loading::child->ActiveSelf()) << "shown at once";
    EXPECT_EQ(SceneLoader::_sceneToLoad, SceneLoader::SCENE_ANIMALS);
    f.Step(5);  // 0.5 s of real time: the background load starts
    EXPECT_EQ(SceneLoader::GetSceneName(), "Requester");
    f.Step();  // the loading scene replaces the requester and asks for the target
    EXPECT_EQ(SceneLoader::GetSceneName(), "scene_descarga");
    f.Step();
    EXPECT_EQ(SceneLoader::GetSceneName(), "SCENE_ANIMALS");
    EXPECT_FALSE(GUI_Loading::child->ActiveSelf()) << "the target's GameController hid the overlay";
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 0u) << f.ErrorText();
}

TEST_F(SceneFlow, TheSwitchGoesOnWhileGameTimeStandsStill) {
    LoadRequester();
    Platform::Time::SetTimeScale(0);
    EventManager::TriggerEvent(std::make_shared<GameEvent_LoadScene>(SceneLoader::SCENE_COLORS));
    f.Step(7);
    EXPECT_EQ(SceneLoader::GetSceneName(), "SCENE_COLORS");
}

TEST_F(SceneFlow, TheLoadingSceneOnItsOwnLoadsTheMainMenu) {
    ASSERT_TRUE(f.runtime.LoadSceneNow("scene_descarga"));
    f.Step();
    EXPECT_EQ(SceneLoader::GetSceneName(), "SCENE_MAIN");
}

TEST_F(SceneFlow, ARequestInASceneWithoutALoaderIsLostSilently) {
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Bus", "components": [{"type": "EventManager"}]}]})", "Lonely"));
    EventManager::TriggerEvent(std::make_shared<GameEvent_LoadScene>(SceneLoader::SCENE_NUMBERS));
    f.Step(10);
    EXPECT_EQ(SceneLoader::GetSceneName(), "Lonely");
    EXPECT_EQ(f.log.Lines().size(), 0u);
}

TEST_F(SceneFlow, WithoutAnOverlayShowAndHideDoNothing) {
    GUI_Loading::Show();
    GUI_Loading::Hide();
    EXPECT_FALSE(GUI_Loading::instance);
}

}  // namespace
