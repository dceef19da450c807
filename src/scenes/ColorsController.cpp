#include "scenes/ColorsController.h"

#include "camera/CameraController.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/SceneObject.h"
#include "scenes/AnimalsEntity.h"
#include "scenes/ColorDefinition.h"
#include "scenes/ColorEntity.h"

BRINDLE_COMPONENT(ColorsController)

using Brindle::Game::CameraController;

void ColorsController::Fields(Platform::FieldVisitor& v) {
    v("animalPerformance", animalPerformance);
    v("WaitStartForColorBounce", WaitStartForColorBounce);
    v("cameraPerformanceDestination", cameraPerformanceDestination);
    v("PerformanceDuration", PerformanceDuration);
    v("ColorDefaultCaeraSize", ColorDefaultCaeraSize);
    v("confettisParent", confettisParent);
}

void GatherConfetti(Platform::SceneObject& parent, std::vector<Platform::Ref<Platform::ParticleSystem>>& all,
                    std::vector<Platform::Ref<Platform::ParticleSystem>>& colorable) {
    colorable.clear();
    all.clear();
    for (Platform::ParticleSystem* system : parent.GetComponentsInChildren<Platform::ParticleSystem>(true)) {
        all.emplace_back(system);
        if (system->Owner()->tag == ColorsController::kColorableConfettiTag) colorable.emplace_back(system);
        system->Stop(false, false);
    }
}

void ColorsController::Init() {
    // 1. The animal finds its animation and listens to the animal events.
    if (auto* animal = animalPerformance.Get())
        animal->Init();
    else
        Platform::Debug::LogError("ColorsController: no animalPerformance");
    // 2. Every colour listens before the controller does: a start event blocks them all first.
    colorEntities.clear();
    for (ColorEntity* color : Owner()->GetComponentsInChildren<ColorEntity>(true)) colorEntities.emplace_back(color);
    for (auto& color : colorEntities) color->Init();
    // 3. The confetti, stopped until the first performance.
    if (auto* parent = confettisParent.Get())
        GatherConfetti(*parent, confettisAll, colorableConfettis);
    else
        Platform::Debug::LogError("ColorsController: no confettisParent");
    // 4. Each play scene asks for the main mix once more here, right after its game mode did.
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Main, soundTransitionTime));
    // 5.
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_StartColorPerformance>::Bind(this, &ColorsController::StartPerformance));
    initialized_ = true;
}

void ColorsController::OnDestroy() {
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_StartColorPerformance>::Bind(this, &ColorsController::StartPerformance));
}

void ColorsController::StartPerformance(GameEvent_StartColorPerformance& startEvent) {
    StartSequence(cStartPerformance(Keep(startEvent)));
}

void ColorsController::InitConfetti(const ColorDefinition& colorDefinition) {
    for (auto& system : colorableConfettis)
        if (auto* s = system.Get()) s->SetStartColor(colorDefinition.colorGradient);
    for (auto& system : confettisAll)
        if (auto* s = system.Get()) s->Play(false);
}

void ColorsController::EndConfetti() {
    for (auto& system : confettisAll)
        if (auto* s = system.Get()) s->Stop(false, true);
}

namespace {
// The performing colour, or null with an error line (an event raised by other code may name none,
// and a colour may be destroyed while it performs). The step that needs it is then skipped; the
// timeline goes on, so the end event still comes and every colour shows again.
ColorEntity* Performer(const GameEvent_StartColorPerformance& e, const char* step) {
    ColorEntity* color = e.colorEntity.Get();
    if (!color) Platform::Debug::LogError(std::string("ColorsController: no performing colour at ") + step);
    return color;
}
}  // namespace

Platform::Sequence ColorsController::cStartPerformance(std::shared_ptr<GameEvent_StartColorPerformance> startEvent) {
    // 1. The pressed colour bounces while the others hide; the camera's coming move is announced
    // now, so the pictures of the stage are made meanwhile.
    auto stage = [&]() -> std::shared_ptr<CameraSetting> {
        auto* destination = cameraPerformanceDestination.Get();
        if (!destination) return nullptr;
        auto to = std::make_shared<CameraSetting>();  // moveDuration -1, useAnimationEase true
        to->pos = destination->Position();
        to->rot = Platform::Quaternion::Identity();
        to->cameraSize = ColorDefaultCaeraSize;
        return to;
    };
    if (auto to = stage()) CameraController::AnnounceMainCameraMove(*to);
    co_await Platform::WaitSeconds(WaitStartForColorBounce);

    // 2. The camera to the stage, the music to the performance mix.
    if (auto to = stage()) {
        EventManager::TriggerEvent(std::make_shared<GameEvent_MoveCamera>(to));
    } else {
        Platform::Debug::LogError("ColorsController: no cameraPerformanceDestination");
    }
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Secondary, soundTransitionTime));
    co_await Platform::WaitSeconds(CameraController::cameraMove_duration);

    // 3. The camera has arrived: the animal performs, the name shows and is spoken, confetti.
    if (auto* animal = animalPerformance.Get()) animal->StartPerformance();
    if (ColorEntity* color = Performer(*startEvent, "the performance start")) {
        if (color->colorDefinition) {
            EventManager::TriggerEvent(std::make_shared<GameEvent_ShownColorName>(color->NameLiteral()));
            color->PlayVoice();
            InitConfetti(*color->colorDefinition);
        } else {
            Platform::Debug::LogError("ColorsController: '" + color->Owner()->Path() + "' has no colorDefinition");
        }
    }
    co_await Platform::WaitSeconds(PerformanceDuration);

    // 4. The end: the animal back to idle; confetti, caption, camera and music return.
    if (auto* animal = animalPerformance.Get()) animal->EndPerformance();
    EndConfetti();
    EventManager::TriggerEvent(std::make_shared<GameEvent_HideColorName>());
    EventManager::TriggerEvent(std::make_shared<GameEvent_MoveCameraDefault>());
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Main, soundTransitionTime));
    co_await Platform::WaitSeconds(CameraController::cameraMove_duration);

    // 5. The camera is back: every colour shows again.
    EventManager::TriggerEvent(std::make_shared<GameEvent_EndColorPerformance>());
}
