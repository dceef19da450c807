// The counting performance of the Numbers scene: NumbersController's timeline and skip flag,
// NumberEntity's presses, bounces, voices and glide, the force events and the edge cases of the
// show values, driven frame by frame through a small scene with three numbers and an animal.
#include "scenes/NumbersController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "camera/CameraController.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "core/GameEvents.h"
#include "gui/GUIController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Services.h"
#include "platform/base/Time.h"
#include "platform/ui/EventSystem.h"
#include "scenes/AnimalsEntity.h"
#include "scenes/NumberEntity.h"
#include "scenes/NumberShowValues.h"
#include "support/AllocationCounter.h"
#include "support/SceneFixture.h"

using Platform::Vector2;
using Platform::Vector3;
using TestSupport::SceneFixture;

namespace {

// What the bus carried, with the game time it went at.
struct BusSeen {
    std::string what;  // "reset", "music Main"
    double time;
    float musicTime = 0;
};
std::vector<BusSeen> g_bus;

class NumbersBusRecorder : public Platform::Component {
public:
    void OnCreate() override {
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_NumbersResetVisibility>::Bind(this, &NumbersBusRecorder::OnReset));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MusicTransition>::Bind(this, &NumbersBusRecorder::OnMusic));
    }
    void OnReset(GameEvent_NumbersResetVisibility&) { g_bus.push_back({"reset", Platform::Time::GameTime()}); }
    void OnMusic(GameEvent_MusicTransition& e) {
        g_bus.push_back({e.enviroment == Enviroment::Main ? "music Main" : "music other", Platform::Time::GameTime(), e.time});
    }
};

}  // namespace
BRINDLE_COMPONENT(NumbersBusRecorder)

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::string Number(const std::string& name, const std::string& position, const std::string& parent = "/Numbers/") {
    return R"({"name": ")" + name + R"(", "position": )" + position + R"(,
        "components": [{"type": "NumberEntity", "audioVoice": "@)" + parent + name + R"(/Voice:AudioSource"},
                       {"type": "BoxCollider2D", "size": [1.6, 2]},
                       {"type": "Animator", "controller": "anim/number"}],
        "children": [{"name": "Figure"},
                     {"name": "Voice", "components": [{"type": "AudioSource", "clip": "Audio/Sound/sound_button", "playOnAwake": false}]}]})";
}

// The scene: a bus with the recorder, a camera (12 world units high, 4:3 design), and the
// controller with its start place at the origin, three end places along the top, three numbers
// and the cow below. `places` lists the end places the controller is given.
std::string NumbersScene(const std::string& numbers, const std::string& places) {
    return R"({"objects": [
        {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "NumbersBusRecorder"}]},
        {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographicSize": 6, "designAspect": 1.3333333}]},
        {"name": "Numbers",
         "components": [{"type": "NumbersController", "performanceStartPosition": "@/Numbers/Start",
                         "numberEndPositions": [)" + places + R"(]}],
         "children": [{"name": "Start", "position": [0, 0]},
                      {"name": "P1", "position": [-4, 4]}, {"name": "P2", "position": [0, 4]}, {"name": "P3", "position": [4, 4]},
                      )" + numbers + R"(
                      {"name": "Cow", "position": [0, -4],
                       "components": [{"type": "AnimalsEntity"}, {"type": "BoxCollider2D", "size": [2, 2]}],
                       "children": [{"name": "Body", "components": [{"type": "Animator", "controller": "anim/animal_hop"}]}]}]}]})";
}
const std::string kThreeNumbers = Number("N1", "[-4, 4]") + "," + Number("N2", "[0, 4]") + "," + Number("N3", "[4, 4]") + ",";
const std::string kThreePlaces = R"("@/Numbers/P1", "@/Numbers/P2", "@/Numbers/P3")";

// D 0.5, P 2, R 1: a number comes forward every 3 s from 1.0 s on.
constexpr float kD = 0.5f, kP = 2.0f, kR = 1.0f;

