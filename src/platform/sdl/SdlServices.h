#pragma once
// The outside world for the running game, installed into Platform::Services for the host's
// lifetime: the resource store (with the audio decoders), the preference store, the system
// services, the audio mixer and the audio device that plays it.
//
// Create it after SDL_Init and destroy it before SDL_Quit. The mixer's frame system joins the
// Runtime by itself on first use (see AudioMixer.h), so the Runtime may be created after the host.
#include <memory>

#include "platform/sdl/SdlApp.h"

namespace Platform {
class AudioMixer;
}

namespace Platform::Sdl {

class ServiceHost {
public:
    explicit ServiceHost(const AppOptions& options);
    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    AudioMixer& Mixer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Sdl
