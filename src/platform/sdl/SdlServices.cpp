#include "platform/sdl/SdlServices.h"

#include "platform/ResourceStore.h"
#include "platform/Services.h"

namespace Platform::Sdl {

struct ServiceHost::Impl {
    explicit Impl(const AppOptions& options) : resources(options.assets), installed(Make(*this)) {}
    static Services Make(Impl& self) {
        Services s = Services::Get();
        s.resources = &self.resources;
        return s;
    }
    FolderResourceStore resources;
    ScopedServices installed;
};

ServiceHost::ServiceHost(const AppOptions& options) : impl_(std::make_unique<Impl>(options)) {}
ServiceHost::~ServiceHost() = default;

}  // namespace Platform::Sdl