class Numbers : public ::testing::Test {
protected:
    void SetUp() override {
        g_bus.clear();
        Platform::Time::SetTimeScale(1);
        Platform::Display::SetScreenSize({1280, 720});
        values->NumbervoiceDelay = kD;
        values->PerformanceDuration = kP;
        values->RetireNumberDuration = kR;
        values->translateCurve = Platform::Curve::Linear(0, 0, 1, 1);
    }
    // Loads the scene, gives everyone the test's show values and starts the controller as the
    // game mode would, at game time 0.
    void Start(const std::string& numbers = kThreeNumbers, const std::string& places = kThreePlaces) {
        ASSERT_TRUE(f.Load(NumbersScene(numbers, places)));
        controller = f.Get<NumbersController>("/Numbers");
        controller->showValues = values;
        for (auto* n : f.runtime.ActiveScene()->FindComponents<NumberEntity>(true)) n->showValues = values;
        triggers.Clear();
        seenTriggers = 0;
        t0 = Platform::Time::GameTime();
        controller->Init();
        watched = controller->numbers;
        ASSERT_NE(Platform::EventSystem::Current(), nullptr) << "taps reach the numbers and the animal";
    }
    NumberEntity* N(int i) const { return controller->numbers[static_cast<size_t>(i - 1)].Get(); }
    Platform::AudioSource* Voice(int i) const { return N(i)->audioVoice.Get(); }
    Vector3 Place(int i) const { return f.Find("/Numbers/P" + std::to_string(i))->Position(); }
    Vector3 StartPlace() const { return f.Find("/Numbers/Start")->Position(); }

    // One frame; then the new animator triggers and voices are noted with this frame's time
    // ("Start N1", "voice N1", "ToIdle N1", "Start Cow"). A voice that started is stopped once
    // noted, so that the next play shows again.
    void Frame() {
        f.Step();
        const double now = Platform::Time::GameTime();
        for (; seenTriggers < triggers.Events().size(); ++seenTriggers) {
            const auto& e = triggers.Events()[seenTriggers];
            std::string who = e.objectPath.substr(e.objectPath.find('/', 1) + 1);
            if (who == "Cow/Body") who = "Cow";
            seen.push_back(Seen{e.trigger + " " + who, now});
        }
        for (auto& ref : watched) {
            NumberEntity* n = ref.Get();
            if (!n) continue;
            auto* v = n->audioVoice.Get();
            if (v && v->IsPlaying()) {
                seen.push_back(Seen{"voice " + n->Owner()->name, now});
                v->Stop();
            }
        }
    }
    void RunFor(double seconds) {
        const double until = Platform::Time::GameTime() + seconds - kFrame / 2;
        while (Platform::Time::GameTime() < until) Frame();
    }
    void RunUntil(const std::string& what, double limit = 60) {
        const double until = Platform::Time::GameTime() + limit;
        while (Count(what) == 0 && Platform::Time::GameTime() < until) Frame();
    }
    void RunUntilReset(double limit = 60) {
        const double until = Platform::Time::GameTime() + limit;
        while (Count("reset") == 0 && Platform::Time::GameTime() < until) Frame();
    }
    // A tap: the pointer goes down over this world point in one frame and up in the next.
    void TapAt(Vector3 world) {
        Platform::PointerState& p = f.runtime.Input().pointer;
        p.position = Platform::Camera::Main()->WorldToScreen(world);
        p.down = p.wentDown = true;
        Frame();
        f.runtime.Input().BeginFrame();
        p.down = false;
        p.wentUp = true;
        Frame();
        f.runtime.Input().BeginFrame();
    }
    // Seconds of game time since Start() at the first noted entry, or -1.
    double At(const std::string& what) const {
        for (auto& s : seen)
            if (s.what == what) return s.time - t0;
        for (auto& s : g_bus)
            if (s.what == what) return s.time - t0;
        return -1;
    }
    double Now() const { return Platform::Time::GameTime() - t0; }
    size_t Count(const std::string& what) const {
        size_t n = 0;
        for (auto& s : seen) n += s.what == what;
        for (auto& s : g_bus) n += s.what == what;
        return n;
    }
    std::vector<std::string> Whats() const {
        std::vector<std::string> out;
        for (auto& s : seen) out.push_back(s.what);
        return out;
    }
    size_t Errors() const { return f.log.Count(Platform::LogLevel::Error); }

