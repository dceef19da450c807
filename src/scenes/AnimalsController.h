#pragma once
// The Animals scene's controller, started by GameMode_Animals. It gathers the animals below its
// own object and runs one performance sequence for every GameEvent_StartAnimalPerformance:
//
//   0        camera glides to the animal (size 2.5; the move announces itself), music to the Secondary mix
//   T        animal "Start", name caption shown, voice
//   T + P    animal "End", laugh, caption hidden, camera back to its default pose, music Main
//   2T + P   GameEvent_EndAnimalPerformance (every animal unblocked)
//
// T is CameraController::cameraMove_duration, read when each wait begins; P is
// PerformanceDuration. All waits are game time. Every start event starts its own independent
// sequence; the controller neither tracks nor stops them (they end with its object).
#include <memory>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Sequence.h"

class AnimalsEntity;
class GameEvent_StartAnimalPerformance;

class AnimalsController : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;

    // Called once by GameMode_Animals on scene start (after the mode asked for the Main mix):
    // gathers every AnimalsEntity on this object and its descendants (inactive ones too,
    // depth-first), initializes them in that order, asks for the Main mix again, and only then
    // listens for start events, so the animals are blocked before any sequence begins.
    void Init();
    void OnDestroy() override;  // stops listening
    bool Initialized() const { return initialized_; }

    // Listener: starts cStartPerformance; its first step runs inside the event's delivery.
    void StartPerformance(GameEvent_StartAnimalPerformance& startEvent);

    // Editor-set: world units added along world up (0, 1, 0) to the animal's position to give the
    // camera's target while it performs, whatever the animal's own rotation.
    float VerticalZoomOffset = 0.5f;
    // Editor-set: game seconds from the animal's "Start" to its "End".
    float PerformanceDuration = 3.0f;

    // The scene's animals, gathered by Init.
    std::vector<Platform::Ref<AnimalsEntity>> animals;

    // Orthographic size of the camera while it frames an animal (spelled so).
    static constexpr float AnimalDefaultCaeraSize = 2.5f;
    // Seconds passed with every music transition this controller asks for.
    static constexpr float soundTransitionTime = 1.0f;

private:
    Platform::Sequence cStartPerformance(std::shared_ptr<GameEvent_StartAnimalPerformance> startEvent);

    bool initialized_ = false;
};
