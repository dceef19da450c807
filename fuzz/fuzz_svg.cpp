// SVG sprites through the sprite store: the input as an .svg file under a scratch asset root,
// loaded and rasterized at a small and a large height on SDL's software renderer. First, what the
// normalizing pass promises on any input: only values change, never what marks a tag, a value or
// a property (so the check reads the same tags), and the text at most four times as long.
#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/host/SvgCheck.h"
#include "platform/sdl/SdlTexture.h"

namespace {
struct Renderer {
    Renderer() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_Init(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        root = std::filesystem::temp_directory_path() / ("brindle-fuzz-svg-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::filesystem::path root;
};

std::string Structure(std::string_view s) {
    std::string out;
    for (char c : s)
        if (std::string_view("<>\"'=;:/{}\0", 11).find(c) != std::string_view::npos) out += c;
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Env();
    if (size <= Platform::SvgCheck::kMaxBytes) {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        const std::string normalized = Platform::SvgCheck::Normalized(text);
        if (normalized.size() > 4 * size + 16 || Structure(normalized) != Structure(text)) __builtin_trap();
    }
    static Renderer* r = new Renderer();
    {
        std::ofstream out(r->root / "sprite.svg", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Platform::Sdl::SpriteCache sprites(r->renderer, r->root);
    // Two sizes the game asks for; the cap at 4096 px is tested in the unit tests (it is slow
    // to rasterize at, and would leave few executions for the rest).
    sprites.Get("sprite", 48);
    sprites.Get("sprite.svg", 400);
    return 0;
}
