// The main menu's wandering camera: legs to random points of the wander rectangle, each at a
// constant speed through the camera controller and lasting its length over the speed in game time.
#include "camera/CameraRandomMover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraController.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Random.h"
#include "platform/render/Camera.h"
#include "support/SceneFixture.h"

using namespace Brindle::Game;
using Platform::Vector3;
using TestSupport::SceneFixture;

namespace {

// Every camera request as it went over the bus, before the controller wrote into it.
struct LegSeen {
    std::shared_ptr<CameraSetting> setting;
    Vector3 pos;
    float duration;
    double gameTime;
    Vector3 cameraAtRequest;
};
std::vector<LegSeen> g_legs;

class LegRecorder : public Platform::Component {
public:
    void OnCreate() override {
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(this, &LegRecorder::On));
    }
    void OnDestroy() override {
        EventManager::RemoveListener(EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(this, &LegRecorder::On));
    }
    void On(GameEvent_MoveCamera& e) {
        g_legs.push_back({e.to, e.to->pos, e.to->moveDuration, Platform::Time::GameTime(),
                          Owner()->GetScene()->FindComponent<CameraController>()->GetCurrentCameraPosition()});
    }
};

}  // namespace
BRINDLE_COMPONENT_NAMED(LegRecorder, "TestLegRecorder")

namespace {

struct Corners {
    Vector3 topLeft, topRight, bottomLeft;
};

std::string V(Vector3 v) { return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]"; }

// A scene the way the main menu has it: the GameController initializes the camera controller (and
// logs the sound and dialog pieces this scene leaves out); the mover starts when a test calls Init.
std::string WanderScene(Corners c, Vector3 camera, float speed, float size) {
    return R"({"objects": [
        {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "TestLegRecorder"}]},
        {"name": "GameController", "components": [{"type": "GameController", "gameModeType": "template:GameMode_ToCopy"}]},
        {"name": "Cam", "position": )" + V(camera) + R"(, "components": [
            {"type": "Camera", "orthographicSize": 5},
            {"type": "CameraController", "cameraMove_moveEase": [[0, 0, 0, 0], [1, 1, 0, 0]]},
            {"type": "CameraRandomMover", "topLeft": "@/Area/TL", "topRight": "@/Area/TR", "bottomLeft": "@/Area/BL",
             "bottomRight": "@/Area/BR", "ortographicSize": )" + std::to_string(size) + R"(, "moveSpeed": )" +
           std::to_string(speed) + R"(}]},
        {"name": "Area", "children": [{"name": "TL", "position": )" + V(c.topLeft) + R"(},
            {"name": "TR", "position": )" + V(c.topRight) + R"(}, {"name": "BL", "position": )" + V(c.bottomLeft) + R"(},
            {"name": "BR", "position": [100, 100, 100]}]}
    ]})";
}

class Wander : public ::testing::Test {
protected:
    void SetUp() override {
        g_legs.clear();
        Platform::Random::InitState(20240611);
    }
    void Start(Corners c, Vector3 camera = {0, 0, -10}, float speed = 2, float size = 4) {
        ASSERT_TRUE(f.Load(WanderScene(c, camera, speed, size)));
        mover = f.Get<CameraRandomMover>("/Cam");
        cam = f.Find("/Cam");
        camera_ = f.Get<Platform::Camera>("/Cam");
    }
    // No error line of the mover's own.
    void ExpectNoMoverErrors() {
        for (auto& l : f.log.Lines())
            if (l.level == Platform::LogLevel::Error) {
                EXPECT_EQ(l.text.find("CameraRandomMover"), std::string::npos) << l.text;
            }
    }

    static constexpr double kDt = 0.05;
    SceneFixture f{kDt};
    CameraRandomMover* mover = nullptr;
    Platform::SceneObject* cam = nullptr;
    Platform::Camera* camera_ = nullptr;
};

float Distance2D(Vector3 a, Vector3 b) { return Platform::Vector2(a.x - b.x, a.y - b.y).Magnitude(); }

