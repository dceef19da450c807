// The Colors scene's colours and controller: what a press does, the performance's timeline, the
// hide/show around every performance with the collider's half-second delay, the confetti in the
// colour, and the animal that only ever gets "Start" and "End".
#include "scenes/ColorsController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraController.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Collider2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Services.h"
#include "platform/base/Time.h"
#include "platform/ui/EventSystem.h"
#include "scenes/AnimalsEntity.h"
#include "scenes/ColorDefinition.h"
#include "scenes/ColorEntity.h"
#include "support/AllocationCounter.h"
#include "support/SceneFixture.h"

using Brindle::Game::CameraController;
using Platform::Color;
using Platform::ParticleSystem;
using Platform::Vector3;
using TestSupport::SceneFixture;

namespace {

// What went over the bus, with the game time it went at.
struct Heard {
    std::string what;  // "sound performance_button", "start Red", "camera", "music Secondary", ...
    double time;
    CameraSetting asRaised;  // for "camera": the record before any listener wrote it
    int blockedColors = 0;   // colours blocked at that moment
};
std::vector<Heard> g_heard;

// Listens from its creation, so it hears every event before the colours, the controller and the
// camera do.
class ColorsBusRecorder : public Platform::Component {
public:
    void OnCreate() override {
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(this, &ColorsBusRecorder::OnSound));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_StartColorPerformance>::Bind(this, &ColorsBusRecorder::OnStart));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_EndColorPerformance>::Bind(this, &ColorsBusRecorder::OnEnd));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(this, &ColorsBusRecorder::OnCamera));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MoveCameraDefault>::Bind(this, &ColorsBusRecorder::OnCameraDefault));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MusicTransition>::Bind(this, &ColorsBusRecorder::OnMusic));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_ShownColorName>::Bind(this, &ColorsBusRecorder::OnShown));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_HideColorName>::Bind(this, &ColorsBusRecorder::OnHide));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_StartAnimalPerformance>::Bind(this, &ColorsBusRecorder::OnAnimal));
    }
    void OnSound(GameEvent_PlaySoundClip& e) { Add("sound " + e.soundName); }
    void OnStart(GameEvent_StartColorPerformance& e) { Add("start " + (e.colorEntity ? e.colorEntity->Owner()->name : std::string("none"))); }
    void OnEnd(GameEvent_EndColorPerformance&) { Add("end"); }
    void OnCamera(GameEvent_MoveCamera& e) { Add("camera").asRaised = *e.to; }
    void OnCameraDefault(GameEvent_MoveCameraDefault&) { Add("camera default"); }
    void OnMusic(GameEvent_MusicTransition& e) {
        Add(std::string("music ") + (e.enviroment == Enviroment::Secondary ? "Secondary" : e.enviroment == Enviroment::Main ? "Main" : "Mute") +
            " " + std::to_string(e.time).substr(0, 3));
    }
    void OnShown(GameEvent_ShownColorName& e) { Add("shown " + e.colorName); }
    void OnHide(GameEvent_HideColorName&) { Add("hide"); }
    void OnAnimal(GameEvent_StartAnimalPerformance&) { Add("animal start"); }

private:
    Heard& Add(std::string what) {
        Heard h;
        h.what = std::move(what);
        h.time = Platform::Time::GameTime();
        for (ColorEntity* c : Owner()->GetScene()->FindComponents<ColorEntity>(true)) h.blockedColors += c->Bloqued() ? 1 : 0;
        g_heard.push_back(std::move(h));
        return g_heard.back();
    }
};

}  // namespace
BRINDLE_COMPONENT(ColorsBusRecorder)

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kBounce = 0.6f;    // W
constexpr float kDuration = 2.0f;  // P

