#pragma once
// The Colors scene's controller, started by GameMode_Colors.
#include "platform/Component.h"

class ColorsController : public Platform::Component {
public:
    void Init();
    bool Initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};
