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

#include "platform/AssetFiles.h"
#include "platform/AudioClip.h"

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
    virtual std::shared_ptr<const AudioClip> LoadAudioClip(const std::string& /*path*/) const { return nullptr; }
    // The picture a sprite path resolves to: .svg, then .png.
    std::optional<std::filesystem::path> ResolveSprite(const std::string& path) const {
        return Resolve(path, {".svg", ".png"});
    }
};

// Resources from a folder on disk, read through the file layer.
class FolderResourceStore : public ResourceStore {
public:
    explicit FolderResourceStore(std::filesystem::path root) : root_(std::move(root)), files_(root_) {}
    std::optional<std::string> LoadText(const std::string& path) const override;
    std::optional<std::filesystem::path> Resolve(const std::string& path,
                                                 const std::vector<std::string>& extensions) const override;
    std::shared_ptr<const AudioClip> LoadAudioClip(const std::string& path) const override;
    const std::filesystem::path& Root() const { return root_; }
    // The decoder for audio files (not owned; the backend's). Without one no clip loads.
    void SetAudioDecoder(AudioDecoder* decoder) { decoder_ = decoder; }
    void ClearAudioCache() { clips_.clear(); }

private:
    // The relative path a resource path resolves to, trying the extensions in order.
    std::optional<std::string> ResolveRelative(const std::string& path, const std::vector<std::string>& extensions) const;
    std::filesystem::path root_;
    FolderAssetFiles files_;
    AudioDecoder* decoder_ = nullptr;
    mutable std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

// Resources held in memory by path (without extension): for tests.
class MemoryResourceStore : public ResourceStore {
public:
    std::optional<std::string> LoadText(const std::string& path) const override;
    std::optional<std::filesystem::path> Resolve(const std::string&, const std::vector<std::string>&) const override {
        return std::nullopt;
    }
    std::shared_ptr<const AudioClip> LoadAudioClip(const std::string& path) const override;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;  // by path without extension
    mutable int clipLoads = 0;                                       // LoadAudioClip calls
};

}  // namespace Platform
