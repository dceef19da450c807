#pragma once
// Saves still pictures of what a capture camera sees. The capture camera (the first camera among
// this component's children) renders into its own render texture every frame; on each
// GameEvent_PhotoRenderer_SaveImage the texture's current content is written as a PNG file named
// ImageBasePath + imageName + ".png". Nothing is rendered on demand.
//
// Names come from an operator's text field, so they are checked before they reach the file
// system: '/' addresses subfolders of the base folder (made when missing), but a name that is
// absolute, has ".." as one of its parts, ends with '/', contains a backslash or a NUL, or leads
// (through links) outside the base folder is refused with an error line. Each folder is opened
// from the one above it and checked to lie in the base folder before anything is looked up,
// made or written in it, so a refused name never learns or touches what is outside. An existing
// file is never replaced, not even by a save racing for the same name: the bytes go to a
// temporary file with a short name of its own that is then linked into place only if the name
// is still free. Every failure is one error line; nothing is left behind.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"

class GameEvent_PhotoRenderer_SaveImage;

class PhotoRenderer : public Platform::Component {
public:
    // Init.
    void OnCreate() override;
    // On creation: finds the capture camera and its texture and listens for save events; without
    // either it logs the error and stays unsubscribed (inert for the life of its scene). The
    // listener is never removed: the renderer lives as long as its scene and its bus.
    void Init();
    // Saves the texture under the event's name (see above). Runs inside the event's delivery and
    // blocks the frame for the read-back, the encoding and the write.
    void OnSaveImage(GameEvent_PhotoRenderer_SaveImage& photoEvent);

    // Why a name may not be used, by its spelling alone (empty: it may): NUL, backslash, a ".."
    // part, absolute, an empty last part.
    static std::string UnsafeNameReason(const std::string& imageName);

    Platform::RenderTexture* renderTexture = nullptr;
    Platform::Ref<Platform::Camera> renderCamera;
    // A results folder relative to a root folder; nothing uses it.
    static constexpr const char* ImageRelativePath = "/Photo Renderer/Results/";
    // Put in front of every file name (end it with a path separator); unset counts as empty, a
    // path relative to the working directory. Set by the host (--photo DIR).
    static inline std::string ImageBasePath;
};
