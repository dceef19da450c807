#pragma once
// 2D rendering model: orthographic cameras and sprite renderers, turned into a draw list of
// screen-space quads that a backend executes.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace Platform {

class Runtime;

// An orthographic camera looking down -z at the xy plane. orthographicSize is half the visible
// height in world units; rotation about the view axis comes from the object's rotation.
class Camera : public Component {
public:
    void Fields(FieldVisitor& v) override;

    float orthographicSize = 5;
    Color backgroundColor = Color::FromRGB(0x87CEEB);
    int depth = 0;  // cameras draw in increasing depth

    // The camera tagged "MainCamera" (else the first active camera) in the loaded scenes.
    static Camera* Main();

    // Conversions for a screen (or render target) of the given size in pixels, origin top-left.
    Vector2 WorldToScreen(Vector3 world, Vector2 screenSize) const;
    Vector3 ScreenToWorld(Vector2 screen, Vector2 screenSize) const;
};

struct DrawQuad;

// Anything the cameras draw in world space (sprites, particles, ...). Each adds its quads, in
// screen pixels of the given camera, to the frame's draw list.
class Renderable : public Component {
public:
    virtual void AppendQuads(const Camera& camera, Vector2 screenSize, std::vector<DrawQuad>& out) const = 0;
};

// A rectangle of `size` world units centred on its object (scaled and rotated with it), tinted by
// `color`. `sprite` names an image under the asset root; without one it draws the flat colour.
class SpriteRenderer : public Renderable {
public:
    void Fields(FieldVisitor& v) override;
    void AppendQuads(const Camera& camera, Vector2 screenSize, std::vector<DrawQuad>& out) const override;

    AssetPath sprite;
    Color color = Color::White();
    Vector2 size{1, 1};
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;
};

struct DrawQuad {
    Vector2 corners[4];  // screen pixels: top-left, top-right, bottom-right, bottom-left
    Color color;
    const std::string* sprite;  // null: flat colour
    bool flipX, flipY;
    int sortingOrder;
};

// The quads of every active renderable in the loaded scenes as seen by `camera`, back to front
// (sorting order, then scene order).
void BuildDrawList(const Runtime& runtime, const Camera& camera, Vector2 screenSize, std::vector<DrawQuad>& out);

}  // namespace Platform
