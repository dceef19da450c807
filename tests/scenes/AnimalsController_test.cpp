#include "scenes/AnimalsController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraController.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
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
#include "support/SceneFixture.h"

using Brindle::Game::CameraController;
using Platform::Vector3;
using TestSupport::SceneFixture;

namespace {

// What went over the bus, with the game time it went at.
struct Seen {
    std::string what;  // "sound performance_button", "start Cow", "camera", "music 2", ...
    double time;
    std::shared_ptr<CameraSetting> setting;  // for "camera": the shared record
    CameraSetting asRaised;                  // for "camera": the record before any listener wrote it
    // Stays 0 unless the event is a music transition.
    float musicTime = 0;
    int blockedAnimals = 0;  // animals blocked at that moment
    size_t gathered = 0;     // animals the controller had gathered at that moment
};
// Grows with each event, which can move its elements: a reference from Add or a pointer from First
// is good just until the next event is recorded.
std::vector<Seen> g_seen;

// Listens from its creation, so it hears every event before the animals, the controller and the
// camera do.
class AnimalsBusRecorder : public Platform::Component {
public:
    // The scene puts this component on its first object, next to the EventManager, and SetUp
    // initialises the camera and the controller after loading. That order lets the recorder see
    // the state before the others react.
    void OnCreate() override {
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(this, &AnimalsBusRecorder::OnSound));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_StartAnimalPerformance>::Bind(this, &AnimalsBusRecorder::OnStart));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_EndAnimalPerformance>::Bind(this, &AnimalsBusRecorder::OnEnd));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(this, &AnimalsBusRecorder::OnCamera));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MoveCameraDefault>::Bind(this, &AnimalsBusRecorder::OnCameraDefault));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MusicTransition>::Bind(this, &AnimalsBusRecorder::OnMusic));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_ShownAnimalName>::Bind(this, &AnimalsBusRecorder::OnShown));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_HideAnimalName>::Bind(this, &AnimalsBusRecorder::OnHide));
    }
    void OnSound(GameEvent_PlaySoundClip& e) { Add("sound " + e.soundName); }
    // A start event may name no animal, and one test raises such an event, so the reference is
    // checked before use.
    void OnStart(GameEvent_StartAnimalPerformance& e) { Add("start " + (e.animal ? e.animal->Owner()->name : std::string("none"))); }
    void OnEnd(GameEvent_EndAnimalPerformance&) { Add("end"); }
    void OnCamera(GameEvent_MoveCamera& e) {
        Seen& s = Add("camera");
        s.setting = e.to;
        // Copied now because the camera writes into the shared record when its turn comes. The
        // pointer kept in setting shows the result of that, and this copy shows what the
        // controller sent.
        s.asRaised = *e.to;
    }
    void OnCameraDefault(GameEvent_MoveCameraDefault&) { Add("camera default"); }
    void OnMusic(GameEvent_MusicTransition& e) {
        // The time is written into the entry Add has just stored, before anything else can be
        // recorded.
        Add(e.enviroment == Enviroment::Secondary ? "music Secondary" : e.enviroment == Enviroment::Main ? "music Main" : "music Mute")
            .musicTime = e.time;
    }
    void OnShown(GameEvent_ShownAnimalName& e) { Add("shown " + e.animalName); }
    void OnHide(GameEvent_HideAnimalName&) { Add("hide"); }

private:
    // Takes its snapshot while the event is still being delivered, so blockedAnimals tells which
    // listeners have already run. If the controller has been destroyed, gathered stays 0.
    Seen& Add(std::string what) {
        Seen s;
        s.what = std::move(what);
        s.time = Platform::Time::GameTime();
        auto* scene = Owner()->GetScene();
        for (AnimalsEntity* a : scene->FindComponents<AnimalsEntity>(true)) s.blockedAnimals += a->Bloqued() ? 1 : 0;
        if (auto* c = scene->FindComponent<AnimalsController>(true)) s.gathered = c->animals.size();
        g_seen.push_back(std::move(s));
        return g_seen.back();
    }
};

}  // namespace
BRINDLE_COMPONENT(AnimalsBusRecorder)

