/*
 * Plays a scene's short opening without any input. OnCreate turns asset paths into colour
 * definitions, OnSceneStart collects the confetti systems below one root and starts the sequence,
 * and the sequence triggers the animal, waits, then colours and plays the systems. References are
 * resolved again after the wait, so a system destroyed in the meantime is skipped.
 */
#include "scenes/PresentationDirector.h"

#include "platform/anim/Animator.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/SceneObject.h"
#include "scenes/ColorsController.h"

BRINDLE_COMPONENT(PresentationDirector)

void PresentationDirector::Fields(Platform::FieldVisitor& v) {
    v("animalAnimator", animalAnimator);
    v("colorDefinitions", colorDefinitionPaths_);
    v("textAnimaror", textAnimaror);
    v("confetisParent", confetisParent);
}

void PresentationDirector::OnCreate() {
    // Definitions that code has already put in take precedence, and the paths are then not read.
    if (!colorDefinitions.empty()) return;
    for (const auto& path : colorDefinitionPaths_) colorDefinitions.push_back(ColorDefinition::Shared(path.path));
}

void PresentationDirector::OnSceneStart() {
    if (auto* parent = confetisParent.Get()) {
        GatherConfetti(*parent, confettisAll, colorableConfettis);
    } else {
        // Without a root both lists end up empty, so the routine still triggers the animal but has
        // nothing to colour or play.
        confettisAll.clear();
        colorableConfettis.clear();
    }
    StartSequence(PresentationRoutine());
}

Platform::Sequence PresentationDirector::PresentationRoutine() {
    // 1.
    if (auto* animator = animalAnimator.Get())
        animator->SetTrigger("Start");
    else
        Platform::Debug::LogError("PresentationDirector: no animalAnimator");
    co_await Platform::WaitSeconds(kBurstDelay);

    // 2. The colours in turn, starting over when the list runs out.
    if (colorDefinitions.empty()) {
        if (!colorableConfettis.empty())
            Platform::Debug::LogWarning(
                "PresentationDirector: no colour definitions are set; the colourable confetti keep their own colours");
    } else {
        for (size_t k = 0; k < colorableConfettis.size(); ++k) {
            // With 2 definitions and 5 systems, k = 0 to 4 picks 0, 1, 0, 1, 0. The branch above
            // has already excluded an empty list, so the modulo never divides by zero.
            const auto& definition = colorDefinitions[k % colorDefinitions.size()];
            if (auto* system = colorableConfettis[k].Get(); system && definition)
                system->SetStartColor(definition->colorGradient);
        }
    }
    // 3. The burst; nothing stops it.
    for (auto& system : confettisAll)
        if (auto* s = system.Get()) s->Play(false);
}
