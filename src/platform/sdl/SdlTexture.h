#pragma once
// Sprite textures: SVG and PNG files under the asset root, decoded with typed loads only (the
// file's extension picks the decoder; content is never sniffed). SVGs are rasterized at the
// height they are shown at, rounded up to a bucket of a geometric series (ratio 1.25) so that a
// zoom re-rasterizes only when it crosses a bucket; PNGs are decoded once at their own size.
// Images up to 512 px go into the shared atlas (SdlText.h), so sprites, texts and flat quads
// batch together; larger ones get a texture of their own. Entries unused for a while are freed
// at the end of a frame (atlas space is reclaimed when the atlas is cleared). An SVG is checked
// before its first decode (SvgCheck.h) and refused with one error line when it would not decode
// safely; its raster is capped on both axes.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/SvgCheck.h"
#include "platform/sdl/SdlText.h"

namespace Platform::Sdl {

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, std::filesystem::path assetRoot);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // Where `path` drawn about `pixelHeight` pixels high lies: a texture and a rectangle in it;
    // no texture when the file is missing or cannot be decoded (logged once per path).
    TextAtlas::Region Get(const std::string& path, float pixelHeight);
    // Images small enough go into this atlas (not owned; null: textures of their own).
    void SetAtlas(TextAtlas* atlas) { atlas_ = atlas; }
    // Frees what was not used for `keepFrames` frames; atlasCleared: the atlas was emptied.
    void EndFrame(bool atlasCleared);
    static constexpr int atlasMaxSide = 512;

    // The bucketed rasterization height for a shown height.
    static int BucketHeight(float pixelHeight);
    int Rasterizations() const { return rasterizations_; }
    size_t TextureCount() const { return textures_.size(); }

    static constexpr uint64_t keepFrames = 240;

private:
    enum class Kind { Svg, Png };
    struct Source {
        Kind kind;
        std::vector<uint8_t> bytes;
        SvgSize svgSize;  // SVG: the size its <svg> element states (checked before decoding)
    };
    struct Entry {
        TextAtlas::Region region;
        bool inAtlas;
        uint64_t lastUsed;
    };
    const Source* LoadSource(const std::string& path);
    bool Decode(const Source& src, int height, Entry& out);

    SDL_Renderer* renderer_;
    TextAtlas* atlas_ = nullptr;
    std::filesystem::path root_;
    std::unordered_map<std::string, Source> sources_;
    std::unordered_set<std::string> failed_;
    std::unordered_map<std::string, Entry> textures_;  // key: path + '#' + bucket height
    uint64_t frame_ = 0;
    int rasterizations_ = 0;
};

}  // namespace Platform::Sdl
