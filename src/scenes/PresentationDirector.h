#pragma once
// A short presentation that runs by itself when its scene starts: the animal starts its
// animation, and 3.0 game seconds later confetti bursts, the colourable systems (tagged
// "Confetti_color_change") taking the colours of `colorDefinitions` in turn (the k-th colourable
// system gets definition k modulo their number, so the colours start over when the list runs
// out) while the others keep their own. It takes no input, raises no events, touches neither
// camera nor music, and never stops the confetti.
//
// With colourable confetti and no colour definitions the colourable systems keep their own
// colours: one warning says so, and the burst still goes off. A definition that did not load
// leaves its systems with their own colours too (its asset's error line names it).
//
// Scene data ("type": "PresentationDirector"):
//   "animalAnimator"    the presented animal's Animator (its "Start" is set)
//   "colorDefinitions"  colour data assets in order (["colors/red", "colors/blue", ...])
//   "textAnimaror"      the title's Animator (spelled so; nothing reads it)
//   "confetisParent"    root of the presentation's confetti (spelled so)
#include <memory>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Sequence.h"
#include "scenes/ColorDefinition.h"

namespace Platform {
class Animator;
class ParticleSystem;
class SceneObject;
}  // namespace Platform

class PresentationDirector : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;
    // Resolves the colour definitions from their asset paths.
    void OnCreate() override;
    // Gathers and stops the confetti, then starts PresentationRoutine (its first step runs at once).
    void OnSceneStart() override;

    std::vector<Platform::Ref<Platform::ParticleSystem>> confettisAll;
    std::vector<Platform::Ref<Platform::ParticleSystem>> colorableConfettis;
    Platform::Ref<Platform::Animator> animalAnimator;
    // Editor-set (code may set it before scene start); null entries are definitions that did not load.
    std::vector<std::shared_ptr<const ColorDefinition>> colorDefinitions;
    Platform::Ref<Platform::Animator> textAnimaror;
    Platform::Ref<Platform::SceneObject> confetisParent;

    // Game seconds from the animal's "Start" to the burst.
    static constexpr float kBurstDelay = 3.0f;

private:
    Platform::Sequence PresentationRoutine();

    std::vector<Platform::AssetPath> colorDefinitionPaths_;
};
