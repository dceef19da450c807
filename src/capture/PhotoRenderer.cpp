#include "capture/PhotoRenderer.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/system/AtomicFile.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/render/Graphics.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT(PhotoRenderer)

namespace fs = std::filesystem;
using Platform::Debug::LogError;

namespace {
// The name as an error line may show it: control characters as '?'.
std::string Printable(const std::string& name) {
    std::string out;
    for (char c : name) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

// Whether `inner` lies in `outer` (both absolute and normal).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}
}  // namespace

void PhotoRenderer::OnCreate() { Init(); }

void PhotoRenderer::Init() {
    Platform::Camera* camera = nullptr;
    for (auto& child : Owner()->Children())
        if ((camera = child->GetComponentInChildren<Platform::Camera>(true))) break;
    renderCamera = camera;
    if (!camera) {
        LogError("PhotoRenderer: There is no child camera");
        return;
    }
    renderTexture = camera->targetTexture;
    if (!renderTexture) {
        LogError("PhotoRenderer: There is no render texture in child camera");
        return;
    }
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_PhotoRenderer_SaveImage>::Bind(this, &PhotoRenderer::OnSaveImage));
}

std::string PhotoRenderer::UnsafeNameReason(const std::string& imageName) {
    if (imageName.empty()) return "";
    if (imageName.find('\0') != std::string::npos) return "it contains a NUL character";
    if (imageName.find('\\') != std::string::npos) return "it contains a backslash";
    if (imageName.find("..") != std::string::npos) return "it contains \"..\"";
    if (fs::path(imageName).is_absolute() || imageName.front() == '/') return "it is an absolute path";
    return "";
}

void PhotoRenderer::OnSaveImage(GameEvent_PhotoRenderer_SaveImage& photoEvent) {
    const std::string& imageName = photoEvent.imageName;
    // 1. A name, and one that stays inside the base folder.
    if (imageName.empty()) {
        LogError("PhotoRenderer: can not save image with empty name");
        return;
    }
    if (std::string reason = UnsafeNameReason(imageName); !reason.empty()) {
        LogError("PhotoRenderer: refused the image name '" + Printable(imageName) + "': " + reason +
                 "; nothing was saved");
        return;
    }
    // 2. The path as the base and the name spell it.
    const std::string path = ImageBasePath + imageName + ".png";
    const fs::path file(path);

    // 3. Existing pictures are never replaced (a link, dangling or not, counts as existing).
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec))) {
        LogError("PhotoRenderer: Image name Already exists");
        return;
    }
    // The folder the name leads to, links resolved, must be the base folder or inside it.
    fs::path baseFolder = fs::path(ImageBasePath).parent_path();
    if (baseFolder.empty()) baseFolder = ".";
    fs::path base = fs::weakly_canonical(fs::absolute(baseFolder, ec), ec);
    fs::path target = fs::weakly_canonical(fs::absolute(file, ec).parent_path(), ec);
    if (ec || !IsWithin(target, base)) {
        LogError("PhotoRenderer: refused the image name '" + Printable(imageName) +
                 "': it leads outside the base folder " + base.string() + "; nothing was saved");
        return;
    }
    if (!renderCamera || renderCamera->targetTexture != renderTexture) {
        LogError("PhotoRenderer: the capture camera or its render texture is gone");
        return;
    }

    // 4.-7. The texture's content as a 32-bit ARGB image.
    Platform::GraphicsDevice* device = Platform::GraphicsDevice::Current();
    std::optional<Platform::Image> image = device ? device->ReadPixels(*renderTexture) : std::nullopt;
    if (!image) {
        LogError("PhotoRenderer: could not read the render texture; nothing was saved to " + path);
        return;
    }
    // 8. PNG bytes, written whole or not at all.
    std::vector<uint8_t> png = image->EncodeToPNG();
    if (png.empty()) {
        LogError("PhotoRenderer: could not encode the picture; nothing was saved to " + path);
        return;
    }
    fs::create_directories(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec);
    if (ec) {
        LogError("PhotoRenderer: cannot save " + path + ": cannot create its folder: " + ec.message());
        return;
    }
    std::string error;
    bool taken = false;
    if (!Platform::WriteNewFileAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                          &error, &taken)) {
        LogError(taken ? std::string("PhotoRenderer: Image name Already exists") : "PhotoRenderer: cannot save " + path + ": " + error);
        return;
    }
    // 9.
    Platform::Debug::Log("Saved to " + path);
}
