#pragma once
// The Numbers scene's controller, started by GameMode_Numbers.
#include "platform/Component.h"

class NumbersController : public Platform::Component {
public:
    void Init();
    bool Initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};
