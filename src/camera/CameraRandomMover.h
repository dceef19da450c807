#pragma once
// Makes the main menu's camera wander between random points, through the camera controller.
#include "platform/Component.h"

namespace Brindle::Game {

class CameraRandomMover : public Platform::Component {
public:
    // Starts the wandering (called by the main menu's game mode).
    void GoToRandomPosition();
    bool Wandering() const { return wandering_; }

private:
    bool wandering_ = false;
};

}  // namespace Brindle::Game
