/*
 * Lays out UI elements and converts between canvas units and display pixels. An element's layout
 * is computed recursively from its nearest ancestor element or canvas, carrying the ancestors'
 * scales along as a scale and an offset. CanvasRect then adds the element's own scale, and
 * ScreenRect applies the canvas's scale factor. Nothing is cached, so each call reflects the
 * current fields and display size.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT_NAMED(Platform::Canvas, "Canvas")
BRINDLE_COMPONENT_NAMED(Platform::RectTransform, "RectTransform")

namespace Platform {

void Canvas::Fields(FieldVisitor& v) {
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
    v("sortingOrder", sortingOrder);
}

float Canvas::ScaleFactorFor(Vector2 display) const {
    // An empty display or reference would divide by zero or take the logarithm of zero; 1 keeps
    // the callers' divisions defined.
    if (display.x <= 0 || display.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    float m = Mathf::Clamp01(matchWidthOrHeight);
    float logW = std::log2(display.x / referenceResolution.x);
    float logH = std::log2(display.y / referenceResolution.y);
    // Blending logarithms makes doubling and halving cancel: a display twice as wide and half as
    // high as the reference, matched at 0.5, gives 1 * 0.5 - 1 * 0.5 = 0 and so scale 1, where
    // averaging the ratios would give 1.25.
    return std::exp2(logW * (1 - m) + logH * m);
}

Rect Canvas::PixelRect() const { return Display::DisplayRect(Display::ScreenSize()); }
float Canvas::ScaleFactor() const { return ScaleFactorFor(PixelRect().Size()); }
Vector2 Canvas::Size() const { return PixelRect().Size() / ScaleFactor(); }

Vector2 Canvas::CanvasToScreen(Vector2 p) const {
    Rect r = PixelRect();
    float s = ScaleFactorFor(r.Size());
    return {r.x + p.x * s, r.y + p.y * s};
}

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const {
    Rect r = PixelRect();
    float s = ScaleFactorFor(r.Size());
    return {(screen.x - r.x) / s, (screen.y - r.y) / s};
}

void RectTransform::Fields(FieldVisitor& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("sizeDelta", sizeDelta);
    v("anchoredPosition", anchoredPosition);
}

Canvas* RectTransform::GetCanvas() const {
    // Starts at the owner itself, so an element on the canvas object finds that canvas.
    for (SceneObject* o = Owner(); o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

Rect RectTransform::Layout::Mapped() const {
    return {offset.x + scale.x * rect.x, offset.y + scale.y * rect.y, scale.x * rect.width, scale.y * rect.height};
}

RectTransform::Layout RectTransform::ComputeLayout() const {
    // The parent's frame: the nearest ancestor element, else the canvas (or the display area in
    // canvas-free units when there is none).
    Layout parent;
    SceneObject* o = Owner();
    bool found = false;
    // The nearest ancestor with a canvas or an element ends the search, the canvas winning where
    // one object has both. Ancestors with neither are passed over, their scale included.
    for (SceneObject* p = o->GetComponent<Canvas>() ? nullptr : o->Parent(); p; p = p->Parent()) {
        if (Canvas* c = p->GetComponent<Canvas>()) {
            parent.rect = {0, 0, c->Size().x, c->Size().y};
            found = true;
            break;
        }
        if (RectTransform* rt = p->GetComponent<RectTransform>()) {
            Layout pl = rt->ComputeLayout();
            Vector2 pp{pl.rect.x + pl.rect.width * rt->pivot.x, pl.rect.y + pl.rect.height * rt->pivot.y};
            Vector3 ls = p->LocalScale();
            // Includes stateScale, so a pressed button shrinks its children with it.
            Vector2 s{ls.x * rt->stateScale, ls.y * rt->stateScale};
            parent.rect = pl.rect;
            parent.scale = {pl.scale.x * s.x, pl.scale.y * s.y};
            // Keeps the parent's pivot fixed while scaling. With the pivot at 100, s = 0.5 and no
            // outer scale, the offset is 100 * 0.5 = 50, and 100 maps to 50 + 0.5 * 100 = 100.
            parent.offset = {pl.offset.x + pl.scale.x * pp.x * (1 - s.x), pl.offset.y + pl.scale.y * pp.y * (1 - s.y)};
            found = true;
            break;
        }
    }
    if (Canvas* own = o->GetComponent<Canvas>()) {
        // A canvas's own element is the whole canvas.
        Layout l;
        l.rect = {0, 0, own->Size().x, own->Size().y};
        return l;
    }
    if (!found) {
        Vector2 screen = Display::DisplayRect(Display::ScreenSize()).Size();
        parent.rect = {0, 0, screen.x, screen.y};
    }
    const Rect& pr = parent.rect;
    Vector2 aMin{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
    Vector2 aMax{pr.x + pr.width * anchorMax.x, pr.y + pr.height * anchorMax.y};
    // sizeDelta is added to the anchor span. In a parent 100 wide with anchors 0 and 1, sizeDelta
    // -20, pivot 0.5 and no anchored position, the width is 80, the pivot lies at 50 and the left
    // edge at 10.
    Vector2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
    Vector2 anchorPoint{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
    Vector2 pivotPos = anchorPoint + anchoredPosition;
    Layout l;
    l.rect = {pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y, size.x, size.y};
    // Holds the ancestors' scales only; the element's own is left to CanvasRect.
    l.scale = parent.scale;
    l.offset = parent.offset;
    return l;
}

Rect RectTransform::LocalRect() const { return ComputeLayout().rect; }

Rect RectTransform::CanvasRect() const {
    Layout l = ComputeLayout();
    // Its own scale, about its pivot.
    Vector3 ls = Owner()->LocalScale();
    Vector2 s{ls.x * stateScale, ls.y * stateScale};
    Vector2 pp{l.rect.x + l.rect.width * pivot.x, l.rect.y + l.rect.height * pivot.y};
    // Both edges move toward the pivot: a width of 100 from 0, pivot 0.5 and scale 0.92 start at
    // 50 - 50 * 0.92 = 4 and span 92.
    Rect scaled{pp.x - (pp.x - l.rect.x) * s.x, pp.y - (pp.y - l.rect.y) * s.y, l.rect.width * s.x, l.rect.height * s.y};
    Layout m = l;
    m.rect = scaled;
    return m.Mapped();
}

Rect RectTransform::ScreenRect() const {
    Rect c = CanvasRect();
    Canvas* canvas = GetCanvas();
    if (!canvas) return c;  // no canvas: canvas units are display pixels
    Vector2 mn = canvas->CanvasToScreen(c.Min());
    Vector2 mx = canvas->CanvasToScreen(c.Max());
    return Rect::MinMax(mn, mx);
}

}  // namespace Platform