// A colour with its animator, collider, paint and voice, tinted from a shipped colour asset.
std::string Colour(const std::string& name, const std::string& asset, const std::string& position,
                   const std::string& parent = "/Colors/") {
    const std::string at = parent + name;
    return R"({"name": ")" + name + R"(", "position": )" + position + R"(,
        "components": [{"type": "ColorEntity", "colorDefinition": "colors/)" + asset + R"(",
                        "paintable": "@)" + at + R"(/Paint:SpriteRenderer", "audioSourceVoice": "@)" + at + R"(/Voice:AudioSource"},
                       {"type": "Animator", "controller": "anim/color"},
                       {"type": "BoxCollider2D", "size": [2, 2]}],
        "children": [{"name": "Paint", "components": [{"type": "SpriteRenderer", "size": [2, 2], "sortingOrder": 10}]},
                     {"name": "Voice", "components": [{"type": "AudioSource", "playOnAwake": false}]}]})";
}

// A particle system that plays on its own unless stopped, with its own fixed colour.
std::string SystemJson(const std::string& name, bool tagged, const std::string& color, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", )" + (tagged ? R"("tag": "Confetti_color_change", )" : "") +
           R"("components": [{"type": "ParticleSystem", "playOnAwake": true, "rateOverTime": 50, "startColor": ")" + color +
           R"(", "bursts": [{"time": 0, "count": 20}]}])" + extra + "}";
}