    struct Seen {
        std::string what;
        double time;
    };

    std::shared_ptr<NumberShowValues> values = std::make_shared<NumberShowValues>();
    // The mixer the voices play on (declared before the fixture so it outlives the scene).
    Platform::AudioMixer mixer;
    SceneFixture f{kFrame};
    Platform::ScopedServices withMixer{[this] {
        Platform::Services s = Platform::Services::Get();
        s.audio = &mixer;
        return s;
    }()};
    Platform::AnimatorTriggerLog triggers;
    size_t seenTriggers = 0;
    std::vector<Seen> seen;
    double t0 = 0;  // game time at Start()
    std::vector<Platform::Ref<NumberEntity>> watched;  // the numbers whose voices Frame notes
    NumbersController* controller = nullptr;
};

TEST_F(Numbers, InitGathersTheNumbersInSceneOrderHidesThemAndFindsTheAnimal) {
    // N3 sits in an inactive group: gathered all the same, after N1 and N2 (depth-first).
    ASSERT_TRUE(f.Load(NumbersScene(Number("N1", "[-4, 4]") + "," + Number("N2", "[0, 4]") + R"(,
        {"name": "Group", "active": false, "children": [)" + Number("N3", "[4, 4]", "/Numbers/Group/") + "]},",
                                    kThreePlaces)));
    controller = f.Get<NumbersController>("/Numbers");
    controller->showValues = values;
    controller->Init();
    ASSERT_EQ(controller->numbers.size(), 3u);
    EXPECT_EQ(controller->numbers[0]->Owner()->name, "N1");
    EXPECT_EQ(controller->numbers[1]->Owner()->name, "N2");
    EXPECT_EQ(controller->numbers[2]->Owner()->name, "N3");
    for (auto& n : controller->numbers) {
        EXPECT_FALSE(n->Owner()->ActiveSelf()) << "each number hides itself at once";
        EXPECT_FALSE(n->EndedEntity());
        EXPECT_FALSE(n->EndedAll());
        EXPECT_NE(n->GetAnimator(), nullptr);
    }
    ASSERT_TRUE(controller->animal);
    EXPECT_EQ(controller->animal->Owner()->name, "Cow");
    EXPECT_NE(controller->animal->GetAnimator(), nullptr) << "the animal was initialized";
    ASSERT_EQ(g_bus.size(), 1u);
    EXPECT_EQ(g_bus[0].what, "music Main");
    EXPECT_FLOAT_EQ(g_bus[0].musicTime, 1.0f);
    EXPECT_EQ(Errors(), 0u) << f.ErrorText();
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 1u) << "the performance started in Init";
}

TEST_F(Numbers, WithoutPressesTheCountFollowsTheTimeline) {
    Start();
    RunUntilReset();
    const std::vector<std::string> order = {
        "Start Cow", "Start N1", "voice N1", "ToIdle N1", "Start N2", "voice N2", "ToIdle N2",
        "Start N3", "voice N3", "ToIdle N3",
    };
    ASSERT_EQ(Whats(), order);
    ASSERT_EQ(Count("reset"), 1u);
    // Each step follows the one before by its wait; every wait ends within a frame of its time.
    struct Step {
        const char* what;
        const char* after;
        double wait;
    } steps[] = {
        {"Start Cow", nullptr, 1.0},        {"Start N1", "Start Cow", 0},    {"voice N1", "Start N1", kD},
        {"ToIdle N1", "voice N1", kP - kD}, {"Start N2", "ToIdle N1", kR},   {"voice N2", "Start N2", kD},
        {"ToIdle N2", "voice N2", kP - kD}, {"Start N3", "ToIdle N2", kR},   {"voice N3", "Start N3", kD},
        {"ToIdle N3", "voice N3", kP - kD}, {"reset", "ToIdle N3", kR},
    };
    for (auto& s : steps) {
        const double gap = At(s.what) - (s.after ? At(s.after) : 0.0);
        EXPECT_GE(gap, s.wait - 1e-6) << s.what;
        EXPECT_LE(gap, s.wait + kFrame + 1e-6) << s.what;
    }
    EXPECT_NEAR(At("reset"), 1.0 + 3 * (kP + kR), 10 * kFrame) << "about 1.0 s + n (P + R): a frame per wait at most";
    EXPECT_EQ(Count("End Cow"), 0u) << "the animal is not sent an End";
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(N(i)->EndedEntity());
        EXPECT_TRUE(N(i)->EndedAll()) << "the end event reached every number";
        EXPECT_TRUE(N(i)->Owner()->ActiveSelf());
    }
    RunFor(kR);
    for (int i = 1; i <= 3; ++i) EXPECT_LT((N(i)->Owner()->Position() - Place(i)).Magnitude(), 0.1f) << i;
    EXPECT_EQ(Errors(), 0u) << f.ErrorText();
}

