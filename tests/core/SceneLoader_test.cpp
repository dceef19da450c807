/*
 * Drives scene switches from a GameEvent_LoadScene to the target scene. SceneLoader notes the
 * target in _sceneToLoad, waits half a second of real time, goes through scene_descarga and then
 * loads the target, while the overlay of GUI_Loading is shown. Both classes keep static state that
 * outlives a scene, so tests reset what they depend on first. The failure test runs the same
 * switch on a temporary asset folder with damaged or removed scenes.
 */
#include "core/SceneLoader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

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
    // The ASSERT leaves only this helper when the load fails; the calling test carries on.
    void LoadRequester() {
        ASSERT_TRUE(f.Load(R"({"objects": [
            {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "SceneLoader"}]},
            {"name": "Loading", "components": [{"type": "GUI_Loading"}], "children": [{"name": "Panel"}]}
        ]})", "Requester"));
    }
    // Each step advances 0.1 s, so the half-second wait takes five steps.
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
    // Five steps for the wait, one for the loading scene and one for the target, the same count as
    // with game time running.
    f.Step(7);
    EXPECT_EQ(SceneLoader::GetSceneName(), "SCENE_COLORS");
    EXPECT_EQ(Platform::Time::TimeScale(), 1.0f) << "a new scene starts with game time running";
}

TEST_F(SceneFlow, TheLoadingSceneOnItsOwnLoadsTheMainMenu) {
    // No request came before, so _sceneToLoad still holds the SCENE_MAIN that SetUp put there.
    ASSERT_TRUE(f.runtime.LoadSceneNow("scene_descarga"));
    f.Step();
    EXPECT_EQ(SceneLoader::GetSceneName(), "SCENE_MAIN");
}

TEST_F(SceneFlow, ARequestInASceneWithoutALoaderIsLostSilently) {
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Bus", "components": [{"type": "EventManager"}]}]})", "Lonely"));
    EventManager::TriggerEvent(std::make_shared<GameEvent_LoadScene>(SceneLoader::SCENE_NUMBERS));
    // One second, longer than the 0.7 s of a normal switch, so a late one would show.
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

namespace {

// The shipped assets with some scene files replaced (or removed, for an empty text).
class AssetsWithScenes {
public:
    explicit AssetsWithScenes(const std::map<std::string, std::string>& scenes) {
        namespace fs = std::filesystem;
        // The process id and the counter keep the folders of parallel runs and successive cases
        // apart.
        root = fs::temp_directory_path() / ("brindle-scenes-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter++));
        fs::create_directories(root / "scenes");
        // Links spare copying the assets. BRINDLE_ASSETS has to be absolute, since a relative link
        // target would be resolved from the temporary folder.
        for (const auto& entry : fs::directory_iterator(BRINDLE_ASSETS))
            if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(fs::path(BRINDLE_ASSETS) / "scenes")) {
            // The map is keyed by file name without extension, SCENE_ANIMALS for
            // SCENE_ANIMALS.json. A key that matches no shipped scene has no effect, and an empty
            // text takes neither branch, so that file is absent.
            auto it = scenes.find(entry.path().stem().string());
            if (it == scenes.end()) {
                fs::create_symlink(entry.path(), root / "scenes" / entry.path().filename());
            } else if (!it->second.empty()) {
                std::ofstream(root / "scenes" / entry.path().filename()) << it->second;
            }
        }
    }
    ~AssetsWithScenes() {
        std::error_code ec;
        // remove_all deletes the links and not what they point to, so the shipped assets stay. The
        // error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;

private:
    static inline int counter = 0;
};

std::string Truncated(const char* scene) {
    std::ifstream in(std::filesystem::path(BRINDLE_ASSETS) / "scenes" / (std::string(scene) + ".json"));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Half of a JSON object cannot parse, as its closing brace is cut off. A file that cannot be
    // opened gives an empty text, which AssetsWithScenes takes as removed.
    return text.substr(0, text.size() / 2);
}

// A switch that fails anywhere leaves the child where they were, with the overlay gone and the
// menu still answering.
TEST(SceneFlowFailure, AFailedSwitchGoesBackToTheSceneThatWasShowingWithTheOverlayHidden) {
    const struct {
        const char* name;
        std::map<std::string, std::string> scenes;
    } cases[] = {
        {"truncated target", {{"SCENE_ANIMALS", Truncated("SCENE_ANIMALS")}}},
        {"wrong-typed target", {{"SCENE_ANIMALS", R"({"objects": [{"name": 5}]})"}}},
        {"missing loading scene", {{"scene_descarga", ""}}},
    };
    for (const auto& c : cases) {
        AssetsWithScenes assets(c.scenes);
        GUI_Loading::instance = nullptr;
        // Declared after assets so that it is destroyed first, while the folder it reads still
        // exists.
        SceneFixture f(0.1, assets.root.string());
        ASSERT_TRUE(f.runtime.LoadSceneNow("SCENE_MAIN")) << f.ErrorText();
        f.Step(2);
        ASSERT_TRUE(GUI_Loading::child);
        EventManager::TriggerEvent(std::make_shared<GameEvent_LoadScene>(SceneLoader::SCENE_ANIMALS));
        EXPECT_TRUE(GUI_Loading::child->ActiveSelf()) << c.name;
        f.Step(12);
        EXPECT_EQ(SceneLoader::GetSceneName(), "SCENE_MAIN") << c.name;
        EXPECT_FALSE(GUI_Loading::child->ActiveSelf()) << c.name << ": the overlay stays up";
        EXPECT_TRUE(f.log.Contains("did not load")) << c.name << "\n" << f.ErrorText();

        // Still usable: the next request goes through.
        EventManager::TriggerEvent(std::make_shared<GameEvent_LoadScene>(SceneLoader::SCENE_COLORS));
        f.Step(12);
        // Without the loading scene no switch can finish, so the target is checked just for the
        // cases that still have it.
        if (c.scenes.count("scene_descarga") == 0) {
            EXPECT_EQ(SceneLoader::GetSceneName(), "SCENE_COLORS") << c.name;
        }
        EXPECT_FALSE(GUI_Loading::child->ActiveSelf()) << c.name;
        f.runtime.UnloadAll();
    }
    GUI_Loading::instance = nullptr;
}

}  // namespace
