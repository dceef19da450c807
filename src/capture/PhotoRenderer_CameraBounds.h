#pragma once
// Outlines the area the capture camera covers, on the debug overlay (--gizmos): a yellow square
// of side 2 x cameraSize centred on the camera (its aspect ratio is not taken into account). The
// size is read once, at the first drawing, and kept.
#include "platform/scene/Component.h"
#include "platform/base/Math.h"
#include "platform/scene/Ref.h"
#include "platform/render/Camera.h"

class PhotoRenderer_CameraBounds : public Platform::Component {
public:
    // Reads the camera on the same object, its transform and its orthographic size.
    void Init();
    // Each overlay drawing: Init the first time, then the four sides from the camera's position.
    void OnDrawGizmos() override;

    bool Initialized = false;
    Platform::Ref<Platform::Camera> myCamera;
    Platform::Ref<Platform::SceneObject> myCameraTransform;
    float cameraSize = 0;
    Platform::Vector3 topLeft{-1, 1, 0};
    Platform::Vector3 topRight{1, 1, 0};
    Platform::Vector3 bottomLeft{-1, -1, 0};
    Platform::Vector3 bottomRight{1, -1, 0};
};

// A component with no fields and no behaviour.
class DrawGizmo : public Platform::Component {};
