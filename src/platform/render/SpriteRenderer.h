#pragma once
// What cameras draw: the renderable interface and its simplest kind, a picture or flat rectangle.
#include <vector>

#include "platform/base/Math.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"

namespace Platform {

class Camera;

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

}  // namespace Platform
