/*
 * Runs the application controller in a scene built from JSON and checks when it asks for a store
 * review, how an answer passes through the dialog and the gate, and when settings reach the
 * device. Start puts stored values into the fixture's preferences and then loads the scene, so the
 * controller comes up as after an earlier run. The accessors go through AppController::Instance
 * and need that call first. Settings and StoredValue read the live and the saved values
 * separately, since several tests turn on the gap between them.
 */
#include "core/AppController.h"

#include <gtest/gtest.h>

#include "gui/ParentGate.h"

#include <memory>
#include <string>
#include <vector>

#include "camera/CameraController.h"
#include "core/AnalyticsHelper.h"
#include "core/GameController.h"
#include "core/LinkSettings.h"
#include "core/UserSettings.h"
#include "gui/GUIController.h"
#include "locale/LocaleManager.h"
#include "platform/base/Time.h"
#include "platform/ui/Graphic.h"
#include "support/SceneFixture.h"

using namespace Brindle::Game;
using Platform::LogLevel;
using TestSupport::SceneFixture;
using Key = UserSettingsType;

namespace {

const char* kStoreKey = "user-save-values";

// A scene with the application controller, a running GameController (empty mode) and the
// confirmation dialog its GUIController opens.
std::string AppScene(bool withDialogs = true) {
    // The extra objects start with a comma, so the list stays valid JSON whether they are added or
    // left out.
    std::string dialogs = withDialogs ? R"(,
        {"name": "GUI", "components": [{"type": "GUIController",
            "confirmation_panel": "@/Dialog",
            "confirmation_text": "@/Dialog/Text:Text",
            "confirmation_textYes": "@/Dialog/Yes:Text",
            "confirmation_textNo": "@/Dialog/No:Text", "parent_gate": "@/Gate:ParentGate"}]},
        {"name": "Dialog", "children": [
            {"name": "Text", "components": [{"type": "Text"}]},
            {"name": "Yes", "components": [{"type": "Text"}]},
            {"name": "No", "components": [{"type": "Text"}]}]},
        {"name": "Gate", "components": [{"type": "ParentGate", "gate_panel": "@/Gate"}]})"
                                      : "";
    return std::string(R"({"objects": [
        {"name": "Bus", "components": [{"type": "EventManager"}]},
        {"template": "AppController", "name": "App"},
        {"name": "GameController", "components": [{"type": "GameController", "gameModeType": "template:GameMode_ToCopy"}],
         "children": [{"name": "Sound", "components": [{"type": "SoundManager"}]}]},
        {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CameraController"}]})") +
           dialogs + "]}";
}

class AppControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared first, because the first controller to start stays the instance: one left from
        // an earlier test would make this scene's controller the duplicate.
        AppController::Instance = nullptr;
        // Start only writes the preferences; dropping the shared store makes the next controller
        // load them instead of keeping values from an earlier test.
        UserSettings::ForgetShared();
        LinkSettings::ForgetShared();
        Platform::Time::SetTimeScale(1);
        // The mistakes are reset without a gate object, so they outlast a scene; wrong answers
        // given in one test must not count towards a lock in the next.
        Brindle::GUI::ParentGate::ResetMistakes();
        // Forced on so the prompt tests run whatever BRINDLE_STORE_REVIEW is built as; TearDown
        // puts the built value back.
        AppController::storeReview = true;
    }
    void TearDown() override {
        UserSettings::ForgetShared();
        AppController::storeReview = BRINDLE_STORE_REVIEW != 0;
    }
    // Types the right digits on the open gate for grown-ups.
    void PassGate() {
        Brindle::GUI::ParentGate* gate = f.Get<Brindle::GUI::ParentGate>("/Gate");
        ASSERT_NE(gate, nullptr);
        ASSERT_TRUE(gate->IsOpen());
        for (char digit : gate->Current().Digits()) gate->OnKey(digit - '0');
    }

    // Stores the values as a previous run would have, then starts the scene.
    bool Start(const std::vector<UserSettings::SettingPair>& stored, bool withDialogs = true) {
        // An empty list leaves the key absent instead of storing an empty text, as on a first run.
        // Values must be in place before Load, since the controller reads them when it is created.
        if (!stored.empty()) f.prefs.values[kStoreKey] = UserSettings::ToStoredText(stored);
        return f.Load(AppScene(withDialogs), "Menu");
    }
    AppController* App() const { return AppController::Instance.Get(); }
    UserSettings& Settings() const { return *App()->userSettings; }
    Brindle::GUI::GUIController* Dialogs() const { return G::Get() ? G::Get()->gui() : nullptr; }
    std::string Shown(const std::string& path) const { return f.Get<Platform::Text>(path)->text; }
    // The stored value of a key, as the device holds it now.
    int32_t StoredValue(Key key) const {
        // Parses the saved text instead of asking UserSettings, so a change made only in memory is
        // not seen. -999 stands for both no saved text and a text without the key; the tests never
        // store that value.
        auto it = f.prefs.values.find(kStoreKey);
        if (it == f.prefs.values.end()) return -999;
        std::string error;
        auto pairs = UserSettings::ParseStoredText(it->second, error);
        for (auto& p : *pairs)
            if (p.key == key) return p.value;
        return -999;
    }

    SceneFixture f;
    AnalyticsHelper::Recorder analytics;
};

