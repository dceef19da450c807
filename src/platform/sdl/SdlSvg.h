#pragma once
// The one place an SVG's text becomes pixels: the sprite store and the art check
// (brindle_art_raster) both rasterize through here, so what the check measures is what the game
// draws.
#include <SDL.h>

#include <cstddef>

#include "platform/host/SvgCheck.h"

namespace Platform::Sdl {

// Rasterizes text that SvgCheck::Prepare made (never a file's raw text) `height` pixels high,
// lowered by SvgCheck::RasterHeight; the width follows the stated aspect. A new ARGB8888 surface
// (straight alpha), owned by the caller; null when the decoder fails (SDL_GetError says why).
SDL_Surface* RasterizeSvg(const void* text, size_t bytes, const SvgSize& size, int height);

}  // namespace Platform::Sdl
