#pragma once
// 2D rendering model: orthographic cameras (Camera.h) and world-space renderables
// (SpriteRenderer.h), turned into a draw list of quads in target pixels that a backend executes
// (see Graphics.h for the backend side).
//
// Coordinates. World: x right, y up. Screen and render-target pixels: origin at the lower-left
// corner, y up (so a canvas anchored at the lower-left maps to the screen by its scale factor
// alone). The backend flips to its own row order.
//
// Aspect rule (phones 19.5:9 to tablets 4:3, TVs 16:9). Two parts:
//  - Display area: a window whose aspect lies in [MinAspect, MaxAspect] is used whole. A window
//    outside that range shows the largest centred rectangle of the nearest allowed aspect, with
//    black bars around it (letterbox above and below, pillarbox left and right).
//  - Visible world: a camera always shows at least its design rectangle, designAspect wide by
//    2 * orthographicSize high, centred on it. At a display aspect wider than the design the
//    extra width is revealed; narrower, the visible height grows so the design width still fits.
//    So nothing inside the design rectangle is ever cut off; backgrounds should reach beyond it.
// Render textures have no bars: a camera with a target texture uses the whole texture. Every
// enabled camera with a target texture is rendered into it each frame, before the screen.
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Rect.h"

namespace Platform {

class Camera;
class Runtime;
struct TextBlock;

namespace Display {
inline constexpr float MinAspect = 4.0f / 3.0f;
inline constexpr float MaxAspect = 19.5f / 9.0f;
// The window's size in pixels: set by the backend before each frame (tests set it too).
Vector2 ScreenSize();
void SetScreenSize(Vector2 pixels);
// The part of a window of this size that shows the game (see the aspect rule above).
Rect DisplayRect(Vector2 screenSize);
}  // namespace Display

// An off-screen target a camera renders into; read it back with GraphicsDevice::ReadPixels.
// The backend's texture is made on first use and released with this object.
class RenderTexture {
  public:
    RenderTexture(int width, int height);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;
    int Width() const { return width_; }
    int Height() const { return height_; }
    Vector2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // A new size (at least 1 x 1); the content is lost and the backend's texture remade on next use.
    void Resize(int width, int height);
    // Backend data (owned by the backend, released through GraphicsDevice::Release).
    void* backendHandle = nullptr;

  private:
    int width_, height_;
};

enum class BlendMode { Alpha, Additive };

// One textured or flat quad in target pixels.
struct DrawQuad {
    Vector2 corners[4];                   // the image's top-left, top-right, bottom-right, bottom-left
    Color color = Color::White();         // tint (multiplies the texture)
    const std::string* sprite = nullptr;  // an image under the asset root; null: flat colour
    bool flipX = false, flipY = false;
    int sortingOrder = 0;
    Rect uv{0, 0, 1, 1};  // part of the image, in 0..1 from its top-left
    BlendMode blend = BlendMode::Alpha;
    const TextBlock* text = nullptr;  // set: draw this text laid out in the quad (sprite unused)
};

// The quads of every active renderable in the loaded scenes as seen by `camera`, back to front
// (sorting order, then scene order).
void BuildDrawList(const Runtime& runtime, const Camera& camera, Vector2 targetSize,
                   std::vector<DrawQuad>& out);

// What the last rendered frame cost the backend: draw calls, texture changes between them, quads.
struct RenderStats {
    int drawCalls = 0;
    int textureChanges = 0;
    int quads = 0;
    int leftOut = 0;  // strips of pictures not drawn: off the drawn area, or covered by what is drawn later
};

}  // namespace Platform