namespace {

// The fixture steps by this length, so waits and tolerances below can be given in frames.
constexpr double kFrame = 1.0 / 60.0;

// Has to equal VerticalZoomOffset in the scene text of SetUp.
constexpr float kZoomOffset = 0.75f;
// Has to equal PerformanceDuration in the scene text of SetUp.
constexpr float kDuration = 2.0f;  // P

// An animal with its picture's animator, voice and laugh under it.
std::string Animal(const std::string& name, const std::string& extra, const std::string& parent = "/Animals/") {
    // The extra text is pasted in as it is, so it has to end with a comma. The parent needs its
    // closing slash, because the sources are referred to by full path, as in /Animals/Cow/Voice.
    // Neither source plays on awake, so a playing one has been started by the performance.
    return R"({"name": ")" + name + R"(", )" + extra + R"(
        "components": [{"type": "AnimalsEntity", "nameLiteral": "animal_)" + name + R"(",
                        "audioVoice": "@)" + parent + name + R"(/Voice:AudioSource",
                        "audioLaugh": "@)" + parent + name + R"(/Laugh:AudioSource"},
                       {"type": "BoxCollider2D", "size": [2, 2]}],
        "children": [{"name": "Body", "components": [{"type": "Animator", "controller": "anim/animal_hop"}]},
                     {"name": "Voice", "components": [{"type": "AudioSource", "clip": "Audio/Sound/sound_button", "playOnAwake": false}]},
                     {"name": "Laugh", "components": [{"type": "AudioSource", "clip": "Audio/Sound/sound_open_panel", "playOnAwake": false}]}]})";
}

// A bus with the recorder, a camera with its controller, and the controller with three animals:
// Cow and Duck (turned on its side) directly below it, Frog inside a rotated, scaled group.
class Animals : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        // The time scale is global and one test sets it to 0. Starting from 1 keeps a test that
        // stopped early from freezing the next one.
        Platform::Time::SetTimeScale(1);
        // The camera gets a straight-line ease. The Group is turned by 180 degrees and doubled so
        // that the Frog's local and world positions differ.
        ASSERT_TRUE(f.Load(R"({"objects": [
            {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "AnimalsBusRecorder"}]},
            {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [
                {"type": "Camera", "orthographicSize": 6},
                {"type": "CameraController", "cameraMove_moveEase": [[0, 0], [1, 1]]}]},
            {"name": "Animals", "components": [{"type": "AnimalsController", "VerticalZoomOffset": 0.75, "PerformanceDuration": 2}],
             "children": [)" + Animal("Cow", R"("position": [-5, 1],)") + "," +
                           Animal("Duck", R"("position": [5, -2], "rotation": 90,)") + R"(,
                {"name": "Group", "position": [0, 3], "rotation": 180, "scale": [2, 2, 1], "children": [)" +
                           Animal("Frog", R"("position": [1, 0.5], "rotation": -30,)", "/Animals/Group/") + R"(]}]}]})"));
        Platform::Display::SetScreenSize({1280, 720});
        camera = f.Get<CameraController>("/Cam");
        controller = f.Get<AnimalsController>("/Animals");
        camera->Init();
        controller->Init();
        cow = Entity("Cow");
        duck = Entity("Duck");
        frog = f.Get<AnimalsEntity>("/Animals/Group/Frog");
        f.Step();  // presses below come after a frame, as they would from the event system
        // Drops what was recorded during loading and the first frame, so a test sees just the
        // events it causes.
        g_seen.clear();
    }
    // Reaches direct children of Animals. The Frog sits one level deeper and needs its full path.
    AnimalsEntity* Entity(const std::string& name) { return f.Get<AnimalsEntity>("/Animals/" + name); }
    Platform::AudioSource* Source(AnimalsEntity* a, const char* which) {
        return a->Owner()->Find(which)->GetComponent<Platform::AudioSource>();
    }
    // Steps to the frame nearest to `seconds` of game time after `from` (the waits' float
    // durations and the summed frame times differ by far less than half a frame).
    void StepUntil(double from, double seconds) {
        while (Platform::Time::GameTime() - from < seconds - kFrame / 2) f.Step();
    }
    // The names in the order they were heard, for comparing a whole sequence at once.
    std::vector<std::string> Whats() const {
        std::vector<std::string> out;
        for (auto& s : g_seen) out.push_back(s.what);
        return out;
    }
    size_t CountOf(const std::string& what) const {
        size_t n = 0;
        for (auto& s : g_seen) n += s.what == what ? 1 : 0;
        return n;
    }
    // Gives the earliest match, or null when the event never came; tests that go on to read it
    // assert this first where absence is a likely failure.
    const Seen* First(const std::string& what) const {
        for (auto& s : g_seen)
            if (s.what == what) return &s;
        return nullptr;
    }
    // Calls the animal's handler directly, past the camera and the colliders. The tests of hit
    // detection go through the event system instead.
    static void Press(AnimalsEntity* a) { a->OnPress({0, 0}); }
    // The camera's default glide time in seconds, used for both the way in and the way back. A
    // performance therefore lasts 2 * T() + kDuration from press to end event.
    static float T() { return CameraController::cameraMove_duration; }

    // The mixer the voices play on (declared before the fixture so it outlives the scene). Nothing
    // renders it, so a started voice stays playing.
    Platform::AudioMixer mixer;
    SceneFixture f{kFrame};
    // Starts from the services in place once the fixture is built and swaps just the audio.
    // Members are destroyed in reverse order, so the earlier set is back before the fixture goes.
    Platform::ScopedServices withMixer{[this] {
        Platform::Services s = Platform::Services::Get();
        s.audio = &mixer;
        return s;
    }()};
    Platform::AnimatorTriggerLog triggers;
    CameraController* camera = nullptr;
    AnimalsController* controller = nullptr;
    AnimalsEntity *cow = nullptr, *duck = nullptr, *frog = nullptr;
};

