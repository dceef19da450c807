// brindle_art_raster IN.svg OUT.png HEIGHT
// Reads one SVG file the way the sprite store reads it (SvgCheck::Prepare, then RasterizeSvg) and
// writes the raster HEIGHT pixels high as a PNG with straight alpha, for tools/check-art to
// compare with another renderer. A refused file prints "refused: REASON" and exits 3; anything
// else that fails prints its reason to stderr and exits 1.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/host/SvgCheck.h"
#include "platform/sdl/SdlSvg.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s IN.svg OUT.png HEIGHT\n", argv[0]);
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const int height = std::atoi(argv[3]);
    if (height < 1) {
        std::fprintf(stderr, "HEIGHT must be a positive number of pixels\n");
        return 1;
    }
    const Platform::SvgCheck::Prepared prepared = Platform::SvgCheck::Prepare(text);
    if (!prepared.refused.empty()) {
        std::printf("refused: %s\n", prepared.refused.c_str());
        return 3;
    }
    SDL_Surface* argb =
        Platform::Sdl::RasterizeSvg(prepared.text.data(), prepared.text.size(), prepared.size, height);
    if (!argb) {
        std::fprintf(stderr, "%s: not decoded: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(argb);
    const bool ok = rgba && IMG_SavePNG(rgba, argv[2]) == 0;
    if (!ok) std::fprintf(stderr, "%s: not written: %s\n", argv[2], SDL_GetError());
    if (rgba) SDL_FreeSurface(rgba);
    return ok ? 0 : 1;
}
