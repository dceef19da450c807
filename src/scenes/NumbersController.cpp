#include "scenes/NumbersController.h"

#include <string>

#include "core/EventManager.h"
#include "core/GameController.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"
#include "platform/ui/EventSystem.h"
#include "gui/GUIController.h"
#include "scenes/AnimalsEntity.h"
#include "scenes/NumberEntity.h"
#include "scenes/NumberShowValues.h"

BRINDLE_COMPONENT(NumbersController)

using Platform::SceneObject;

void NumbersController::Fields(Platform::FieldVisitor& v) {
    v("performanceStartPosition", performanceStartPosition);
    v("numberEndPositions", numberEndPositions);
    v("showValues", showValuesPath_);
}

void NumbersController::OnCreate() {
    if (!showValues && !showValuesPath_.empty()) showValues = NumberShowValues::Shared(showValuesPath_.path);
}

void NumbersController::Init() {
    // 1. The force-start listener first.
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_NumbersForceStartPerformance>::Bind(
        this, &NumbersController::ForceStartPerformance));
    // 2. The numbers, in scene order; each hides itself.
    numbers.clear();
    for (NumberEntity* number : Owner()->GetComponentsInChildren<NumberEntity>(true)) numbers.emplace_back(number);
    for (auto& number : numbers) number->Init();
    // 3. The performer: on this object or an active descendant.
    animal = GetComponent<AnimalsEntity>();
    if (!animal) animal = Owner()->GetComponentInChildren<AnimalsEntity>(false);
    if (animal)
        animal->Init();
    else
        Platform::Debug::LogError("NumbersController: no AnimalsEntity to perform");
    // 4. Only logged: the performance handles numbers without a place (EndPositionFor).
    if (numberEndPositions.size() != numbers.size())
        Platform::Debug::LogError("ALERT! diferent count of number entities and destiny positions!!");
    if (!showValues) Platform::Debug::LogError("NumbersController: no showValues; every wait ends at once");
    // 5. Each play scene asks for the main mix once more here, right after its game mode did.
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Main, soundTransitionTime));
    // 6. The count runs by itself.
    StartSequence(cStartPerformance());
    initialized_ = true;
}

void NumbersController::OnDestroy() {
    EventManager::RemoveListener(EventManager::EventDelegate<GameEvent_NumbersForceStartPerformance>::Bind(
        this, &NumbersController::ForceStartPerformance));
}

void NumbersController::OnFrame() {
    const Platform::InputState& input = Platform::Runtime::Current()->Input();
    if (input.PrimaryButtonDown() && !DialogStands() && !PressesTheGui(input.pointer.position))
        ClickedToSkipNumber = true;
}

bool NumbersController::DialogStands() {
    const auto* game = Brindle::Game::G::Get();
    const Brindle::GUI::GUIController* gui = game ? game->gui() : nullptr;
    return gui && (gui->ConfirmationOpen() || gui->AlertOpen() || gui->ParentGateOpen());
}

bool NumbersController::PressesTheGui(Platform::Vector2 screen) {
    Platform::EventSystem* events = Platform::EventSystem::Current();
    if (!events) return false;
    std::vector<Platform::RaycastResult> hits;
    events->RaycastAll(screen, hits);
    return !hits.empty() && hits.front().isUI;
}

void NumbersController::ForceStartPerformance(GameEvent_NumbersForceStartPerformance&) {
    StartSequence(cStartPerformance());
}

SceneObject* NumbersController::EndPositionFor(size_t i) const {
    return i < numberEndPositions.size() ? numberEndPositions[i].Get() : nullptr;
}

Platform::Sequence NumbersController::WaitTimeOrClick(float waitTime) {
    float remaining = waitTime;
    for (;;) {
        if (ClickedToSkipNumber) co_return;
        if (!(remaining > 0)) co_return;
        remaining -= Platform::Time::DeltaTime();
        co_await Platform::NextFrame{};
    }
}

Platform::Sequence NumbersController::cStartPerformance() {
    // 1. A plain wait: a press now is forgotten at step 2.
    co_await Platform::WaitSeconds(performanceStartDelay);

    // 2. The animal starts its performance; the count begins afresh.
    if (auto* performer = animal.Get()) performer->StartPerformance();
    ClickedToSkipNumber = false;
    const size_t totalNumbers = numbers.size();
    // Each wait reads the shared values when it starts; without them every wait ends at once.
    auto value = [this](float NumberShowValues::*field) { return showValues ? (*showValues).*field : 0.0f; };

    // 3. One number after another.
    for (size_t i = 0; i < totalNumbers; ++i) {
        NumberEntity* number = numbers[i].Get();
        if (!number) continue;  // destroyed since Init: nothing to show
        number->StartPerformance(performanceStartPosition.Get());
        co_await WaitTimeOrClick(value(&NumberShowValues::NumbervoiceDelay));

        if ((number = numbers[i].Get())) number->PlayVoice();
        co_await WaitTimeOrClick(value(&NumberShowValues::PerformanceDuration) -
                                 value(&NumberShowValues::NumbervoiceDelay));

        // Without an end place the number is sent away but stays where it came forward.
        if ((number = numbers[i].Get())) number->EndPerformance(EndPositionFor(i));
        co_await WaitTimeOrClick(value(&NumberShowValues::RetireNumberDuration));

        ClickedToSkipNumber = false;
    }

    // 4. Every number has been through the count.
    EventManager::TriggerEvent(std::make_shared<GameEvent_NumbersResetVisibility>());
}