TEST_F(Numbers, ANumberComesForwardAtTheStartPlaceFromScaleZero) {
    Start();
    RunFor(1.0 + kFrame);
    ASSERT_EQ(Count("Start N1"), 1u);
    EXPECT_TRUE(N(1)->Owner()->ActiveSelf());
    EXPECT_FALSE(N(2)->Owner()->ActiveSelf());
    EXPECT_LT((N(1)->Owner()->Position() - StartPlace()).Magnitude(), 1e-5f);
    EXPECT_LT(N(1)->Owner()->LocalScale().x, 0.5f) << "it grows from nothing";
    RunFor(0.5);
    EXPECT_GT(N(1)->Owner()->LocalScale().x, 1.0f) << "the pop brings it to its presented size";
}

// A press anywhere while a number is presented, also on that number or on the animal, ends all
// of that number's waits at once: it speaks (if it had not yet), leaves, and the next comes.
TEST_F(Numbers, APressAnywhereHurriesThePresentedNumber) {
    struct Case {
        const char* where;
        Vector3 point;  // world point tapped
        double offset;  // seconds after N2 came forward
    } cases[] = {
        {"on the presented number, before its voice", {0, 0, 0}, 0.2},
        {"on the animal, after the voice", {0, -4, 0}, 1.0},
        {"on the background", {6, -4, 0}, 1.0},
        {"on a number already in its place", {-4, 4, 0}, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        seen.clear();
        g_bus.clear();
        Start();
        RunUntil("Start N2");
        ASSERT_EQ(Count("Start N2"), 1u);
        const double n2 = At("Start N2");
        RunFor(c.offset);
        const double tap = Now() + kFrame;
        TapAt(c.point);
        // All in the frame of the press.
        EXPECT_NEAR(At("voice N2"), c.offset < kD ? tap : n2 + kD, kFrame + 1e-6);
        EXPECT_NEAR(At("ToIdle N2"), tap, 1e-6);
        EXPECT_NEAR(At("Start N3"), tap, 1e-6) << "the next number comes forward at once";
        EXPECT_EQ(Count("voice N2"), 1u);
        EXPECT_TRUE(N(2)->EndedEntity());
        EXPECT_FALSE(controller->ClickedToSkipNumber) << "cleared before the next number";
        // N2 still glides to its place while N3 is presented, which takes its full time.
        RunFor(kR);
        EXPECT_LT((N(2)->Owner()->Position() - Place(2)).Magnitude(), 0.1f);
        EXPECT_EQ(Count("ToIdle N3"), 0u);
        RunFor(kP - kR + 2 * kFrame);
        EXPECT_EQ(Count("ToIdle N3"), 1u);
        EXPECT_EQ(Count("Bounce N1"), c.point.y == 4 ? 1u : 0u) << "a placed number bounces silently";
        EXPECT_EQ(Count("voice N1"), 1u) << "and does not speak during the count";
    }
}

TEST_F(Numbers, APressInTheFirstSecondIsForgotten) {
    Start();
    RunFor(0.5);
    TapAt({6, -4, 0});
    EXPECT_TRUE(controller->ClickedToSkipNumber);
    RunUntilReset();
    EXPECT_NEAR(At("voice N1") - At("Start N1"), kD, kFrame + 1e-6) << "the first number is not hurried";
    EXPECT_NEAR(At("ToIdle N1") - At("Start N1"), kP, 2 * kFrame + 1e-6);
}

TEST_F(Numbers, APressAfterTheEndStaysRecordedUntilTheNextPerformance) {
    Start();
    RunUntilReset();
    TapAt({6, -4, 0});
    RunFor(1.0);
    EXPECT_TRUE(controller->ClickedToSkipNumber) << "nothing but a performance clears it";
    EventManager::TriggerEvent(std::make_shared<GameEvent_NumbersForceStartPerformance>());
    const size_t before = seen.size();
    RunFor(1.0 + kD + kFrame);
    EXPECT_FALSE(controller->ClickedToSkipNumber);
    EXPECT_EQ(Count("Start N1"), 2u);
    EXPECT_EQ(Count("voice N1"), 2u) << "the new first number takes its full voice delay";
    EXPECT_EQ(Count("ToIdle N1"), 1u);
    EXPECT_GT(seen.size(), before);
}

TEST_F(Numbers, ANumberTouchedWhilePresentedShowsNothingButStartsItsBlock) {
    Start();
    RunFor(1.0 + 0.2);
    const auto* n1 = N(1);
    TapAt({0, 0, 0});
    EXPECT_EQ(Count("Bounce N1"), 0u);
    EXPECT_EQ(Count("voice N1"), 1u) << "only the voice of the count itself";
    EXPECT_TRUE(n1->BlockClick());
    RunFor(2.0 - 3 * kFrame);
    EXPECT_TRUE(n1->BlockClick()) << "blocked for 2.0 s";
    RunFor(3 * kFrame);
    EXPECT_FALSE(n1->BlockClick());
}

TEST_F(Numbers, AfterTheEndATouchSpeaksAndBouncesAndASecondWithinTwoSecondsDoesNothing) {
    Start();
    RunUntilReset();
    RunFor(kR);
    seen.clear();
    TapAt(Place(2));
    EXPECT_EQ(Whats(), (std::vector<std::string>{"Bounce N2", "voice N2"}));
    RunFor(1.0);
    TapAt(Place(2));
    EXPECT_EQ(Count("voice N2"), 1u);
    EXPECT_EQ(Count("Bounce N2"), 1u);
    // Another number is not blocked by it.
    TapAt(Place(3));
    EXPECT_EQ(Count("voice N3"), 1u);
    RunFor(1.0);
    TapAt(Place(2));
    EXPECT_EQ(Count("voice N2"), 2u) << "taken again once the 2 s are over";
    EXPECT_EQ(Count("Bounce N2"), 2u);
}

TEST_F(Numbers, MakeBounceTestsBothFlagsIndependently) {
    Start();
    RunFor(1.0 + kFrame);
    N(1)->MakeBounce();  // presented: neither flag
    Frame();
    EXPECT_EQ(Count("Bounce N1") + Count("voice N1"), 0u);
    RunUntilReset();
    seen.clear();
    N(1)->MakeBounce();  // after the end: both
    Frame();
    EXPECT_EQ(Whats(), (std::vector<std::string>{"Bounce N1", "voice N1"}));
    // A new performance clears both flags as each number comes forward again; ended_all alone
    // (set by the end event) speaks without a bounce.
    EventManager::TriggerEvent(std::make_shared<GameEvent_NumbersForceStartPerformance>());
    RunFor(1.0 + kFrame);
    EXPECT_FALSE(N(1)->EndedAll());
    EXPECT_FALSE(N(1)->EndedEntity());
    EXPECT_TRUE(N(2)->EndedAll()) << "not yet come forward again";
    seen.clear();
    N(1)->MakeBounce();
    Frame();
    EXPECT_TRUE(seen.empty());
}

// The show values' edge cases: waits of 0 or less end at once.
TEST_F(Numbers, AVoiceDelayLongerThanThePerformanceLetsTheNumberLeaveRightAfterSpeaking) {
    values->NumbervoiceDelay = 3.0f;  // P is 2
    Start();
    RunUntilReset();
    for (int i = 1; i <= 3; ++i) {
        const std::string n = "N" + std::to_string(i);
        EXPECT_NEAR(At("voice " + n) - At("Start " + n), 3.0, kFrame + 1e-6);
        EXPECT_NEAR(At("ToIdle " + n), At("voice " + n), 1e-6) << "the negative wait ends at once";
    }
}

TEST_F(Numbers, ARetireDurationOfZeroOrLessKeepsEveryNumberAtTheStartPlace) {
    for (float r : {0.0f, -1.0f}) {
        SCOPED_TRACE(r);
        seen.clear();
        g_bus.clear();
        values->RetireNumberDuration = r;
        Start();
        RunUntilReset();
        EXPECT_NEAR(At("Start N2"), At("ToIdle N1"), 1e-6) << "the next number comes forward at once";
        EXPECT_NEAR(At("reset"), At("ToIdle N3"), 1e-6);
        RunFor(0.5);
        for (int i = 1; i <= 3; ++i)
            EXPECT_LT((N(i)->Owner()->Position() - StartPlace()).Magnitude(), 1e-5f) << "never leaves the start place";
        EXPECT_EQ(Errors(), 0u) << f.ErrorText();
    }
}

TEST_F(Numbers, WithNoNumbersTheAnimalStartsAfterOneSecondAndTheEndFollowsAtOnce) {
    Start("", "");
    EXPECT_EQ(controller->numbers.size(), 0u);
    RunUntilReset(5);
    ASSERT_EQ(Count("reset"), 1u);
    EXPECT_NEAR(At("Start Cow"), 1.0, kFrame + 1e-6);
    EXPECT_NEAR(At("reset"), At("Start Cow"), 1e-6);
    EXPECT_EQ(Errors(), 0u) << "no numbers and no places: counts agree";
}

// Fewer end places than numbers (or a place that is gone): Init logs the mismatch, a number
// without a place stays where it came forward, and the count goes on to its end.
TEST_F(Numbers, ANumberWithoutAnEndPlaceStaysAtTheStartPlaceAndTheCountGoesOn) {
    const std::string mismatch = "ALERT! diferent count of number entities and destiny positions!!";
    struct Case {
        const char* name;
        std::string places;
        bool logged;
        std::vector<int> placed, unplaced;
    } cases[] = {
        {"two places for three numbers", R"("@/Numbers/P1", "@/Numbers/P2")", true, {1, 2}, {3}},
        {"no places at all", "", true, {}, {1, 2, 3}},
        {"four places for three numbers", R"("@/Numbers/P1", "@/Numbers/P2", "@/Numbers/P3", "@/Numbers/Start")", true, {1, 2, 3}, {}},
        {"a place left empty", R"("@/Numbers/P1", null, "@/Numbers/P3")", false, {1, 3}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        g_bus.clear();
        f.log.Clear();
        Start(kThreeNumbers, c.places);
        size_t lines = 0;
        for (auto& l : f.log.Lines())
            if (l.level == Platform::LogLevel::Error && l.text == mismatch) ++lines;
        EXPECT_EQ(lines, c.logged ? 1u : 0u);
        RunUntilReset();
        ASSERT_EQ(Count("reset"), 1u) << "the count reached its end";
        EXPECT_NEAR(At("reset"), 1.0 + 3 * (kP + kR), 10 * kFrame);
        RunFor(kR);
        for (int i : c.placed) EXPECT_LT((N(i)->Owner()->Position() - Place(i)).Magnitude(), 0.1f) << i;
        for (int i : c.unplaced) {
            EXPECT_LT((N(i)->Owner()->Position() - StartPlace()).Magnitude(), 1e-5f) << i;
            EXPECT_TRUE(N(i)->EndedEntity()) << "still sent away: it bounces after the count";
        }
        EXPECT_EQ(Errors(), c.logged ? 1u : 0u) << f.ErrorText();
    }
}

TEST_F(Numbers, TheGlideFollowsAMovingDestinationAlongTheCurveAndRestsShortOfIt) {
    values->RetireNumberDuration = 0.51f;  // 30 frames strictly inside it, the last at t = 0.5 / 0.51
    values->translateCurve = Platform::Curve::EaseOut(0, 0, 1, 1);
    Start();
    RunUntil("ToIdle N1");
    ASSERT_EQ(Count("ToIdle N1"), 1u);
    const double glideStart = At("ToIdle N1");
    const Vector3 from = StartPlace();
    Platform::SceneObject* p1 = f.Find("/Numbers/P1");
    Vector3 last;
    int frames = 0;
    while (Now() - glideStart < 0.51 + 3 * kFrame) {
        p1->SetPosition(p1->Position() + Vector3{0.05f, 0, 0});  // the place drifts right
        Frame();
        const float elapsed = static_cast<float>(Now() - glideStart);
        const Vector3 now = N(1)->Owner()->Position();
        if (elapsed < 0.51f - 1e-4f) {
            const float t = values->translateCurve.Evaluate(elapsed / 0.51f);
            const Vector3 expected = Vector3::Lerp(from, p1->Position(), t);
            EXPECT_LT((now - expected).Magnitude(), 1e-3f) << "at " << elapsed;
            ++frames;
        } else {
            EXPECT_EQ(now, last) << "the glide is over: no final step onto the place, no following";
        }
        last = now;
    }
    EXPECT_EQ(frames, 30);
    const float left = (last - p1->Position()).Magnitude();
    EXPECT_GT(left, 1e-3f) << "never snaps onto the place";
    EXPECT_LT(left, 0.5f);
}

// The glide adds no heap allocation to a frame: frames while a number glides allocate exactly as
// many times as frames of the same scene while a number is only presented (the runtime's own
// per-frame work is the baseline, measured in the same run).
TEST_F(Numbers, AGlidingFrameAllocatesNothingOfItsOwn) {
    values->PerformanceDuration = 0.6f;
    values->RetireNumberDuration = 1.5f;  // N1 glides while N2 waits for its voice
    Start();
    RunUntil("Start N1");
    f.Step(5);
    TestSupport::AllocationScope presented;
    for (int i = 0; i < 10; ++i) f.Step();
    const size_t baseline = presented.Count();
    RunUntil("ToIdle N1");
    Frame();  // warm: the glide's first resumption
    TestSupport::AllocationScope gliding;
    for (int i = 0; i < 10; ++i) f.Step();
    EXPECT_EQ(gliding.Count(), baseline);
    EXPECT_EQ(Count("Start N2"), 0u) << "still gliding, nothing else happened meanwhile";
    EXPECT_GT((N(1)->Owner()->Position() - StartPlace()).Magnitude(), 0.5f) << "it did move";
}

TEST_F(Numbers, EveryForceStartEventStartsOneMorePerformanceAndForceHideShrinksEveryNumber) {
    Start();
    RunUntilReset();
    RunFor(kR);
    EventManager::TriggerEvent(std::make_shared<GameEvent_NumbersForceHide>());
    Frame();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(Count("End N" + std::to_string(i)), 1u);
        EXPECT_TRUE(N(i)->Owner()->ActiveSelf()) << "hidden by its animation, not deactivated";
    }
    RunFor(0.5);
    EXPECT_LT(N(1)->Owner()->LocalScale().x, 0.01f);
    // Two events, two performances side by side; the first still running is not stopped.
    EventManager::TriggerEvent(std::make_shared<GameEvent_NumbersForceStartPerformance>());
    RunFor(0.5);
    EventManager::TriggerEvent(std::make_shared<GameEvent_NumbersForceStartPerformance>());
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 2u);
    RunFor(1.0 + kFrame);
    EXPECT_EQ(Count("Start N1"), 3u);
    EXPECT_EQ(Count("Start Cow"), 3u);
    RunFor(3 * (kP + kR) + 0.5);
    EXPECT_EQ(Count("reset"), 3u) << "each performance ends with its own end event";
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 0u);
}

