// Full screen: which keys toggle it, how the choice is kept between runs, and a switch that the
// window system does not carry out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Log.h"

#include "platform/system/PreferenceStore.h"
#include "platform/sdl/SdlWindowMode.h"

namespace {

// The event starts zeroed, and the defaults describe a fresh press without modifiers. A case
// therefore spells out just what differs from that.
SDL_KeyboardEvent Key(SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint32 type = SDL_KEYDOWN, Uint8 repeat = 0) {
    SDL_KeyboardEvent e{};
    e.type = type;
    e.repeat = repeat;
    e.keysym.scancode = code;
    e.keysym.mod = mod;
    return e;
}

TEST(WindowMode, F11AndAltEnterToggleOtherKeysDoNot) {
    // Alt works from either side and with both Enter keys. A release or an automatic repeat must
    // not toggle, or one press would switch the mode more than once.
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

SDL_KeyboardEvent KeyQ(SDL_Keycode sym, Uint16 mod, Uint32 type = SDL_KEYDOWN, Uint8 repeat = 0) {
    SDL_KeyboardEvent e = Key(SDL_GetScancodeFromKey(sym), mod, type, repeat);
    e.keysym.sym = sym;
    return e;
}

TEST(WindowMode, CtrlQQuitsOtherKeysDoNot) {
    struct Case {
        SDL_KeyboardEvent key;
        bool quits;
    } cases[] = {
        {KeyQ(SDLK_q, KMOD_LCTRL), true},
        {KeyQ(SDLK_q, KMOD_RCTRL), true},
        {KeyQ(SDLK_q, KMOD_LCTRL | KMOD_LSHIFT | KMOD_CAPS), true},
        {KeyQ(SDLK_q, KMOD_NONE), false},  // a letter typed in a field
        {KeyQ(SDLK_q, KMOD_LSHIFT), false},
        {KeyQ(SDLK_q, KMOD_LCTRL | KMOD_RALT), false},  // AltGr
        {KeyQ(SDLK_q, KMOD_LCTRL, SDL_KEYUP), false},
        {KeyQ(SDLK_q, KMOD_LCTRL, SDL_KEYDOWN, 1), false},
        {KeyQ(SDLK_a, KMOD_LCTRL), false},
        {KeyQ(SDLK_w, KMOD_LCTRL), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::Sdl::IsQuitKey(c.key), c.quits)
            << "key " << c.key.keysym.sym << " mod " << c.key.keysym.mod << " type " << c.key.type << " repeat "
            << int(c.key.repeat);
}

TEST(WindowMode, TheChoiceIsStoredAndReadBack) {
    Platform::MemoryPreferenceStore prefs;
    EXPECT_FALSE(Platform::Sdl::StoredFullscreen(&prefs));
    // Having no store at all is allowed and reads as windowed.
    EXPECT_FALSE(Platform::Sdl::StoredFullscreen(nullptr));
    Platform::Sdl::StoreFullscreen(&prefs, true);
    // The raw text is checked because a later run reads it back; another format would lose the
    // choice players have already saved.
    EXPECT_EQ(prefs.values["FULLSCREEN"], "1");
    EXPECT_TRUE(Platform::Sdl::StoredFullscreen(&prefs));
    // Storing false has to replace the earlier value.
    Platform::Sdl::StoreFullscreen(&prefs, false);
    EXPECT_FALSE(Platform::Sdl::StoredFullscreen(&prefs));
}

// A window system where full screen is granted by SDL; whether the window really grows depends
// on whether a window manager answers. Like SDL over X, it takes the window to fill the display
// from the request on, and keeps that size when the request is taken back.
struct FakeWindowSystem : Platform::Sdl::WindowSystem {
    bool windowManager = true;
    bool refuses = false;
    bool fullscreen = false;
    SDL_Point sdlSize{800, 600}, screenSize{800, 600}, windowed{800, 600};
    const SDL_Point display{1280, 720};
    std::vector<bool> requests;

    bool Request(bool on) override {
        requests.push_back(on);
        if (refuses) return false;
        fullscreen = on;
        sdlSize = on ? display : sdlSize;
        if (windowManager) screenSize = sdlSize = on ? display : windowed;
        return true;
    }
    std::string Error() override { return "refused"; }
    SDL_Point Size() override { return sdlSize; }
    SDL_Point ScreenSize() override { return screenSize; }
    SDL_Point DisplaySize() override { return display; }
    void Resize(SDL_Point size) override { sdlSize = screenSize = windowed = size; }
};

bool Same(SDL_Point a, SDL_Point b) { return a.x == b.x && a.y == b.y; }

TEST(WindowMode, FullScreenThatTheWindowSystemDoesNotCarryOutIsTakenBack) {
    struct Case {
        const char* name;
        bool windowManager, refuses;
        bool result;  // SwitchFullscreen(true)
        std::vector<bool> requests;
        SDL_Point size;  // SDL's size afterwards, which the game draws for
        int warnings;
    } cases[] = {
        {"window manager", true, false, true, {true}, {1280, 720}, 0},
        {"no window manager", false, false, false, {true, false}, {800, 600}, 1},
        {"refused", true, true, false, {true}, {800, 600}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowSystem ws;
        ws.windowManager = c.windowManager;
        ws.refuses = c.refuses;
        Platform::LogCapture log;
        EXPECT_EQ(Platform::Sdl::SwitchFullscreen(ws, true), c.result);
        EXPECT_EQ(ws.requests, c.requests);
        EXPECT_EQ(ws.fullscreen, c.result) << "the flag is on only when the switch took";
        EXPECT_TRUE(Same(ws.Size(), c.size)) << ws.Size().x << "x" << ws.Size().y;
        EXPECT_TRUE(Same(ws.Size(), ws.ScreenSize())) << "SDL's size is the size on the screen";
        EXPECT_EQ(log.Count(Platform::LogLevel::Warning), static_cast<size_t>(c.warnings));
    }
}

// A window left at the display's size by SDL, though the screen never changed (as after a switch
// without a window manager), is given back its size on the screen when full screen is left.
TEST(WindowMode, LeavingFullScreenFollowsTheSizeOnTheScreen) {
    FakeWindowSystem ws;
    ws.windowManager = false;
    ws.fullscreen = true;
    ws.sdlSize = ws.display;
    EXPECT_TRUE(Platform::Sdl::SwitchFullscreen(ws, false));
    EXPECT_FALSE(ws.fullscreen);
    EXPECT_TRUE(Same(ws.Size(), SDL_Point{800, 600})) << ws.Size().x << "x" << ws.Size().y;
}

}  // namespace
