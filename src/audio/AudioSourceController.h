#pragma once
// A one-shot sound source: a scene object with an AudioSource and this component, copied by the
// SoundManager from a deactivated template for every sound effect it plays. It plays its clip
// once and removes its own object when the clip's length has passed in game time.
#include <memory>

#include "platform/base/AudioClip.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Sequence.h"

namespace Platform {
class AudioSource;
}

namespace Brindle::Game {

class AudioSourceController : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;

    // Activates this object (the copy comes from a deactivated template), takes the AudioSource
    // on the same object, gives it the clip and starts it, then starts cWaitAndDestroy with the
    // clip's length. Called once, by the SoundManager, right after the copy is made. Without an
    // AudioSource on the object it logs an error and removes the object at the end of the frame.
    //
    // The removal waits in game time: started while the game-time scale is 0 (a dialog is open),
    // the sound plays to its end but the object stays until the clip's length has passed in game
    // time once the game runs again.
    void Init(std::shared_ptr<const Platform::AudioClip> clip);

    // The audio source on the same object; set by Init (editor-set in the template as well).
    Platform::Ref<Platform::AudioSource> source;

private:
    Platform::Sequence cWaitAndDestroy(float seconds);
};

}  // namespace Brindle::Game
