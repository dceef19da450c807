/*
 * Plays one clip on a freshly copied object and then removes that object: Init wakes it, finds its
 * source, starts the clip and hands the clip's length to cWaitAndDestroy, which ends in the
 * removal.
 */
#include "audio/AudioSourceController.h"

#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::AudioSourceController, "AudioSourceController")

namespace Brindle::Game {

void AudioSourceController::Fields(Platform::FieldVisitor& v) { v("source", source); }

void AudioSourceController::Init(std::shared_ptr<const Platform::AudioClip> clip) {
    Owner()->SetActive(true);
    source = GetComponent<Platform::AudioSource>();
    if (!source) {
        Platform::Debug::LogError("AudioSourceController: no AudioSource on '" + Owner()->name + "'");
        Platform::Runtime::Current()->Destroy(Owner());
        return;
    }
    // Read before the clip is moved away below. A null clip counts as 0 seconds, so its object
    // goes as soon as the zero wait ends.
    const float length = clip ? static_cast<float>(clip->Length()) : 0.0f;
    source->SetClip(std::move(clip));
    source->Play();
    StartSequence(cWaitAndDestroy(length));
}

// Owned by this component, so it ends with it: the object is removed only while the component
// still exists.
Platform::Sequence AudioSourceController::cWaitAndDestroy(float seconds) {
    co_await Platform::WaitSeconds(seconds);
    Platform::Runtime::Current()->Destroy(Owner());
}

}  // namespace Brindle::Game
