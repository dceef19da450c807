/*
 * Opens and closes a panel by switching its own scene object on and off; that active flag is the
 * open state, with no second flag to keep in step. Both hooks, OnOpen and OnClose, run while the
 * object is active.
 */
#include "gui/GUI_Base_Section.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"

BRINDLE_ABSTRACT_COMPONENT_NAMED(GUI_Base_Section, "GUI_Base_Section")

void GUI_Base_Section::Fields(Platform::FieldVisitor& v) { v("closeButton", closeButton); }

void GUI_Base_Section::Init() {
    if (Platform::Button* button = closeButton.Get())
        button->onClick.AddListener(this, &GUI_Base_Section::Close);
    else
        Platform::Debug::LogError(std::string(TypeName()) + " on '" + Owner()->name + "': closeButton is not set");
}

void GUI_Base_Section::Open() {
    Owner()->SetActive(true);
    OnOpen();
}

void GUI_Base_Section::Close() {
    OnClose();
    Owner()->SetActive(false);
}

bool GUI_Base_Section::IsOpen() const { return Owner()->ActiveSelf(); }
