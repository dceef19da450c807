#pragma once
// 2D rendering model: orthographic cameras and world-space renderables, turned into a draw list
// of quads in target pixels that a backend executes (see Graphics.h for the backend side).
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
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/base/Math.h"
#include "platform/base/Rect.h"

namespace Platform {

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

// An orthographic camera looking at the xy plane. orthographicSize is half the height of the
// design rectangle in world units; rotation about the view axis comes from the object's rotation.
class Camera : public Component {
public:
    void Fields(FieldVisitor& v) override;

    float orthographicSize = 5;
    float designAspect = 16.0f / 9.0f;
    Color backgroundColor = Color::FromRGB(0x87CEEB);
    int depth = 0;  // screen cameras draw in increasing depth; the lowest clears the display area
    // Editor-set, in pixels: when both are positive the camera owns a render texture of this size
    // (made as the field is loaded, so it exists when the scene's components are created) and
    // draws into it instead of the screen.
    Vector2 targetTextureSize{0, 0};
    // The texture the camera draws into instead of the screen: its own (targetTextureSize), or
    // one set by code, which must outlive the camera's use of it. The backend renders it every
    // frame; Render() renders it at once.
    RenderTexture* targetTexture = nullptr;
    // Gives the camera its own texture of this size, or resizes the one it owns in place (the
    // targetTexture pointer stays the same).
    void SetTargetTextureSize(int width, int height);

    // The camera tagged "MainCamera" (else the first enabled camera without a target texture)
    // in the loaded scenes.
    static Camera* Main();

    // The pixel rectangle this camera draws into on a target of the given size.
    Rect PixelRect(Vector2 targetSize) const;
    // The visible world size (width, height) on a target of that size.
    Vector2 VisibleWorldSize(Vector2 targetSize) const;
    // Conversions on a target of the given size (pixels, origin lower-left, y up). World z is
    // ignored going to the screen and 0 coming back.
    Vector2 WorldToScreen(Vector3 world, Vector2 targetSize) const;
    Vector3 ScreenToWorld(Vector2 screen, Vector2 targetSize) const;
    // The same on this camera's own target: its texture, else the screen (Display::ScreenSize).
    Vector2 WorldToScreen(Vector3 world) const { return WorldToScreen(world, TargetSize()); }
    Vector3 ScreenToWorld(Vector2 screen) const { return ScreenToWorld(screen, TargetSize()); }
    Vector2 TargetSize() const;

    // Renders the world into targetTexture now, through the installed graphics device. False
    // (and an error line) when there is no target or no device.
    bool Render() const;

private:
    std::unique_ptr<RenderTexture> ownTexture_;
};

enum class BlendMode { Alpha, Additive };

// One textured or flat quad in target pixels.
struct DrawQuad {
    Vector2 corners[4];                  // the image's top-left, top-right, bottom-right, bottom-left
    Color color = Color::White();        // tint (multiplies the texture)
    const std::string* sprite = nullptr; // an image under the asset root; null: flat colour
    bool flipX = false, flipY = false;
    int sortingOrder = 0;
    Rect uv{0, 0, 1, 1};                 // part of the image, in 0..1 from its top-left
    BlendMode blend = BlendMode::Alpha;
    const TextBlock* text = nullptr;     // set: draw this text laid out in the quad (sprite unused)
};

// Anything the cameras draw in world space (sprites, particles, ...). Each adds its quads, in
// pixels of the given camera's target, to the frame's draw list. Called once per camera per
// frame during rendering; never changes the scene.
class Renderable : public Component {
public:
    virtual void AppendQuads(const Camera& camera, Vector2 targetSize, std::vector<DrawQuad>& out) const = 0;
};

// A rectangle of `size` world units centred on its object (scaled and rotated with it), tinted by
// `color`. `sprite` names an SVG or PNG under the asset root ("art/showcase/star.svg", or without
// extension: .svg then .png is tried); without one it draws the flat colour. SVGs are rasterized
// at the size they are shown at.
class SpriteRenderer : public Renderable {
public:
    void Fields(FieldVisitor& v) override;
    void AppendQuads(const Camera& camera, Vector2 targetSize, std::vector<DrawQuad>& out) const override;

    AssetPath sprite;
    Color color = Color::White();
    Vector2 size{1, 1};
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;
};

// The quads of every active renderable in the loaded scenes as seen by `camera`, back to front
// (sorting order, then scene order).
void BuildDrawList(const Runtime& runtime, const Camera& camera, Vector2 targetSize, std::vector<DrawQuad>& out);

// What the last rendered frame cost the backend: draw calls, texture changes between them, quads.
struct RenderStats {
    int drawCalls = 0;
    int textureChanges = 0;
    int quads = 0;
    int leftOut = 0;  // strips of pictures not drawn: off the drawn area, or covered by what is drawn later
};

}  // namespace Platform
