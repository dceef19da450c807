// The television check and the remote's cursor, over the scripted stand-in for Android's Java
// side (the same check inside a real JVM: tests/platform/jni).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppController.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/system/JavaBridge.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "support/AllocationCounter.h"
#include "support/SceneFixture.h"
#include "tv/AndroidTVCursor.h"
#include "tv/AndroidTvHelper.h"
#include "tv/AndroidTvStandIn.h"

using Platform::Vector2;
using TestSupport::SceneFixture;
using Move = AndroidTvHelper::DpadMove;

namespace {

// One delivered pointer event. The time is real time, not game time, because presses and releases
// must also arrive while the time scale is 0.
struct Received {
    std::string what;  // "press Target", "release Target"
    Vector2 screen;
    double realTime;
};
// A global rather than a fixture member because the scene loader creates the receiving components
// from their type names, so the test can't hand them a pointer. It belongs to no scene and keeps
// its entries across scene loads. SetUp clears it, and tests that run several rounds clear it
// again between them.
std::vector<Received> g_received;

// Takes presses but doesn't override HandlesRelease. OnRelease still records, so a release sent
// here by mistake would turn up in the list and break the exact comparisons.
class TvPressOnly : public Platform::Component {
public:
    bool HandlesPointer() const override { return true; }
    void OnPress(Vector2 s) override { g_received.push_back({"press " + Owner()->name, s, Platform::Time::RealTime()}); }
    void OnRelease(Vector2 s) override { g_received.push_back({"release " + Owner()->name, s, Platform::Time::RealTime()}); }
};
// Differs from its base only in asking for releases, so any difference in what the two receive
// comes from HandlesRelease.
class TvPressAndRelease : public TvPressOnly {
public:
    bool HandlesRelease() const override { return true; }
};

}  // namespace

// The quoted names are what Element writes as "type" in the scene text; the two must match for the
// loader to find these classes.
BRINDLE_COMPONENT_NAMED(TvPressOnly, "TestTvPressOnly")
BRINDLE_COMPONENT_NAMED(TvPressAndRelease, "TestTvPressAndRelease")

namespace {

// At 0.05 s a frame, the 0.3 s release delay spans six frames. The frame counts in the tests below
// are chosen against that.
constexpr double kDt = 0.05;

// A UI element of 200 x 200 canvas units centred at (x, y) on a 1920 x 1080 canvas (scale 1).
std::string Element(const std::string& name, float x, float y, const std::string& handler) {
    // The fragment carries its own leading comma, so an empty handler leaves a valid component
    // list with just the RectTransform and the Image.
    std::string h = handler.empty() ? "" : R"(, {"type": ")" + handler + R"("})";
    return R"({"name": ")" + name + R"(", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [200, 200],
         "anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) + R"(]},
        {"type": "Image", "color": "#FFFFFF"})" + h + "]}";
}

// Two canvases: the front one holds an element without a handler ("Glass") over "Target"
// (press and release) on the back one; "Behind" (press only) lies under Target, and "Lone"
// (press only) stands alone. The helper checks with the given mode.
std::string TvScene() {
    // Target is listed after Behind at the same spot, which puts it on top within the back canvas.
    // With 200 unit squares, Target covers x 860 to 1060 and Lone 200 to 400, so (960, 540) and
    // (300, 540) can't hit each other's element.
    return R"({"objects": [
        {"name": "TV", "components": [{"type": "AndroidTvHelper", "cursorObjectTemplate": "template:AndroidTVCursor"}]},
        {"name": "Back", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
            )" + Element("Behind", 960, 540, "TestTvPressOnly") + "," + Element("Target", 960, 540, "TestTvPressAndRelease") + "," +
           Element("Lone", 300, 540, "TestTvPressOnly") + R"(]},
        {"name": "Front", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
            )" + Element("Glass", 960, 540, "") + R"(]}
    ]})";
}

class AndroidTvTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_received.clear();
        // The screen size is global state that outlasts a test, so it is kept here and put back in
        // TearDown, as is the time scale.
        previous_ = Platform::Display::ScreenSize();
        Platform::Display::SetScreenSize({1920, 1080});
        // f is a member and thus already built, so this copy holds its preferences, resources and
        // system services. Only the Java bridge is added.
        Platform::Services s = Platform::Services::Get();
        s.java = &java;
        javaServices.emplace(s);
    }
    void TearDown() override {
        Platform::Time::SetTimeScale(1);
        Platform::Display::SetScreenSize(previous_);
    }

    // Loads the scene on a device of that mode and runs the check.
    AndroidTvHelper& Start(int32_t mode) {
        AndroidTvStandIn::Define(java, mode);
        f.Load(TvScene());
        AndroidTvHelper* h = f.Get<AndroidTvHelper>("/TV");
        f.runtime.MarkPersistent(h->Owner());  // as on the application controller's object
        // This scene has no application controller, so the check is started by hand.
        h->Init();
        f.Step();
        return *h;
    }
    // Gives null when there is no cursor. At and Place dereference the result, so they need a
    // Start in television mode first.
    AndroidTVCursor* Cursor() { return f.runtime.FindComponentInAllScenes<AndroidTVCursor>(true); }
    Vector2 At() { return Cursor()->cursor->anchoredPosition; }
    void Place(Vector2 p) { Cursor()->cursor->anchoredPosition = p; }
    // The axes return to zero after the last held frame without another step, so the helper first
    // sees the release of the direction in the caller's next step.
    void Hold(float horizontal, float vertical, int frames = 1) {
        auto& in = f.runtime.Input();
        in.axes["Horizontal"] = horizontal;
        in.axes["Vertical"] = vertical;
        f.Step(frames);
        in.axes["Horizontal"] = in.axes["Vertical"] = 0;
    }
    // The button counts as going down for exactly one frame. Left set, it would read as a new
    // click in each following frame.
    void Select(const char* button = "Submit") {
        f.runtime.Input().buttonsDown[button] = true;
        f.Step();
        f.runtime.Input().buttonsDown.clear();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& r : g_received) out.push_back(r.what);
        return out;
    }

    Platform::ScriptedJavaBridge java;
    std::optional<Platform::ScopedServices> javaServices;
    SceneFixture f{kDt};
    Vector2 previous_;
};

TEST_F(AndroidTvTest, TheAxesGiveOneDirectionVerticalFirstFromATenth) {
    AndroidTvHelper& h = Start(AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    struct Case {
        float horizontal, vertical;
        Move move;
    };
    // A tenth itself counts, in both signs. In {-1, 0.09} the vertical value is too small to
    // count, so the horizontal one decides; in {1, 1} both count and vertical wins.
    const Case cases[] = {
        {0, 0.1f, Move::Up},     {0, 0.09f, Move::None},  {0, -0.1f, Move::Down}, {0, -0.09f, Move::None},
        {0.1f, 0, Move::Right},  {0.09f, 0, Move::None},  {-0.1f, 0, Move::Left}, {-1, 0.09f, Move::Left},
        {1, 1, Move::Up},        {-1, -1, Move::Down},
    };
    // CheckMove reads the axes directly, so no frame has to be stepped between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.horizontal) + ", " + std::to_string(c.vertical));
        f.runtime.Input().axes["Horizontal"] = c.horizontal;
        f.runtime.Input().axes["Vertical"] = c.vertical;
        EXPECT_EQ(h.CheckMove(), c.move);
    }
    for (const char* button : {"Submit", "Fire1", "Jump"}) {
        f.runtime.Input().buttonsDown.clear();
        EXPECT_FALSE(h.IsClick());
        f.runtime.Input().buttonsDown[button] = true;
        EXPECT_TRUE(h.IsClick()) << button;
    }
}

