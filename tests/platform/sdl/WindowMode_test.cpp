// Full screen: which keys toggle it and how the choice is kept between runs.
#include <gtest/gtest.h>

#include "platform/system/PreferenceStore.h"
#include "platform/sdl/SdlWindowMode.h"

namespace {

SDL_KeyboardEvent Key(SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint32 type = SDL_KEYDOWN, Uint8 repeat = 0) {
    SDL_KeyboardEvent e{};
    e.type = type;
    e.repeat = repeat;
    e.keysym.scancode = code;
    e.keysym.mod = mod;
    return e;
}

TEST(WindowMode, F11AndAltEnterToggleOtherKeysDoNot) {
    struct Case {
        SDL_KeyboardEvent key;
        bool toggles;
    } cases[] = {
        {Key(SDL_SCANCODE_F11), true},
        {Key(SDL_SCANCODE_RETURN, KMOD_LALT), true},
        {Key(SDL_SCANCODE_KP_ENTER, KMOD_RALT), true},
        {Key(SDL_SCANCODE_RETURN), false},  // plain Enter is Submit
        {Key(SDL_SCANCODE_F11, KMOD_NONE, SDL_KEYUP), false},
        {Key(SDL_SCANCODE_F11, KMOD_NONE, SDL_KEYDOWN, 1), false},  // holding F11 does not flicker
        {Key(SDL_SCANCODE_ESCAPE), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::Sdl::IsFullscreenToggle(c.key), c.toggles)
            << "scancode " << c.key.keysym.scancode << " mod " << c.key.keysym.mod << " type " << c.key.type;
}

TEST(WindowMode, TheChoiceIsStoredAndReadBack) {
    Platform::MemoryPreferenceStore prefs;
    EXPECT_FALSE(Platform::Sdl::StoredFullscreen(&prefs));
    EXPECT_FALSE(Platform::Sdl::StoredFullscreen(nullptr));
    Platform::Sdl::StoreFullscreen(&prefs, true);
    EXPECT_EQ(prefs.values["FULLSCREEN"], "1");
    EXPECT_TRUE(Platform::Sdl::StoredFullscreen(&prefs));
    Platform::Sdl::StoreFullscreen(&prefs, false);
    EXPECT_FALSE(Platform::Sdl::StoredFullscreen(&prefs));
}

}  // namespace
