/*
 * Draws four lines around the camera's position, looking up the camera on the component's own
 * object when the first drawing is asked for.
 */
#include "capture/PhotoRenderer_CameraBounds.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/render/Gizmos.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT(PhotoRenderer_CameraBounds)
BRINDLE_COMPONENT(DrawGizmo)

void PhotoRenderer_CameraBounds::Init() {
    myCamera = GetComponent<Platform::Camera>();
    myCameraTransform = Owner();
    cameraSize = myCamera ? myCamera->orthographicSize : 0.0f;
    Initialized = true;
}

void PhotoRenderer_CameraBounds::OnDrawGizmos() {
    // Initialized is set even when no camera was found, so the lookup is not repeated; cameraSize
    // is then 0 and the lines shrink to a point.
    if (!Initialized) Init();
    Platform::Gizmos::SetColor(Platform::Color{1, 0.92f, 0.016f, 1});  // yellow
    Platform::SceneObject* t = myCameraTransform.Get();
    if (!t) return;
    Platform::Vector3 p = t->Position();
    Platform::Gizmos::DrawLine(p + topLeft * cameraSize, p + topRight * cameraSize);
    Platform::Gizmos::DrawLine(p + topRight * cameraSize, p + bottomRight * cameraSize);
    Platform::Gizmos::DrawLine(p + bottomRight * cameraSize, p + bottomLeft * cameraSize);
    Platform::Gizmos::DrawLine(p + bottomLeft * cameraSize, p + topLeft * cameraSize);
}
