#pragma once
// The application's long-lived controller (settings lifetime, the review prompt).
#include "platform/Component.h"
#include "platform/Ref.h"

namespace Brindle::Game {

class AppController : public Platform::Component {
public:
    void OnCreate() override;
    // Shows the review prompt when it is due (asked by the main menu's game mode).
    void ShowValorateMessage();
    int ValorateRequests() const { return valorateRequests_; }

    static inline Platform::Ref<AppController> Instance;

private:
    int valorateRequests_ = 0;
};

}  // namespace Brindle::Game
