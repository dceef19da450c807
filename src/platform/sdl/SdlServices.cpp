#include "platform/sdl/SdlServices.h"

#include "platform/system/AssetFiles.h"
#include "platform/audio/AudioMixer.h"
#include "platform/host/ClipCache.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlPrefs.h"
#include "platform/sdl/SdlSystem.h"

namespace Platform::Sdl {

namespace {
constexpr int kMixRate = 48000;

std::filesystem::path ClipFolder(const AppOptions& options) {
#if defined(__EMSCRIPTEN__)
    // A page keeps no files between visits: the decoded clips would only be held twice.
    (void)options;
    return {};
#else
    return CacheFolder(options.audioCache, "audio");
#endif
}
}  // namespace

// Members are destroyed in reverse order: the services are uninstalled first, the device is
// closed (no more callbacks) before the mixer goes.
struct ServiceHost::Impl {
    explicit Impl(const AppOptions& options)
        : audioPulledByApp(options.audioPulledByApp),
          mixer(kMixRate, 2),
          device(mixer),
          decoder(kMixRate),
          keptClips(decoder, ClipFolder(options), SdlAudioDecoder::Recipe(), kMixRate),
          assets(options.assets),
          resources(options.assets),
          prefs(OpenPreferenceStore(options.prefs)),
          system(!options.headless),
          installed(Make(*this)) {}
    static Services Make(Impl& self) {
        self.resources.SetAudioDecoder(&self.keptClips);
        if (self.audioPulledByApp) self.device.Detach();
        Services s = Services::Get();
        s.assets = &self.assets;
        s.resources = &self.resources;
        s.prefs = self.prefs.get();
        s.system = &self.system;
        s.audio = &self.mixer;
        return s;
    }
    bool audioPulledByApp;
    AudioMixer mixer;
    SdlAudioDevice device;
    SdlAudioDecoder decoder;
    CachingAudioDecoder keptClips;  // the decoder, through the folder of clips decoded before
    FolderAssetFiles assets;  // the asset folder: a package's, a build tree's or the page's bundle
    FolderResourceStore resources;
    std::unique_ptr<PreferenceStore> prefs;
    SdlSystemServices system;
    ScopedServices installed;
};

ServiceHost::ServiceHost(const AppOptions& options) : impl_(std::make_unique<Impl>(options)) {}
ServiceHost::~ServiceHost() = default;

AudioMixer& ServiceHost::Mixer() { return impl_->mixer; }

}  // namespace Platform::Sdl
