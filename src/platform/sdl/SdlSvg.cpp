/*
 * Turns prepared SVG text into an ARGB8888 surface by decoding it at a capped height and
 * converting the result.
 */
#include "platform/sdl/SdlSvg.h"

#include <SDL_image.h>

namespace Platform::Sdl {

SDL_Surface* RasterizeSvg(const void* text, size_t bytes, const SvgSize& size, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(text, static_cast<int>(bytes));
    if (!rw) return nullptr;
    SDL_Surface* decoded = IMG_LoadSizedSVG_RW(rw, 0, SvgCheck::RasterHeight(size, height));
    // The 0 passed above leaves the stream open for this close.
    SDL_RWclose(rw);
    if (!decoded) return nullptr;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    return out;
}

}  // namespace Platform::Sdl