TEST_F(Numbers, DestroyedPiecesAreSkippedAndListenersGoWithTheirOwners) {
    Start();
    RunFor(1.0 + kFrame);
    // A number destroyed before its turn is skipped; the count goes on.
    f.runtime.Destroy(N(2)->Owner());
    Frame();
    RunUntilReset();
    EXPECT_EQ(Count("Start N2"), 0u);
    EXPECT_EQ(Count("Start N3"), 1u);
    EXPECT_NEAR(At("reset"), 1.0 + 2 * (kP + kR), 7 * kFrame);
    // Destroying the controller and a number removes their listeners.
    EventManager* bus = EventManager::Instance();
    NumberEntity* n1 = N(1);
    f.runtime.Destroy(n1->Owner());
    f.runtime.Destroy(controller->Owner());
    EXPECT_TRUE(bus->HasListener(EventManager::EventDelegate<GameEvent_NumbersForceStartPerformance>::Bind(
        controller, &NumbersController::ForceStartPerformance)));
    Frame();
    EXPECT_EQ(bus->ListenedClassCount(), 2u) << "only the recorder's reset and music listeners are left";
    EventManager::TriggerEvent(std::make_shared<GameEvent_NumbersForceStartPerformance>());
    EventManager::TriggerEvent(std::make_shared<GameEvent_NumbersForceHide>());
    Frame();
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 0u);
    EXPECT_EQ(Errors(), 0u) << f.ErrorText();
}