// The order follows the scene text: Cow and Duck come first as direct children, then the Frog from
// inside its group.
TEST_F(Animals, InitGathersEveryAnimalDepthFirstAndAllOfThemBlockBeforeTheSequenceStarts) {
    ASSERT_EQ(controller->animals.size(), 3u);
    EXPECT_EQ(controller->animals[0].Get(), cow);
    EXPECT_EQ(controller->animals[1].Get(), duck);
    EXPECT_EQ(controller->animals[2].Get(), frog);
    for (auto& a : controller->animals) {
        EXPECT_FALSE(a->Bloqued());
        EXPECT_NE(a->GetAnimator(), nullptr) << "found on the animal's active descendant";
    }
    Press(duck);
    // The recorder hears each event first; by the time the sequence's first raise goes out every
    // animal has heard the start event.
    const Seen* move = First("camera");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->blockedAnimals, 3);
    EXPECT_EQ(First("start Duck")->blockedAnimals, 0) << "the recorder hears the start before the animals";
}

TEST_F(Animals, InactiveAnimalsAreGatheredToo) {
    f.Find("/Animals/Group")->SetActive(false);
    // SetUp has already called Init once. The count stays at 3 instead of growing to 6, so a
    // second call has to rebuild the list, not append to it.
    controller->Init();
    ASSERT_EQ(controller->animals.size(), 3u);
    EXPECT_EQ(controller->animals[2].Get(), frog);
}

TEST_F(Animals, ThePerformanceFollowsTheTimeline) {
    const double t0 = Platform::Time::GameTime();
    Press(cow);
    const double t = T(), p = kDuration;
    // Each wait resumes in the first frame at which it has expired: at most one frame late.
    struct Expected {
        const char* what;
        double at;
    } expected[] = {
        {"sound performance_button", 0}, {"start Cow", 0},          {"camera", 0},       {"music Secondary", 0},
        {"shown animal_Cow", t},         {"hide", t + p},          {"camera default", t + p},
        {"music Main", t + p},           {"end", 2 * t + p},
    };
    // The timeline has three waits: glide in, perform, glide back. Each can end up to a frame
    // late, hence the margin of three frames.
    StepUntil(t0, 2 * t + p + 3 * kFrame);
    std::vector<std::string> whats;
    for (auto& e : expected) whats.push_back(e.what);
    // An ASSERT, because the loop below uses the same index for both lists.
    ASSERT_EQ(Whats(), whats);
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Nothing may come early, apart from a tiny rounding allowance. The bound of three frames
        // is wide for the first events and tight for the last, which has all three waits behind
        // it.
        double late = g_seen[i].time - t0 - expected[i].at;
        EXPECT_GE(late, -1e-6) << expected[i].what;
        EXPECT_LT(late, 3 * kFrame + 1e-6) << expected[i].what << " (three waits, each at most a frame late)";
    }
    EXPECT_FLOAT_EQ(First("music Secondary")->musicTime, 1.0f);
    EXPECT_FLOAT_EQ(First("music Main")->musicTime, 1.0f);
    // The animal's own operations at T and T + P: the triggers, then voice and laugh.
    EXPECT_EQ(triggers.Triggers("/Animals/Cow/Body"), (std::vector<std::string>{"Press", "Start", "End"}))
        << "the touch's squash at once, then the performance";
    // Called with the trigger alone, the count covers all the animators in the scene.
    EXPECT_EQ(triggers.Count("Start"), 1u) << "no other animal performs";
    // No one renders the mixer, so IsPlaying tells that a source was started, not that its clip
    // would still be sounding by now.
    EXPECT_TRUE(Source(cow, "Voice")->IsPlaying());
    EXPECT_TRUE(Source(cow, "Laugh")->IsPlaying());
    EXPECT_FALSE(Source(duck, "Voice")->IsPlaying());
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 0u) << "the performance and both glides are over";
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 0u) << f.ErrorText();
}

