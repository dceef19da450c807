// The Numbers rule on a small Numbers scene: what its snapshot holds at each moment it may be
// taken, the loop the recording driver starts at the end of the first count (bounces 5.0 s apart,
// hide, 2.0 s, count again, bounces again), and the silent first bounce of a rule that listened
// before the numbers did.
#include "capture/RecordVideo_SceneRules_Numbers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/RecordVideoDriver.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Services.h"
#include "platform/base/Time.h"
#include "platform/ui/EventSystem.h"
#include "scenes/NumberEntity.h"
#include "scenes/NumberShowValues.h"
#include "scenes/NumbersController.h"
#include "support/SceneFixture.h"

using TestSupport::SceneFixture;

namespace {

// The time has two bases: the recorder's entries ("reset", "hide", "force start") hold absolute
// game time, while those added by Frame count from t0. Read times through TimeOf, which brings
// both to t0. A new kind of bus entry has to be added to its list of names too.
struct Seen {
    std::string what;  // "Bounce N1", "voice N2", "End N3", "reset", "hide", "force start"
    double time;
};
// One list for bus events, triggers and voices. Within a frame the bus events come first, because
// Frame looks at triggers and voices only after the step.
std::vector<Seen> g_bus;

class NumbersRuleRecorder : public Platform::Component {
public:
    void OnCreate() override {
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_NumbersResetVisibility>::Bind(this, &NumbersRuleRecorder::OnReset));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_NumbersForceHide>::Bind(this, &NumbersRuleRecorder::OnHide));
        EventManager::AddListener(
            EventManager::EventDelegate<GameEvent_NumbersForceStartPerformance>::Bind(this, &NumbersRuleRecorder::OnStart));
    }
    // The recorder knows nothing of the fixture's t0, so these three store the game time as it is.
    void OnReset(GameEvent_NumbersResetVisibility&) { g_bus.push_back({"reset", Platform::Time::GameTime()}); }
    void OnHide(GameEvent_NumbersForceHide&) { g_bus.push_back({"hide", Platform::Time::GameTime()}); }
    void OnStart(GameEvent_NumbersForceStartPerformance&) { g_bus.push_back({"force start", Platform::Time::GameTime()}); }
};

}  // namespace
BRINDLE_COMPONENT(NumbersRuleRecorder)

namespace {

constexpr double kFrame = 1.0 / 30.0;

// playOnAwake is off, so a voice heard in a test was started by code. Otherwise Frame would note a
// voice for each number right after loading.
std::string Number(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "NumberEntity", "audioVoice": "@/Numbers/)" + name +
           R"(/Voice:AudioSource"}, {"type": "BoxCollider2D"}, {"type": "Animator", "controller": "anim/number"}],
        "children": [{"name": "Voice", "components": [{"type": "AudioSource", "clip": "Audio/Sound/sound_button", "playOnAwake": false}]}]})";
}

// Three numbers with their places; the count takes 1.0 + 3 x (P + R) = 10 s.
const std::string kScene = R"({"objects": [
    {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "NumbersRuleRecorder"}]},
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Numbers", "components": [{"type": "NumbersController", "performanceStartPosition": "@/Numbers/Start",
                                        "numberEndPositions": ["@/Numbers/P1", "@/Numbers/P2", "@/Numbers/P3"]}],
     "children": [{"name": "Start"}, {"name": "P1", "position": [-4, 4]}, {"name": "P2", "position": [0, 4]},
                  {"name": "P3", "position": [4, 4]}, )" + Number("N1") + "," + Number("N2") + "," + Number("N3") + R"(,
                  {"name": "Cow", "components": [{"type": "AnimalsEntity"}],
                   "children": [{"name": "Body", "components": [{"type": "Animator", "controller": "anim/animal_hop"}]}]}]}]})";

