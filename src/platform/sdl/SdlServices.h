#pragma once
// The outside world for the running game: resource store, preference store, system services and
// the audio device, installed into Platform::Services for the host's lifetime.
#include <memory>

#include "platform/sdl/SdlApp.h"

namespace Platform::Sdl {

class ServiceHost {
public:
    explicit ServiceHost(const AppOptions& options);
    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Sdl
