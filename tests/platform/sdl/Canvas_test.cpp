// A window over the cap drawn through a canvas: its size follows the window's, and what Show puts
// on the window is the canvas scaled, whether shown whole or in parts.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlInput.h"

using Platform::Sdl::SdlCanvas;

namespace {

class CanvasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 3840, 2160, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    // Each canvas pixel a colour of its own.
    static void Paint(SDL_Surface& s, uint32_t seed) {
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                static_cast<uint32_t*>(s.pixels)[y * (s.pitch / 4) + x] =
                    0xFF000000u | ((static_cast<uint32_t>(x) * 2654435761u + static_cast<uint32_t>(y) * 40503u + seed) &
                                   0xFFFFFFu);
    }
    static uint32_t At(SDL_Surface& s, int x, int y) {
        return static_cast<uint32_t*>(s.pixels)[y * (s.pitch / 4) + x] & 0xFFFFFFu;
    }
    SDL_Window* window = nullptr;
};

TEST_F(CanvasTest, A4kWindowIsDrawnAt1080pAndShownDoubled) {
    SdlCanvas canvas(window);
    SDL_Surface* c = canvas.Surface();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->w, 1920);
    EXPECT_EQ(c->h, 1080);
    EXPECT_FALSE(canvas.Fit(nullptr));  // already the window's
    Paint(*c, 1);
    ASSERT_TRUE(canvas.Show(nullptr, 0));
    SDL_Surface* w = SDL_GetWindowSurface(window);
    ASSERT_NE(w, nullptr);
    for (const SDL_Point p : {SDL_Point{0, 0}, SDL_Point{3839, 2159}, SDL_Point{1001, 77}, SDL_Point{2560, 1999}})
        EXPECT_EQ(At(*w, p.x, p.y), At(*c, p.x / 2, p.y / 2)) << p.x << "," << p.y;

    // Parts changed and shown alone: the window as if the whole had been shown again.
    const SDL_Rect parts[] = {{100, 200, 37, 11}, {1900, 1070, 20, 10}, {0, 0, 1, 1}};
    std::vector<uint32_t> changed(c->w * c->h);
    Paint(*c, 99);  // the canvas changes everywhere, but only the parts are shown
    for (int y = 0; y < c->h; ++y)
        for (int x = 0; x < c->w; ++x) changed[y * c->w + x] = At(*c, x, y);
    ASSERT_TRUE(canvas.Show(parts, 3));
    for (const SDL_Rect& r : parts)
        for (int y = r.y * 2; y < (r.y + r.h) * 2; ++y)
            for (int x = r.x * 2; x < (r.x + r.w) * 2; ++x)
                ASSERT_EQ(At(*w, x, y), changed[(y / 2) * c->w + x / 2]) << x << "," << y;
}

TEST_F(CanvasTest, FollowsTheWindowsSizeInPlace) {
    SdlCanvas canvas(window);
    SDL_Surface* c = canvas.Surface();
    ASSERT_NE(c, nullptr);
    struct Case {
        int w, h, cw, ch;
    } cases[] = {{2560, 1600, 1728, 1080}, {1280, 720, 1280, 720}, {5120, 1440, 1920, 540}, {3840, 2160, 1920, 1080}};
    for (const Case& k : cases) {
        SDL_SetWindowSize(window, k.w, k.h);
        EXPECT_TRUE(canvas.Fit(nullptr)) << k.w << "x" << k.h;
        EXPECT_EQ(canvas.Surface(), c);  // the renderer keeps drawing into the same surface
        EXPECT_EQ(c->w, k.cw);
        EXPECT_EQ(c->h, k.ch);
        EXPECT_EQ(c->pitch, k.cw * 4);
        EXPECT_FALSE(canvas.Fit(nullptr));
        Paint(*c, 5);
        ASSERT_TRUE(canvas.Show(nullptr, 0));
        SDL_Surface* w = SDL_GetWindowSurface(window);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->w, k.w);
        EXPECT_EQ(At(*w, k.w - 1, k.h - 1), At(*c, k.cw - 1, k.ch - 1));
        EXPECT_EQ(At(*w, 0, 0), At(*c, 0, 0));
    }
}

// A tap lands where the child sees the thing: a mouse press at a point of the 4K window is the
// canvas pixel shown there (y up), as the scaling puts it.
TEST_F(CanvasTest, APressInTheWindowIsTheCanvasPixelShownUnderIt) {
    SdlCanvas canvas(window);
    ASSERT_NE(canvas.Surface(), nullptr);
    Platform::Sdl::SdlInput input;
    const Platform::Vector2 windowSize{3840, 2160}, drawable{1920, 1080};
    const SDL_Point presses[] = {{0, 0}, {3000, 1000}, {3839, 2159}, {1921, 7}};
    for (const SDL_Point& at : presses) {
        Platform::InputState state;
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = at.x;
        e.button.y = at.y;
        input.Handle(e, state, windowSize, drawable);
        EXPECT_FLOAT_EQ(state.pointer.position.x, at.x / 2.0f) << at.x << "," << at.y;
        EXPECT_FLOAT_EQ(state.pointer.position.y, 1080.0f - at.y / 2.0f) << at.x << "," << at.y;
        // The canvas pixel under it is the one the window shows at the press.
        EXPECT_EQ(static_cast<int>(state.pointer.position.x), at.x / 2);
        e.type = SDL_MOUSEBUTTONUP;
        input.Handle(e, state, windowSize, drawable);
    }
}

}  // namespace
