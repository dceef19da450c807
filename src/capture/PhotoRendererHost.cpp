/*
 * Keeps a photo rig and its panel available by creating them from templates once a scene is
 * active. Install puts the host into the persistent scene, and OnFrame then does the work on the
 * first frame that finds an active scene and an empty renderer_. A filled renderer_ makes later
 * frames return at once.
 */
#include "capture/PhotoRendererHost.h"

#include <cmath>

#include "capture/PhotoRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT(PhotoRendererHost)

using Platform::Runtime;

PhotoRendererHost* PhotoRendererHost::Install(Runtime& runtime) {
    auto object = std::make_unique<Platform::SceneObject>("PhotoRendererHost");
    // The raw pointer stays valid after the move below, which hands over ownership without
    // relocating the object.
    auto* host = object->AddComponent<PhotoRendererHost>();
    runtime.Adopt(runtime.PersistentScene().AddRoot(std::move(object)));
    return host;
}

PhotoRenderer* PhotoRendererHost::Renderer() const { return dynamic_cast<PhotoRenderer*>(renderer_.Get()); }

void PhotoRendererHost::OnFrame() {
    Runtime* runtime = Runtime::Current();
    if (!runtime || !runtime->ActiveScene() || renderer_) return;
    // The capture camera first looks where the scene's camera looks now.
    Platform::Camera* main = Platform::Camera::Main();
    // main is fetched before this call because the rig brings a camera of its own.
    Platform::SceneObject* rig = runtime->Instantiate(runtime->LoadTemplate("PhotoRenderer"));
    PhotoRenderer* renderer = rig ? rig->GetComponent<PhotoRenderer>() : nullptr;
    if (!renderer) {
        Platform::Debug::LogError("PhotoRendererHost: the PhotoRenderer template has no PhotoRenderer");
        return;
    }
    renderer_ = renderer;
    // PhotoRenderer::Init fills renderCamera, and leaves it null when no child camera is found.
    if (Platform::Camera* capture = renderer->renderCamera.Get()) {
        if (main) {
            // Copied once: later movement of the main camera is not followed.
            capture->Owner()->SetPosition(main->Owner()->Position());
            capture->Owner()->SetRotation(main->Owner()->Rotation());
            capture->orthographicSize = main->orthographicSize;
            capture->designAspect = main->designAspect;
            capture->backgroundColor = main->backgroundColor;
        }
        Platform::Rect area = Platform::Display::DisplayRect(Platform::Display::ScreenSize());
        // Sizes below 1 are skipped, and others round to the nearest pixel: 1079.6 becomes 1080.
        if (capture->targetTexture && area.width >= 1 && area.height >= 1)
            capture->SetTargetTextureSize(static_cast<int>(std::lround(area.width)), static_cast<int>(std::lround(area.height)));
    }
    panel_ = runtime->Instantiate(runtime->LoadTemplate("UIPhotoRenderer"));
}
