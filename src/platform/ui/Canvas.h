#pragma once
// UI canvases and rect transforms.
//
// A Canvas is the root of a screen-space UI tree drawn over the world, covering the display area
// (RenderModel.h). Its units scale with the window: scaleFactor = (w / refW)^(1 - m) * (h / refH)^m
// for the display area w x h, the reference resolution refW x refH and matchWidthOrHeight m, so
// the canvas is (w, h) / scaleFactor units large. Canvas coordinates start at its lower-left
// corner, y up; a canvas point times the scale factor, plus the display area's corner, is the
// screen pixel. Canvases draw in increasing sortingOrder, later ones over earlier ones.
//
// A RectTransform places an element in its parent's rectangle (the nearest ancestor with a
// RectTransform, else the canvas): the anchors are fractions of the parent rectangle, the size is
// the anchors' span plus sizeDelta, and anchoredPosition places the pivot relative to the anchor
// point (the anchors' rectangle at the pivot's fraction). The object's local scale (x, y) scales
// the element and its children about its pivot; its position and rotation are not used.
#include "platform/scene/Component.h"
#include "platform/base/Math.h"
#include "platform/base/Rect.h"

namespace Platform {

class Canvas : public Component {
public:
    void Fields(FieldVisitor& v) override;

    Vector2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // For the current screen (Display::ScreenSize).
    float ScaleFactor() const;
    Vector2 Size() const;         // canvas units
    Rect PixelRect() const;       // the display area it covers, in screen pixels
    float ScaleFactorFor(Vector2 displayPixels) const;
    Vector2 CanvasToScreen(Vector2 canvasPoint) const;
    Vector2 ScreenToCanvas(Vector2 screen) const;
};

class RectTransform : public Component {
public:
    void Fields(FieldVisitor& v) override;

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    Vector2 anchoredPosition;
    // A visual scale on top of the object's scale, for widget states (a pressed button shrinks).
    // Not authored.
    float stateScale = 1;

    // The canvas this element belongs to (the nearest on it or its ancestors), or null.
    Canvas* GetCanvas() const;
    // The unscaled layout rectangle in the parent's units (its width and height are the size).
    Rect LocalRect() const;
    // Where it is drawn: in canvas units, and in screen pixels.
    Rect CanvasRect() const;
    Rect ScreenRect() const;
    Vector2 RectSize() const { return LocalRect().Size(); }

    // The layout of an element: its unscaled rect in its parent's frame and the map from that
    // frame to canvas units (canvas = offset + scale * p).
    struct Layout {
        Rect rect;
        Vector2 scale{1, 1};
        Vector2 offset;
        Rect Mapped() const;
    };
    Layout ComputeLayout() const;
};

}  // namespace Platform
