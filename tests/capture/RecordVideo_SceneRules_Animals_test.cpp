// The Animals rule and the recording driver on a small Animals scene: who performs when, in which
// order, and what the rule leaves out (button sounds, blocks, inactive animals).
#include "capture/RecordVideo_SceneRules_Animals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/RecordVideoDirector.h"
#include "capture/RecordVideoDriver.h"
#include "core/EventManager.h"
#include "gui/GUI_Base.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"
#include "scenes/AnimalsController.h"
#include "scenes/AnimalsEntity.h"
#include "support/SceneFixture.h"

using TestSupport::SceneFixture;

namespace {

// One start event as the recorder saw it. The time is absolute game time, so a test subtracts the
// begin it read itself.
struct Start {
    std::string animal;
    double time;
    int blocked;  // animals blocked when the start went out
};
// The recorders come out of the scene JSON and report through these globals. They outlive a test,
// so SetUp empties them.
std::vector<Start> g_starts;
std::vector<std::string> g_sounds;

// Hears the start events and the sound requests before anybody else.
class RuleRecorder : public Platform::Component {
public:
    void OnCreate() override {
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_StartAnimalPerformance>::Bind(this, &RuleRecorder::OnStart));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(this, &RuleRecorder::OnSound));
    }
    void OnStart(GameEvent_StartAnimalPerformance& e) {
        int blocked = 0;
        // Counted inside the event call, so the number shows the state this start met. The first
        // start must find 0 blocked, which holds only while this listener runs ahead of whatever
        // blocks the animals.
        for (AnimalsEntity* a : Owner()->GetScene()->FindComponents<AnimalsEntity>(true)) blocked += a->Bloqued() ? 1 : 0;
        // The name is copied as a string, so the record stays readable after the scene is gone. A
        // start without an animal is kept as "none" and fails the name comparison instead of
        // crashing.
        g_starts.push_back({e.animal ? e.animal->Owner()->name : "none", Platform::Time::GameTime(), blocked});
    }
    void OnSound(GameEvent_PlaySoundClip& e) { g_sounds.push_back(e.soundName); }
};

// Runs a sequence for the test.
class SequenceHolder : public Platform::Component {};

}  // namespace
BRINDLE_COMPONENT(RuleRecorder)
BRINDLE_COMPONENT(SequenceHolder)

namespace {

// The fixed step of the fixture. The time checks allow kFrame * 1.01: one frame of delay plus a
// little rounding.
constexpr double kFrame = 1.0 / 30.0;

// The active flag goes on the object, not on its AnimalsEntity component, so Animal("Pig", false)
// gives a hidden object that still carries a component.
std::string Animal(const std::string& name, bool active = true) {
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [{"type": "AnimalsEntity", "nameLiteral": "animal_)" + name + R"("}]})";
}

// Cow, a hidden Pig, then Duck and (inside a group) Frog; the performance (2T + P) lasts longer
// than the 10 s between two starts, so performances overlap.
const std::string kScene = R"({"objects": [
    {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "RuleRecorder"}, {"type": "SequenceHolder"}]},
    {"name": "Canvas", "components": [{"type": "GUI_ToCopy", "exitButton": "@/Canvas/Exit:Button"}],
     "children": [{"name": "Exit", "components": [{"type": "Button"}]}]},
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Animals", "components": [{"type": "AnimalsController", "PerformanceDuration": 9}],
     "children": [)" + Animal("Cow") + "," + Animal("Pig", false) + "," + Animal("Duck") +
                           R"(, {"name": "Group", "children": [)" + Animal("Frog") + R"(]}]}]})";

class AnimalsRule : public ::testing::Test {
protected:
    // The fixture object is new for each test, but the two lists and the time scale are static and
    // would carry over from the test before.
    void SetUp() override {
        g_starts.clear();
        g_sounds.clear();
        Platform::Time::SetTimeScale(1);
    }
    // Steps whole frames until the time has passed. The half frame taken off absorbs rounding: 14
    // s is 420 steps of 1/30 s, and if their sum came out a hair under 14, a plain comparison
    // would take step 421.
    void StepSeconds(double seconds) {
        double from = Platform::Time::GameTime();
        while (Platform::Time::GameTime() - from < seconds - kFrame / 2) f.Step();
    }
    SceneFixture f{kFrame};
};

// The tests below rely on these defaults: a first start at 3 s, then one every 10 s.
TEST_F(AnimalsRule, ConstructionValues) {
    RecordVideo_SceneRules_Animals rule;
    EXPECT_FLOAT_EQ(rule.secondsWaitBeforeStart, 3.0f);
    EXPECT_FLOAT_EQ(rule.secondsBetweenAnimals, 10.0f);
    EXPECT_TRUE(rule.animals.empty());
}