// The bus with the recorder, a camera with its controller, the controller with Red and Blue
// below it and Green inside an inactive group, the performing animal, the performance spot and
// the confetti: Pieces (tagged), Sparkles (untagged, gold) with Ribbons (tagged) below it, and an
// inactive tagged Circles.
class Colors : public ::testing::Test {
protected:
    void SetUp() override {
        g_heard.clear();
        ColorDefinition::ForgetShared();
        Platform::Time::SetTimeScale(1);
        ASSERT_TRUE(f.Load(R"({"objects": [
            {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "ColorsBusRecorder"}]},
            {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [
                {"type": "Camera", "orthographicSize": 5},
                {"type": "CameraController", "cameraMove_moveEase": [[0, 0], [1, 1]]}]},
            {"name": "Colors", "components": [{"type": "ColorsController", "animalPerformance": "@/Stage/Animal:AnimalsEntity",
                 "WaitStartForColorBounce": 0.6, "cameraPerformanceDestination": "@/Stage/Spot", "PerformanceDuration": 2,
                 "ColorDefaultCaeraSize": 2.75, "confettisParent": "@/Stage/Confetti"}],
             "children": [)" + Colour("Red", "red", "[-4, 1]") + "," + Colour("Blue", "blue", "[4, 1]") + R"(,
                {"name": "Group", "active": false, "children": [)" + Colour("Green", "green", "[0, -3]", "/Colors/Group/") + R"(]}]},
            {"name": "Stage", "position": [20, 0], "children": [
                {"name": "Spot", "position": [0.5, 1.5]},
                {"name": "Animal", "components": [{"type": "AnimalsEntity", "nameLiteral": "animal_cat",
                        "audioVoice": "@/Stage/Animal/Voice:AudioSource", "audioLaugh": "@/Stage/Animal/Laugh:AudioSource"}],
                 "children": [{"name": "Body", "components": [{"type": "Animator", "controller": "anim/animal_hop"}]},
                              {"name": "Voice", "components": [{"type": "AudioSource", "clip": "Audio/Animals/cat_voice", "playOnAwake": false}]},
                              {"name": "Laugh", "components": [{"type": "AudioSource", "clip": "Audio/Animals/cat_laugh", "playOnAwake": false}]}]},
                {"name": "Confetti", "children": [)" + SystemJson("Pieces", true, "#00FF00") + "," +
                           SystemJson("Sparkles", false, "#FFD700", R"(, "children": [)" + SystemJson("Ribbons", true, "#0000FF") + "]") + "," +
                           R"({"name": "Off", "active": false, "children": [)" + SystemJson("Circles", true, "#00FFFF") + R"(]}]}]}]})"));
        Platform::Display::SetScreenSize({1280, 720});
        camera = f.Get<CameraController>("/Cam");
        controller = f.Get<ColorsController>("/Colors");
        camera->Init();
        controller->Init();
        red = f.Get<ColorEntity>("/Colors/Red");
        blue = f.Get<ColorEntity>("/Colors/Blue");
        green = f.Get<ColorEntity>("/Colors/Group/Green");
        animal = f.Get<AnimalsEntity>("/Stage/Animal");
        f.Step();  // presses below come after a frame, as they would from the event system
        g_heard.clear();
    }
    void StepUntil(double from, double seconds) {
        while (Platform::Time::GameTime() - from < seconds - kFrame / 2) f.Step();
    }
    std::vector<std::string> Whats() const {
        std::vector<std::string> out;
        for (auto& h : g_heard) out.push_back(h.what);
        return out;
    }
    size_t CountOf(const std::string& what) const {
        size_t n = 0;
        for (auto& h : g_heard) n += h.what == what ? 1 : 0;
        return n;
    }
    ParticleSystem* System(const std::string& path) const { return f.Get<ParticleSystem>("/Stage/Confetti/" + path); }
    Platform::AudioSource* Source(const std::string& path) const { return f.Get<Platform::AudioSource>(path); }
    // A press through the event system at the colour's centre: the object it reached, if any.
    Platform::SceneObject* Tap(ColorEntity* c) {
        return Platform::EventSystem::Current()->Press(Platform::Camera::Main()->WorldToScreen(c->Owner()->Position()));
    }
    static float T() { return CameraController::cameraMove_duration; }

    // The mixer the voices play on (declared before the fixture so it outlives the scene). Nothing
    // renders it, so a started voice stays playing.
    Platform::AudioMixer mixer;
    SceneFixture f{kFrame};
    Platform::ScopedServices withMixer{[this] {
        Platform::Services s = Platform::Services::Get();
        s.audio = &mixer;
        return s;
    }()};
    Platform::AnimatorTriggerLog triggers;
    CameraController* camera = nullptr;
    ColorsController* controller = nullptr;
    ColorEntity *red = nullptr, *blue = nullptr, *green = nullptr;
    AnimalsEntity* animal = nullptr;
};

TEST_F(Colors, InitGathersColoursAndConfettiDepthFirstInactiveOnesIncluded) {
    ASSERT_EQ(controller->colorEntities.size(), 3u);
    EXPECT_EQ(controller->colorEntities[0].Get(), red);
    EXPECT_EQ(controller->colorEntities[1].Get(), blue);
    EXPECT_EQ(controller->colorEntities[2].Get(), green);
    std::vector<ParticleSystem*> all, colorable;
    for (auto& s : controller->confettisAll) all.push_back(s.Get());
    for (auto& s : controller->colorableConfettis) colorable.push_back(s.Get());
    EXPECT_EQ(all, (std::vector<ParticleSystem*>{System("Pieces"), System("Sparkles"), System("Sparkles/Ribbons"), System("Off/Circles")}));
    EXPECT_EQ(colorable, (std::vector<ParticleSystem*>{System("Pieces"), System("Sparkles/Ribbons"), System("Off/Circles")}));
    // Each colour found its own collider and animator, made its wait, took its colour and voice.
    for (ColorEntity* c : {red, blue, green}) {
        SCOPED_TRACE(c->Owner()->name);
        EXPECT_FALSE(c->Bloqued());
        EXPECT_EQ(c->GetCollider(), c->GetComponent<Platform::BoxCollider2D>());
        EXPECT_EQ(c->GetAnimator(), c->GetComponent<Platform::Animator>());
        ASSERT_NE(c->ColliderEnableWait(), nullptr);
        EXPECT_FLOAT_EQ(c->ColliderEnableWait()->seconds, 0.5f);
        ASSERT_NE(c->colorDefinition, nullptr);
        EXPECT_EQ(c->EngineColor(), c->colorDefinition->colorGradient.Evaluate(0));
        EXPECT_EQ(c->paintable->color, c->EngineColor()) << "the sprite shows the gradient's start";
        std::string lower = c->Owner()->name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(c->NameLiteral(), "color_" + lower);
        ASSERT_NE(c->audioSourceVoice->Clip(), nullptr);
        EXPECT_NE(c->audioSourceVoice->Clip()->Name().find("Audio/Voices/"), std::string::npos);
        EXPECT_NE(c->audioSourceVoice->Clip()->Name().find(c->NameLiteral()), std::string::npos);
    }
    EXPECT_NE(red->EngineColor(), blue->EngineColor());
    EXPECT_NE(animal->GetAnimator(), nullptr) << "the controller initialized the animal";
    EXPECT_TRUE(controller->Initialized());
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 0u) << f.ErrorText();
}

