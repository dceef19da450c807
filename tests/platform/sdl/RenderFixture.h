#pragma once
// SDL on its dummy video driver with the software renderer, the SDL graphics device installed,
// and a scene fixture: for pixel probes of what the backend draws.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <optional>

#include "platform/render/Graphics.h"
#include "platform/sdl/SdlRender.h"
#include "support/SceneFixture.h"

namespace TestSupport {

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG);
        window = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        drawing = std::make_unique<Platform::Sdl::SdlRenderer>(renderer, f.runtime);
        device = std::make_unique<Platform::ScopedGraphicsDevice>(drawing.get());
        previousScreen = Platform::Display::ScreenSize();
    }
    void TearDown() override {
        Platform::Display::SetScreenSize(previousScreen);
        f.runtime.UnloadAll();
        device.reset();
        drawing.reset();
        if (screen) SDL_DestroyTexture(screen);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        IMG_Quit();
        SDL_Quit();
    }

    // A whole frame (bars, cameras, UI) drawn as the app draws it into a w x h screen, read back.
    Platform::Image DrawScreen(int w, int h) {
        if (screen) SDL_DestroyTexture(screen);
        screen = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(renderer, screen);
        drawing->DrawFrame(w, h);
        std::optional<Platform::Image> image = drawing->ReadCurrentTarget(w, h);
        SDL_SetRenderTarget(renderer, nullptr);
        EXPECT_TRUE(image.has_value());
        return image ? *image : Platform::Image();
    }

    // The same frame drawn to the window itself (w x h), read back.
    Platform::Image DrawWindow(int w, int h) {
        SDL_SetWindowSize(window, w, h);
        SDL_SetRenderTarget(renderer, nullptr);
        drawing->DrawFrame(w, h);
        std::optional<Platform::Image> image = drawing->ReadCurrentTarget(w, h);
        EXPECT_TRUE(image.has_value());
        return image ? *image : Platform::Image();
    }

    // Pixel at (x, y) with y from the bottom, as the engine's screen coordinates run.
    static uint32_t RGBAt(const Platform::Image& image, int x, int yUp) {
        return image.GetPixelARGB(x, image.Height() - 1 - yUp) & 0xFFFFFF;
    }

    SceneFixture f;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* screen = nullptr;
    std::unique_ptr<Platform::Sdl::SdlRenderer> drawing;
    std::unique_ptr<Platform::ScopedGraphicsDevice> device;
    Platform::Vector2 previousScreen;
};

// Channels within `tolerance` of each other.
inline ::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance = 6) {
    for (int shift : {16, 8, 0}) {
        int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "#%06X is not near #%06X", actual & 0xFFFFFF, expected & 0xFFFFFF);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace TestSupport