class NumbersRule : public ::testing::Test {
protected:
    // Loads the scene but leaves the controller's Init to the tests, because several of them
    // depend on what happens before it.
    void SetUp() override {
        g_bus.clear();
        Platform::Time::SetTimeScale(1);
        Platform::Display::SetScreenSize({1280, 720});
        // With these values a number takes P + R = 2 + 1 = 3 s, so three of them after the first
        // second end the count at 10 s. The times in the tests rest on this sum.
        values->NumbervoiceDelay = 0.5f;
        values->PerformanceDuration = 2.0f;
        values->RetireNumberDuration = 1.0f;
        ASSERT_TRUE(f.Load(kScene, "SCENE_NUMBERS"));
        controller = f.Get<NumbersController>("/Numbers");
        // The controller and the numbers get the same values object, and get it before Init, so
        // the count runs on the durations set above.
        controller->showValues = values;
        for (auto* n : f.runtime.ActiveScene()->FindComponents<NumberEntity>(true)) {
            n->showValues = values;
            numbers.push_back(n);
        }
        // Taken after loading. The times in the tests count from here, and a test that calls Init
        // straight away starts its count at about 0.
        t0 = Platform::Time::GameTime();
    }
    // One frame; new "Bounce" and "End" triggers and started voices are noted with its time.
    void Frame() {
        f.Step();
        const double now = Platform::Time::GameTime() - t0;
        for (; seenTriggers < triggers.Events().size(); ++seenTriggers) {
            const auto& e = triggers.Events()[seenTriggers];
            if (e.trigger == "Bounce" || e.trigger == "End")
                g_bus.push_back({e.trigger + " " + e.objectPath.substr(e.objectPath.rfind('/') + 1), now});
        }
        // A started voice is found by polling once a frame, so two starts of the same voice within
        // one frame would be noted as one.
        for (auto& ref : numbers)
            if (auto* v = ref->audioVoice.Get(); v && v->IsPlaying()) {
                g_bus.push_back({"voice " + ref->Owner()->name, now});
                // Stopping it makes the note unique: a voice left playing would be noted again in
                // each later frame, and a real second start could not be told from the first.
                v->Stop();
            }
    }
    // The argument is a moment counted from t0, not a length: RunUntil(60) after RunUntil(0.5)
    // runs 59.5 s more.
    void RunUntil(double seconds) {
        while (Platform::Time::GameTime() - t0 < seconds - kFrame / 2) Frame();
    }
    // Finds the nth entry with this text, counting from 1; nth goes down only on a match, because
    // && skips it otherwise. The result counts from t0 for both kinds of entry.
    double TimeOf(const std::string& what, int nth = 1) const {
        for (auto& s : g_bus)
            if (s.what == what && --nth == 0) return s.what == "reset" || s.what == "hide" || s.what == "force start" ? s.time - t0 : s.time;
        // Not found. Real times are not negative, so tests can ask for >= 0 or < 0 to tell whether
        // something happened.
        return -1;
    }
    size_t NumbersIn(const RecordVideo_SceneRules_Numbers& rule) const { return rule.numbers.size(); }

    Platform::AudioMixer mixer;  // nothing renders it: a started voice stays playing until noted
    SceneFixture f{kFrame};
    // Takes a copy of the current services and replaces only the audio. It is declared after the
    // mixer, so it is destroyed first and the services do not outlast the mixer they point to.
    Platform::ScopedServices withMixer{[this] {
        Platform::Services s = Platform::Services::Get();
        s.audio = &mixer;
        return s;
    }()};
    Platform::EventSystem events{f.runtime};
    Platform::AnimatorTriggerLog triggers;
    size_t seenTriggers = 0;
    std::shared_ptr<NumberShowValues> values = std::make_shared<NumberShowValues>();
    NumbersController* controller = nullptr;
    std::vector<Platform::Ref<NumberEntity>> numbers;
    double t0 = 0;
};

TEST_F(NumbersRule, ConstructionValuesAndAPlayThatEndsAtOnce) {
    RecordVideo_SceneRules_Numbers rule;
    EXPECT_FLOAT_EQ(rule.secondsWaitBeforeStart, 3.0f);
    EXPECT_FLOAT_EQ(rule.secondsWaitBetweenPostBounces, 5.0f);
    EXPECT_FLOAT_EQ(rule.secondsWaitAfterEverything, 2.0f);
    EXPECT_FALSE(rule.numbersController);
    EXPECT_TRUE(rule.numbers.empty());
    // Neither InitData nor the controller's Init has run, so the rule has no numbers and no count
    // of the scene can put anything on the bus.
    controller->StartSequence(rule.Play());
    // Longer than the rule's waits of 3, 5 and 2 s together, so anything held back by them would
    // have shown.
    RunUntil(20);
    EXPECT_TRUE(g_bus.empty()) << "Play does nothing: " << g_bus.front().what;
}

TEST_F(NumbersRule, TheSnapshotHoldsTheNumbersShowingWhenItIsTaken) {
    // A new rule for each call, so each result is a fresh snapshot and not a list that an earlier
    // rule kept up to date.
    auto snapshot = [this] {
        RecordVideo_SceneRules_Numbers rule;
        rule.InitData();
        EXPECT_EQ(rule.numbersController.Get(), controller);
        return NumbersIn(rule);
    };
    EXPECT_EQ(snapshot(), 3u) << "before the controller's Init: those the scene holds active";
    controller->Init();
    EXPECT_EQ(snapshot(), 0u) << "between the Init and the first number's appearance";
    // The first number has the time from 1 to 4 s and the second from 4 to 7 s. 1.5 and 4.5 s fall
    // half a second into each, clear of the changes.
    RunUntil(1.0 + 0.5);
    EXPECT_EQ(snapshot(), 1u) << "while the count runs: those already presented";
    RunUntil(1.0 + 3.0 + 0.5);
    EXPECT_EQ(snapshot(), 2u);
    RunUntil(10.5);
    // Makes sure the count really ended before the last snapshot; TimeOf gives -1 if no reset was
    // heard.
    ASSERT_GE(TimeOf("reset"), 0);
    EXPECT_EQ(snapshot(), 3u) << "after a complete count: all of them";
}

