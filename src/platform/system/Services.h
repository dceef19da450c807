#pragma once
// The outside world as the engine sees it. The app installs the SDL implementations at start-up;
// tests install fakes. Pointers are not owned and may be null where a service is not needed.
namespace Platform {

class PreferenceStore;
class ResourceStore;
class SystemServices;
class AudioMixer;
class AssetFiles;
class JavaBridge;

struct Services {
    PreferenceStore* prefs = nullptr;
    ResourceStore* resources = nullptr;
    SystemServices* system = nullptr;
    AudioMixer* audio = nullptr;  // the mix the audio device plays
    AssetFiles* assets = nullptr;  // the game's files (null: the runtime's asset root on disk)
    JavaBridge* java = nullptr;   // the Java runtime, where there is one (see JavaBridge.h)

    static Services& Get();
};

// Installs the given services for its lifetime and restores the previous ones after (tests).
class ScopedServices {
public:
    explicit ScopedServices(const Services& s) : previous_(Services::Get()) { Services::Get() = s; }
    ~ScopedServices() { Services::Get() = previous_; }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services previous_;
};

}  // namespace Platform