TEST_F(Animals, VoiceStartsWithTheStartTriggerAndLaughWithTheEnd) {
    const double t0 = Platform::Time::GameTime();
    Press(cow);
    EXPECT_EQ(triggers.Triggers("/Animals/Cow/Body"), std::vector<std::string>{"Press"}) << "squashed in the same frame";
    // One frame short of the glide's end, then one frame past it: the voice and the Start trigger
    // have to fall between these two looks.
    StepUntil(t0, T() - kFrame);
    EXPECT_FALSE(Source(cow, "Voice")->IsPlaying());
    EXPECT_TRUE(cow->GetAnimator()->IsInState("Idle")) << "the squash is over long before the performance";
    StepUntil(t0, T() + kFrame);
    EXPECT_TRUE(Source(cow, "Voice")->IsPlaying());
    EXPECT_EQ(triggers.Triggers("/Animals/Cow/Body"), (std::vector<std::string>{"Press", "Start"}));
    EXPECT_TRUE(cow->GetAnimator()->IsInState("Perform"));
    EXPECT_FALSE(Source(cow, "Laugh")->IsPlaying());
    // By now two waits have run, so the allowance is two frames.
    StepUntil(t0, T() + kDuration + 2 * kFrame);
    EXPECT_TRUE(Source(cow, "Laugh")->IsPlaying());
    EXPECT_EQ(triggers.Triggers("/Animals/Cow/Body"), (std::vector<std::string>{"Press", "Start", "End"}));
}

// Presses at moments through one performance, on the performer and on another animal: none
// plays a sound, starts anything or changes the running performance.
TEST_F(Animals, APressWhileAnyPerformanceRunsDoesNothing) {
    struct Case {
        const char* moment;
        double at;  // seconds after the first press
    } cases[] = {
        {"in the same frame", 0},
        {"during the glide in", 0.5},
        {"just after the Start trigger", T() + 2 * kFrame},
        {"while performing", T() + kDuration / 2},
        {"just after the End trigger", T() + kDuration + 2 * kFrame},
        {"a frame before the end event", 2 * T() + kDuration - kFrame},
    };
    const double t0 = Platform::Time::GameTime();
    Press(cow);
    const size_t afterFirst = g_seen.size();
    for (const Case& c : cases) {
        StepUntil(t0, c.at);
        // If the end event had already come, a press would rightly start a new performance and the
        // checks below would mean nothing.
        ASSERT_EQ(CountOf("end"), 0u) << c.moment << " at " << Platform::Time::GameTime() - t0;
        // Counts are taken before the three presses and compared after them. The performer and the
        // two idle animals all have to ignore the touch.
        const size_t before = g_seen.size();
        const size_t triggersBefore = triggers.Events().size();
        const bool voicePlaying = Source(duck, "Voice")->IsPlaying();
        for (AnimalsEntity* a : {cow, duck, frog}) {
            Press(a);
            EXPECT_TRUE(a->Bloqued()) << c.moment;
        }
        EXPECT_EQ(g_seen.size(), before) << c.moment << ": no sound, no start event, nothing";
        EXPECT_EQ(triggers.Events().size(), triggersBefore) << c.moment;
        EXPECT_EQ(Source(duck, "Voice")->IsPlaying(), voicePlaying) << c.moment;
    }
    StepUntil(t0, 2 * T() + kDuration + 3 * kFrame);
    EXPECT_EQ(CountOf("sound performance_button"), 1u);
    EXPECT_EQ(CountOf("start Cow"), 1u);
    EXPECT_EQ(CountOf("end"), 1u);
    // The ignored presses must not have stopped the running performance: its later events still
    // arrived.
    EXPECT_GT(g_seen.size(), afterFirst);
    // Afterwards the next press works again.
    Press(duck);
    EXPECT_EQ(CountOf("sound performance_button"), 2u);
    EXPECT_EQ(CountOf("start Duck"), 1u);
}

