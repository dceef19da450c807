#include "gui/GUIController.h"

#include "platform/ComponentRegistry.h"

BRINDLE_COMPONENT_NAMED(Brindle::GUI::GUIController, "GUIController")

namespace Brindle::GUI {

void GUIController::Init() { initialized_ = true; }

}  // namespace Brindle::GUI
