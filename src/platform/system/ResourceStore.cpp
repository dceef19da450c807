/*
 * Turns resource paths into text and decoded audio clips. A path under the voices folder is first
 * spread into language candidates, and each store then looks up a candidate through
 * LoadAudioClipAt. The folder store finds the extension, reads the bytes through a file layer,
 * lets the decoder check and decode them, and caches what succeeded. Preloading fills that same
 * cache ahead of time. The language provider and the record of clips still to come are shared by
 * all stores in the process.
 */
#include "platform/system/ResourceStore.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/base/Ascii.h"
#include "platform/base/Log.h"
#include "platform/system/Services.h"
#include "platform/base/TextResource.h"

namespace Platform {

namespace {
ResourceStore::LanguageProvider languageProvider = nullptr;
std::set<std::string> expectedClipFiles;
// Compared for change rather than size: a waiting caller remembers the count it last saw.
unsigned clipArrivals = 0;
}  // namespace

void ResourceStore::ExpectClipFiles(std::vector<std::string> files) {
    // Adds to what earlier calls announced; the set drops duplicates, and entries stay until
    // ClipsArrived.
    expectedClipFiles.insert(files.begin(), files.end());
}

bool ResourceStore::ClipExpected(const std::string& path) {
    if (expectedClipFiles.empty()) return false;
    // With language "es", "Audio/Voices/red" is tested as es/red.wav, es/red.ogg and es/red, then
    // the same under en, then the plain path. The empty extension matches a path that already
    // carries its own.
    for (const std::string& candidate : AudioClipCandidates(path))
        for (const char* ext : {".wav", ".ogg", ""})
            if (expectedClipFiles.count(candidate + ext)) return true;
    return false;
}

void ResourceStore::ClipsArrived() {
    // Clears everything, whether or not a given file came, so ClipExpected is false from here on.
    expectedClipFiles.clear();
    ++clipArrivals;
}

unsigned ResourceStore::ClipArrivals() { return clipArrivals; }

void ResourceStore::SetLanguageProvider(LanguageProvider provider) { languageProvider = provider; }

std::vector<std::string> ResourceStore::AudioClipCandidates(const std::string& path) {
    const std::string_view folder = kVoicesFolder;
    // The bare folder name, with nothing after it, counts as an ordinary path, because a variant
    // needs a file name to append. The comparison is case-sensitive.
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return {path};
    const std::string name = path.substr(folder.size());
    std::vector<std::string> candidates;
    std::string language = languageProvider ? languageProvider() : std::string();
    // A code is one folder name; anything else (empty, a separator, "..") is not a language.
    const bool usable = !language.empty() && language.find_first_of("/\\") == std::string::npos &&
                        language != "." && language != "..";
    // English is skipped here since the next line adds it anyway; with "en" the list has two
    // entries, with "es" three.
    if (usable && language != kFallbackLanguage) candidates.push_back(std::string(folder) + language + "/" + name);
    candidates.push_back(std::string(folder) + kFallbackLanguage + "/" + name);
    candidates.push_back(path);
    return candidates;
}

std::shared_ptr<const AudioClip> ResourceStore::LoadAudioClip(const std::string& path) const {
    // A candidate that exists but fails to decode also yields null, so a broken "es" file falls
    // through to the English one.
    for (const std::string& candidate : AudioClipCandidates(path))
        if (auto clip = LoadAudioClipAt(candidate)) return clip;
    return nullptr;
}

bool ResourceStore::ClipRefused(const std::string& path) const {
    // Refusals are recorded under the candidate's path, not the path asked for, so the same
    // candidates must be walked as in LoadAudioClip.
    for (const std::string& candidate : AudioClipCandidates(path))
        if (Debug::Refused(ClipRefusalKey(candidate))) return true;
    return false;
}

// Resource paths come from scene data and code; they never leave the asset root (the file
// layer refuses a path that would).
std::optional<std::string> FolderResourceStore::ResolveRelative(const std::string& path,
                                                                const std::vector<std::string>& extensions,
                                                                const AssetFiles& files) {
    if (!IsSafeAssetPath(path)) return std::nullopt;
    // Extensions go before the bare path, and their order settles ties: with a.wav and a.ogg both
    // present, "a" gives a.wav when .wav is listed first.
    for (const auto& ext : extensions)
        if (files.Exists(path + ext)) return path + ext;
    if (files.Exists(path)) return path;
    return std::nullopt;
}

const AssetFiles& FolderResourceStore::InstalledFiles() const {
    // Looked up at each call, so a file layer installed or removed later takes effect at the next
    // load.
    const AssetFiles* installed = Services::Get().assets;
    return installed ? *installed : files_;
}

std::optional<std::filesystem::path> FolderResourceStore::Resolve(const std::string& path,
                                                                  const std::vector<std::string>& extensions) const {
    // Searches this store's own folder, not the installed layer, because the result is joined to
    // root_ and has to name a file there.
    auto relative = ResolveRelative(path, extensions, files_);
    if (!relative) return std::nullopt;
    return root_ / *relative;
}

std::optional<std::string> FolderResourceStore::LoadText(const std::string& path) const {
    auto relative = ResolveRelative(path, {".tsv", ".txt", ".json", ".csv"}, files_);
    if (!relative) return std::nullopt;
    std::optional<std::string> text = files_.Read(*relative);
    if (text) StripByteOrderMark(*text);
    return text;
}

std::shared_ptr<const AudioClip> FolderResourceStore::LoadAudioClipAt(const std::string& path) const {
    // The key is the candidate path without the extension added. Only successes are stored, so a
    // failed path is tried again at the next call.
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    // Through the installed file layer, else the asset folder's.
    const AssetFiles& files = InstalledFiles();
    auto relative = ResolveRelative(path, {".wav", ".ogg"}, files);
    if (!relative || !decoder_) return nullptr;
    const std::optional<AudioFileType> type = ClipType(*relative);
    if (!type) return nullptr;
    std::optional<std::string> contents = files.Read(*relative);
    // Checked first, so a refused file is never decoded and its line says why; one line for the
    // path until it loads (a file put right while the game runs loads at the next ask).
    const std::string why = contents ? decoder_->Refusal(*contents, *type) : "it could not be read";
    // An empty reason implies the contents were read, which is what makes dereferencing them valid
    // here.
    auto clip = why.empty() ? decoder_->Decode(*contents, *type, path) : nullptr;
    if (!clip) {
        Debug::Refuse(ClipRefusalKey(path), LogLevel::Warning,
                      "Audio file '" + files.Describe(*relative) + "' " +
                          (why.empty() ? std::string("could not be decoded") : "refused: " + why));
        return nullptr;
    }
    // Has to use the same key as the refusal above, or ClipRefused would go on reporting a clip
    // that now loads.
    Debug::Loaded(ClipRefusalKey(path));
    clips_[path] = clip;
    return clip;
}

// The type comes from the extension alone; a path given with another extension is not a clip.
std::optional<AudioFileType> FolderResourceStore::ClipType(const std::string& relative) {
    // Lowercased so that a path given in full as "a.WAV" is still recognised as a wave file.
    const std::string ext = AsciiLower(std::filesystem::path(relative).extension().string());
    if (ext == ".wav") return AudioFileType::Wav;
    if (ext == ".ogg") return AudioFileType::Ogg;
    return std::nullopt;
}

// Works in three steps: the caller's thread reads the files, several threads decode, and the
// caller's thread stores the results. The cache has no lock, so nothing else may use this store
// meanwhile, and the decoder must accept concurrent Decode calls.
void FolderResourceStore::PreloadAudioClips(const std::vector<std::string>& paths) const {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)paths;  // a build without threads decodes each clip where it is asked for
#else
    if (!decoder_) return;
    struct Work {
        std::string path;
        AudioFileType type;
        std::string contents;
        std::shared_ptr<const AudioClip> clip;
    };
    std::vector<Work> work;
    std::set<std::string> listed;
    const AssetFiles& files = InstalledFiles();
    // The files are read here, on the caller's thread; only the decoding runs beside it.
    for (const std::string& path : paths)
        for (const std::string& candidate : AudioClipCandidates(path)) {
            // A cached candidate needs no work, and the later ones would not be reached by
            // LoadAudioClip either.
            if (clips_.count(candidate)) break;
            auto relative = ResolveRelative(candidate, {".wav", ".ogg"}, files);
            if (!relative) continue;
            const std::optional<AudioFileType> type = ClipType(*relative);
            // A file the decoder refuses is left for LoadAudioClip to report, undecoded.
            if (type && listed.insert(candidate).second)
                if (std::optional<std::string> contents = files.Read(*relative);
                    contents && decoder_->Refusal(*contents, *type).empty())
                    work.push_back({candidate, *type, std::move(*contents), nullptr});
            // Stops at the first candidate whose file exists, even if it was refused or already
            // listed; a fallback behind a refused file is decoded on demand.
            break;
        }
    if (work.size() < 2) return;  // one clip decodes as quickly where it is asked for
    // Each increment hands one index to one thread, so no two threads write the same item. The
    // vector must not grow once decoding starts.
    std::atomic<size_t> next{0};
    auto decode = [&] {
        for (size_t i = next++; i < work.size(); i = next++)
            work[i].clip = decoder_->Decode(work[i].contents, work[i].type, work[i].path);
    };
    // The caller decodes too, hence the minus one: 5 clips on 4 cores give min(5, 4) - 1 = 3
    // helpers. An unknown core count is reported as 0, is raised to 1, and leaves no helpers.
    const size_t threads = std::min<size_t>(work.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> helpers;
    for (size_t i = 0; i < threads; ++i) helpers.emplace_back(decode);
    decode();
    // The helpers hold references to locals of this function, so they must finish before the
    // results are read or the function returns.
    for (std::thread& t : helpers) t.join();
    for (Work& w : work)
        if (w.clip) clips_[w.path] = std::move(w.clip);
#endif
}

std::shared_ptr<const AudioClip> MemoryResourceStore::LoadAudioClipAt(const std::string& path) const {
    // Counts candidates, not requests: a voice missing in "es", "en" and the plain folder adds 3.
    ++clipLoads;
    auto it = clips.find(path);
    return it == clips.end() ? nullptr : it->second;
}

std::optional<std::string> MemoryResourceStore::LoadText(const std::string& path) const {
    auto it = texts.find(path);
    if (it == texts.end()) return std::nullopt;
    // Copied so that stripping the mark leaves the stored text as it was set.
    std::string text = it->second;
    StripByteOrderMark(text);
    return text;
}

void FolderResourceStore::ReleaseUnusedAudioClips() const {
    // A use count of 1 means the cache is the sole owner. Erasing invalidates the iterator, so the
    // loop continues from the one erase returns.
    for (auto it = clips_.begin(); it != clips_.end();)
        it = it->second.use_count() == 1 ? clips_.erase(it) : std::next(it);
}

}  // namespace Platform
