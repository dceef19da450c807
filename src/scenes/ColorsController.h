#pragma once
// The Colors scene's controller, started by GameMode_Colors. It gathers the colours below its own
// object and the confetti below `confettisParent`, and runs one performance sequence for every
// GameEvent_StartColorPerformance, from the press at 0:
//
//   0              (the pressed colour bounces; every colour hides and stops taking presses);
//                  the camera's coming move is announced (CameraController::AnnounceMove)
//   W              camera glides to the performance spot (size ColorDefaultCaeraSize), music Secondary
//   W + T          animal "Start", colour name caption shown and spoken, confetti in the colour bursts
//   W + T + P      animal "End", confetti stopped, caption hidden, camera back, music Main
//   W + 2T + P     GameEvent_EndColorPerformance (every colour shows; presses again 0.5 s later)
//
// W is WaitStartForColorBounce, P PerformanceDuration, T CameraController::cameraMove_duration,
// read when each wait begins. All waits are game time. Every start event starts its own
// independent sequence (one raised by other code during a performance runs beside it); the
// controller neither tracks nor stops them (they end with its object, without an end event).
//
// The performing animal only ever gets "Start" and "End": it neither speaks nor laughs here; the
// voice heard is the colour's.
#include <memory>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Sequence.h"

class AnimalsEntity;
class ColorDefinition;
class ColorEntity;
class GameEvent_StartColorPerformance;

namespace Platform {
class ParticleSystem;
class SceneObject;
}  // namespace Platform

class ColorsController : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;

    // Called once by GameMode_Colors on scene start, in this order: initializes the animal;
    // gathers every ColorEntity on this object and its descendants (inactive ones too,
    // depth-first) and initializes each; gathers every particle system under confettisParent
    // (inactive ones too, depth-first), keeping those tagged "Confetti_color_change" as
    // colourable, and stops each (nothing bursts before the first performance); asks for the Main
    // mix; and only then listens for start events, so the colours are blocked before any
    // sequence begins.
    void Init();
    void OnDestroy() override;  // stops listening
    bool Initialized() const { return initialized_; }

    // Listener: starts cStartPerformance; its first step runs inside the event's delivery.
    void StartPerformance(GameEvent_StartColorPerformance& startEvent);

    // Gives every colourable system the definition's whole gradient (each particle takes its start
    // colour from a random point of it), then plays every system, tagged or not, in order.
    void InitConfetti(const ColorDefinition& colorDefinition);
    // Stops every system; the pieces in the air fall out.
    void EndConfetti();

    // Editor-set: the animal that performs for every colour.
    Platform::Ref<AnimalsEntity> animalPerformance;
    // Editor-set: game seconds from the press to the camera move, while the pressed colour bounces.
    float WaitStartForColorBounce = 0.8f;
    // Editor-set: its world position is the camera's target during a performance.
    Platform::Ref<Platform::SceneObject> cameraPerformanceDestination;
    // Editor-set: game seconds from the animal's "Start" to its "End".
    float PerformanceDuration = 3.0f;
    // Editor-set: orthographic size of the camera during a performance (spelled so).
    float ColorDefaultCaeraSize = 3.0f;
    // Editor-set: root of the scene's confetti particle systems.
    Platform::Ref<Platform::SceneObject> confettisParent;

    // Gathered by Init.
    std::vector<Platform::Ref<Platform::ParticleSystem>> confettisAll;
    std::vector<Platform::Ref<Platform::ParticleSystem>> colorableConfettis;
    std::vector<Platform::Ref<ColorEntity>> colorEntities;

    // Seconds passed with every music transition this controller asks for.
    static constexpr float soundTransitionTime = 1.0f;
    // The tag of the confetti that takes the performing colour.
    static constexpr const char* kColorableConfettiTag = "Confetti_color_change";

private:
    Platform::Sequence cStartPerformance(std::shared_ptr<GameEvent_StartColorPerformance> startEvent);

    bool initialized_ = false;
};

// Gathers the particle systems on `parent` and its descendants (inactive ones too, depth-first)
// into `all`, those whose object carries the colourable-confetti tag into `colorable`, and stops
// each at once, clearing what it shows. Shared with the presentation.
void GatherConfetti(Platform::SceneObject& parent, std::vector<Platform::Ref<Platform::ParticleSystem>>& all,
                    std::vector<Platform::Ref<Platform::ParticleSystem>>& colorable);
