#include "core/AppController.h"

#include "platform/ComponentRegistry.h"
#include "platform/Runtime.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::AppController, "AppController")

namespace Brindle::Game {

void AppController::OnCreate() {
    if (Instance && Instance.Get() != this) {
        Platform::Runtime::Current()->Destroy(Owner());
        return;
    }
    Instance = this;
    Platform::Runtime::Current()->MarkPersistent(Owner());
}

void AppController::ShowValorateMessage() { ++valorateRequests_; }

}  // namespace Brindle::Game
