/*
 * Raises camera requests over the event bus in a small JSON scene and checks the camera's pose
 * after a known number of frames. Start loads the scene, looks up the components, runs Init and
 * lets one frame pass; after that Move or a default request begins a move and f.Step advances it.
 * Requests are handled before the trigger call returns, so a test can read at once what the
 * controller wrote into the shared CameraSetting. Unless stopped or clamped, expected values are
 * start + (target - start) x the eased share of the duration.
 */
#include "camera/CameraController.h"

#include <gtest/gtest.h>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/render/Camera.h"
#include "support/SceneFixture.h"

using namespace Brindle::Game;
using Platform::Quaternion;
using Platform::Vector3;
using TestSupport::SceneFixture;

namespace {

// 0.1 s frames; a linear ease unless a test authors another curve.
class Camera : public ::testing::Test {
protected:
    // The ease is pasted unquoted into the JSON, so it must be a complete array of curve keys.
    void Start(const char* ease = "[[0, 0], [1, 1]]") {
        ASSERT_TRUE(f.Load(std::string(R"({"objects": [
            {"name": "Bus", "components": [{"type": "EventManager"}]},
            {"name": "Cam", "position": [1, 2, -10], "components": [
                {"type": "Camera", "orthographicSize": 5},
                {"type": "CameraController", "cameraMove_moveEase": )") + ease + R"(}]}]})"));
        controller = f.Get<CameraController>("/Cam");
        camera = f.Get<Platform::Camera>("/Cam");
        cam = f.Find("/Cam");
        controller->Init();
        f.Step();  // requests below come after a 0.1 s frame, as a press inside a frame would
    }
    // A duration of -1 asks for the controller's default. The record is shared, so a caller that
    // keeps the pointer sees the depth and duration the controller fills in.
    static std::shared_ptr<CameraSetting> Target(Vector3 pos, float size, float duration = -1, bool ease = true) {
        auto s = std::make_shared<CameraSetting>();
        s->pos = pos;
        s->rot = Quaternion::Identity();
        s->cameraSize = size;
        s->moveDuration = duration;
        s->useAnimationEase = ease;
        return s;
    }
    void Move(std::shared_ptr<CameraSetting> to) { EventManager::TriggerEvent(std::make_shared<GameEvent_MoveCamera>(to)); }

    SceneFixture f{0.1};
    CameraController* controller = nullptr;
    Platform::Camera* camera = nullptr;
    Platform::SceneObject* cam = nullptr;
};

TEST_F(Camera, APlainSettingLastsTheDefaultDurationAndTheRecordLearnsDepthAndDuration) {
    Start();
    auto plain = std::make_shared<CameraSetting>();
    EXPECT_FLOAT_EQ(plain->moveDuration, -1);
    EXPECT_TRUE(plain->useAnimationEase);
    auto to = Target({11, 2, 99}, 3, 0);
    Move(to);
    EXPECT_FLOAT_EQ(to->moveDuration, 1.2f) << "zero or negative: the default, written back";
    EXPECT_FLOAT_EQ(to->pos.z, -10) << "depth lock written into the caller's record";
    // The first step runs inside the request and re-applies the start pose.
    EXPECT_FLOAT_EQ(cam->Position().x, 1);
    // Half of the duration with a linear ease: x = 1 + 10 x 0.5 = 6, and the size goes from 5
    // toward 3, so it is 4.
    f.Step(6);  // elapsed 0.6 of 1.2 s
    EXPECT_NEAR(cam->Position().x, 6, 1e-3);
    EXPECT_NEAR(camera->orthographicSize, 4, 1e-3);
    EXPECT_FLOAT_EQ(cam->Position().z, -10);
    // The move ends without a final step at parameter 1. The last one applied is about 11/12, so x
    // stops near 10.17, some 0.83 short, which the 0.9 tolerance just covers.
    f.Step(20);
    EXPECT_NEAR(cam->Position().x, 11, 0.9) << "close to the target";
    EXPECT_LT(cam->Position().x, 11) << "but the last applied parameter was below 1";
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 0u);
}

TEST_F(Camera, ANewRequestStopsTheMoveAndStartsFromWhereTheCameraIs) {
    Start();
    Move(Target({11, 2}, 5, 1.0f, false));
    f.Step(5);  // half-way: x = 6
    EXPECT_NEAR(cam->Position().x, 6, 1e-3);
    // The second target keeps x at 6 and moves y from 2 to 12, so after half its second y is 7.
    // Had the first move kept running, x would have drifted on toward 11 and two sequences would
    // be counted.
    Move(Target({6, 12}, 5, 1.0f, false));
    f.Step(5);
    EXPECT_NEAR(cam->Position().x, 6, 1e-3) << "starts at the mid-way pose, no jump";
    EXPECT_NEAR(cam->Position().y, 7, 1e-3) << "with its own full duration";
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 1u);
}