// Every system of the fixture plays on awake and emits at once; Init stops them all, so nothing
// shows until the first performance.
TEST_F(Colors, NothingBurstsBeforeTheFirstPerformance) {
    f.Step(120);
    for (auto& s : controller->confettisAll) {
        EXPECT_FALSE(s->IsPlaying()) << s->Owner()->Path();
        EXPECT_EQ(s->ParticleCount(), 0) << s->Owner()->Path();
    }
}

TEST_F(Colors, ThePerformanceFollowsTheTimeline) {
    const double t0 = Platform::Time::GameTime();
    red->OnPress({0, 0});
    const double w = kBounce, t = T(), p = kDuration;
    struct Expected {
        const char* what;
        double at;
    } expected[] = {
        {"sound performance_button", 0}, {"start Red", 0},           {"camera", w},
        {"music Secondary 1.0", w},      {"shown color_red", w + t}, {"hide", w + t + p},
        {"camera default", w + t + p},   {"music Main 1.0", w + t + p}, {"end", w + 2 * t + p},
    };
    StepUntil(t0, w + 2 * t + p + 4 * kFrame);
    std::vector<std::string> whats;
    for (auto& e : expected) whats.push_back(e.what);
    ASSERT_EQ(Whats(), whats);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const double late = g_heard[i].time - t0 - expected[i].at;
        EXPECT_GE(late, -1e-6) << expected[i].what;
        EXPECT_LT(late, 4 * kFrame + 1e-6) << expected[i].what << " (four waits, each at most a frame late)";
    }
    // The camera's target: the spot's world position, the scene's zoom, no rotation.
    const CameraSetting& to = g_heard[2].asRaised;
    EXPECT_EQ(to.pos, Vector3(20.5f, 1.5f, 0));
    EXPECT_EQ(to.rot, Platform::Quaternion::Identity());
    EXPECT_FLOAT_EQ(to.cameraSize, 2.75f);
    EXPECT_FLOAT_EQ(to.moveDuration, -1.0f);
    EXPECT_TRUE(to.useAnimationEase);
    EXPECT_EQ(g_heard[0].blockedColors, 0);
    EXPECT_EQ(g_heard[2].blockedColors, 3) << "every colour, not only the pressed one, is blocked";
    StepUntil(t0, w + 2 * t + p + 0.5 + 2 * kFrame);
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 0u) << "the performance, both glides and the collider delays are over";
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 0u) << f.ErrorText();
}

// The camera's move to the stage is announced at the tap, a bounce before the camera moves, so
// that the stage's pictures are made meanwhile.
TEST_F(Colors, TheTapAnnouncesTheMoveToTheStageBeforeTheBounce) {
    auto* cam = f.Find("/Cam");
    auto* lens = f.Get<Platform::Camera>("/Cam");
    EXPECT_FALSE(lens->TakeAnnouncedView());
    red->OnPress({0, 0});
    std::optional<Platform::Camera::View> view = lens->TakeAnnouncedView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->position, Vector3(20.5f, 1.5f, 0));
    EXPECT_EQ(view->rotation, Platform::Quaternion::Identity());
    EXPECT_FLOAT_EQ(view->orthographicSize, 2.75f);
    EXPECT_EQ(CountOf("camera"), 0u) << "the move itself comes after the bounce";
    EXPECT_EQ(cam->Position(), Vector3(0, 0, -10));
    EXPECT_FLOAT_EQ(lens->orthographicSize, 5);
}

