#pragma once
// A button: press it and release over it to click. While pressed it shows its pressed look (the
// target graphic tinted pressedColor and the element scaled by pressedScale); while not
// interactable it shows disabledColor and ignores presses (but still takes them, so they do not
// fall through to what lies behind).
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Listeners.h"

namespace Platform {

class UIGraphic;

class Button : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnFrame() override;
    void OnDisable() override;
    bool HandlesPointer() const override { return true; }
    bool HandlesRelease() const override { return true; }
    void OnPress(Vector2 screen) override;
    void OnRelease(Vector2 screen) override;

    bool interactable = true;
    Ref<UIGraphic> targetGraphic;  // default: the graphic on the button's own object
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.92f;

    Listeners<> onClick;

    bool IsPressed() const { return pressed_; }
    // Clicks as a press and release on it would (only when interactable and active).
    void Click();

private:
    void ApplyLook();
    bool pressed_ = false;
};

}  // namespace Platform