TEST_F(AndroidTvTest, ADirectionMovesInGameTimeOnlyOneWayAndStopsAtTheEdges) {
    Start(AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    const float step = Cursor()->cursorSpeed * static_cast<float>(kDt);
    Place({960, 540});
    Hold(1, 0, 2);
    EXPECT_FLOAT_EQ(At().x, 960 + 2 * step);
    Hold(1, 1);  // up and right: up only
    EXPECT_FLOAT_EQ(At().x, 960 + 2 * step);
    EXPECT_FLOAT_EQ(At().y, 540 + step);
    // 20 units from the right edge and 10 from the bottom: three held frames would overshoot both,
    // so the exact edge values show the clamping.
    Place({1900, 10});
    Hold(1, 0, 3);
    EXPECT_FLOAT_EQ(At().x, 1920);
    Hold(0, -1, 3);
    EXPECT_FLOAT_EQ(At().y, 0);
    Place({10, 1070});
    Hold(-1, 0, 3);
    Hold(0, 1, 3);
    EXPECT_EQ(At(), (Vector2{0, 1080}));
    // Game time stopped (a dialog is open): the cursor stays.
    Platform::Time::SetTimeScale(0);
    // The cursor is placed after this frame, so a shift during it can't affect the comparison
    // below.
    f.Step();
    Place({960, 540});
    Hold(1, 0, 3);
    EXPECT_EQ(At(), (Vector2{960, 540}));
}

TEST_F(AndroidTvTest, SelectPressesTheFirstHitThatTakesPressesEvenWithGameTimeStopped) {
    Start(AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    Platform::Time::SetTimeScale(0);
    f.Step();
    Place({960, 540});
    // Select with a direction held: nothing in that step.
    f.runtime.Input().axes["Horizontal"] = 1;
    // With game time stopped the held axis doesn't move the cursor, which is still over Target.
    // The empty list therefore comes from the held direction and not from a missed target.
    Select();
    f.runtime.Input().axes["Horizontal"] = 0;
    EXPECT_TRUE(g_received.empty());
    // Glass in front takes no presses; Target behind it does, Behind under it gets nothing.
    for (const char* button : {"Submit", "Fire1", "Jump"}) {
        g_received.clear();
        Select(button);
        EXPECT_EQ(Names(), (std::vector<std::string>{"press Target"})) << button;
        ASSERT_FALSE(g_received.empty());
        EXPECT_EQ(g_received[0].screen, (Vector2{960, 540}));
        // Ten frames are 0.5 s of real time, enough for Target's release to arrive before the next
        // round clears the list.
        f.Step(10);
    }
}

TEST_F(AndroidTvTest, OnlyObjectsThatTakeReleasesGetOne0_3RealSecondsLaterAtThePressPoint) {
    Start(AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    Place({960, 540});
    Select();
    const double pressedAt = g_received.at(0).realTime;
    // Two frames here and one for the second Select put Lone's press about 0.15 s after Target's,
    // inside the 0.3 s delay.
    Hold(-1, 0, 2);  // the cursor moves on; the release still goes to the press point
    Place({300, 540});
    Select();  // Lone: press only; Target's release is still pending
    f.Step(8);
    EXPECT_EQ(Names(), (std::vector<std::string>{"press Target", "press Lone", "release Target"}));
    const Received& release = g_received.at(2);
    EXPECT_EQ(release.screen, (Vector2{960, 540}));
    // The small tolerance absorbs rounding in the summed frame times. The upper bound is one frame
    // more, since a release can only go out on a frame.
    EXPECT_GE(release.realTime - pressedAt, 0.3 - 1e-9);
    EXPECT_LT(release.realTime - pressedAt, 0.3 + kDt);
    // Another half second would reveal a repeated release for Target or a late one for Lone.
    f.Step(10);
    EXPECT_EQ(g_received.size(), 3u);
}

TEST_F(AndroidTvTest, SpeedAndPressesAreTheSameAtEveryFrameRate) {
    Start(AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    const float speed = Cursor()->cursorSpeed;
    for (int hz : {30, 60, 90, 120, 144, 240}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        f.runtime.SetFixedDelta(1.0 / hz);
        // A tenth of a second at the new rate (3 frames at 30 Hz, 14 at 144 Hz) passes before the
        // cursor is placed, so no frame from the previous rate counts towards the distance.
        f.Step(hz / 10);
        Place({200, 540});
        Hold(1, 0, hz / 2);  // half a second
        f.Step(hz / 10);     // time for the step after the last held frame
        EXPECT_NEAR(At().x, 200 + speed * 0.5f, 0.05f);
        EXPECT_FLOAT_EQ(At().y, 540);
        // Eight presses on Lone, 20 to 70 ms apart (a frame or two more at high rates).
        Place({300, 540});
        g_received.clear();
        for (int i = 0; i < 8; ++i) {
            Select();
            // Gives 1 or 2 idle frames at 30 Hz and 5 or 6 at 240 Hz. The i % 2 makes the spacing
            // uneven, and at least one idle frame separates two presses.
            f.Step(1 + hz / 50 + i % 2);
        }
        f.Step(hz / 10);
        // The exact list catches a lost press as well as a doubled one.
        EXPECT_EQ(Names(), std::vector<std::string>(8, "press Lone"));
    }
}

TEST_F(AndroidTvTest, TheCursorStartsAtTheCentreAndItsHandStaysOnTheScreenAtTheLowerEdge) {
    for (Vector2 screen :
         {Vector2{1920, 1080}, Vector2{1440, 1080}, Vector2{2560, 1080}, Vector2{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(screen.x) + " x " + std::to_string(screen.y));
        Platform::Display::SetScreenSize(screen);
        // Each screen shape gets its own bridge, scene and runtime, so the cursor starts fresh at
        // that size.
        Platform::ScriptedJavaBridge tvJava;
        SceneFixture device{kDt};
        Platform::Services s = Platform::Services::Get();
        s.java = &tvJava;
        // Declared after device, so it copies that fixture's services and is destroyed before
        // them.
        Platform::ScopedServices withJava(s);
        AndroidTvStandIn::Define(tvJava, AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
        device.Load(TvScene());
        device.Get<AndroidTvHelper>("/TV")->Init();
        device.Step();
        AndroidTVCursor* c = device.runtime.FindComponentInAllScenes<AndroidTVCursor>(true);
        ASSERT_NE(c, nullptr);
        const Vector2 size = c->myCanvas->Size();
        // The position is in canvas units and ScreenPoint in screen pixels. Checking both covers
        // the conversion where the canvas size differs from the screen's.
        EXPECT_EQ(c->cursor->anchoredPosition, size * 0.5f);
        EXPECT_EQ(c->ScreenPoint(), screen * 0.5f);
        // Held down to the lower edge: the fingertip on it, the whole hand above it.
        device.runtime.Input().axes["Vertical"] = -1;
        // 40 frames are two seconds, enough to get from the centre to the edge even on the tall
        // screen.
        device.Step(40);
        device.runtime.Input().axes["Vertical"] = 0;
        device.Step();
        const Platform::Rect hand = c->cursor->CanvasRect();
        EXPECT_FLOAT_EQ(c->cursor->anchoredPosition.y, 0);
        // min and max make the check independent of which way up the rectangle is given. At most a
        // fifth of the hand's height may lie below the edge.
        EXPECT_GE(std::min(hand.y, hand.yMax()), -0.2f * c->cursor->sizeDelta.y);
        EXPECT_GE(std::max(hand.y, hand.yMax()), 0.8f * c->cursor->sizeDelta.y);
        // Back up the screen it hangs below its fingertip again.
        device.runtime.Input().axes["Vertical"] = 1;
        device.Step(5);
        device.runtime.Input().axes["Vertical"] = 0;
        device.Step();
        const Platform::Rect up = c->cursor->CanvasRect();
        EXPECT_LT(std::min(up.y, up.yMax()), c->cursor->anchoredPosition.y - 0.8f * c->cursor->sizeDelta.y);
    }
}

TEST_F(AndroidTvTest, MovingAllocatesNothing) {
    Start(AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    Place({960, 540});
    auto& in = f.runtime.Input();
    in.axes["Horizontal"] = 1;
    in.axes["Vertical"] = 0;
    // These frames let first-use allocations happen before counting starts; the axis entries were
    // also created above, outside the scope.
    f.Step(3);  // warm
    TestSupport::AllocationScope scope;
    f.Step(20);
    EXPECT_EQ(scope.Count(), 0u);
    // Shows that the cursor really moved, so the zero count isn't that of an idle frame.
    EXPECT_GT(At().x, 960);
}

TEST_F(AndroidTvTest, ThePressSquashesTheCursorForAMoment) {
    Start(AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    Platform::SceneObject* image = Cursor()->cursor->Owner();
    Select();
    EXPECT_FLOAT_EQ(image->LocalScale().x, AndroidTVCursor::SquashScale);
    // 0.15 s later the scale is back to normal.
    f.Step(3);
    EXPECT_FLOAT_EQ(image->LocalScale().x, 1);
}

TEST_F(AndroidTvTest, TheOneCursorOutlivesSceneSwitchesAndAReleaseToAGoneObjectIsDropped) {
    Start(AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    Place({960, 540});
    Select();
    // The switch happens while Target's release is pending. The new scene has its own Target in
    // the same place, so a release looked up by name would land there and appear in the list.
    ASSERT_TRUE(f.runtime.LoadSceneFromText("Next", TvScene(), "Next.json"));
    f.Step(10);
    EXPECT_EQ(Names(), (std::vector<std::string>{"press Target"}));  // the old Target is gone
    ASSERT_NE(Cursor(), nullptr);
    EXPECT_EQ(f.runtime.PersistentScene().FindComponents<AndroidTVCursor>(true).size(), 1u);
    Hold(0, 1, 2);
    EXPECT_GT(At().y, 540);  // still stepping
    Place({960, 540});
    Select();
    // Eight frames are 0.4 s, past the delay, so the new Target gets its release too.
    f.Step(8);
    EXPECT_EQ(Names(), (std::vector<std::string>{"press Target", "press Target", "release Target"}));
}

TEST_F(AndroidTvTest, OffATelevisionThereIsNoCursorAndNothingRuns) {
    for (int32_t mode : {AndroidTvStandIn::UI_MODE_TYPE_NORMAL, 3}) {
        SCOPED_TRACE(mode);
        java.calls.clear();
        AndroidTvHelper& h = Start(mode);
        // The check counts as done even when the answer is no.
        EXPECT_TRUE(h._initialized);
        EXPECT_FALSE(h.IsAndroidTv);
        EXPECT_EQ(h.cursorObjectInstance, nullptr);
        EXPECT_EQ(Cursor(), nullptr);
        EXPECT_EQ(f.runtime.Sequences().RunningCount(), 0u);  // nothing would read the remote
        EXPECT_EQ(java.calls.size(), 8u);                      // the check's steps, once
        Hold(1, 0, 3);
        Select();
        EXPECT_TRUE(g_received.empty());
        EXPECT_EQ(f.log.Count(Platform::LogLevel::Warning) + f.log.Count(Platform::LogLevel::Error), 0u);
    }
}

TEST_F(AndroidTvTest, WithoutJavaOrWithABrokenJavaSideTheCheckSaysNoOnce) {
    Platform::NoJavaBridge none;
    f.log.Clear();
    EXPECT_FALSE(AndroidTvHelper::QueryTelevision(&none, AndroidTvHelper::PlayerActivityClass));
    EXPECT_FALSE(AndroidTvHelper::QueryTelevision(nullptr, AndroidTvHelper::PlayerActivityClass));
    // One plain log line for each of the two calls: a missing Java runtime is reported but isn't a
    // warning or an error.
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Log), 2u);
    EXPECT_TRUE(f.log.Contains("no Java runtime"));
    // A Java side without the mode manager: getSystemService answers null.
    AndroidTvStandIn::Define(java, AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    // Replaces the service name after Define has set up everything else, so the earlier steps of
    // the check succeed and it fails at this lookup.
    java.SetStaticObject("android.content.Context", "UI_MODE_SERVICE", java.NewString("window"));
    f.log.Clear();
    EXPECT_FALSE(AndroidTvHelper::QueryTelevision(&java, AndroidTvHelper::PlayerActivityClass));
    // One line, naming the step that failed.
    ASSERT_EQ(f.log.Lines().size(), 1u);
    EXPECT_NE(f.log.Lines()[0].text.find("getSystemService"), std::string::npos) << f.log.Lines()[0].text;
}

TEST_F(AndroidTvTest, TheApplicationControllerRunsTheCheckOnceAtItsFirstStart) {
    AndroidTvStandIn::Define(java, AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    // Instance is static and outlasts a test. It is cleared first so that the controller in this
    // scene is taken as the first one, and again at the end so that no pointer into this test's
    // runtime remains.
    Brindle::Game::AppController::Instance = nullptr;
    const std::string scene = R"({"objects": [{"template": "AppController", "name": "AppController"}]})";
    f.Load(scene);
    f.Step();
    // Nothing here calls Init: the controller has to have run the check itself during the step
    // above.
    AndroidTvHelper* h = Brindle::Game::AppController::Instance->androidTv.Get();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->_initialized);
    EXPECT_TRUE(h->IsAndroidTv);
    ASSERT_TRUE(f.runtime.LoadSceneFromText("Again", scene, "Again.json"));  // a duplicate controller
    f.Step(2);
    EXPECT_EQ(f.runtime.PersistentScene().FindComponents<AndroidTVCursor>(true).size(), 1u);
    // The recorded calls span both scene loads, so a single lookup of this class means the
    // duplicate controller didn't repeat the check.
    EXPECT_EQ(std::count(java.calls.begin(), java.calls.end(), "FindClass android.content.Context"), 1);
    EXPECT_EQ(f.ErrorText(), "");
    Brindle::Game::AppController::Instance = nullptr;
}

}  // namespace