TEST_F(NumbersRule, TheDriverTakesOverAtTheEndOfEachCount) {
    auto* driver = RecordVideoDriver::Install(f.runtime);
    controller->Init();
    RunUntil(0.5);
    EXPECT_FALSE(driver->Playing()) << "the first count is the scene's own";
    // In round numbers: the count ends at 10 s, bounces at 10, 15 and 20, hide at 25, new count at
    // 27, its end at 37, bounces at 37, 42 and 47. The third count starts at 54 and would end at
    // 64, so 60 s holds exactly two rounds.
    RunUntil(60);
    ASSERT_TRUE(driver->Playing());
    auto* rule = dynamic_cast<RecordVideo_SceneRules_Numbers*>(driver->Rule());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(NumbersIn(*rule), 3u);

    // The measured end is the base for what follows, so small delays inside the first count do not
    // matter.
    double end = TimeOf("reset");
    // Slightly under the 10 s expected, to leave room for rounding. It also stops the test if no
    // reset came, since TimeOf then gives -1.
    ASSERT_GT(end, 9.9);
    // Each number speaks and bounces, 5.0 s apart from the end on; all hide; 2.0 s later a new count.
    const char* order[] = {"N1", "N2", "N3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(TimeOf(std::string("Bounce ") + order[i]), end + 5.0 * i, kFrame * 1.01) << order[i];
        EXPECT_NEAR(TimeOf(std::string("voice ") + order[i], 2), end + 5.0 * i, kFrame * 1.01)
            << order[i] << ": the bounce after the count speaks (its second voice, after the count's)";
    }
    // Three times 5 s: the wait follows the last number too, so the hiding comes 5 s after N3's
    // bounce and not together with it.
    EXPECT_NEAR(TimeOf("hide"), end + 15.0, kFrame * 1.01);
    EXPECT_NEAR(TimeOf("End N1"), end + 15.0, kFrame * 1.01);
    // The 15 s of bounces plus the 2 s the rule waits after everything.
    EXPECT_NEAR(TimeOf("force start"), end + 17.0, kFrame * 1.01);
    // The new count ends about 10 s later (its waits end on frames), and the bounces come again,
    // once each: one rule, one listener.
    double second = TimeOf("reset", 2);
    // 17 s to the new start plus 10 s of counting. The tolerance is wider than a frame because
    // several waits in a row can each end up to a frame late.
    EXPECT_NEAR(second, end + 27.0, 0.3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(TimeOf(std::string("Bounce ") + order[i], 2), second + 5.0 * i, kFrame * 1.01) << order[i];
    size_t bounces = 0;
    // rfind with position 0 can match only at the beginning, so this tests for the prefix
    // "Bounce".
    for (auto& s : g_bus) bounces += s.what.rfind("Bounce", 0) == 0 ? 1 : 0;
    // The times above look only at the first and second bounce of each number. The total catches
    // extra ones, such as those of a second listener.
    EXPECT_EQ(bounces, 6u) << "by 60 s: three after each count";
}

TEST_F(NumbersRule, ARuleListeningBeforeTheNumbersBouncesTheFirstWithoutItsVoice) {
    // InitData before the controller's Init: the snapshot has every number, and the rule listens
    // before the numbers do, so it hears the end of the count first.
    RecordVideo_SceneRules_Numbers rule;
    rule.InitData();
    controller->Init();
    // Ends after N3's bounce at about 20 s but before the next count, which would give N1 another
    // voice and spoil the check that it has no second one.
    RunUntil(10.0 + 12.0);
    double end = TimeOf("reset");
    ASSERT_GT(end, 9.9);
    EXPECT_NEAR(TimeOf("Bounce N1"), end, kFrame * 1.01) << "it bounces: it has been sent to its place";
    // The first "voice N1" belongs to the count itself, so a silent bounce means there is no
    // second and TimeOf returns -1.
    EXPECT_LT(TimeOf("voice N1", 2), 0) << "but does not speak: it has not heard the end yet";
    EXPECT_NEAR(TimeOf("voice N2", 2), end + 5.0, kFrame * 1.01) << "the following numbers speak";
    EXPECT_NEAR(TimeOf("voice N3", 2), end + 10.0, kFrame * 1.01);
}

}  // namespace
