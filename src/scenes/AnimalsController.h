#pragma once
// The Animals scene's controller, started by GameMode_Animals.
#include "platform/Component.h"

class AnimalsController : public Platform::Component {
public:
    void Init();
    bool Initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};