TEST_F(Numbers, GameModeNumbersAsksForTheMainMixAndThenInitializesTheController) {
    ASSERT_TRUE(f.Load(NumbersScene(kThreeNumbers, kThreePlaces)));
    controller = f.Get<NumbersController>("/Numbers");
    controller->showValues = values;
    auto* modeObject = f.runtime.ActiveScene()->Roots()[0]->AddChild("Mode");
    auto* mode = modeObject->AddComponent<GameMode_Numbers>();
    mode->Init();
    ASSERT_EQ(g_bus.size(), 2u) << "asked twice at scene start";
    for (auto& m : g_bus) {
        EXPECT_EQ(m.what, "music Main");
        EXPECT_FLOAT_EQ(m.musicTime, 1.0f);
    }
    EXPECT_TRUE(controller->Initialized());
    EXPECT_EQ(mode->numbersController.Get(), controller);
}

TEST(NumberShowValuesAsset, ReadsItsFourFieldsAndRejectsWhatItDoesNotKnow) {
    std::string error;
    auto v = NumberShowValues::FromJson(
        R"({"PerformanceDuration": 2.5, "NumbervoiceDelay": 0.4, "RetireNumberDuration": 0.8, "translateCurve": [[0, 0], [1, 1]]})",
        error);
    ASSERT_TRUE(v) << error;
    EXPECT_FLOAT_EQ(v->PerformanceDuration, 2.5f);
    EXPECT_FLOAT_EQ(v->NumbervoiceDelay, 0.4f);
    EXPECT_FLOAT_EQ(v->RetireNumberDuration, 0.8f);
    EXPECT_FLOAT_EQ(v->translateCurve.Evaluate(0.25f), 0.25f);
    struct Bad {
        const char* text;
        const char* says;
    } bad[] = {
        {"not json", "not valid JSON"},
        {"[1, 2]", "/: expected an object"},
        {R"({"PerformanceDuration": "long"})", "/PerformanceDuration: expected a number"},
        {R"({"translateCurve": [[0]]})", "/translateCurve: expected"},
        {R"({"RetireDuration": 1})", "/RetireDuration: unknown field"},
        {R"({"translateCurve": "template:X"})", "/translateCurve: expected"},
    };
    for (const auto& b : bad) {
        EXPECT_EQ(NumberShowValues::FromJson(b.text, error), nullptr) << b.text;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.text << " -> " << error;
    }
}

}  // namespace
