#pragma once
// Software renderer: copies drawn the same way frame after frame, made once ready to blit.
//
// SDL's software renderer blits a picture fast only when it is copied at its own size, not
// mirrored and not tinted. A tint sends every pixel through its generic modulating blitter
// (several times slower); a size other than the raster's is stretched, through a temporary
// surface where the copy crosses the target's edge; a mirrored copy is rotated into a new surface
// first. The menu's button plates (tinted, drawn a little narrower than rasterized), their labels
// (white glyphs tinted dark) and the mirrored halves of the landscape did all of that every frame.
//
// A copy asked for in two frames in a row (same texture, source rectangle, size, mirroring and
// tint; the caller may ask for more) is drawn once, through the renderer itself, into a texture of the shown size holding the
// tinted, mirrored pixels; from the next frame on it is drawn from there 1:1. A copy that changes
// every frame (an animation) is never made. A copy unused for keepFrames frames is freed.
//
// The key names its source by texture and rectangle, so it relies on what those caches promise: a
// rectangle's pixels do not change while it is in use (atlas space is only reused after the atlas
// is emptied, which the caller reports to EndFrame), and a texture drawn in the last keepFrames
// frames has not been freed unless the caller said so (Forget).
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/sdl/fast/SdlCover.h"

namespace Platform::Sdl {

class BakedCopies {
public:
    struct Key {
        SDL_Texture* texture = nullptr;
        SDL_Rect src{};
        int w = 0, h = 0;  // the size shown, whole pixels
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Color tint{255, 255, 255, 255};
        bool operator==(const Key& o) const;
    };

    explicit BakedCopies(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~BakedCopies();
    BakedCopies(const BakedCopies&) = delete;
    BakedCopies& operator=(const BakedCopies&) = delete;

    // Whether a copy like this one costs more than a plain 1:1 blit (tinted, mirrored or resized).
    static bool Worthwhile(const Key& key);
    // The made copy of `key` (w x h, drawn untinted and unmirrored) and its strips (what of it is
    // transparent, what opaque); no texture when it is not made yet, in which case the use is
    // noted and a copy asked for in `frames` frames in a row (two at least; one for a picture with
    // a copy at another size, when `frames` is two) is made at the start of the next frame.
    struct MadeCopy {
        SDL_Texture* texture = nullptr;
        const std::vector<Strip>* strips = nullptr;
    };
    MadeCopy Find(const Key& key, uint64_t frames = 2);
    // Makes the copies asked for (switches the render target and back: call before a frame draws).
    void BeginFrame();
    // Frees what was not used for keepFrames frames; everything when the sources changed (atlas
    // emptied).
    void EndFrame(bool sourcesChanged);
    // Forgets every copy of `texture`, made or asked for: its owner is about to free it sooner
    // than keepFrames after its last use (a picture cache over its budget).
    void Forget(SDL_Texture* texture);

    // Copies made so far, and those kept now.
    int Made() const { return made_; }
    size_t Kept() const { return copies_.size(); }
    // Bytes of pixels of the copies kept now.
    size_t Bytes() const { return bytes_; }
    // No new copies beyond this many bytes of pixels in all, nor one larger than maxCopyBytes.
    // Resident memory for copies of what is also kept elsewhere: a zoom held still (a
    // performance) made copies of its zoomed layers up to this bound, twice the scene's own.
    // A copy is made in one frame, its memory fresh: one larger than a frame makes (a layer of a
    // zoom held still, wider than the screen) took a 25 ms frame, and is drawn as it comes.
    static constexpr size_t maxBytes = 12u << 20;
    static constexpr size_t maxPixelsPerFrame = 1280 * 720;
    static constexpr size_t maxCopyBytes = maxPixelsPerFrame * 4;
    // A copy is kept this many frames after its last use (a picture that breathes comes back to
    // the same sizes); it must stay below what the sources' caches keep an unused atlas picture
    // for (a texture freed sooner is announced through Forget).
    static constexpr uint64_t keepFrames = 200;
    // A copy of a picture that has been drawn from a copy of another size since (same texture,
    // rectangle, mirroring and tint: a button that breathes goes through a few sizes, one at a
    // time) is freed sooner, once unused this many frames: kept for keepFrames, each size of the
    // menu's three breathing plates held a copy, 7 MiB in all. A size that comes back is made
    // again, at the cost of the frame it is drawn as it comes.
    static constexpr uint64_t supersededFrames = 2;

private:
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Copy {
        SDL_Texture* texture = nullptr;  // null: could not be made; drawn as it comes
        std::vector<Strip> strips;
        uint64_t lastUsed = 0;
    };
    // Draws the copy into `c` (texture and strips); false when it cannot be made.
    bool Make(const Key& key, Copy& c);
    void Free(Copy& c);

    SDL_Renderer* renderer_;
    std::unordered_map<Key, Copy, KeyHash> copies_;
    struct Asked {
        uint64_t first = 0;   // the first frame of the run of frames it was asked in
        uint64_t last = 0;    // the last frame it was asked for
        bool queued = false;  // in toMake_
    };
    std::unordered_map<Key, Asked, KeyHash> asked_;
    std::vector<Key> toMake_;
    // A key of no size: what names a picture whatever size it is shown at.
    static Key Picture(Key k);
    // The pictures with copies at the last EndFrame, and the last frame each was drawn from one.
    std::unordered_map<Key, uint64_t, KeyHash> latest_;
    uint64_t frame_ = 1;
    size_t bytes_ = 0;
    int made_ = 0;
};

}  // namespace Platform::Sdl