TEST_F(AnimalsRule, PerformsActiveAnimalsInSceneOrderFrom3sEvery10sAndStartsOver) {
    ASSERT_TRUE(f.Load(kScene, "SCENE_ANIMALS"));
    f.Get<AnimalsController>("/Animals")->Init();
    RecordVideo_SceneRules_Animals rule;
    // InitData takes the list of animals that Play goes through, so what is active at this moment
    // decides who performs.
    rule.InitData();
    ASSERT_EQ(rule.animals.size(), 3u) << "the hidden pig is left out";
    EXPECT_EQ(rule.animals[0]->Owner()->name, "Cow");
    EXPECT_EQ(rule.animals[1]->Owner()->name, "Duck");
    EXPECT_EQ(rule.animals[2]->Owner()->name, "Frog");

    // The snapshot does not follow the scene.
    f.Find("/Animals/Pig")->SetActive(true);
    double begin = Platform::Time::GameTime();
    // The sequence runs on a plain component of the Bus, so the rule is tested here without the
    // driver.
    f.Get<SequenceHolder>("/Bus")->StartSequence(rule.Play());
    // Starts are due at 3, 13, 23, 33 and 43 s and the next only at 53 s, so 44 s holds five. The
    // last two show the list starting over.
    StepSeconds(44);
    ASSERT_EQ(g_starts.size(), 5u);
    const char* expected[] = {"Cow", "Duck", "Frog", "Cow", "Duck"};
    for (size_t i = 0; i < g_starts.size(); ++i) {
        EXPECT_EQ(g_starts[i].animal, expected[i]) << i;
        // Each time is compared with the common begin, not with the start before it, so a delay
        // that added up would show. For i = 4 the expected time is 3 + 40 = 43 s.
        EXPECT_NEAR(g_starts[i].time - begin, 3.0 + 10.0 * static_cast<double>(i), kFrame * 1.01) << i;
    }
    EXPECT_EQ(g_starts[0].blocked, 0);
    // The four are Cow, Duck, Frog and the Pig switched on above. Cow's performance from 3 s takes
    // 2T + 9 s, which is more than 10, so at 13 s the block still stands.
    EXPECT_EQ(g_starts[1].blocked, 4) << "the next start goes out while the animals are still blocked";
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(g_sounds.empty()) << "no button sound: " << g_sounds.front();
}

TEST_F(AnimalsRule, WithoutAnimalsPlayLogsOneLineAndEnds) {
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Bus", "components": [{"type": "EventManager"}, {"type": "SequenceHolder"}]}]})"));
    RecordVideo_SceneRules_Animals rule;
    rule.InitData();
    EXPECT_TRUE(rule.animals.empty());
    f.Get<SequenceHolder>("/Bus")->StartSequence(rule.Play());
    // With animals this span would hold starts at 3, 13 and 23 s. The single error counted
    // afterwards shows that the rule gives up once and does not retry.
    StepSeconds(30);
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 1u);
    EXPECT_TRUE(g_starts.empty());
}

TEST_F(AnimalsRule, DriverWaitsForTheControllerThenDirectsTheSceneWithoutExitButton) {
    ASSERT_TRUE(f.Load(kScene, "SCENE_ANIMALS"));
    // Installed after the scene is loaded but before the controller's Init, so the ten frames that
    // follow run with a driver that has nothing to direct yet.
    auto* driver = RecordVideoDriver::Install(f.runtime);
    f.Get<Brindle::GUI::GUI_Base>("/Canvas")->Init();
    f.Step(10);
    EXPECT_EQ(driver->Director(), nullptr) << "nothing before the controller is initialized";
    f.Get<AnimalsController>("/Animals")->Init();
    // One frame after the Init is enough for the driver to create its director.
    f.Step();
    RecordVideoDirector* director = driver->Director();
    ASSERT_NE(director, nullptr);
    // A handle instead of the bare pointer: it reads null once the director is destroyed, which
    // the end of this test depends on.
    const Platform::Ref<RecordVideoDirector> firstDirector(director);
    EXPECT_EQ(director->Owner()->GetScene(), f.runtime.ActiveScene()) << "the director lives with the scene";
    EXPECT_TRUE(director->uiRecord);
    EXPECT_TRUE(director->tempCamera);
    EXPECT_FALSE(f.Find("/Canvas/Exit")->ActiveSelf()) << "the exit button is hidden";
    // Read after the frame that brought the director, when the rule's 3 s are already running. The
    // one-frame tolerance covers the difference.
    double begin = Platform::Time::GameTime();
    // Long enough for the starts at 3 and 13 s, and well short of the one at 23 s.
    StepSeconds(14);
    ASSERT_EQ(g_starts.size(), 2u);
    EXPECT_NEAR(g_starts[0].time - begin, 3.0, kFrame * 1.01);
    EXPECT_EQ(g_starts[1].animal, "Duck");

    // A new scene gets a new director; the old rule's sequence ended with the old one.
    ASSERT_TRUE(f.Load(kScene, "SCENE_ANIMALS"));
    f.Get<AnimalsController>("/Animals")->Init();
    f.Step(2);
    ASSERT_NE(driver->Director(), nullptr);
    // (The new one may reuse the old one's memory, so it is told apart by the handle and the scene.)
    EXPECT_EQ(firstDirector.Get(), nullptr) << "the first director went with its scene";
    EXPECT_EQ(driver->Director()->Owner()->GetScene(), f.runtime.ActiveScene());
    // Drops the first scene's two starts, so the count below belongs to the new scene alone.
    g_starts.clear();
    // The new rule's first start is due at 3 s and its second at 13 s, so 3.5 s must give exactly
    // one. Two rules playing side by side would give two.
    StepSeconds(3.5);
    EXPECT_EQ(g_starts.size(), 1u) << "one rule plays, not two";
}

// The scene content is the same as in the test before and only the scene name differs, so the name
// alone decides whether the driver acts.
TEST_F(AnimalsRule, DriverLeavesScenesWithoutARuleAlone) {
    ASSERT_TRUE(f.Load(kScene, "SCENE_MAIN"));
    auto* driver = RecordVideoDriver::Install(f.runtime);
    // The controller is initialized here too, so a missing director cannot be put down to the
    // driver still waiting for it.
    f.Get<AnimalsController>("/Animals")->Init();
    f.Step(5);
    EXPECT_EQ(driver->Director(), nullptr);
    EXPECT_FALSE(RecordVideoDriver::IsPlayScene("SCENE_MAIN"));
    EXPECT_TRUE(RecordVideoDriver::IsPlayScene("SCENE_ANIMALS"));
}

}  // namespace
