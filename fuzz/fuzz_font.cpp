// Font files: the input opened as the font chain opens a font from bytes, then asked for the
// glyphs of the game's scripts and a line of text rendered at two sizes.
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

#include "FuzzSupport.h"
#include "platform/sdl/SdlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Env();
    static const bool started = TTF_Init() == 0;
    if (!started) return 0;
    auto bytes = std::make_shared<const std::string>(Fuzz::Text(data, size));
    Platform::Sdl::FontChain chain({Platform::Sdl::FontFile{"fuzzed", {}, bytes}});
    for (size_t i = 0; i < chain.Size(); ++i) {
        for (char32_t cp : {U'A', U'\u00E9', U'\u4E09', U'\u3042', U'\u0416', U'\u1EA1'}) chain.FontFor(cp);
        for (int px : {12, 48}) {
            TTF_Font* font = chain.At(i, px);
            int w = 0, h = 0;
            TTF_SizeUTF8(font, "Cow! \xE7\x89\x9B \xD0\x9A\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB0", &w, &h);
            if (w > 4096 || h > 4096) continue;  // the text renderer never asks for such a line
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, "Cow! 42", SDL_Color{255, 255, 255, 255});
            SDL_FreeSurface(s);
        }
    }
    return 0;
}