TEST_F(Animals, TwoAnimalsPressedInOneFrameThroughTheEventSystemStartOnePerformance) {
    auto* cam = Platform::Camera::Main();
    ASSERT_NE(cam, nullptr);
    auto* events = Platform::EventSystem::Current();
    ASSERT_NE(events, nullptr);
    // Both presses inside one frame, through the colliders.
    EXPECT_EQ(events->Press(cam->WorldToScreen(cow->Owner()->Position())), cow->Owner());
    // The second press still hits the Duck, so the collider is found. It has no effect because the
    // start event, delivered during the first press, has already blocked all three animals.
    EXPECT_EQ(events->Press(cam->WorldToScreen(duck->Owner()->Position())), duck->Owner());
    EXPECT_EQ(Whats(), (std::vector<std::string>{"sound performance_button", "start Cow", "camera", "music Secondary"}));
    f.Step(2);
    // Two sequences, not four, confirm that the second press started neither a performance nor
    // another glide.
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 2u) << "the performance and the camera glide";
}

TEST_F(Animals, APressBesideEveryAnimalReachesNone) {
    auto* cam = Platform::Camera::Main();
    auto* events = Platform::EventSystem::Current();
    // The Cow's collider is 2 units high and so reaches 1 unit below its centre. A point 1.3 below
    // misses it by 0.3.
    EXPECT_EQ(events->Press(cam->WorldToScreen(cow->Owner()->Position() + Vector3(0, -1.3f, 0))), nullptr);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(Animals, AnimalsAreUnblockedByTheEndEventTwoGlidesAndAPerformanceAfterThePressNotAtEnd) {
    const double t0 = Platform::Time::GameTime();
    Press(cow);
    // Step to the frame in which "End" fires.
    while (triggers.Count("End") == 0) f.Step();
    const double endAt = Platform::Time::GameTime() - t0;
    EXPECT_NEAR(endAt, T() + kDuration, 2 * kFrame);
    for (AnimalsEntity* a : {cow, duck, frog}) EXPECT_TRUE(a->Bloqued()) << "End does not unblock";
    // A negative value means not freed yet. The limit of ten seconds of game time ends the loop if
    // the animals are never released.
    double freedAt = -1;
    while (freedAt < 0 && Platform::Time::GameTime() - t0 < 10) {
        f.Step();
        if (!cow->Bloqued()) freedAt = Platform::Time::GameTime() - t0;
        // Compared on each frame, so the three have to be freed together and not one after
        // another.
        EXPECT_EQ(cow->Bloqued(), duck->Bloqued());
        EXPECT_EQ(cow->Bloqued(), frog->Bloqued());
    }
    EXPECT_GE(freedAt, 2 * T() + kDuration - 1e-6);
    EXPECT_LT(freedAt, 2 * T() + kDuration + 3 * kFrame);
    // Exact equality is possible because both values subtract t0 from the game time of the same
    // frame.
    EXPECT_DOUBLE_EQ(freedAt, First("end")->time - t0) << "freed by the end event";
}

// The target is the animal's world position plus the offset along world up, whatever the
// animal's (and its parents') rotation and scale; rotation identity, size 2.5, and a plain record
// (default duration, eased) whose depth the camera then locks to its own.
TEST_F(Animals, TheCameraTargetIsTheOffsetAlongWorldUpWhateverTheAnimalsRotation) {
    // The turns add up over the cases, as the scene is not reloaded: the Duck starts at 90 degrees
    // and is at 30 after the turn of -60.
    struct Case {
        const char* animal;
        float extraTurn;  // degrees added to the animal's own rotation before the press
    } cases[] = {{"Cow", 0}, {"Cow", 135}, {"Duck", 0}, {"Duck", -60}, {"Frog", 0}, {"Frog", 270}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animal) + " turned " + std::to_string(c.extraTurn));
        AnimalsEntity* a = c.animal == std::string("Frog") ? frog : Entity(c.animal);
        a->Owner()->SetLocalRotation(a->Owner()->LocalRotation() * Platform::Quaternion::Euler(0, 0, c.extraTurn));
        // Cleared for each case, so First finds the camera event of this one.
        g_seen.clear();
        const Vector3 at = a->Owner()->Position();
        // Raised directly because the first case leaves the animals blocked and no frame is
        // stepped, so a press would be ignored from the second case on.
        EventManager::TriggerEvent(std::make_shared<GameEvent_StartAnimalPerformance>(Platform::Ref<AnimalsEntity>(a)));
        const Seen* move = First("camera");
        ASSERT_NE(move, nullptr);
        const CameraSetting& raised = move->asRaised;
        EXPECT_NEAR(raised.pos.x, at.x, 1e-5);
        // For the Cow at (-5, 1) the target is (-5, 1.75) both upright and turned by 135 degrees.
        // An offset along the animal's own up axis would pass the first case and fail the second.
        EXPECT_NEAR(raised.pos.y, at.y + kZoomOffset, 1e-5);
        EXPECT_NEAR(raised.pos.z, at.z, 1e-5);
        EXPECT_EQ(raised.rot, Platform::Quaternion::Identity());
        EXPECT_FLOAT_EQ(raised.cameraSize, AnimalsController::AnimalDefaultCaeraSize);
        EXPECT_FLOAT_EQ(raised.cameraSize, 2.5f);
        // As sent, -1 asks for the default duration. After the camera has handled the event, the
        // shared record holds T() in its place.
        EXPECT_FLOAT_EQ(raised.moveDuration, -1) << "plain construction";
        EXPECT_TRUE(raised.useAnimationEase);
        EXPECT_FLOAT_EQ(move->setting->pos.z, -10) << "the camera keeps its own depth";
        EXPECT_FLOAT_EQ(move->setting->moveDuration, T());
    }
    // The frog sits in a group turned half-way round and doubled: its world position is not its
    // local one.
    EXPECT_NEAR(frog->Owner()->Position().x, -2, 1e-4);
    EXPECT_NEAR(frog->Owner()->Position().y, 2, 1e-4);
}

