#pragma once
// The camera pose carried by GameEvent_MoveCamera. Also known as CameraController::CameraSetting.
#include "platform/base/Math.h"
#include "platform/scene/Fields.h"

namespace Brindle::Game {

// A camera pose, shared by reference between a raiser and the controller, which writes into it
// (the depth, and the duration when it has none).
struct CameraSetting {
    Platform::Vector3 pos{0, 0, 0};        // world; only x and y take effect
    Platform::Quaternion rot{0, 0, 0, 0};  // world
    float cameraSize = 0;                  // orthographic size (half the visible height)
    float moveDuration = -1;               // game seconds; zero or negative: the default
    bool useAnimationEase = true;

    void Fields(Platform::FieldVisitor& v) {
        v("pos", pos);
        v("rot", rot);
        v("cameraSize", cameraSize);
        v("moveDuration", moveDuration);
        v("useAnimationEase", useAnimationEase);
    }
};

}  // namespace Brindle::Game
