#include "camera/CameraController.h"

#include "platform/ComponentRegistry.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::CameraController, "CameraController")

namespace Brindle::Game {

void CameraController::Init() { initialized_ = true; }

}  // namespace Brindle::Game
