// PNG sprites: the input through the header check, and what it accepts through SDL_image's
// decoder as the sprite store decodes it (then converted to the store's pixel format).
#include <SDL.h>
#include <SDL_image.h>

#include "FuzzSupport.h"
#include "platform/host/PngCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Env();
    const std::string bytes = Fuzz::Text(data, size);
    Platform::PngCheck::PngSize stated;
    if (!Platform::PngCheck::Check(bytes, stated).empty()) return 0;
    // Accepted: the stated size is within the limit, so the decoder's allocation is bounded.
    if (stated.width <= 0 || stated.height <= 0 || stated.width > Platform::PngCheck::kMaxSide ||
        stated.height > Platform::PngCheck::kMaxSide)
        __builtin_trap();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return 0;
    SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded) return 0;
    if (decoded->w != stated.width || decoded->h != stated.height)
        __builtin_trap();  // the header decoded is the one checked
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(decoded);
    return 0;
}