// The pressed colour bounces; every colour hides at the start and shows at the end; the animal
// gets "Start" when the camera has arrived and "End" after P, and nothing else: it neither speaks
// nor laughs, and the voice heard is the colour's.
TEST_F(Colors, EveryColourHidesAndShowsAndTheAnimalOnlyStartsAndEnds) {
    const double t0 = Platform::Time::GameTime();
    red->OnPress({0, 0});
    EXPECT_EQ(triggers.Triggers("/Colors/Red"), (std::vector<std::string>{"Bounce", "Hide"})) << "in the press's frame";
    EXPECT_EQ(triggers.Triggers("/Colors/Blue"), std::vector<std::string>{"Hide"});
    EXPECT_EQ(triggers.Triggers("/Colors/Group/Green"), std::vector<std::string>{"Hide"});
    f.Step(10);
    EXPECT_TRUE(red->GetAnimator()->IsInState("BounceThenHide")) << "the pressed colour bounces before it hides";
    EXPECT_TRUE(blue->GetAnimator()->IsInState("Hide"));
    StepUntil(t0, kBounce + T() - kFrame);
    EXPECT_TRUE(red->GetAnimator()->IsInState("Hidden"));
    EXPECT_TRUE(triggers.Triggers("/Stage/Animal/Body").empty());
    EXPECT_FALSE(Source("/Colors/Red/Voice")->IsPlaying());
    StepUntil(t0, kBounce + T() + kFrame);
    EXPECT_EQ(triggers.Triggers("/Stage/Animal/Body"), std::vector<std::string>{"Start"});
    EXPECT_TRUE(Source("/Colors/Red/Voice")->IsPlaying()) << "the colour speaks its name";
    EXPECT_FALSE(Source("/Colors/Blue/Voice")->IsPlaying());
    StepUntil(t0, kBounce + 2 * T() + kDuration + 2 * kFrame);
    EXPECT_EQ(triggers.Triggers("/Stage/Animal/Body"), (std::vector<std::string>{"Start", "End"}));
    EXPECT_EQ(triggers.Triggers("/Colors/Red"), (std::vector<std::string>{"Bounce", "Hide", "Show"}));
    EXPECT_EQ(triggers.Triggers("/Colors/Blue"), (std::vector<std::string>{"Hide", "Show"}));
    EXPECT_EQ(triggers.Triggers("/Colors/Group/Green"), (std::vector<std::string>{"Hide", "Show"}));
    EXPECT_FALSE(Source("/Stage/Animal/Voice")->IsPlaying()) << "the animal does not speak here";
    EXPECT_FALSE(Source("/Stage/Animal/Laugh")->IsPlaying()) << "nor laugh";
    EXPECT_EQ(CountOf("animal start"), 0u);
    EXPECT_FALSE(animal->Bloqued());
    f.Step(60);
    EXPECT_TRUE(red->GetAnimator()->IsInState("Idle"));
    EXPECT_TRUE(blue->GetAnimator()->IsInState("Idle"));
}

