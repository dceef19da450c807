#include "camera/CameraRandomMover.h"

#include "platform/ComponentRegistry.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::CameraRandomMover, "CameraRandomMover")

namespace Brindle::Game {

void CameraRandomMover::GoToRandomPosition() { wandering_ = true; }

}  // namespace Brindle::Game
