#pragma once
// The resource store: assets loaded by path relative to the asset root and without extension
// ("locales/locales", "Audio/Sound/sound_button"). A missing resource returns nothing; the caller
// writes whatever log line its own contract asks for.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/AssetFiles.h"
#include "platform/base/AudioClip.h"

namespace Platform {

class ResourceStore {
public:
    virtual ~ResourceStore() = default;
    // Text resources: tried with the extensions .tsv, .txt, .json, .csv, then as given.
    virtual std::optional<std::string> LoadText(const std::string& path) const = 0;
    // The file a path without extension resolves to, trying the given extensions in order.
    virtual std::optional<std::filesystem::path> Resolve(const std::string& path,
                                                         const std::vector<std::string>& extensions) const = 0;
    // Audio clips: tried with .wav, then .ogg; decoded as the extension says. Loaded clips are
    // cached by path, so asking again returns the same clip. Nothing (and no log line) when the
    // clip is missing; a file that exists but does not decode writes a warning.
    //
    // Spoken words have language variants: a clip asked for under "Audio/Voices/" is looked up
    // first in the folder of the current language ("Audio/Voices/es/red"), then in English's
    // ("Audio/Voices/en/red"), then under the plain path. The language is asked for at every
    // lookup, so a language chosen later takes effect for the clips loaded after it.
    std::shared_ptr<const AudioClip> LoadAudioClip(const std::string& path) const;
    // The paths LoadAudioClip tries for `path`, in order.
    static std::vector<std::string> AudioClipCandidates(const std::string& path);
    // Whether a file that LoadAudioClip(path) would load exists but was refused: its one line
    // (Debug::Refuse, with the reason) is written, so a caller that got nothing writes no
    // "not found" line of its own. It stays so until the clip loads.
    bool ClipRefused(const std::string& path) const;
    // The refusal-log key of a clip path (Debug::Refuse).
    static std::string ClipRefusalKey(const std::string& path) { return "clip:" + path; }
    // Decodes the clips these paths would load, side by side on threads of their own, into the
    // cache, so the LoadAudioClip calls that follow find them there (a scene's clips decode in
    // about the time of the longest). What cannot be decoded is left for LoadAudioClip to report.
    virtual void PreloadAudioClips(const std::vector<std::string>& /*paths*/) const {}
    // Forgets the cached clips nobody else holds (no source, no voice of the mixer): called when
    // a scene is gone, so the clips of scenes left do not stay in memory for the whole run. A
    // clip asked for again is decoded again (from the decoded-clip cache on disk, if any).
    virtual void ReleaseUnusedAudioClips() const {}

    // Clips that a host brings after the start (the browser page's later package): the asset
    // files (paths relative to the asset root, with extension) that are not there yet but will
    // come. Until ClipsArrived, a clip asked for at one of them is expected, not missing.
    static void ExpectClipFiles(std::vector<std::string> files);
    // Whether LoadAudioClip(path) found nothing because its file has not come yet.
    static bool ClipExpected(const std::string& path);
    // The expected files have come (or will not): counted, so that a source waiting for its clip
    // sees a new count and loads it (AudioSource).
    static void ClipsArrived();
    static unsigned ClipArrivals();

    // The code of the language the player hears ("en", "es", "pt-br"): set once by the module
    // that owns the language choice; without one only English and the plain path are tried.
    using LanguageProvider = std::string (*)();
    static void SetLanguageProvider(LanguageProvider provider);
    static constexpr const char* kVoicesFolder = "Audio/Voices/";
    static constexpr const char* kFallbackLanguage = "en";

    // The picture a sprite path resolves to: .svg, then .png.
    std::optional<std::filesystem::path> ResolveSprite(const std::string& path) const {
        return Resolve(path, {".svg", ".png"});
    }

protected:
    // One clip at exactly this path (no language variants).
    virtual std::shared_ptr<const AudioClip> LoadAudioClipAt(const std::string& /*path*/) const { return nullptr; }
};

// Resources from a folder on disk, read through the file layer.
class FolderResourceStore : public ResourceStore {
public:
    explicit FolderResourceStore(std::filesystem::path root) : root_(std::move(root)), files_(root_) {}
    std::optional<std::string> LoadText(const std::string& path) const override;
    std::optional<std::filesystem::path> Resolve(const std::string& path,
                                                 const std::vector<std::string>& extensions) const override;
    const std::filesystem::path& Root() const { return root_; }
    // The decoder for audio files (not owned; the backend's). Without one no clip loads.
    void SetAudioDecoder(AudioDecoder* decoder) { decoder_ = decoder; }
    void ClearAudioCache() { clips_.clear(); }
    void PreloadAudioClips(const std::vector<std::string>& paths) const override;
    void ReleaseUnusedAudioClips() const override;

  private:
    // The type a clip file's extension names; none for another extension.
    static std::optional<AudioFileType> ClipType(const std::string& relative);
    // The relative path a resource path resolves to in `files`, trying the extensions in order.
    static std::optional<std::string> ResolveRelative(const std::string& path,
                                                      const std::vector<std::string>& extensions,
                                                      const AssetFiles& files);
    // The installed file layer (Services::assets), else this store's folder.
    const AssetFiles& InstalledFiles() const;
    std::filesystem::path root_;
    FolderAssetFiles files_;
    AudioDecoder* decoder_ = nullptr;
    mutable std::map<std::string, std::shared_ptr<const AudioClip>> clips_;

protected:
    std::shared_ptr<const AudioClip> LoadAudioClipAt(const std::string& path) const override;
};

// Resources held in memory by path (without extension): for tests.
class MemoryResourceStore : public ResourceStore {
public:
    std::optional<std::string> LoadText(const std::string& path) const override;
    std::optional<std::filesystem::path> Resolve(const std::string&, const std::vector<std::string>&) const override {
        return std::nullopt;
    }
    std::map<std::string, std::string> texts;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;  // by path without extension
    mutable int clipLoads = 0;                                       // paths looked up

protected:
    std::shared_ptr<const AudioClip> LoadAudioClipAt(const std::string& path) const override;
};

}  // namespace Platform
