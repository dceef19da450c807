// The Colors rule on a small Colors scene: each colour bounces 1.0 s before it performs, colours
// start 11.0 s apart in scene order and start over, the rule ignores the block and plays no
// button sound, and a scene without colours plays nothing.
#include "capture/RecordVideo_SceneRules_Colors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraController.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/anim/Animator.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/render/RenderModel.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"
#include "scenes/ColorDefinition.h"
#include "scenes/ColorEntity.h"
#include "scenes/ColorsController.h"
#include "support/SceneFixture.h"

using TestSupport::SceneFixture;

namespace {

struct Heard {
    std::string what;  // "bounce Red", "start Red", "sound performance_button"
    double time;
    int blocked;  // colours blocked at that moment
};
// Filled from two sides: the recorder adds starts and sounds during the frame, StepSeconds adds
// bounces after it. A bounce noted in the same frame as a start would come second, but here they
// are a second apart.
std::vector<Heard> g_heard;

class ColorRuleRecorder : public Platform::Component {
public:
    void OnCreate() override {
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_StartColorPerformance>::Bind(this, &ColorRuleRecorder::OnStart));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(this, &ColorRuleRecorder::OnSound));
    }
    void OnStart(GameEvent_StartColorPerformance& e) { Add("start " + (e.colorEntity ? e.colorEntity->Owner()->name : "none")); }
    void OnSound(GameEvent_PlaySoundClip& e) { Add("sound " + e.soundName); }
    // Starts and sounds pass through here and get a real count of blocked colours. Bounces are
    // added by StepSeconds without one.
    void Add(std::string what) {
        int blocked = 0;
        // The argument true takes in colours under an inactive parent as well. That is why the
        // hidden Green counts and the full number is 3, not 2.
        for (ColorEntity* c : Owner()->GetScene()->FindComponents<ColorEntity>(true)) blocked += c->Bloqued() ? 1 : 0;
        g_heard.push_back({std::move(what), Platform::Time::GameTime(), blocked});
    }
};
class ColorRuleHolder : public Platform::Component {};

}  // namespace
BRINDLE_COMPONENT(ColorRuleRecorder)
BRINDLE_COMPONENT(ColorRuleHolder)

namespace {

constexpr double kFrame = 1.0 / 30.0;

// The references to Paint and Voice are absolute paths, so the parent given here must match the
// place in the tree and end in a slash. "/Colors/" with "Red" gives
// "@/Colors/Red/Paint:SpriteRenderer"; Green, one level deeper, has to pass "/Colors/Hidden/".
std::string Colour(const std::string& name, const std::string& asset, const std::string& parent = "/Colors/") {
    const std::string at = parent + name;
    return R"({"name": ")" + name + R"(", "components": [{"type": "ColorEntity", "colorDefinition": "colors/)" + asset +
           R"(", "paintable": "@)" + at + R"(/Paint:SpriteRenderer", "audioSourceVoice": "@)" + at + R"(/Voice:AudioSource"},
                       {"type": "Animator", "controller": "anim/color"}, {"type": "BoxCollider2D"}],
        "children": [{"name": "Paint", "components": [{"type": "SpriteRenderer"}]},
                     {"name": "Voice", "components": [{"type": "AudioSource", "playOnAwake": false}]}]})";
}

// Red, a hidden Green, Blue; a performance (W + 2T + P = 0.5 + 2.4 + 9 s) outlasts the gap between
// two colours, so the next bounce and start come while every colour is blocked.
const std::string kScene = R"({"objects": [
    {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "ColorRuleRecorder"}, {"type": "ColorRuleHolder"}]},
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [
        {"type": "Camera"}, {"type": "CameraController", "cameraMove_moveEase": [[0, 0], [1, 1]]}]},
    {"name": "Colors", "components": [{"type": "ColorsController", "animalPerformance": "@/Stage/Animal:AnimalsEntity",
         "WaitStartForColorBounce": 0.5, "cameraPerformanceDestination": "@/Stage", "PerformanceDuration": 9,
         "confettisParent": "@/Stage/Confetti"}],
     "children": [)" + Colour("Red", "red") + R"(, {"name": "Hidden", "active": false, "children": [)" +
                           Colour("Green", "green", "/Colors/Hidden/") + "]}, " + Colour("Blue", "blue") + R"(]},
    {"name": "Stage", "position": [20, 0], "children": [
        {"name": "Animal", "components": [{"type": "AnimalsEntity", "nameLiteral": "animal_cat"}]},
        {"name": "Confetti"}]}]})";

