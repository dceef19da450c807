#pragma once
// The camera component: what part of the world a screen or render texture shows (see the
// coordinate and aspect rule in RenderModel.h).
#include <memory>
#include <optional>
#include <utility>

#include "platform/base/Math.h"
#include "platform/base/Rect.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/Component.h"

namespace Platform {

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
    // A camera drawing to the screen stands on whole pixels of it: its position is rounded to the
    // pixel grid when the world is mapped to the screen (and back), so a slow glide moves every
    // picture by whole pixels together, frames between two steps are the same picture (and are
    // not drawn again), and layers never shimmer against each other. A camera drawing into a
    // texture keeps its exact position.
    bool snapToPixels = true;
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
    // The camera's position in its own axes, as the mapping to a target of that size uses it: x
    // and y on whole pixels when snapped.
    Vector3 ViewPosition(Vector2 targetSize) const;

    // Renders the world into targetTexture now, through the installed graphics device. False
    // (and an error line) when there is no target or no device.
    bool Render() const;

    // A view the camera is about to glide to in a straight line from where it is (a zoom),
    // announced before it moves, so that the backend can make the pictures shown on the way at
    // the sizes they will be shown at, ahead of time. Nothing is drawn differently. Held until the
    // backend takes it at its next frame; a later announcement replaces it.
    struct View {
        Vector3 position;  // its z is not used: a move keeps the camera's depth
        Quaternion rotation;
        float orthographicSize = 5;
    };
    void AnnounceView(const View& view) { announced_ = view; }
    std::optional<View> TakeAnnouncedView() { return std::exchange(announced_, std::nullopt); }

  private:
    std::unique_ptr<RenderTexture> ownTexture_;
    std::optional<View> announced_;
};

}  // namespace Platform
