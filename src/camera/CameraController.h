#pragma once
// Owns all scripted camera motion of a scene. Others raise GameEvent_MoveCamera with a target pose
// or GameEvent_MoveCameraDefault to return to the pose the camera had at scene start; the
// controller glides position, rotation and orthographic size there over the target's duration (game
// seconds), optionally through the ease curve. One move at a time: a new request stops the running
// one and starts from wherever the camera is. Lives on the scene's orthographic camera.
#include <memory>

#include "core/CameraSettings.h"
#include "platform/scene/Component.h"
#include "platform/base/Curve.h"
#include "platform/base/Math.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Sequence.h"

class GameEvent_MoveCamera;
class GameEvent_MoveCameraDefault;

namespace Platform {
class Camera;
class SceneObject;
}  // namespace Platform

namespace Brindle::Game {

class CameraController : public Platform::Component {
public:
    // The pose record (core/CameraSettings.h), under the name the game uses.
    using CameraSetting = Brindle::Game::CameraSetting;

    // The default move duration in game seconds, waited by the performances after each request.
    static inline float cameraMove_duration = 1.2f;

    void Fields(Platform::FieldVisitor& v) override { v("cameraMove_moveEase", cameraMove_moveEase); }

    // Called once by the scene's GameController: records the default pose and starts listening.
    void Init();
    void OnDestroy() override;

    Platform::Vector3 GetCurrentCameraPosition() const;

    void OnMoveRequest(GameEvent_MoveCamera& moveEvent);
    void OnMoveDefaultRequest(GameEvent_MoveCameraDefault& moveEvent);

    // Tells the camera where a move is about to take it (Camera::AnnounceView), so that the
    // pictures it shows on the way are made before it moves; nothing moves. Every move announces
    // itself as it starts; a performance that knows its move sooner announces it then.
    void AnnounceMove(const CameraSetting& to);
    // The same through the main camera's controller; nothing when it has none.
    static void AnnounceMainCameraMove(const CameraSetting& to);

    bool Initialized() const;
    const std::shared_ptr<CameraSetting>& DefaultCameraSetting() const { return _defaultCameraSetting; }

    // Editor-set: normalized time 0..1 to the interpolation parameter (expected to go 0 to 1).
    Platform::Curve cameraMove_moveEase;

private:
    Platform::Sequence cOnMoveRequest(std::shared_ptr<CameraSetting> toSetting);
    std::shared_ptr<CameraSetting> CurrentPose() const;
    void StartMove(std::shared_ptr<CameraSetting> to);

    std::shared_ptr<CameraSetting> _defaultCameraSetting;
    Platform::Ref<Platform::SceneObject> _myTrans;
    Platform::Ref<Platform::Camera> _myCamera;
    Platform::SequenceHandle _moveCorroutine;
};

// On a touchable scene object: when pressed, asks the camera to move to its setting.
class ObjectMoveCamera : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override { v("toSetting", *toSetting); }
    bool HandlesPointer() const override { return true; }
    void OnPress(Platform::Vector2 screen) override;

    // Shared with the camera controller, which may write into it.
    std::shared_ptr<CameraController::CameraSetting> toSetting = std::make_shared<CameraController::CameraSetting>();
};

}  // namespace Brindle::Game