using Screen = std::pair<std::string, std::string>;

struct ScheduleCase {
    int32_t launches;
    int32_t rated;
    bool shown;
};

class ReviewSchedule : public AppControllerTest, public ::testing::WithParamInterface<ScheduleCase> {};

// Due means the counter leaves 12 when divided by 15: 27 = 15 + 12 and 57 = 45 + 12 are due, while
// 15 leaves 0 and 26 leaves 11. HasValorated keeps its stored value, since no answer has been
// given.
TEST_P(ReviewSchedule, ThePromptShowsWhenDueAndCountsItselfBeforeAnyAnswer) {
    const ScheduleCase c = GetParam();
    ASSERT_TRUE(Start({{Key::HasValorated, c.rated}, {Key::SceneExecutions, c.launches}}));
    EXPECT_EQ(App()->ShowValorateMessage(), c.shown);
    EXPECT_EQ(Dialogs()->ConfirmationOpen(), c.shown);
    // Showing the prompt moves the counter on at once, 12 to 13, so a second request straight
    // after is no longer due; when nothing shows, the counter must not move.
    EXPECT_EQ(Settings().GetValue(Key::SceneExecutions), c.shown ? c.launches + 1 : c.launches);
    EXPECT_EQ(Settings().GetValue(Key::HasValorated), c.rated);
    EXPECT_EQ(analytics.Screens(), (c.shown ? std::vector<Screen>{{"REVIEW_PROMPT", ""}} : std::vector<Screen>{}));
}

INSTANTIATE_TEST_SUITE_P(AppController, ReviewSchedule,
                         ::testing::Values(ScheduleCase{12, 0, true}, ScheduleCase{27, 0, true}, ScheduleCase{42, 0, true},
                                           ScheduleCase{57, 0, true}, ScheduleCase{0, 0, false},
                                           ScheduleCase{11, 0, false}, ScheduleCase{13, 0, false},
                                           ScheduleCase{15, 0, false}, ScheduleCase{26, 0, false},
                                           // -3 mod 15 is 12, but the remainder keeps the dividend's sign
                                           ScheduleCase{-3, 0, false}, ScheduleCase{-18, 0, false},
                                           ScheduleCase{12, 1, false}, ScheduleCase{27, 1, false},
                                           // only an accepted prompt (1) stops it
                                           ScheduleCase{12, 2, true}));

TEST_F(AppControllerTest, ALaunchThatMakesTheCounter12BringsThePromptWithTheReviewLiterals) {
    ASSERT_TRUE(Start({{Key::SceneExecutions, 11}}));
    EXPECT_FALSE(App()->ShowValorateMessage());
    Settings().IncrementValue(Key::SceneExecutions);  // a play scene launched from the menu
    ASSERT_TRUE(App()->ShowValorateMessage());
    EXPECT_EQ(Settings().GetValue(Key::SceneExecutions), 13) << "counted at once, the dialog still open";
    EXPECT_TRUE(Dialogs()->ConfirmationOpen());
    EXPECT_EQ(Platform::Time::TimeScale(), 0.0f) << "the dialog holds the game";
    EXPECT_EQ(Shown("/Dialog/Text"), LocaleManager::GetLiteral("message_review_brindle"));
    EXPECT_EQ(Shown("/Dialog/Yes"), LocaleManager::GetLiteral("yes"));
    EXPECT_EQ(Shown("/Dialog/No"), LocaleManager::GetLiteral("not_now"));
    // The comparison with GetLiteral would also hold if it handed back the key itself, so this one
    // rules that out.
    EXPECT_NE(Shown("/Dialog/Text"), "message_review_brindle") << "the literal was found in the table";
    // Requests are counted whether or not the prompt shows: the refused call at 11 and the one at
    // 12 make 2.
    EXPECT_EQ(App()->ValorateRequests(), 2);
}

