#pragma once
// A panel of a screen GUI that opens and closes (the main menu's settings, information and
// more-scenes panels). A section is open while its own scene object is active; its owner's Init
// closes it, so it starts closed. Global namespace.
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"

namespace Platform {
class Button;
}

class GUI_Base_Section : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;

    // Wires the close button (required) to Close. Overrides call this first.
    virtual void Init();

    // Activates the section's object, then OnOpen: the section is visible when OnOpen runs.
    // Opening an open section runs OnOpen again.
    void Open();
    // OnClose while the section is still visible, then deactivates its object.
    void Close();

    bool IsOpen() const;

protected:
    GUI_Base_Section() = default;
    virtual void OnOpen() = 0;
    virtual void OnClose() = 0;

    // Editor-set; required.
    Platform::Ref<Platform::Button> closeButton;
};
