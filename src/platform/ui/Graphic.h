#pragma once
// Visible UI elements: images and text labels. Each needs a RectTransform on its object and a
// Canvas above it. They draw in hierarchy order (parents before children, children in order), so
// later elements lie in front.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/render/RenderModel.h"
#include "platform/render/TextBlock.h"

namespace Platform {

class Canvas;
class RectTransform;

class UIGraphic : public Component {
public:
    Color color = Color::White();
    // Whether the raycaster finds this element under a pointer.
    bool raycastTarget = true;
    // A widget's state colour (pressed, disabled) multiplied into `color`. Not authored.
    Color stateTint = Color::White();

    RectTransform* Rect() const;
    // Appends this element's quads in screen pixels. Called while drawing; never changes the scene.
    virtual void AppendUIQuads(const Canvas& canvas, std::vector<DrawQuad>& out) const = 0;
    // Whether the screen point lies in the drawn rectangle.
    bool Contains(Vector2 screen) const;
};

// A rectangle showing a sprite (SVG or PNG under the asset root) or a flat colour. Scene data
// names it "Image" (the engine's Image type is the pixel buffer of Image.h).
class UIImage : public UIGraphic {
public:
    UIImage() = default;
    void Fields(FieldVisitor& v) override;
    void AppendUIQuads(const Canvas& canvas, std::vector<DrawQuad>& out) const override;
    // Handling presses (and doing nothing with them) stops them from reaching what lies behind:
    // for dialog backdrops and panels.
    bool HandlesPointer() const override { return blocksPointer; }

    AssetPath sprite;
    bool blocksPointer = false;
};

// A text label. fontSize, minSize and maxSize are in canvas units. alignment names a TextAnchor
// ("UpperLeft" .. "LowerRight"). With bestFit the size shrinks from maxSize to no less than
// minSize until the text fits the rectangle. Rendered texts are cached by the backend; changing
// `text` costs one new rasterization.
class Text : public UIGraphic {
public:
    Text() { raycastTarget = false; }
    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void AppendUIQuads(const Canvas& canvas, std::vector<DrawQuad>& out) const override;

    std::string text;
    float fontSize = 40;
    std::string alignment = "MiddleCenter";
    bool wrap = true;
    bool bestFit = false;
    float minSize = 10;
    float maxSize = 80;
    float lineSpacing = 1;
    std::string font;
    // The language the text is written in, when it is not the current one (the language picker
    // names each language in its own script and fonts); empty: the current text language.
    std::string language;
    // Best-fit labels with the same group, shown together, are drawn at one size: the largest at
    // which all of them fit (the yes and no of a dialog). Empty: the label fits on its own.
    std::string sizeGroup;

private:
    mutable TextBlock block_;  // what the backend draws this frame (kept here so quads can point at it)
};

}  // namespace Platform