TEST_F(Wander, IsIdleUntilInit) {
    Start({{-4, 3, 0}, {4, 3, 0}, {-4, -3, 0}});
    f.Step(30);
    EXPECT_TRUE(g_legs.empty());
    EXPECT_FALSE(mover->Wandering());
    mover->Init();
    EXPECT_EQ(g_legs.size(), 1u) << "the first leg is requested at once";
    EXPECT_TRUE(mover->Wandering());
    ExpectNoMoverErrors();
}

// Both corner orders: the bounds may be given either way round.
TEST_F(Wander, EachLegGoesToAPointOfTheRectangleAndLastsItsLengthOverTheSpeed) {
    const Corners cases[] = {
        {{-4, 3, 5}, {6, 3, 5}, {-4, -2, 5}},
        {{6, -2, 0}, {-4, 9, 0}, {6, 3, 0}},  // left bound right of the right one, "top" below "bottom"
    };
    for (const Corners& c : cases) {
        SCOPED_TRACE("topLeft " + V(c.topLeft));
        g_legs.clear();
        Start(c);
        mover->Init();
        f.Step(900);  // 45 s: several legs
        ASSERT_GE(g_legs.size(), 5u);
        float minX = std::min(c.topLeft.x, c.topRight.x), maxX = std::max(c.topLeft.x, c.topRight.x);
        float minY = std::min(c.topLeft.y, c.bottomLeft.y), maxY = std::max(c.topLeft.y, c.bottomLeft.y);
        for (size_t i = 0; i < g_legs.size(); ++i) {
            SCOPED_TRACE("leg " + std::to_string(i));
            const LegSeen& leg = g_legs[i];
            EXPECT_GE(leg.pos.x, minX);
            EXPECT_LE(leg.pos.x, maxX);
            EXPECT_GE(leg.pos.y, minY);
            EXPECT_LE(leg.pos.y, maxY);
            EXPECT_FLOAT_EQ(leg.pos.z, 0) << "requested at depth 0";
            EXPECT_FLOAT_EQ(leg.setting->pos.z, -10) << "the controller kept the camera's depth";
            EXPECT_FALSE(leg.setting->useAnimationEase);
            EXPECT_FLOAT_EQ(leg.setting->cameraSize, 4);
            EXPECT_EQ(leg.setting->rot, Platform::Quaternion::Identity());
            EXPECT_NEAR(leg.duration, Distance2D(leg.pos, leg.cameraAtRequest) / 2, 1e-4) << "length / speed, z ignored";
            if (i + 1 < g_legs.size()) {
                // The next leg starts in the first frame at which the leg's duration has passed.
                double gap = g_legs[i + 1].gameTime - leg.gameTime;
                EXPECT_GE(gap, leg.duration - 1e-4);
                EXPECT_LT(gap, leg.duration + kDt + 1e-4);
            }
        }
        ExpectNoMoverErrors();
        f.runtime.UnloadAll();
    }
}

