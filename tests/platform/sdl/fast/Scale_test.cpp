// The canvas's size under the cap, and the nearest-pixel scaling done in parts against the whole.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/sdl/fast/SdlScale.h"

using namespace Platform::Sdl;

namespace {

// Checks the size cap and the nearest-pixel scaling on small in-memory pictures, comparing exact
// pixel values. Each picture's surface draws on the vector beside it, so a test can write source
// pixels through At, scale surface to surface, and compare whole vectors at the end. That holds
// only while the vector keeps its size, since the surface points into its storage, and while rows
// have no padding (the pitch is w * 4).
struct Pixels {
    std::vector<uint32_t> data;
    SDL_Surface* surface = nullptr;
    Pixels(int w, int h) : data(static_cast<size_t>(w) * h, 0) {
        surface = SDL_CreateRGBSurfaceWithFormatFrom(data.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    }
    // Frees the surface header only; the pixels belong to the vector, which is destroyed after
    // this body has run.
    ~Pixels() { SDL_FreeSurface(surface); }
    uint32_t& At(int x, int y) { return data[static_cast<size_t>(y) * surface->w + x]; }
};

// The smaller of the two ratios to the cap decides: 2560x1600 gives 0.75 and 0.675, so 1728x1080.
// An empty size still comes back as 1x1.
TEST(CanvasSize, KeepsTheAspectUnderTheCap) {
    struct Case {
        int w, h;
        SDL_Point want;
    } cases[] = {
        {3840, 2160, {1920, 1080}},  // 4K: exactly half
        {1920, 1080, {1920, 1080}},  // at the cap: itself
        {1280, 720, {1280, 720}},
        {2560, 1600, {1728, 1080}},  // 16:10, the height meets the cap first
        {5120, 1440, {1920, 540}},   // 32:9, the width does
        {1000, 3000, {360, 1080}},   // portrait
        {0, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        const SDL_Point got = CappedSize(c.w, c.h, 1920, 1080);
        EXPECT_EQ(got.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(got.y, c.want.y) << c.w << "x" << c.h;
    }
}

TEST(ScaleNearest, DoublesEachPixelAtTwice) {
    Pixels from(5, 3), to(10, 6);
    // With x below 16, y * 16 + x differs for every pixel, so a wrong row or column shows up as a
    // wrong value.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) from.At(x, y) = 0xFF000000u | static_cast<uint32_t>(y * 16 + x);
    ASSERT_TRUE(ScaleNearest(*from.surface, *to.surface, {0, 0, 10, 6}));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(to.At(x, y), from.At(x / 2, y / 2)) << x << "," << y;
}

// A changed rectangle of the source scaled only where ScaledRect says gives the pixels of the
// whole source scaled again, at ratios whole and not.
TEST(ScaleNearest, APartScaledAloneIsTheWholeScaling) {
    // The fixed seed makes a failing round repeat.
    std::mt19937 random(7);
    struct Ratio {
        int fw, fh, tw, th;
    } ratios[] = {{40, 24, 80, 48}, {40, 24, 53, 31}, {30, 20, 30, 20}, {48, 27, 101, 59}};
    for (const Ratio& r : ratios) {
        Pixels from(r.fw, r.fh), parts(r.tw, r.th), whole(r.tw, r.th);
        for (uint32_t& p : from.data) p = random();
        // The one full scaling parts gets; later rounds only patch it, so a pixel ScaledRect
        // misses keeps its old value and differs from whole.
        ASSERT_TRUE(ScaleNearest(*from.surface, *parts.surface, {0, 0, r.tw, r.th}));
        for (int round = 0; round < 20; ++round) {
            const int x = static_cast<int>(random() % r.fw), y = static_cast<int>(random() % r.fh);
            // x is at most fw - 1, so the divisor is at least 1 and the rectangle stays inside the
            // source.
            const SDL_Rect changed{x, y, 1 + static_cast<int>(random() % (r.fw - x)),
                                   1 + static_cast<int>(random() % (r.fh - y))};
            for (int yy = changed.y; yy < changed.y + changed.h; ++yy)
                for (int xx = changed.x; xx < changed.x + changed.w; ++xx) from.At(xx, yy) = random();
            const SDL_Rect shown = ScaledRect(changed, r.fw, r.fh, r.tw, r.th);
            ASSERT_TRUE(ScaleNearest(*from.surface, *parts.surface, shown));
            ASSERT_TRUE(ScaleNearest(*from.surface, *whole.surface, {0, 0, r.tw, r.th}));
            ASSERT_EQ(parts.data, whole.data) << r.fw << "x" << r.fh << " to " << r.tw << "x" << r.th
                                              << ", round " << round;
        }
    }
}

TEST(ScaleNearest, RefusesOtherPixelSizes) {
    Pixels from(4, 4);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 16, SDL_PIXELFORMAT_RGB565);
    ASSERT_NE(to, nullptr);
    EXPECT_FALSE(ScaleNearest(*from.surface, *to, {0, 0, 8, 8}));
    SDL_FreeSurface(to);
}

}  // namespace