TEST_F(Animals, TheCameraArrivesAtTheAnimalAndReturns) {
    const double t0 = Platform::Time::GameTime();
    auto* cam = f.Find("/Cam");
    auto* lens = f.Get<Platform::Camera>("/Cam");
    Press(cow);
    StepUntil(t0, T() + kFrame);
    EXPECT_NEAR(cam->Position().x, -5, 0.1);
    // The Cow stands at y 1, so the camera should settle at 1.75.
    EXPECT_NEAR(cam->Position().y, 1 + kZoomOffset, 0.1);
    EXPECT_NEAR(lens->orthographicSize, 2.5f, 0.05);
    StepUntil(t0, 2 * T() + kDuration + 3 * kFrame);
    // Back to the position and size the scene text gave the camera.
    EXPECT_NEAR(cam->Position().x, 0, 0.1);
    EXPECT_NEAR(cam->Position().y, 0, 0.1);
    EXPECT_NEAR(lens->orthographicSize, 6, 0.05);
    EXPECT_FLOAT_EQ(cam->Position().z, -10);
}

// The tap tells the camera where it is going in the same frame, before it has moved, so that the
// pictures of the zoom are made while it glides; the way back is told as it starts.
TEST_F(Animals, TheTapAnnouncesTheZoomBeforeTheCameraMoves) {
    const double t0 = Platform::Time::GameTime();
    auto* cam = f.Find("/Cam");
    auto* lens = f.Get<Platform::Camera>("/Cam");
    EXPECT_FALSE(lens->TakeAnnouncedView());
    Press(cow);
    std::optional<Platform::Camera::View> view = lens->TakeAnnouncedView();
    ASSERT_TRUE(view);
    EXPECT_NEAR(view->position.x, -5, 1e-5);
    EXPECT_NEAR(view->position.y, 1 + kZoomOffset, 1e-5);
    EXPECT_EQ(view->rotation, Platform::Quaternion::Identity());
    EXPECT_FLOAT_EQ(view->orthographicSize, AnimalsController::AnimalDefaultCaeraSize);
    EXPECT_EQ(cam->Position(), Vector3(0, 0, -10)) << "announced before the camera moves";
    EXPECT_FLOAT_EQ(lens->orthographicSize, 6);
    f.Step();
    EXPECT_FALSE(lens->TakeAnnouncedView()) << "once per move";
    EXPECT_NE(cam->Position(), Vector3(0, 0, -10));
    StepUntil(t0, T() + kDuration + kFrame);
    view = lens->TakeAnnouncedView();
    ASSERT_TRUE(view) << "the way back";
    EXPECT_EQ(view->position, Vector3(0, 0, -10));
    EXPECT_FLOAT_EQ(view->orthographicSize, 6);
}