TEST_F(Camera, TheDefaultRequestRestoresTheInitPoseEased) {
    Start("[[0, 0, 0, 0], [1, 1, 0, 0]]");
    Move(Target({30, -4}, 2, 0.5f));
    f.Step(10);
    // The 0.5 s move has run out by now, so this rotation is not overwritten and gives the restore
    // an angle to undo. The size is read back because the finished move stops slightly short of 2.
    cam->SetRotation(Quaternion::Euler(0, 0, 30));
    float startSize = camera->orthographicSize;
    EventManager::TriggerEvent(std::make_shared<GameEvent_MoveCameraDefault>());
    f.Step(6);  // u = 0.5: the ease-in-out curve is at 0.5 there too, half-way back
    EXPECT_NEAR(camera->orthographicSize, (startSize + 5) / 2, 1e-3);
    f.Step(10);
    // Eased, the last applied parameter (at u = 11/12) is about 0.98 of the way.
    EXPECT_NEAR(cam->Position().x, 1, 0.03 * 29);
    EXPECT_NEAR(cam->Position().y, 2, 0.03 * 6);
    EXPECT_NEAR(camera->orthographicSize, 5, 0.03 * 3);
    EXPECT_NEAR(cam->Rotation().EulerAngles().z, 0, 1.0);
    EXPECT_FLOAT_EQ(controller->DefaultCameraSetting()->moveDuration, 1.2f);
}

TEST_F(Camera, WithoutEaseTheParameterGrowsLinearlyAndAnOvershootingCurveIsClamped) {
    struct Case {
        const char* ease;
        bool useEase;
        int frames;
        float expectedX;
    } cases[] = {
        {"[[0, 0], [1, 1]]", false, 3, 1 + 10 * 0.3f},
        {"[[0, 0], [1, 1]]", false, 9, 1 + 10 * 0.9f},
        {"[[0, 0], [0.2, 2], [1, 1]]", true, 2, 11},    // curve above 1: held at the target
        {"[[0, 0], [0.2, -1], [1, 1]]", true, 2, 1},    // below 0: held at the start
    };
    // A fresh scene per case puts the camera back at x = 1. The curve cases stop after 2 of 10
    // frames, at u = 0.2, right on the key whose value is 2 or -1.
    for (auto c : cases) {
        SceneFixture g{0.1};
        ASSERT_TRUE(g.Load(std::string(R"({"objects": [{"name": "Bus", "components": [{"type": "EventManager"}]},
            {"name": "Cam", "position": [1, 2, -10], "components": [{"type": "Camera"},
             {"type": "CameraController", "cameraMove_moveEase": )") + c.ease + "}]}]}"));
        g.Get<CameraController>("/Cam")->Init();
        g.Step();
        EventManager::TriggerEvent(std::make_shared<GameEvent_MoveCamera>(Target({11, 2}, 5, 1.0f, c.useEase)));
        g.Step(c.frames);
        EXPECT_NEAR(g.Find("/Cam")->Position().x, c.expectedX, 1e-3) << c.ease << " after " << c.frames;
    }
}

TEST_F(Camera, AMoveHaltsWhileGameTimeStandsStillAndAnEmptyTargetOnlyStops) {
    Start();
    Move(Target({11, 2}, 5, 1.0f, false));
    f.Step(3);
    Platform::Time::SetTimeScale(0);
    f.Step();  // applies the progress counted before the pause
    float x = cam->Position().x;
    f.Step(10);
    EXPECT_FLOAT_EQ(cam->Position().x, x);
    // Time must run again before the empty request; otherwise the camera would stand still because
    // of the pause and the test could not show that the move was stopped.
    Platform::Time::SetTimeScale(1);
    Move(nullptr);
    f.Step(5);
    EXPECT_FLOAT_EQ(cam->Position().x, x) << "the running move was stopped, nothing else";
    EXPECT_EQ(f.runtime.Sequences().RunningCount(), 0u);
}

TEST_F(Camera, APressOnObjectMoveCameraRaisesItsOwnSetting) {
    Start();
    auto* mover = f.Find("/Bus")->AddComponent<ObjectMoveCamera>();
    // The component was added without any JSON, so it has to bring its own setting record for
    // these writes to work.
    mover->toSetting->pos = {5, 5, 0};
    mover->toSetting->rot = Quaternion::Identity();
    mover->toSetting->cameraSize = 5;
    mover->OnPress({0, 0});
    EXPECT_FLOAT_EQ(mover->toSetting->moveDuration, 1.2f) << "the controller wrote into the shared record";
    EXPECT_FLOAT_EQ(mover->toSetting->pos.z, -10);
}

}  // namespace
