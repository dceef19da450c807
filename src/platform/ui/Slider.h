#pragma once
// A horizontal slider from minValue (left) to maxValue (right), 0 to 1 by default. Pressing or
// dragging on it sets the value from the pointer's x within the slider's rectangle. The fill
// rectangle's right anchor and the handle's anchors follow the normalized value.
// onValueChanged is called with the new value only when the value actually changes (after
// clamping and, with wholeNumbers, rounding); SetValueWithoutNotify never calls it. onRelease is
// called when the pointer that pressed the slider lets go (the end of a change by hand).
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Listeners.h"

namespace Platform {

class RectTransform;

class Slider : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    bool HandlesPointer() const override { return true; }
    void OnPress(Vector2 screen) override;
    void OnDrag(Vector2 screen) override;
    void OnRelease(Vector2 screen) override;

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    Listeners<float> onValueChanged;
    Listeners<> onRelease;

    float Value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

private:
    float Constrain(float v) const;
    void SetFromScreen(Vector2 screen);
    void UpdateVisuals();
    float value_ = 0;
};

}  // namespace Platform