// Right after "Show" a colour is unblocked but its collider stays off for 0.5 s: a press in that
// half second does not reach it; afterwards it does.
TEST_F(Colors, AfterShowACollidersComesBackHalfASecondLater) {
    const double t0 = Platform::Time::GameTime();
    EXPECT_EQ(Tap(red), red->Owner());
    for (ColorEntity* c : {red, blue, green}) EXPECT_FALSE(c->GetCollider()->Enabled()) << c->Owner()->name;
    while (CountOf("end") == 0) f.Step();
    const double endAt = Platform::Time::GameTime();
    EXPECT_NEAR(endAt - t0, kBounce + 2 * T() + kDuration, 2 * kFrame);
    for (ColorEntity* c : {red, blue, green}) {
        EXPECT_FALSE(c->Bloqued()) << c->Owner()->name;
        EXPECT_FALSE(c->GetCollider()->Enabled()) << c->Owner()->name;
    }
    // The camera is back where taps aim; within the half second nothing is reached.
    StepUntil(endAt, 0.45);
    EXPECT_EQ(Tap(blue), nullptr);
    EXPECT_EQ(Tap(red), nullptr);
    EXPECT_EQ(CountOf("sound performance_button"), 1u);
    StepUntil(endAt, 0.5 + 2 * kFrame);
    for (ColorEntity* c : {red, blue, green}) EXPECT_TRUE(c->GetCollider()->Enabled()) << c->Owner()->name;
    EXPECT_EQ(Tap(blue), blue->Owner());
    EXPECT_EQ(CountOf("start Blue"), 1u);
}

// A press while blocked does nothing at all, not even the sound; the press handler reached
// directly (as the scripted playback might) behaves the same.
TEST_F(Colors, APressWhileBlockedIsIgnoredWithoutSound) {
    const double t0 = Platform::Time::GameTime();
    red->OnPress({0, 0});
    for (double at : {0.0, 1.0, kBounce + T() + 0.5, kBounce + 2 * T() + kDuration - kFrame}) {
        StepUntil(t0, at);
        const size_t before = g_heard.size();
        const size_t triggersBefore = triggers.Events().size();
        blue->OnPress({0, 0});
        red->OnPress({0, 0});
        EXPECT_EQ(g_heard.size(), before) << at;
        EXPECT_EQ(triggers.Events().size(), triggersBefore) << at;
    }
}

TEST_F(Colors, TwoColoursPressedInOneFrameGiveOnePerformanceAndOneBounce) {
    EXPECT_EQ(Tap(red), red->Owner());
    EXPECT_EQ(Tap(blue), nullptr) << "the first press took every collider away";
    red->OnPress({0, 0});
    blue->OnPress({0, 0});
    EXPECT_EQ(Whats(), (std::vector<std::string>{"sound performance_button", "start Red"}));
    EXPECT_EQ(triggers.Count("Bounce"), 1u);
    EXPECT_EQ(triggers.Triggers("/Colors/Blue"), std::vector<std::string>{"Hide"});
    f.Step(2);
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 1u) << "one performance";
}

// The tagged systems receive the colour's whole gradient (their pieces take colours from all of
// it); the untagged keep their own; all burst together and stop together.
TEST_F(Colors, TheConfettiTakesTheWholeGradientAndTheUntaggedKeepTheirOwn) {
    const double t0 = Platform::Time::GameTime();
    red->OnPress({0, 0});
    StepUntil(t0, kBounce + T() + 0.5);
    const Platform::Gradient& gradient = red->colorDefinition->colorGradient;
    ASSERT_GE(gradient.ColorKeys().size(), 2u);
    for (const char* path : {"Pieces", "Sparkles/Ribbons", "Off/Circles"}) {
        SCOPED_TRACE(path);
        ParticleSystem* s = System(path);
        EXPECT_TRUE(s->IsPlaying());
        EXPECT_EQ(s->startColorMode, Platform::ParticleColorMode::RandomInGradient);
        EXPECT_EQ(s->startColorGradient, gradient);
    }
    // The active tagged systems' pieces show several shades of red, none of their own colours.
    for (const char* path : {"Pieces", "Sparkles/Ribbons"}) {
        ParticleSystem* s = System(path);
        ASSERT_GT(s->ParticleCount(), 10) << path;
        float minG = 1, maxG = 0;
        for (const auto& p : s->Particles()) {
            EXPECT_GT(p.startColor.r, 0.6f) << path;
            EXPECT_LT(p.startColor.b, 0.5f) << path;
            minG = std::min(minG, p.startColor.g);
            maxG = std::max(maxG, p.startColor.g);
        }
        EXPECT_GT(maxG - minG, 0.1f) << path << ": shades from the whole gradient, not one colour";
    }
    ParticleSystem* sparkles = System("Sparkles");
    EXPECT_TRUE(sparkles->IsPlaying());
    EXPECT_EQ(sparkles->startColorMode, Platform::ParticleColorMode::Color);
    ASSERT_GT(sparkles->ParticleCount(), 0);
    for (const auto& p : sparkles->Particles()) EXPECT_EQ(p.startColor, Color::FromRGB(0xFFD700));
    // At W + T + P every system stops emitting.
    StepUntil(t0, kBounce + T() + kDuration + 2 * kFrame);
    for (auto& s : controller->confettisAll) EXPECT_FALSE(s->IsEmitting()) << s->Owner()->Path();
}

