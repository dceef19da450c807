/*
 * Keeps a value within its range and maps it to and from the pointer's x. Presses and drags go
 * through SetFromScreen and SetNormalizedValue to SetValue, which constrains, compares, redraws
 * and then notifies. The limits are plain fields: changing them alone neither constrains the value
 * nor redraws.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

BRINDLE_COMPONENT_NAMED(Platform::Slider, "Slider")

namespace Platform {

void Slider::Fields(FieldVisitor& v) {
    v("minValue", minValue);
    v("maxValue", maxValue);
    v("wholeNumbers", wholeNumbers);
    v("value", value_);
    v("interactable", interactable);
    v("fillRect", fillRect);
    v("handleRect", handleRect);
}

void Slider::OnCreate() {
    value_ = Constrain(value_);
    UpdateVisuals();
}

float Slider::Constrain(float v) const {
    // Swapped limits are allowed. NaN becomes the lower one, since it equals nothing and would
    // pass SetValue's change test.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue) return 0;
    return Mathf::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Constrain(value);
    UpdateVisuals();
}

void Slider::SetValue(float value) {
    float v = Constrain(value);
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    onValueChanged.Invoke(value_);
}

void Slider::SetFromScreen(Vector2 screen) {
    if (!interactable) return;
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->ScreenRect();
    if (r.width <= 0) return;
    // With the rectangle at x 100 and 200 wide, a pointer at 150 gives 0.25; drags past an edge
    // stick to that end.
    SetNormalizedValue(Mathf::Clamp01((screen.x - r.x) / r.width));
}

void Slider::OnPress(Vector2 screen) { SetFromScreen(screen); }
void Slider::OnDrag(Vector2 screen) { SetFromScreen(screen); }
void Slider::OnRelease(Vector2) {
    if (interactable && IsActiveAndEnabled()) onRelease.Invoke();
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.Get()) {
        // Equal anchors leave the handle no span, so its width is its sizeDelta.x.
        handle->anchorMin.x = t;
        handle->anchorMax.x = t;
    }
}

}  // namespace Platform
