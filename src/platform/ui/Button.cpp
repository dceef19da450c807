/*
 * Turns a press and a release on the same element into a click and keeps the button's look in
 * step. OnPress sets pressed_, while releasing, disabling or losing interactability clears it.
 * ApplyLook writes the resulting tint and scale, and runs each frame so that field changes show.
 */
#include "platform/ui/Button.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

BRINDLE_COMPONENT_NAMED(Platform::Button, "Button")

namespace Platform {

void Button::Fields(FieldVisitor& v) {
    v("interactable", interactable);
    v("targetGraphic", targetGraphic);
    v("normalColor", normalColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
    v("pressedScale", pressedScale);
}

void Button::OnCreate() {
    // Fills in the default only when the scene data named no graphic.
    if (!targetGraphic) targetGraphic = Ref<UIGraphic>(GetComponent<UIGraphic>());
    ApplyLook();
}

void Button::OnFrame() { ApplyLook(); }

void Button::OnDisable() {
    pressed_ = false;
    ApplyLook();
}

void Button::ApplyLook() {
    if (!interactable) pressed_ = false;
    if (UIGraphic* g = targetGraphic.Get())
        g->stateTint = !interactable ? disabledColor : (pressed_ ? pressedColor : normalColor);
    if (RectTransform* rt = GetComponent<RectTransform>()) rt->stateScale = pressed_ ? pressedScale : 1.0f;
}

void Button::OnPress(Vector2) {
    if (!interactable) return;
    pressed_ = true;
    ApplyLook();
}

void Button::OnRelease(Vector2 screen) {
    // Remembered before clearing, since a release without a press here must not click.
    bool wasPressed = pressed_;
    pressed_ = false;
    ApplyLook();
    if (!wasPressed || !interactable || !IsActiveAndEnabled()) return;
    RectTransform* rt = GetComponent<RectTransform>();
    if (rt && !rt->ScreenRect().Contains(screen)) return;  // released elsewhere: no click
    // Comes last, so listeners run with the button's state already settled.
    onClick.Invoke();
}

void Button::Click() {
    if (interactable && IsActiveAndEnabled()) onClick.Invoke();
}

}  // namespace Platform
