// The software renderer's copies onto the window: the backend's blitter and rasterizer against
// SDL's own, on the same pixels in the same run (a landscape-like picture: runs of clear, opaque
// and soft pixels).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Ratios.h"
#include "platform/sdl/fast/SdlBlit.h"

namespace {

using Platform::Sdl::BlendRows;
using Platform::Sdl::PixelRows;
using Platform::Sdl::Stretcher;
using Platform::Sdl::TargetRows;

// Times pairs of benchmarks that do one job twice, through SDL and through the backend, each on
// its own freshly made copy of the same picture. Pictures holds the pixels for the straight and
// stretched copies, and TurnedQuad uploads its source as a texture for the triangle case. Setup
// stays outside the timed loops. The ratios at the end join each pair by its registered name, so
// renaming a function means changing the string too; their goal of 0 means they are printed
// without being able to fail the run.
constexpr int kW = 640, kH = 360;

// The surfaces borrow the vectors' memory instead of copying it, so the vectors must not be
// resized, and the struct must not be copied, while the surfaces exist.
struct Pictures {
    Pictures() : source(static_cast<size_t>(kW) * kH), target(static_cast<size_t>(kW) * kH, 0xFF336699u) {
        // The fixed seed gives each Pictures the same pixels, so both sides of a ratio blend the
        // same mix.
        std::mt19937 random(3);
        for (size_t i = 0; i < source.size();) {
            const int kind = static_cast<int>(random() % 4);  // clear, opaque (twice as likely), soft
            // A run is 8 to 63 pixels long (8 + 0..55) and may carry on into the next row. The
            // inner loop advances i and also stops at the end of the buffer, which is why the
            // outer loop has no step of its own.
            for (size_t run = 8 + random() % 56; run > 0 && i < source.size(); --run, ++i) {
                const uint32_t alpha = kind == 0  ? 0u
                                       : kind < 3 ? 255u
                                                  : static_cast<uint32_t>(random() % 256);
                // Soft runs draw a new alpha for each pixel, and clear pixels still carry a random
                // colour under alpha 0.
                source[i] = (alpha << 24) | (random() & 0xFFFFFF);
            }
        }
        // SDL takes the pitch in bytes, 640 * 4 = 2560, while the backend's rows below are given
        // their width in pixels.
        src = SDL_CreateRGBSurfaceWithFormatFrom(source.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_ARGB8888);
        dst = SDL_CreateRGBSurfaceWithFormatFrom(target.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_RGB888);
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    }
    ~Pictures() {
        // Frees only the surface structs; the pixels belong to the vectors, which are destroyed
        // after this body has run.
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
    std::vector<uint32_t> source, target;
    SDL_Surface* src = nullptr;
    SDL_Surface* dst = nullptr;
};

void BM_Blend_Sdl(benchmark::State& state) {
    Pictures p;
    // The target is not restored between iterations, so each pass blends over the result of the
    // last one. BM_Blend_Own does the same, which keeps the two comparable.
    for (auto _ : state) {
        SDL_BlitSurface(p.src, nullptr, p.dst, nullptr);
        benchmark::DoNotOptimize(p.target.data());
    }
}
void BM_Blend_Own(benchmark::State& state) {
    Pictures p;
    for (auto _ : state) {
        BlendRows({p.source.data(), kW}, {p.target.data(), kW}, kW, kH);
        benchmark::DoNotOptimize(p.target.data());
    }
}

// A blended copy 3.5% larger, as the software renderer makes it: SDL stretches into a surface of
// its own, made and freed each time, then blends that; the backend stretches row by row into the
// blend.
constexpr int kStretchedW = kW * 1035 / 1000, kStretchedH = kH * 1035 / 1000;
// The stretched size is cut to whole pixels: 640 * 1035 / 1000 = 662 and 360 * 1035 / 1000 = 372,
// the figures in the ratio's label.
void BM_StretchBlend_Sdl(benchmark::State& state) {
    Pictures p;
    std::vector<uint32_t> target(static_cast<size_t>(kStretchedW) * kStretchedH, 0xFF336699u);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(target.data(), kStretchedW, kStretchedH, 32,
                                                          kStretchedW * 4, SDL_PIXELFORMAT_RGB888);
    const SDL_Rect from{0, 0, kW, kH};
    for (auto _ : state) {
        SDL_Surface* tmp =
            SDL_CreateRGBSurfaceWithFormat(0, kStretchedW, kStretchedH, 32, SDL_PIXELFORMAT_ARGB8888);
        // SDL's linear stretch needs both surfaces in one format and writes without blending,
        // hence the ARGB8888 temporary and the separate blend after it.
        SDL_SoftStretchLinear(p.src, &from, tmp, nullptr);
        SDL_SetSurfaceBlendMode(tmp, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(tmp, nullptr, dst, nullptr);
        SDL_FreeSurface(tmp);
        benchmark::DoNotOptimize(target.data());
    }
    SDL_FreeSurface(dst);
}
void BM_StretchBlend_Own(benchmark::State& state) {
    Pictures p;
    std::vector<uint32_t> target(static_cast<size_t>(kStretchedW) * kStretchedH, 0xFF336699u);
    // Made once outside the loop, so its construction is not timed.
    Stretcher stretcher;
    const SDL_Rect part{0, 0, kStretchedW, kStretchedH};
    for (auto _ : state) {
        // The callback receives one stretched row at a time and blends it as a picture of height 1
        // onto row y of the target, which starts y * 662 pixels in.
        stretcher.Run({p.source.data(), kW}, kW, kH, kStretchedW, kStretchedH, part,
                      [&](const uint32_t* row, int y) {
                          BlendRows({row, kStretchedW},
                                    {target.data() + static_cast<size_t>(y) * kStretchedW, kStretchedW},
                                    kStretchedW, 1);
                      });
        benchmark::DoNotOptimize(target.data());
    }
}

// A picture turned 7 degrees (an animal swaying), drawn onto a 640x360 window by the software
// renderer: SDL's triangle rasterizer against the backend's.
struct TurnedQuad {
    TurnedQuad() {
        // The hint has to come before the video subsystem starts, because that is when SDL picks
        // its driver.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
        SDL_UpdateTexture(texture, nullptr, pictures.source.data(), kW * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        const float a = 7.0f * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
        const float dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
        const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            // The half sizes are 640 * 0.35 = 224 and 360 * 0.35 = 126, so the quad is 448x252.
            // Turned about the window's centre, corner (-224, -126) lands near (113.0, 27.6), and
            // the whole quad stays inside the window.
            const float x = dx[i] * kW * 0.35f, y = dy[i] * kH * 0.35f;
            quad[i] = {{kW / 2.0f + x * c - y * s, kH / 2.0f + x * s + y * c}, {255, 255, 255, 255}, uv[i]};
        }
    }
    ~TurnedQuad() {
        // The texture belongs to the renderer and the renderer draws to the window, so they go in
        // this order.
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Pictures pictures;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Vertex quad[4];
};
void BM_TurnedQuad_Sdl(benchmark::State& state) {
    TurnedQuad q;
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    for (auto _ : state) {
        SDL_RenderGeometry(q.renderer, q.texture, q.quad, 4, indices, 6);
        // SDL_RenderGeometry only queues the triangles; without the flush the loop would leave out
        // the rasterizing it is meant to time.
        SDL_RenderFlush(q.renderer);
    }
}
void BM_TurnedQuad_Own(benchmark::State& state) {
    TurnedQuad q;
    Platform::Sdl::SoftTarget soft(q.renderer);
    const SDL_Rect clip{0, 0, kW, kH};
    for (auto _ : state) {
        // Each iteration goes through Begin, Quad and End. If either of the first two reports
        // failure, the run is marked as an error, which keeps a meaningless time out of the
        // ratios.
        if (!soft.Begin() || !soft.Quad(q.texture, q.quad, SDL_BLENDMODE_BLEND, clip)) {
            state.SkipWithError("the backend did not draw the quad");
            break;
        }
        soft.End();
    }
}

BENCHMARK(BM_Blend_Sdl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blend_Own)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchBlend_Sdl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchBlend_Own)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnedQuad_Sdl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnedQuad_Own)->Unit(benchmark::kMicrosecond);

}  // namespace

BRINDLE_RATIO("blended copy 640x360, backend / SDL", "BM_Blend_Own", "BM_Blend_Sdl", 0, true)
BRINDLE_RATIO("stretched blended copy 640x360 -> 662x372, backend / SDL", "BM_StretchBlend_Own",
              "BM_StretchBlend_Sdl", 0, true)
BRINDLE_RATIO("quad 448x252 turned 7 degrees, backend / SDL", "BM_TurnedQuad_Own",
              "BM_TurnedQuad_Sdl", 0, true)
