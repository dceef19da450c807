/*
 * Turns resource paths given without extension into text, files and decoded audio clips, served
 * from a folder or from in-memory maps. A clip request is first expanded by AudioClipCandidates
 * into an ordered list, and LoadAudioClip passes each entry to the store's LoadAudioClipAt until
 * one yields a clip. In the folder store, text and uncached clips go through ResolveRelative, and
 * clips also need a decoder set beforehand.
 */
#include "platform/ResourceStore.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace Platform {

namespace {
// Shared by all stores and asked again on each voice lookup, so a language change takes effect at
// the next request.
ResourceStore::LanguageProvider languageProvider = nullptr;
}  // namespace

void ResourceStore::SetLanguageProvider(LanguageProvider provider) { languageProvider = provider; }

// Order is priority: for "hello" in the voices folder and language "de", it gives "de/hello", the
// fallback language's "hello", then the path as given.
std::vector<std::string> ResourceStore::AudioClipCandidates(const std::string& path) {
    const std::string_view folder = kVoicesFolder;
    // The folder path alone holds no clip name, so it is passed through unchanged too.
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return {path};
    const std::string name = path.substr(folder.size());
    std::vector<std::string> candidates;
    std::string language = languageProvider ? languageProvider() : std::string();
    // A code is one folder name; anything else (empty, a separator, "..") is not a language.
    const bool usable = !language.empty() && language.find_first_of("/\\") == std::string::npos &&
                        language != "." && language != "..";
    // Skipped for the fallback language, which would otherwise be probed twice.
    if (usable && language != kFallbackLanguage) candidates.push_back(std::string(folder) + language + "/" + name);
    candidates.push_back(std::string(folder) + kFallbackLanguage + "/" + name);
    candidates.push_back(path);
    return candidates;
}

std::shared_ptr<const AudioClip> ResourceStore::LoadAudioClip(const std::string& path) const {
    for (const std::string& candidate : AudioClipCandidates(path))
        if (auto clip = LoadAudioClipAt(candidate)) return clip;
    return nullptr;
}

// Resource paths come from scene data and code; they never leave the asset root (the file
// layer refuses a path that would).
std::optional<std::string> FolderResourceStore::ResolveRelative(const std::string& path,
                                                                const std::vector<std::string>& extensions) const {
    if (!IsSafeAssetPath(path)) return std::nullopt;
    // An extension wins over the bare name: with both "a.txt" and "a" present, "a" resolves to
    // "a.txt".
    for (const auto& ext : extensions)
        if (files_.Exists(path + ext)) return path + ext;
    if (files_.Exists(path)) return path;
    return std::nullopt;
}

std::optional<std::filesystem::path> FolderResourceStore::Resolve(const std::string& path,
                                                                  const std::vector<std::string>& extensions) const {
    auto relative = ResolveRelative(path, extensions);
    if (!relative) return std::nullopt;
    return root_ / *relative;
}

std::optional<std::string> FolderResourceStore::LoadText(const std::string& path) const {
    auto relative = ResolveRelative(path, {".tsv", ".txt", ".json", ".csv"});
    if (!relative) return std::nullopt;
    return files_.Read(*relative);
}

std::shared_ptr<const AudioClip> FolderResourceStore::LoadAudioClipAt(const std::string& path) const {
    // The key is the candidate path, language folder included, so each language has its own entry.
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    auto file = Resolve(path, {".wav", ".ogg"});
    if (!file || !decoder_) return nullptr;
    // The type comes from the extension alone; a path given with another extension is not a clip.
    std::string ext = file->extension().string();
    // The cast to unsigned char matters because tolower is undefined for negative char values.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    AudioFileType type;
    if (ext == ".wav") {
        type = AudioFileType::Wav;
    } else if (ext == ".ogg") {
        type = AudioFileType::Ogg;
    } else {
        return nullptr;
    }
    auto clip = decoder_->Decode(file->string(), type, path);
    if (!clip) {
        Debug::LogWarning("Audio file '" + file->string() + "' could not be decoded");
        return nullptr;
    }
    // Only successes are stored; a missing or undecodable file is tried again next time.
    clips_[path] = clip;
    return clip;
}

std::shared_ptr<const AudioClip> MemoryResourceStore::LoadAudioClipAt(const std::string& path) const {
    // Counts candidates tried: a voice clip found at the third path adds 3.
    ++clipLoads;
    auto it = clips.find(path);
    return it == clips.end() ? nullptr : it->second;
}

std::optional<std::string> MemoryResourceStore::LoadText(const std::string& path) const {
    auto it = texts.find(path);
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

}  // namespace Platform
