#pragma once
// Lays the photo renderer over whatever scene is running (--photo DIR): in the first frame of
// each scene it copies the "PhotoRenderer" template (the renderer with its capture camera) and
// the "UIPhotoRenderer" template (the panel with the name field and the save button) into the
// scene, so they live and end with it and listen on its event bus. The capture camera takes the
// main camera's pose, size and background as they are at that moment, and its texture the size
// of the screen's display area, so a picture shows the scene as the child sees it, without the
// screen's buttons and captions.
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {
class Runtime;
}

class PhotoRenderer;

class PhotoRendererHost : public Platform::Component {
public:
    // Builds the host on an object of the runtime's persistent scene.
    static PhotoRendererHost* Install(Platform::Runtime& runtime);
    void OnFrame() override;

    // The renderer laid over the current scene (null before the scene's first frame).
    PhotoRenderer* Renderer() const;

private:
    Platform::Ref<Platform::Component> renderer_;
    Platform::Ref<Platform::SceneObject> panel_;
};
