#pragma once
// Owns all scripted camera motion of a scene: others raise GameEvent_MoveCamera or
// GameEvent_MoveCameraDefault. Lives on the scene's orthographic camera.
#include "platform/Component.h"
#include "platform/Math.h"

namespace Brindle::Game {

class CameraController : public Platform::Component {
public:
    // A camera pose, shared by reference between a raiser and the controller.
    struct CameraSetting {
        Platform::Vector3 pos{0, 0, 0};
        Platform::Quaternion rot{0, 0, 0, 0};
        float cameraSize = 0;
        float moveDuration = -1;  // zero or negative: the default duration
        bool useAnimationEase = true;

        void Fields(Platform::FieldVisitor& v) {
            v("pos", pos);
            v("rot", rot);
            v("cameraSize", cameraSize);
            v("moveDuration", moveDuration);
            v("useAnimationEase", useAnimationEase);
        }
    };

    // The standard move duration in seconds, waited by the performances after each request.
    static inline float cameraMove_duration = 1.2f;

    void Init();
    bool Initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

}  // namespace Brindle::Game