TEST_F(Animals, AStartEventFromOtherCodeRunsASecondSequenceAlongsideAndEachRaisesItsOwnEnd) {
    const double t0 = Platform::Time::GameTime();
    Press(cow);
    // The second performance begins about one second into the first, so their ends are about one
    // second apart as well.
    StepUntil(t0, 1.0);
    const double t1 = Platform::Time::GameTime();
    // Raised without any check, as the scripted playback does.
    EventManager::TriggerEvent(std::make_shared<GameEvent_StartAnimalPerformance>(Platform::Ref<AnimalsEntity>(duck)));
    EXPECT_EQ(CountOf("camera"), 2u);
    EXPECT_EQ(CountOf("music Secondary"), 2u);
    // Counted from the second start, which lies past the end of the first performance too.
    StepUntil(t1, 2 * T() + kDuration + 3 * kFrame);
    EXPECT_EQ(CountOf("end"), 2u);
    EXPECT_EQ(CountOf("sound performance_button"), 1u) << "only the press asked for the button sound";
    EXPECT_EQ(CountOf("shown animal_Cow"), 1u);
    EXPECT_EQ(CountOf("shown animal_Duck"), 1u);
    EXPECT_EQ(CountOf("camera default"), 2u);
    EXPECT_EQ(triggers.Triggers("/Animals/Cow/Body"), (std::vector<std::string>{"Press", "Start", "End"}));
    // The squash comes from the touch, not from the start event, so the Duck has no Press trigger
    // here.
    EXPECT_EQ(triggers.Triggers("/Animals/Duck/Body"), (std::vector<std::string>{"Start", "End"})) << "not touched";
    std::vector<double> ends;
    for (auto& s : g_seen)
        if (s.what == "end") ends.push_back(s.time);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0] - t0, 2 * T() + kDuration, 3 * kFrame);
    EXPECT_NEAR(ends[1] - t1, 2 * T() + kDuration, 3 * kFrame);
    // The first end frees every animal while the second performance still runs.
    std::vector<int> blockedAtEnds;
    for (auto& s : g_seen)
        if (s.what == "end") blockedAtEnds.push_back(s.blockedAnimals);
    // The recorder hears an end event before the animals do. At the first end it still sees all
    // three blocked, and at the second it sees none, because the first has already freed them.
    EXPECT_EQ(blockedAtEnds, (std::vector<int>{3, 0}));
    EXPECT_FALSE(cow->Bloqued());
}

TEST_F(Animals, GameTimeStandingStillHoldsThePerformance) {
    const double t0 = Platform::Time::GameTime();
    Press(cow);
    StepUntil(t0, 0.5);
    Platform::Time::SetTimeScale(0);
    // Frames are counted here because StepUntil waits for game time to advance and would never
    // return while it stands still.
    f.Step(300);  // five real seconds with a dialog open
    EXPECT_EQ(CountOf("shown animal_Cow"), 0u);
    EXPECT_TRUE(cow->Bloqued());
    Platform::Time::SetTimeScale(1);
    // The limit is the usual one, measured from the press: the frozen frames added nothing to game
    // time, so the waits go on from where they stopped.
    StepUntil(t0, 2 * T() + kDuration + 3 * kFrame);
    EXPECT_EQ(CountOf("end"), 1u);
    EXPECT_FALSE(cow->Bloqued());
}