TEST_F(Wander, TheCameraMovesAtConstantSpeedWithinALegAndTheSizeGoesLinearlyToTheLegSize) {
    Start({{-5, 3, 0}, {5, 3, 0}, {-5, -3, 0}}, {0, 0, -10}, 2, 4);
    mover->Init();
    const float firstDuration = g_legs[0].duration;
    std::vector<Vector3> positions{cam->Position()};
    std::vector<float> sizes{camera_->orthographicSize};
    std::vector<size_t> legsBefore{g_legs.size()};
    for (int i = 0; i < 600; ++i) {
        f.Step();
        positions.push_back(cam->Position());
        sizes.push_back(camera_->orthographicSize);
        legsBefore.push_back(g_legs.size());
    }
    int steady = 0;
    for (size_t i = 1; i < positions.size(); ++i) {
        if (legsBefore[i] != legsBefore[i - 1]) continue;  // a new leg began this frame
        // Mid-leg, every frame covers speed x frame time: linear, no easing in or out.
        float step = Distance2D(positions[i], positions[i - 1]);
        if (step == 0) continue;  // the last frame of a leg, whose duration has run out
        EXPECT_NEAR(step, 2 * kDt, 1e-3) << "frame " << i;
        EXPECT_FLOAT_EQ(positions[i].z, -10);
        ++steady;
    }
    EXPECT_GT(steady, 400);
    // The size goes from 5 toward 4 linearly over the first leg (Init ran before the first frame,
    // so frame k applies (k - 1) frame times), then settles there over the next legs, never below.
    int firstFrames = static_cast<int>(firstDuration / kDt);
    ASSERT_GT(firstFrames, 4);
    for (int k = 1; k < firstFrames; ++k)
        EXPECT_NEAR(sizes[k], 5 - (k - 1) * kDt / firstDuration, 1e-3) << "frame " << k;
    for (size_t i = 0; i < sizes.size(); ++i) {
        ASSERT_GE(sizes[i], 4 - 1e-4) << "frame " << i;
        if (legsBefore[i] >= 4) {
            ASSERT_NEAR(sizes[i], 4, 0.01) << "frame " << i;
        }
    }
    EXPECT_GE(legsBefore.back(), 5u);
}

TEST_F(Wander, AZeroLengthLegAsksForTheDefaultDurationAndIsReplacedOnTheNextFrame) {
    // The rectangle is one point and the camera stands on it: every leg has length 0.
    Start({{3, 4, 0}, {3, 4, 0}, {3, 4, 0}}, {3, 4, -10});
    mover->Init();
    f.Step(5);
    ASSERT_EQ(g_legs.size(), 6u) << "one leg per frame, each waiting no time";
    for (size_t i = 0; i < g_legs.size(); ++i) {
        EXPECT_FLOAT_EQ(g_legs[i].duration, 0);
        EXPECT_FLOAT_EQ(g_legs[i].setting->moveDuration, CameraController::cameraMove_duration)
            << "the controller wrote its default duration into the request";
        if (i) {
            EXPECT_NEAR(g_legs[i].gameTime - g_legs[i - 1].gameTime, kDt, 1e-6);
        }
    }
    EXPECT_FLOAT_EQ(cam->Position().x, 3);
    EXPECT_FLOAT_EQ(cam->Position().y, 4);
    // One leg of the mover and one move of the controller at a time.
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 2u);
}

TEST_F(Wander, StandsStillWhileGameTimeIsStoppedAndGoesOnAfter) {
    Start({{-5, 3, 0}, {5, 3, 0}, {-5, -3, 0}});
    mover->Init();
    f.Step(10);
    Platform::Time::SetTimeScale(0);
    f.Step();  // the scale takes effect from the next frame's delta
    Vector3 frozen = cam->Position();
    size_t legs = g_legs.size();
    f.Step(400);  // 20 real seconds: longer than any leg
    EXPECT_EQ(cam->Position(), frozen);
    EXPECT_EQ(g_legs.size(), legs);
    EXPECT_TRUE(mover->Wandering());
    Platform::Time::SetTimeScale(1);
    f.Step(400);
    EXPECT_NE(cam->Position(), frozen);
    EXPECT_GT(g_legs.size(), legs);
}

TEST_F(Wander, MissingCornersAreLoggedAndNothingMoves) {
    ASSERT_TRUE(f.Load(R"({"objects": [
        {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "TestLegRecorder"}]},
        {"name": "GameController", "components": [{"type": "GameController", "gameModeType": "template:GameMode_ToCopy"}]},
        {"name": "Cam", "components": [{"type": "Camera"}, {"type": "CameraController"}, {"type": "CameraRandomMover"}]}
    ]})"));
    auto* m = f.Get<CameraRandomMover>("/Cam");
    m->Init();
    f.Step(10);
    EXPECT_TRUE(g_legs.empty());
    EXPECT_FALSE(m->Wandering());
    auto errors = f.log.Texts(Platform::LogLevel::Error);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("CameraRandomMover") != std::string::npos; }),
              1)
        << f.ErrorText();
}

}  // namespace