class ColorsRule : public ::testing::Test {
protected:
    // Shared colour definitions, time scale and screen size are static state, so each test sets
    // them again before it loads its scene.
    void SetUp() override {
        g_heard.clear();
        ColorDefinition::ForgetShared();
        Platform::Time::SetTimeScale(1);
        Platform::Display::SetScreenSize({1280, 720});
    }
    // Steps `seconds` of game time, noting every "Bounce" trigger with the time it was set at.
    void StepSeconds(double seconds) {
        double from = Platform::Time::GameTime();
        // Half a frame is taken off so that rounding in the summed steps cannot add one frame too
        // many.
        while (Platform::Time::GameTime() - from < seconds - kFrame / 2) {
            f.Step();
            // Starts at the first trigger not looked at yet. The log only grows during a test, so
            // an index is enough to note each trigger once.
            for (size_t i = seenTriggers; i < triggers.Events().size(); ++i)
                if (triggers.Events()[i].trigger == "Bounce") {
                    // Keeps the last part of the path, "/Colors/Red" becoming "Red". Without a
                    // slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is kept.
                    std::string path = triggers.Events()[i].objectPath;
                    // The time is read after the step, so it is that of the frame in which the
                    // trigger was set. The blocked count is not taken for a bounce; no test should
                    // read it there.
                    g_heard.push_back({"bounce " + path.substr(path.rfind('/') + 1), Platform::Time::GameTime(), 0});
                }
            seenTriggers = triggers.Events().size();
        }
    }
    // Declared before the fixture, so it exists before a scene is loaded and is destroyed after
    // it.
    Platform::AnimatorTriggerLog triggers;
    size_t seenTriggers = 0;
    SceneFixture f{kFrame};
};

// The last two values add up to the 11 s between colours: 1 s from bounce to start, then 10 s to
// the next bounce.
TEST_F(ColorsRule, ConstructionValues) {
    RecordVideo_SceneRules_Colors rule;
    EXPECT_FLOAT_EQ(rule.secondsWaitBeforeStart, 3.0f);
    EXPECT_FLOAT_EQ(rule.secondsBetweenColors, 10.0f);
    EXPECT_FLOAT_EQ(rule.secondsWaitAfterColorBounce, 1.0f);
    EXPECT_TRUE(rule.colors.empty());
}

TEST_F(ColorsRule, EachColourBouncesASecondBeforeItPerformsAndColoursStart11sApart) {
    ASSERT_TRUE(f.Load(kScene, "SCENE_COLORS"));
    f.Get<Brindle::Game::CameraController>("/Cam")->Init();
    f.Get<ColorsController>("/Colors")->Init();
    RecordVideo_SceneRules_Colors rule;
    // The list is taken here. Green is active itself, but its parent is not, so it must be
    // missing.
    rule.InitData();
    ASSERT_EQ(rule.colors.size(), 2u) << "the hidden green is left out";
    EXPECT_EQ(rule.colors[0]->Owner()->name, "Red");
    EXPECT_EQ(rule.colors[1]->Owner()->name, "Blue");

    double begin = Platform::Time::GameTime();
    f.Get<ColorRuleHolder>("/Bus")->StartSequence(rule.Play());
    // Bounces are due at 3, 14, 25 and 36 s and starts at 4, 15, 26 and 37 s. The run ends on the
    // last start, so a shorter one would lose it.
    StepSeconds(37);
    // Red, Blue, Red, Blue: bounce at 3 + 11k, start at 4 + 11k; no sound is asked for.
    std::vector<std::string> whats;
    for (auto& h : g_heard) whats.push_back(h.what);
    // Comparing the whole list also proves what is absent: one "sound ..." entry anywhere would
    // break the equality.
    EXPECT_EQ(whats, (std::vector<std::string>{"bounce Red", "start Red", "bounce Blue", "start Blue", "bounce Red",
                                               "start Red", "bounce Blue", "start Blue"}));
    for (size_t i = 0; i < g_heard.size(); ++i) {
        // i / 2 is the number of the colour's turn, and an odd i is its start. For i = 5, Red's
        // second start, this gives 3 + 22 + 1 = 26 s.
        double expected = 3.0 + 11.0 * static_cast<double>(i / 2) + (i % 2 ? 1.0 : 0.0);
        EXPECT_NEAR(g_heard[i].time - begin, expected, kFrame * 1.01) << g_heard[i].what;
    }
    // The checks above do not stop the test, so this one must, before entries 1 and 3 are read.
    ASSERT_GE(g_heard.size(), 4u);
    EXPECT_EQ(g_heard[1].blocked, 0);
    // Red starts at 4 s and holds the block for 0.5 + 2.4 + 9 = 11.9 s, until 15.9 s. Blue starts
    // at 15 s, inside that time, and the rule goes ahead all the same.
    EXPECT_EQ(g_heard[3].blocked, 3) << "Blue starts while every colour is still blocked by Red's performance";
}

TEST_F(ColorsRule, WithoutColoursPlayLogsOneLineAndEnds) {
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Bus", "components": [{"type": "EventManager"}, {"type": "ColorRuleHolder"}]}]})"));
    RecordVideo_SceneRules_Colors rule;
    rule.InitData();
    f.Get<ColorRuleHolder>("/Bus")->StartSequence(rule.Play());
    // Long enough for the bounces that would come at 3 and 14 s if there were colours.
    StepSeconds(20);
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 1u);
    EXPECT_TRUE(g_heard.empty());
}

}  // namespace
