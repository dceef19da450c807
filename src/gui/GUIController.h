#pragma once
// The scene's dialogs (confirmation and alert); also starts the scene's screen GUI.
#include "platform/Component.h"

namespace Brindle::GUI {

class GUIController : public Platform::Component {
public:
    void Init();
    bool Initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

}  // namespace Brindle::GUI
