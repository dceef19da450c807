#include "scenes/ColorsController.h"

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/ComponentRegistry.h"

BRINDLE_COMPONENT(ColorsController)

void ColorsController::Init() {
    // Each play scene asks for the main mix once more here, right after its game mode did.
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Main, 1.0f));
    initialized_ = true;
}