TEST_F(AppControllerTest, YesOpensTheReviewPageFromTheSettingsAndMarksTheGameRatedForGood) {
    ASSERT_TRUE(Start({{Key::SceneExecutions, 12}}));
    ASSERT_TRUE(App()->ShowValorateMessage());
    Dialogs()->OnConfirmationYes();
    EXPECT_TRUE(f.system.openedUrls.empty()) << "the page waits for the gate for grown-ups";
    EXPECT_EQ(Settings().GetValue(Key::HasValorated), 0);
    PassGate();
    auto links = LinkSettings::Shared();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(f.system.openedUrls, std::vector<std::string>{links->reviewUrl});
    EXPECT_EQ(Settings().GetValue(Key::HasValorated), 1);
    EXPECT_EQ(analytics.Screens(), (std::vector<Screen>{{"REVIEW_PROMPT", ""}, {"REVIEW_EXTERNAL", ""}}));
    // Written to the device at the next save.
    EXPECT_NE(StoredValue(Key::HasValorated), 1);
    f.runtime.EnterBackground();
    EXPECT_EQ(StoredValue(Key::HasValorated), 1);
    // Never again, whatever the counter says.
    Settings().SetValue(Key::SceneExecutions, 27);
    // 27 leaves 12 and would be due, so HasValorated alone holds the prompt back.
    EXPECT_FALSE(App()->ShowValorateMessage());
    EXPECT_EQ(Settings().GetValue(Key::SceneExecutions), 27);
}

TEST_F(AppControllerTest, WithoutAStoreThePromptNeverShowsAndCountsNothing) {
    ASSERT_TRUE(Start({{Key::SceneExecutions, 12}}));
    // Switched off after the scene is up, with the counter at a due 12, so the flag has to be read
    // when the prompt is asked for.
    AppController::storeReview = false;
    EXPECT_FALSE(App()->ShowValorateMessage());
    EXPECT_FALSE(Dialogs()->ConfirmationOpen());
    EXPECT_EQ(Settings().GetValue(Key::SceneExecutions), 12);
    EXPECT_TRUE(analytics.Screens().empty());
}

TEST_F(AppControllerTest, YesWithAWrongAnswerAtTheGateOpensNothingAndAsksAgainLater) {
    ASSERT_TRUE(Start({{Key::SceneExecutions, 12}}));
    ASSERT_TRUE(App()->ShowValorateMessage());
    Dialogs()->OnConfirmationYes();
    Brindle::GUI::ParentGate* gate = f.Get<Brindle::GUI::ParentGate>("/Gate");
    ASSERT_TRUE(gate->IsOpen());
    // The expected first digit plus one, wrapped to stay a single key: 3 gives 4 and 9 gives 0, so
    // it never matches that digit.
    const int wrong = (gate->Current().Digits()[0] - '0' + 1) % 10;
    for (int i = 0; i < Brindle::GUI::ParentGate::kWrongBeforeLock; ++i) gate->OnKey(wrong);
    EXPECT_FALSE(gate->IsOpen()) << "three wrong answers close the gate";
    EXPECT_TRUE(f.system.openedUrls.empty());
    EXPECT_EQ(Settings().GetValue(Key::HasValorated), 0) << "not rated: the prompt comes back";
    EXPECT_EQ(analytics.Screens(), (std::vector<Screen>{{"REVIEW_PROMPT", ""}}));
}

TEST_F(AppControllerTest, NotNowOpensNothingAndThePromptReturns14LaunchesLater) {
    ASSERT_TRUE(Start({{Key::SceneExecutions, 12}}));
    ASSERT_TRUE(App()->ShowValorateMessage());
    Dialogs()->OnConfirmationNo();
    EXPECT_TRUE(f.system.openedUrls.empty());
    EXPECT_EQ(Settings().GetValue(Key::HasValorated), 0);
    EXPECT_EQ(analytics.Screens(), (std::vector<Screen>{{"REVIEW_PROMPT", ""}}));
    int launches = 0;
    // The counter stands at 13 after the prompt. Each refused request adds a launch, so 14
    // launches bring it to 27, the next due value; the prompt then shows and counts itself, giving
    // 28.
    while (!App()->ShowValorateMessage()) {
        Settings().IncrementValue(Key::SceneExecutions);
        ASSERT_LT(++launches, 100);
    }
    EXPECT_EQ(launches, 14);
    EXPECT_EQ(Settings().GetValue(Key::SceneExecutions), 28);
}