// A start event raised by other code while a performance runs (the scripted playback does so on
// a timer) starts a second sequence beside the first; both run to their ends.
TEST_F(Colors, AStartEventDuringAPerformanceRunsASecondSequence) {
    const double t0 = Platform::Time::GameTime();
    red->OnPress({0, 0});
    StepUntil(t0, 1.0);
    EventManager::TriggerEvent(std::make_shared<GameEvent_StartColorPerformance>(Platform::Ref<ColorEntity>(blue)));
    StepUntil(t0, 1.0 + kBounce + 2 * T() + kDuration + 4 * kFrame);
    EXPECT_EQ(CountOf("shown color_red"), 1u);
    EXPECT_EQ(CountOf("shown color_blue"), 1u);
    EXPECT_EQ(CountOf("camera"), 2u);
    EXPECT_EQ(CountOf("end"), 2u);
    EXPECT_EQ(triggers.Count("Start"), 2u) << "the animal starts for each";
    f.Step(40);
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 0u);
}

// A start event that names no colour still runs the timeline, so the colours come back; the
// steps that need the colour are skipped with an error line.
TEST_F(Colors, AStartEventWithoutAColourStillEndsAndShowsTheColoursAgain) {
    const double t0 = Platform::Time::GameTime();
    EventManager::TriggerEvent(std::make_shared<GameEvent_StartColorPerformance>(Platform::Ref<ColorEntity>()));
    EXPECT_TRUE(red->Bloqued());
    StepUntil(t0, kBounce + 2 * T() + kDuration + 4 * kFrame);
    EXPECT_EQ(CountOf("shown color_red"), 0u);
    EXPECT_EQ(CountOf("end"), 1u);
    EXPECT_FALSE(red->Bloqued());
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 1u) << f.ErrorText();
    for (auto& s : controller->confettisAll) EXPECT_FALSE(s->IsPlaying()) << "no colour, no burst";
}

TEST_F(Colors, DestroyedColoursAndControllerStopListening) {
    EventManager* bus = EventManager::Instance();
    ASSERT_NE(bus, nullptr);
    const auto startOf = [](ColorEntity* c) {
        return EventManager::EventDelegate<GameEvent_StartColorPerformance>::Bind(c, &ColorEntity::OnPerformanceStarted);
    };
    const auto endOf = [](ColorEntity* c) {
        return EventManager::EventDelegate<GameEvent_EndColorPerformance>::Bind(c, &ColorEntity::OnPerformanceEnded);
    };
    // The handlers are built while their targets live; the bus is asked about them afterwards.
    const auto controllerStart =
        EventManager::EventDelegate<GameEvent_StartColorPerformance>::Bind(controller, &ColorsController::StartPerformance);
    const auto blueStart = startOf(blue), redStart = startOf(red);
    const auto blueEnd = endOf(blue);
    EXPECT_TRUE(bus->HasListener(blueStart));
    EXPECT_TRUE(bus->HasListener(blueEnd));
    EXPECT_TRUE(bus->HasListener(controllerStart));
    f.runtime.Destroy(blue->Owner());
    f.Step();
    EXPECT_FALSE(bus->HasListener(blueStart));
    EXPECT_FALSE(bus->HasListener(blueEnd));
    EXPECT_TRUE(bus->HasListener(redStart));
    f.runtime.Destroy(controller->Owner());
    f.Step();
    EXPECT_FALSE(bus->HasListener(controllerStart));
    EXPECT_FALSE(bus->HasListener(redStart));
    // A start event now reaches nobody of the scene and nothing runs.
    EventManager::TriggerEvent(std::make_shared<GameEvent_StartColorPerformance>(Platform::Ref<ColorEntity>()));
    f.Step(60);
    EXPECT_EQ(CountOf("camera"), 0u);
}

