#include "platform/sdl/SdlTexture.h"

#include <SDL_image.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/AssetFiles.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace Platform::Sdl {

namespace {
bool SafeRelative(const std::string& path) {
    std::filesystem::path p(path);
    if (path.empty() || p.is_absolute() || path.find('\\') != std::string::npos) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::char_traits<char>::length(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::filesystem::path assetRoot)
    : renderer_(renderer), root_(std::move(assetRoot)) {}

SpriteCache::~SpriteCache() {
    for (auto& [key, e] : textures_)
        if (!e.inAtlas) SDL_DestroyTexture(e.region.page);
}

int SpriteCache::BucketHeight(float pixelHeight) {
    float h = std::fabs(pixelHeight);
    float b = 16;
    while (b < h && b < 4096) b = std::ceil(b * 1.25f);
    return static_cast<int>(std::min(b, 4096.0f));
}

const SpriteCache::Source* SpriteCache::LoadSource(const std::string& path) {
    if (auto it = sources_.find(path); it != sources_.end()) return &it->second;
    if (failed_.count(path)) return nullptr;
    auto fail = [&](const std::string& why) -> const Source* {
        failed_.insert(path);
        Debug::LogError("Sprite '" + path + "': " + why);
        return nullptr;
    };
    if (!SafeRelative(path)) return fail("not a path inside the asset folder");
    std::vector<std::pair<std::string, Kind>> candidates;
    if (EndsWith(path, ".svg"))
        candidates.push_back({path, Kind::Svg});
    else if (EndsWith(path, ".png"))
        candidates.push_back({path, Kind::Png});
    else if (std::filesystem::path(path).has_extension())
        return fail("unsupported image type (SVG and PNG only)");
    else
        candidates = {{path + ".svg", Kind::Svg}, {path + ".png", Kind::Png}};
    // Through the installed file layer, else the asset folder's.
    const FolderAssetFiles folder(root_);
    const AssetFiles& files = Services::Get().assets ? *Services::Get().assets : static_cast<const AssetFiles&>(folder);
    for (auto& [file, kind] : candidates) {
        std::optional<std::string> bytes = files.Read(file);
        if (!bytes) continue;
        Source s{kind, std::vector<uint8_t>(bytes->begin(), bytes->end())};
        return &sources_.emplace(path, std::move(s)).first->second;
    }
    return fail("file not found under " + root_.string());
}

bool SpriteCache::Decode(const Source& src, int height, Entry& out) {
    SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
    if (!rw) return false;
    SDL_Surface* decoded = src.kind == Kind::Svg ? IMG_LoadSizedSVG_RW(rw, 0, height) : IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded) return false;
    ++rasterizations_;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!surface) return false;
    out.inAtlas = false;
    out.region = {};
    if (atlas_ && surface->w <= atlasMaxSide && surface->h <= atlasMaxSide) {
        out.region = atlas_->Add(surface);
        out.inAtlas = out.region.page != nullptr;
    }
    if (!out.inAtlas) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            out.region = {t, {0, 0, surface->w, surface->h}};
        }
    }
    SDL_FreeSurface(surface);
    return out.region.page != nullptr;
}

TextAtlas::Region SpriteCache::Get(const std::string& path, float pixelHeight) {
    const Source* src = LoadSource(path);
    if (!src) return {};
    int bucket = src->kind == Kind::Svg ? BucketHeight(pixelHeight) : 0;
    std::string key = path;
    key += '#';
    key += std::to_string(bucket);
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.region;
    }
    Entry e{};
    if (!Decode(*src, bucket, e)) {
        failed_.insert(path);
        sources_.erase(path);
        Debug::LogError("Sprite '" + path + "' could not be decoded: " + SDL_GetError());
        return {};
    }
    e.lastUsed = frame_;
    return textures_.emplace(std::move(key), e).first->second.region;
}

void SpriteCache::EndFrame(bool atlasCleared) {
    ++frame_;
    for (auto it = textures_.begin(); it != textures_.end();) {
        bool drop = (it->second.inAtlas && atlasCleared) || frame_ - it->second.lastUsed > keepFrames;
        if (drop) {
            if (!it->second.inAtlas) SDL_DestroyTexture(it->second.region.page);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Platform::Sdl
