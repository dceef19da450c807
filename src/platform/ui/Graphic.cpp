/*
 * Turns images and labels into screen-space quads and tests them against the pointer. Both
 * AppendUIQuads methods take the rectangle from the object's RectTransform, multiply color by
 * stateTint and append one quad, or none without a RectTransform. The quads point into the
 * component (the sprite path, the text block) instead of copying, so they are valid only while it
 * lives and stays unchanged.
 */
#include "platform/ui/Graphic.h"

#include "platform/base/Log.h"
#include "platform/render/TextLanguage.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

BRINDLE_COMPONENT_NAMED(Platform::UIImage, "Image")
BRINDLE_COMPONENT_NAMED(Platform::Text, "Text")

namespace Platform {

namespace {
void SetRectCorners(DrawQuad& q, const Platform::Rect& r) {
    q.corners[0] = {r.x, r.yMax()};
    q.corners[1] = {r.xMax(), r.yMax()};
    q.corners[2] = {r.xMax(), r.y};
    q.corners[3] = {r.x, r.y};
}
}  // namespace

bool ParseTextAnchor(const std::string& name, TextAnchor& out) {
    // The index is cast to TextAnchor, so this order must match the enum's. Names match exactly,
    // case included; on failure out is left untouched.
    static const char* const kNames[] = {"UpperLeft", "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                         "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    for (int i = 0; i < 9; ++i)
        if (name == kNames[i]) {
            out = static_cast<TextAnchor>(i);
            return true;
        }
    return false;
}

RectTransform* UIGraphic::Rect() const { return GetComponent<RectTransform>(); }

bool UIGraphic::Contains(Vector2 screen) const {
    RectTransform* rt = Rect();
    return rt && rt->ScreenRect().Contains(screen);
}

void UIImage::Fields(FieldVisitor& v) {
    v("sprite", sprite);
    v("color", color);
    v("raycastTarget", raycastTarget);
    v("blocksPointer", blocksPointer);
}

void UIImage::AppendUIQuads(const Canvas&, std::vector<DrawQuad>& out) const {
    RectTransform* rt = Rect();
    if (!rt) return;
    DrawQuad q;
    SetRectCorners(q, rt->ScreenRect());
    q.color = color * stateTint;
    q.sprite = sprite.empty() ? nullptr : &sprite.path;
    out.push_back(q);
}

void Text::Fields(FieldVisitor& v) {
    v("text", text);
    v("color", color);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("wrap", wrap);
    v("bestFit", bestFit);
    v("minSize", minSize);
    v("maxSize", maxSize);
    v("lineSpacing", lineSpacing);
    v("font", font);
    v("language", language);
    v("sizeGroup", sizeGroup);
    v("raycastTarget", raycastTarget);
}

void Text::OnCreate() {
    TextAnchor a;
    // Only reports the bad name and leaves it in place. AppendUIQuads parses it again on each call
    // and falls back silently, so drawing does not repeat the message.
    if (!ParseTextAnchor(alignment, a))
        Debug::LogError("Text on '" + Owner()->Path() + "': unknown alignment '" + alignment +
                        "' (UpperLeft .. LowerRight); using MiddleCenter");
}

void Text::AppendUIQuads(const Canvas& canvas, std::vector<DrawQuad>& out) const {
    RectTransform* rt = Rect();
    if (!rt || text.empty()) return;
    Platform::Rect r = rt->ScreenRect();
    // Element scale (pressed buttons, animations) scales the text with its box.
    float elementScale = rt->LocalRect().width != 0 ? rt->CanvasRect().width / rt->LocalRect().width : 1.0f;
    // A label 200 units wide drawn at 180 has element scale 0.9; with a canvas factor of 1.5, a
    // fontSize of 40 becomes 54 pixels. Only widths are compared, so an uneven scale follows x.
    float scale = canvas.ScaleFactor() * elementScale;
    // Refilled by each call, so an earlier quad of this label sees the new contents too.
    block_.text = text;
    block_.pixelSize = (bestFit ? maxSize : fontSize) * scale;
    block_.minPixelSize = minSize * scale;
    block_.bestFit = bestFit;
    block_.wrap = wrap;
    block_.lineSpacing = lineSpacing;
    if (!ParseTextAnchor(alignment, block_.alignment)) block_.alignment = TextAnchor::MiddleCenter;
    block_.font = font;
    block_.language = language.empty() ? TextLanguage() : language;
    block_.box = {r.width, r.height};
    block_.sizeGroup = sizeGroup;
    DrawQuad q;
    SetRectCorners(q, r);
    q.color = color * stateTint;
    q.text = &block_;
    out.push_back(q);
}

}  // namespace Platform
