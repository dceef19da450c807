#pragma once
// Software renderer: the 1:1 copies of pictures onto the window, made here instead of by SDL.
//
// SDL's software renderer blends a copy pixel by pixel, branching on every pixel's alpha, and
// copies an opaque run through a generic masking loop. The landscape's soft edges and the
// plates' outlines are most of an idle frame's cost that way. Here a copy goes four pixels at a
// time, with the same arithmetic as SDL's x86 blitter, so a picture looks the same to the bit
// whichever of the two drew it. Only plain copies come here (no tint, blended or replacing);
// anything else, and any target or texture this cannot read, is left to SDL.
#include <SDL.h>

#include <cstdint>

namespace Platform::Sdl {

// Rows of 32-bit pixels: `pitch` is in pixels.
struct PixelRows {
    const uint32_t* pixels = nullptr;
    int pitch = 0;
};
struct TargetRows {
    uint32_t* pixels = nullptr;
    int pitch = 0;
};

// dst = src over dst for w x h ARGB8888 pixels onto ARGB8888 or XRGB8888: each channel
// (src * a >> 8) + (dst * (255 - a) >> 8), the alpha channel's source part at full weight; a
// fully transparent source pixel leaves the target as it was, a fully opaque one replaces it.
void BlendRows(PixelRows src, TargetRows dst, int w, int h);
// dst = src & keep for w x h pixels (keep: 0x00FFFFFF onto XRGB8888, as SDL clears the unused
// byte; all ones onto ARGB8888).
void CopyRows(PixelRows src, TargetRows dst, int w, int h, uint32_t keep);

// Textures whose pixels the software copies can read: streaming ones on the software renderer
// (their pixels are SDL's own surface, read where they are), static ones elsewhere.
SDL_TextureAccess PixelTextureAccess(SDL_Renderer* renderer);
// An ARGB8888 texture holding the surface's pixels (converted if needed), of that access; null
// on failure (SDL's error set).
SDL_Texture* CreatePixelTexture(SDL_Renderer* renderer, SDL_Surface* surface);

// The window the software renderer draws to, while it draws to it directly (not to a texture,
// no viewport offset or scale, a 32-bit target of the ARGB colour layout).
class SoftTarget {
  public:
    explicit SoftTarget(SDL_Renderer* renderer);
    // Looks at the renderer's state for the draws that follow; false: every copy goes to SDL.
    bool Begin();
    void End() { surface_ = nullptr; }
    // Copies `from` of the texture to `to` (same size) within `clip`, blended or replacing as the
    // mode says; false, with nothing done, when the copy is SDL's to make (see above). Commands
    // SDL has queued are run first, so what was asked to be drawn before comes before.
    bool Copy(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& to, SDL_BlendMode mode,
              const SDL_Rect& clip);
    // Copies made here so far.
    uint64_t Copies() const { return copies_; }

  private:
    SDL_Renderer* renderer_;
    bool software_ = false;
    SDL_Surface* surface_ = nullptr;
    uint32_t keep_ = 0;
    uint64_t copies_ = 0;
};

}  // namespace Platform::Sdl