// A start event naming no animal, or an animal destroyed while it performs: the steps that need
// the animal write an error and are skipped, the timeline goes on, and the end event frees the
// others.
TEST_F(Animals, AMissingPerformerIsLoggedAndTheEndEventStillComes) {
    // The destroying case comes last, since the Duck is gone afterwards and the duck pointer of
    // the fixture must not be used again.
    struct Case {
        const char* name;
        bool destroyDuringGlide;
    } cases[] = {{"no animal named", false}, {"destroyed during the glide", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_seen.clear();
        // The log is cleared along with the events, so the errors counted below belong to this
        // case.
        f.log.Clear();
        const double t0 = Platform::Time::GameTime();
        if (c.destroyDuringGlide) {
            AnimalsEntity* victim = Entity("Duck");
            ASSERT_NE(victim, nullptr);
            Press(victim);
            // One frame lets the performance and the glide get going before the animal disappears.
            f.Step();
            f.runtime.Destroy(victim->Owner());
        } else {
            EventManager::TriggerEvent(std::make_shared<GameEvent_StartAnimalPerformance>(Platform::Ref<AnimalsEntity>()));
        }
        StepUntil(t0, 2 * T() + kDuration + 3 * kFrame);
        EXPECT_EQ(CountOf("end"), 1u);
        EXPECT_EQ(CountOf("hide"), 1u);
        EXPECT_EQ(CountOf("camera default"), 1u);
        // The destroyed animal had already supplied its target before it went, so its case has one
        // camera event.
        EXPECT_EQ(CountOf("camera"), c.destroyDuringGlide ? 1u : 0u) << "no target without an animal";
        EXPECT_FALSE(cow->Bloqued());
        // The message text is part of what is checked, so rewording it in the controller means
        // changing this test.
        EXPECT_GE(f.log.Count(Platform::LogLevel::Error), 2u);
        EXPECT_NE(f.ErrorText().find("AnimalsController: no performing animal"), std::string::npos) << f.ErrorText();
    }
}

TEST_F(Animals, DestroyingTheControllerEndsItsSequencesWithoutAnEndEventAndStopsListening) {
    Press(cow);
    f.Step();
    // Destroys the component and leaves its object alone, because the animals are children of that
    // object and have to survive for the checks below.
    f.runtime.Destroy(controller->Owner()->GetComponent<AnimalsController>());
    f.Step();
    g_seen.clear();
    // Runs for the length of a whole performance and ten frames more, so a sequence that was still
    // alive would have raised its end event.
    f.Step(int((2 * T() + kDuration) / kFrame) + 10);
    EXPECT_EQ(CountOf("end"), 0u);
    EXPECT_EQ(CountOf("shown animal_Cow"), 0u);
    EXPECT_TRUE(cow->Bloqued()) << "the animals stay blocked, as nobody ends the performance";
    EventManager::TriggerEvent(std::make_shared<GameEvent_StartAnimalPerformance>(Platform::Ref<AnimalsEntity>(duck)));
    // The events were cleared after the controller went, so a single camera event would mean it
    // was still listening.
    EXPECT_EQ(CountOf("camera"), 0u) << "no sequence starts any more";
}

TEST_F(Animals, ADestroyedAnimalStopsListening) {
    // Binding the same object and method again gives a delegate the bus recognises as the animal's
    // own subscription. Both are made while the Duck exists and serve afterwards just for the
    // lookup.
    auto started = EventManager::EventDelegate<GameEvent_StartAnimalPerformance>::Bind(duck, &AnimalsEntity::OnPerformanceStarted);
    auto ended = EventManager::EventDelegate<GameEvent_EndAnimalPerformance>::Bind(duck, &AnimalsEntity::OnPerformanceEnded);
    auto* bus = EventManager::Instance();
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->HasListener(started));
    EXPECT_TRUE(bus->HasListener(ended));
    f.runtime.Destroy(duck->Owner());
    // The frame lets the destruction take place before the bus is asked again.
    f.Step();
    EXPECT_FALSE(bus->HasListener(started));
    EXPECT_FALSE(bus->HasListener(ended));
    // Sends a real start event through the bus, which would call into the destroyed animal if it
    // were still registered.
    Press(cow);
    EXPECT_TRUE(cow->Bloqued());
    EXPECT_EQ(CountOf("start Cow"), 1u);
}

}  // namespace
