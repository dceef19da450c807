/*
 * Keeps a single loading overlay across scene switches and shows or hides its content.
 */
#include "core/GUI_Loading.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Runtime.h"

BRINDLE_COMPONENT(GUI_Loading)

void GUI_Loading::OnCreate() {
    if (instance && instance.Get() != this) {
        Platform::Runtime::Current()->Destroy(Owner());
        return;
    }
    Platform::Runtime::Current()->MarkPersistent(Owner());
    // Set before Hide below, which does nothing while instance or child is null.
    instance = this;
    child = Owner()->ChildCount() > 0 ? Owner()->GetChild(0) : nullptr;
    Hide();
}

void GUI_Loading::Show() {
    if (instance && child) child->SetActive(true);
}

void GUI_Loading::Hide() {
    if (instance && child) child->SetActive(false);
}