// Each colour made its half-second wait once, in Init: the end of a performance, once the
// sequence pool is warm, allocates nothing, and every re-enabling waits on that same object.
TEST(ColorEntityWait, TheEndOfAPerformanceAllocatesNoWaits) {
    SceneFixture f{kFrame};
    ColorDefinition::ForgetShared();
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Bus", "components": [{"type": "EventManager"}]},
        {"name": "Colors", "children": [)" + Colour("Red", "red", "[0, 0]") + "]}]}"));
    auto* red = f.Get<ColorEntity>("/Colors/Red");
    red->Init();
    GameEvent_EndColorPerformance end;
    const Platform::WaitSeconds* wait = red->ColliderEnableWait();
    red->OnPerformanceEnded(end);  // warms the sequence pool
    f.Step(40);
    size_t allocations = 0;
    {
        TestSupport::AllocationScope scope;
        red->OnPerformanceEnded(end);
        allocations = scope.Count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(red->ColliderEnableWait(), wait) << "the same wait object";
    f.Step(40);
    EXPECT_TRUE(red->GetCollider()->Enabled());
}

// The colour asset's text: every member required, nothing unknown, faults named by pointer.
TEST(ColorDefinitionAsset, ParsesTheThreeMembersAndNamesEveryFault) {
    std::string error;
    auto ok = ColorDefinition::FromJson(
        R"({"nameLiteral": "color_red", "colorGradient": {"colors": [[0, "#FF0000"], [1, "#800000"]]}, "voice": "Audio/Voices/color_red"})",
        error);
    ASSERT_NE(ok, nullptr) << error;
    EXPECT_EQ(ok->nameLiteral, "color_red");
    EXPECT_EQ(ok->colorGradient.Evaluate(0), Color::FromRGB(0xFF0000));
    EXPECT_EQ(ok->voice.path, "Audio/Voices/color_red");
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"not json", "not valid JSON"},
        {"[1]", "expected an object"},
        {R"({"colorGradient": {"colors": [[0, "#FF0000"]]}, "voice": "v"})", "/nameLiteral: missing"},
        {R"({"nameLiteral": "k", "voice": "v"})", "/colorGradient: no colour keys"},
        {R"({"nameLiteral": "k", "colorGradient": {"colors": [[0, "#FF0000"]]}})", "/voice: missing"},
        {R"({"nameLiteral": "k", "colorGradient": {"colors": [[0, "red"]]}, "voice": "v"})", "/colorGradient: expected"},
        {R"({"nameLiteral": 3, "colorGradient": {"colors": [[0, "#FF0000"]]}, "voice": "v"})", "/nameLiteral: expected a string"},
        {R"({"nameLiteral": "k", "colorGradient": {"colors": [[0, "#FF0000"]]}, "voice": "v", "tint": 1})", "/tint: unknown field"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorDefinition::FromJson(c.text, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(ColorDefinitionAsset, AMissingAssetIsAnErrorLineAndNull) {
    SceneFixture f;
    ColorDefinition::ForgetShared();
    EXPECT_EQ(ColorDefinition::Shared("colors/no_such_colour"), nullptr);
    ASSERT_EQ(f.log.Count(Platform::LogLevel::Error), 1u);
    EXPECT_NE(f.ErrorText().find("colors/no_such_colour"), std::string::npos) << f.ErrorText();
    auto a = ColorDefinition::Shared("colors/red");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ColorDefinition::Shared("colors/red"), a) << "loaded once and shared";
}

}  // namespace