TEST_F(AppControllerTest, WithoutTheReviewAddressYesIsLoggedAndStillCountsAsRated) {
    f.resources = Platform::FolderResourceStore("/nonexistent");  // neither links nor settings
    Platform::MemoryResourceStore store;
    // Nothing is stored in this test, so the starting counter comes from initValues: the entry for
    // key 4 makes the prompt due at 12.
    store.texts["settings/UserSettings"] = R"({"initValues": [{"key": 4, "value": 12}]})";
    Platform::Services s = Platform::Services::Get();
    s.resources = &store;
    // Must happen before Start, which loads the settings asset; store is declared earlier so that
    // it outlives the swap.
    Platform::ScopedServices swap(s);
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(App()->ShowValorateMessage());
    f.log.Clear();
    Dialogs()->OnConfirmationYes();
    PassGate();
    EXPECT_TRUE(f.system.openedUrls.empty());
    EXPECT_TRUE(f.log.Contains("LinkSettings: the asset \"settings/links\" is missing"));
    EXPECT_TRUE(f.log.Contains("AppController: no review page address in \"settings/links\""));
    EXPECT_EQ(Settings().GetValue(Key::HasValorated), 1);
}

TEST_F(AppControllerTest, ASceneWithoutDialogsLogsAndLeavesTheCounter) {
    // The false leaves out the GUI, dialog and gate objects, so a prompt that is due has nothing
    // to show itself in.
    ASSERT_TRUE(Start({{Key::SceneExecutions, 12}}, false));
    EXPECT_FALSE(App()->ShowValorateMessage());
    EXPECT_TRUE(f.log.Contains("AppController: no dialogs in the scene; the review prompt is not shown"));
    EXPECT_EQ(Settings().GetValue(Key::SceneExecutions), 12);
}

// -6, -20 and -30 are the loaded, the live and the foreign stored value, so the outcomes can be
// told apart: a reload would give -30, a lost change -6.
TEST_F(AppControllerTest, TheFirstControllerSurvivesAndASecondSceneWithOneSavesWithoutReloading) {
    ASSERT_TRUE(Start({{Key::MusicVolume, -6}}));
    auto first = AppController::Instance;
    EXPECT_EQ(Settings().GetValue(Key::MusicVolume), -6) << "loaded on creation";
    EXPECT_EQ(&Settings(), UserSettings::Shared().get()) << "the store everyone shares";
    Settings().SetValue(Key::MusicVolume, -20);  // the settings panel, not saved yet
    // Something else writes the device's copy meanwhile: a reload would bring it back.
    f.prefs.values[kStoreKey] = UserSettings::ToStoredText({{Key::MusicVolume, -30}});
    const int writesBefore = f.prefs.writes;

    ASSERT_TRUE(f.Load(AppScene(), "Second"));
    f.Step();
    EXPECT_EQ(AppController::Instance, first);
    EXPECT_EQ(Settings().GetValue(Key::MusicVolume), -20) << "not reloaded";
    EXPECT_GT(f.prefs.writes, writesBefore);
    EXPECT_EQ(StoredValue(Key::MusicVolume), -20) << "entering the scene saved the settings";
    EXPECT_EQ(f.runtime.FindObject("/App"), first->Owner()) << "the duplicate removed its whole object";
    EXPECT_EQ(f.runtime.PersistentScene().Roots().size(), 1u);
}

TEST_F(AppControllerTest, SettingsReachTheDeviceOnBackgroundOnQuitAndOnDestruction) {
    ASSERT_TRUE(Start({}));
    struct Step {
        const char* when;
        void (*act)(SceneFixture&);
    };
    // Destruction goes last because each pass begins with Settings(), which needs a live
    // controller.
    const Step steps[] = {
        {"entering the background", [](SceneFixture& fx) { fx.runtime.EnterBackground(); }},
        {"quitting", [](SceneFixture& fx) { fx.runtime.Quit(); }},
        {"destruction", [](SceneFixture& fx) { fx.runtime.UnloadAll(); }},
    };
    // A new value per step, -1, -2, -3, so a save made by one step cannot satisfy the check of the
    // next.
    int32_t volume = -1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.when);
        Settings().SetValue(Key::SoundAndVoiceVolume, volume);
        EXPECT_NE(StoredValue(Key::SoundAndVoiceVolume), volume);
        s.act(f);
        EXPECT_EQ(StoredValue(Key::SoundAndVoiceVolume), volume);
        --volume;
    }
}

TEST_F(AppControllerTest, NothingIsWrittenWhileTheGameSimplyRuns) {
    ASSERT_TRUE(Start({{Key::SceneExecutions, 3}}));
    const int writes = f.prefs.writes;
    Settings().SetValue(Key::MusicVolume, -12);
    // Thirty frames with an unsaved change pending must add no write.
    f.Step(30);
    EXPECT_EQ(f.prefs.writes, writes);
}

}  // namespace
