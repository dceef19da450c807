// The software copies' arithmetic against SDL's own blitter, pixel for pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/fast/SdlBlit.h"

using namespace Platform::Sdl;

namespace {

// A w x h picture whose pixels mix runs of clear, opaque and partly transparent alpha (the
// blitter takes four at a time and treats all-clear and all-opaque groups apart).
std::vector<uint32_t> Picture(int w, int h, std::mt19937& random) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < p.size();) {
        const int kind = static_cast<int>(random() % 3);
        for (size_t run = 1 + random() % 7; run > 0 && i < p.size(); --run, ++i) {
            const uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 255u : static_cast<uint32_t>(random() % 256);
            p[i] = (alpha << 24) | (random() & 0xFFFFFF);
        }
    }
    return p;
}

// Runs a check with the blend and the stretch eight pixels to an instruction (where this
// processor can) and four.
void InBothWidths(void (*check)()) {
    for (bool wide : {true, false}) {
        SCOPED_TRACE(UseWideVectors(wide) ? "eight at a time" : "four at a time");
        check();
    }
    UseWideVectors(true);
}

}  // namespace

void RowsBlendAndCopyAsSdlsBlitterDoesEither() {
    std::mt19937 random(7);
    for (Uint32 targetFormat : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (int w : {1, 3, 4, 5, 8, 13, 37}) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(targetFormat)) + " width " + std::to_string(w));
            const int h = 3, pitch = w + 3;  // rows longer than what is copied
            std::vector<uint32_t> src = Picture(pitch, h, random), under = Picture(pitch, h, random);
            for (uint32_t& p : under) p |= targetFormat == SDL_PIXELFORMAT_RGB888 ? 0xFF000000u : 0u;
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormatFrom(src.data(), w, h, 32, pitch * 4, SDL_PIXELFORMAT_ARGB8888);
            ASSERT_NE(s, nullptr);
            const uint32_t keep = targetFormat == SDL_PIXELFORMAT_RGB888 ? 0x00FFFFFFu : 0xFFFFFFFFu;
            for (SDL_BlendMode mode : {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_NONE}) {
                std::vector<uint32_t> bySdl = under, ours = under;
                SDL_Surface* d =
                    SDL_CreateRGBSurfaceWithFormatFrom(bySdl.data(), w, h, 32, pitch * 4, targetFormat);
                ASSERT_NE(d, nullptr);
                SDL_SetSurfaceBlendMode(s, mode);
                ASSERT_EQ(SDL_BlitSurface(s, nullptr, d, nullptr), 0);
                SDL_FreeSurface(d);
                if (mode == SDL_BLENDMODE_BLEND)
                    BlendRows({src.data(), pitch}, {ours.data(), pitch}, w, h);
                else
                    CopyRows({src.data(), pitch}, {ours.data(), pitch}, w, h, keep);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < pitch; ++x) {
                        const size_t i = static_cast<size_t>(y) * pitch + x;
                        if (x >= w) {
                            ASSERT_EQ(ours[i], under[i]) << "beyond the copied width, " << x << "," << y;
                            continue;
                        }
                        // The colour always; the fourth byte too where the target keeps alpha.
                        const uint32_t compared =
                            targetFormat == SDL_PIXELFORMAT_RGB888 ? 0x00FFFFFFu : 0xFFFFFFFFu;
#if defined(__x86_64__)
                        ASSERT_EQ(ours[i] & compared, bySdl[i] & compared)
                            << (mode == SDL_BLENDMODE_BLEND ? "blend" : "copy") << " at " << x << "," << y
                            << " of source " << std::hex << src[i] << " over " << under[i];
#else
                        for (int shift = 0; shift < 24; shift += 8)
                            ASSERT_LE(std::abs(static_cast<int>((ours[i] >> shift) & 0xFF) -
                                               static_cast<int>((bySdl[i] >> shift) & 0xFF)),
                                      1);
#endif
                    }
            }
            SDL_FreeSurface(s);
        }
    }
}

TEST(SoftBlit, RowsBlendAndCopyAsSdlsBlitterDoes) { InBothWidths(RowsBlendAndCopyAsSdlsBlitterDoesEither); }

// A tinted copy (fading included) is SDL's generic blender's, whose divisions are exact.
void TintedRowsBlendAsSdlsGenericBlenderDoesEither() {
    std::mt19937 random(11);
    for (SDL_Color tint :
         {SDL_Color{43, 35, 64, 255}, SDL_Color{255, 128, 64, 255}, SDL_Color{255, 255, 255, 77},
          SDL_Color{200, 10, 255, 1}, SDL_Color{0, 0, 0, 254}}) {
        for (int w : {1, 4, 7, 8, 29, 45}) {
            SCOPED_TRACE("tint " + std::to_string(tint.r) + "," + std::to_string(tint.g) + "," +
                         std::to_string(tint.b) + "," + std::to_string(tint.a) + " width " +
                         std::to_string(w));
            const int h = 2;
            std::vector<uint32_t> src = Picture(w, h, random), under = Picture(w, h, random);
            std::vector<uint32_t> bySdl = under, ours = under;
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormatFrom(src.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* d =
                SDL_CreateRGBSurfaceWithFormatFrom(bySdl.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
            ASSERT_TRUE(s && d);
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            SDL_SetSurfaceColorMod(s, tint.r, tint.g, tint.b);
            SDL_SetSurfaceAlphaMod(s, tint.a);
            ASSERT_EQ(SDL_BlitSurface(s, nullptr, d, nullptr), 0);
            SDL_FreeSurface(s);
            SDL_FreeSurface(d);
            BlendRowsTinted({src.data(), w}, {ours.data(), w}, w, h, tint);
            for (size_t i = 0; i < ours.size(); ++i)
                ASSERT_EQ(ours[i] & 0xFFFFFF, bySdl[i] & 0xFFFFFF)
                    << "pixel " << i << " of source " << std::hex << src[i] << " over " << under[i];
        }
    }
}

TEST(SoftBlit, TintedRowsBlendAsSdlsGenericBlenderDoes) { InBothWidths(TintedRowsBlendAsSdlsGenericBlenderDoesEither); }

// White, the generic blender's arithmetic all the same (a turned picture takes it whatever its
// tint; SDL blits an untinted copy otherwise): eight pixels at a time, whose white skips the
// multiplication by the tint, blend as four at a time do (and those as SDL's triangles, above).
TEST(SoftBlit, WhiteTintedRowsBlendAlikeEightAndFourAtATime) {
    std::mt19937 random(13);
    const SDL_Color white{255, 255, 255, 255};
    for (int w : {1, 7, 8, 9, 16, 45}) {
        SCOPED_TRACE("width " + std::to_string(w));
        const int h = 3;
        const std::vector<uint32_t> src = Picture(w, h, random), under = Picture(w, h, random);
        std::vector<uint32_t> wide = under, narrow = under;
        UseWideVectors(true);
        BlendRowsTinted({src.data(), w}, {wide.data(), w}, w, h, white);
        UseWideVectors(false);
        BlendRowsTinted({src.data(), w}, {narrow.data(), w}, w, h, white);
        UseWideVectors(true);
        EXPECT_EQ(wide, narrow);
    }
}

// A stretched copy is SDL's linear stretch to the bit, whether made whole or a part at a time
// (a copy reaching past the window's edge is made only where it shows).
void StretchedRowsAreSdlsLinearStretchEither() {
    std::mt19937 random(5);
    struct Case {
        int srcW, srcH, dstW, dstH;
    };
    for (Case c : {Case{199, 199, 196, 196},
                   {38, 12, 39, 12},
                   {100, 60, 347, 201},
                   {300, 200, 97, 33},
                   {2, 2, 9, 7},
                   {2, 5, 2, 11},
                   {17, 3, 17, 40},
                   {64, 64, 64, 31}}) {
        SCOPED_TRACE(std::to_string(c.srcW) + "x" + std::to_string(c.srcH) + " to " + std::to_string(c.dstW) +
                     "x" + std::to_string(c.dstH));
        // The source lies inside a larger picture, as a picture does in an atlas page.
        const int pitch = c.srcW + 9;
        std::vector<uint32_t> page = Picture(pitch, c.srcH + 4, random);
        std::vector<uint32_t> bySdl(static_cast<size_t>(c.dstW) * c.dstH);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(page.data(), pitch, c.srcH + 4, 32, pitch * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* d = SDL_CreateRGBSurfaceWithFormatFrom(bySdl.data(), c.dstW, c.dstH, 32, c.dstW * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(s && d);
        const SDL_Rect from{5, 2, c.srcW, c.srcH};
        ASSERT_EQ(SDL_SoftStretchLinear(s, &from, d, nullptr), 0);
        SDL_FreeSurface(s);
        SDL_FreeSurface(d);
        const PixelRows src{page.data() + 2 * pitch + 5, pitch};
        Stretcher stretcher;
        // Whole, then a part, then the rows above it in the same columns (bands, one by one).
        for (SDL_Rect part : {SDL_Rect{0, 0, c.dstW, c.dstH},
                              SDL_Rect{c.dstW / 3, c.dstH / 2, c.dstW - c.dstW / 3, (c.dstH + 1) / 2},
                              SDL_Rect{c.dstW / 3, 0, c.dstW - c.dstW / 3, c.dstH / 2}}) {
            if (part.h <= 0) continue;
            int rows = 0;
            stretcher.Run(src, c.srcW, c.srcH, c.dstW, c.dstH, part, [&](const uint32_t* row, int y) {
                ASSERT_EQ(y, rows++);
                for (int x = 0; x < part.w; ++x)
                    ASSERT_EQ(row[x], bySdl[static_cast<size_t>(part.y + y) * c.dstW + part.x + x])
                        << "at " << part.x + x << "," << part.y + y;
            });
            EXPECT_EQ(rows, part.h);
        }
    }
}

TEST(SoftBlit, StretchedRowsAreSdlsLinearStretch) { InBothWidths(StretchedRowsAreSdlsLinearStretchEither); }

// A turned quad onto the window is the quad SDL's triangle rasterizer draws, to the bit: every
// angle's edges (the fill rule between the two triangles and on the window's and the clip's
// borders), either winding (a mirrored picture), a part of a larger texture, tinted, faded or
// replacing; a quad SDL would copy as a rectangle is left to it.
void TurnedQuadsAreTheTrianglesSdlDrawsEither() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 97, 61, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_TRUE(surface && surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->pitch == 97 * 4);
    std::mt19937 random(11);
    const int tw = 53, th = 41;
    std::vector<uint32_t> texels = Picture(tw, th, random);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, tw, th);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(SDL_UpdateTexture(texture, nullptr, texels.data(), tw * 4), 0);
    const std::vector<uint32_t> under = Picture(97, 61, random);
    auto frame = [&](auto&& draw) {
        std::memcpy(surface->pixels, under.data(), under.size() * 4);
        draw();
        SDL_RenderFlush(renderer);
        const auto* p = static_cast<const uint32_t*>(surface->pixels);
        std::vector<uint32_t> out(p, p + under.size());
        for (uint32_t& v : out) v &= 0xFFFFFF;
        return out;
    };
    struct Case {
        float cx, cy, halfW, halfH, degrees;
        bool mirrored, part;
        SDL_Color colour;
        SDL_BlendMode mode;
        SDL_Rect clip;
    };
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Rect whole{0, 0, 97, 61}, bar{12, 0, 73, 61};
    Platform::Sdl::SoftTarget soft(renderer);
    uint64_t drawn = 0;
    for (const Case& c : {Case{48.3f, 30.6f, 26, 20, 3.0f, false, false, white, SDL_BLENDMODE_BLEND, whole},
                          {48.5f, 30.5f, 26, 20, -7.5f, false, true, white, SDL_BLENDMODE_BLEND, whole},
                          {40.0f, 25.2f, 20.5f, 15.25f, 45.0f, true, false, white, SDL_BLENDMODE_BLEND, whole},
                          {90.7f, 5.1f, 30, 24, 120.0f, false, true, {255, 128, 64, 255}, SDL_BLENDMODE_BLEND, whole},
                          {10.2f, 58.9f, 25, 25, -200.0f, false, false, {255, 255, 255, 90}, SDL_BLENDMODE_BLEND, bar},
                          {48.0f, 30.0f, 60, 45, 10.0f, true, false, white, SDL_BLENDMODE_NONE, bar},
                          {30.0f, 30.0f, 3, 2, 33.0f, false, false, {40, 30, 20, 200}, SDL_BLENDMODE_BLEND, whole}}) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees at " + std::to_string(c.cx) + "," + std::to_string(c.cy));
        // Corners top-left, top-right, bottom-right, bottom-left, turned about the centre.
        const float a = c.degrees * 3.14159265f / 180.0f, cs = std::cos(a), sn = std::sin(a);
        const float m = c.mirrored ? -1.0f : 1.0f;
        const float dx[4] = {-c.halfW * m, c.halfW * m, c.halfW * m, -c.halfW * m}, dy[4] = {-c.halfH, -c.halfH, c.halfH, c.halfH};
        const float u0 = c.part ? 7.0f / tw : 0.0f, u1 = c.part ? 40.0f / tw : 1.0f, v0 = c.part ? 3.0f / th : 0.0f,
                    v1 = c.part ? 30.0f / th : 1.0f;
        const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        SDL_Vertex quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] = {{c.cx + dx[i] * cs - dy[i] * sn, c.cy + dx[i] * sn + dy[i] * cs}, c.colour, uv[i]};
        SDL_SetTextureBlendMode(texture, c.mode);
        SDL_RenderSetClipRect(renderer, &c.clip);
        const std::vector<uint32_t> bySdl = frame([&] {
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(renderer, texture, quad, 4, indices, 6);
        });
        const std::vector<uint32_t> ours = frame([&] {
            ASSERT_TRUE(soft.Begin());
            EXPECT_TRUE(soft.Quad(texture, quad, c.mode, c.clip));
            soft.End();
        });
        EXPECT_NE(bySdl, frame([] {})) << "the quad shows";
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], bySdl[i]) << "at " << i % 97 << "," << i / 97;
        EXPECT_EQ(soft.Quads(), ++drawn);
    }
    // Two corners in one column: SDL copies it as a rectangle.
    const SDL_Vertex upright[4] = {{{10, 10}, white, {0, 0}}, {{30, 10}, white, {1, 0}}, {{30, 40}, white, {1, 1}}, {{10, 40}, white, {0, 1}}};
    ASSERT_TRUE(soft.Begin());
    EXPECT_FALSE(soft.Quad(texture, upright, SDL_BLENDMODE_BLEND, whole));
    soft.End();
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

TEST(SoftBlit, TurnedQuadsAreTheTrianglesSdlDraws) { InBothWidths(TurnedQuadsAreTheTrianglesSdlDrawsEither); }

// A fill is SDL's fill to the bit, the fourth byte included, onto a window's pixels and onto a
// surface with alpha: cut to the clip, the target and the limit, replacing what was there.
TEST(SoftBlit, FillsAreSdlsFills) {
    std::mt19937 random(3);
    const int w = 61, h = 37;
    struct Case {
        const char* what;
        SDL_Rect rect, clip;
        bool limited;
        SDL_Rect limit;
        SDL_Color colour;
    };
    const SDL_Rect whole{0, 0, w, h};
    const Case cases[] = {
        {"inside", {5, 4, 20, 9}, whole, false, {}, {12, 200, 99, 255}},
        {"crossing every edge", {-7, -3, 90, 50}, whole, false, {}, {255, 255, 255, 255}},
        {"cut by the clip", {3, 3, 50, 30}, {10, 5, 17, 40}, false, {}, {1, 2, 3, 255}},
        {"cut by the limit", {3, 3, 50, 30}, whole, true, {20, 10, 9, 100}, {90, 0, 250, 255}},
        {"with alpha, replacing", {0, 0, 13, 37}, whole, false, {}, {40, 50, 60, 77}},
        {"off the clip", {40, 20, 10, 10}, {0, 0, 30, 15}, false, {}, {7, 7, 7, 255}},
    };
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        ASSERT_EQ(surface->pitch, w * 4);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        SoftTarget soft(renderer);
        soft.SetSurface(surface);
        const std::vector<uint32_t> under = Picture(w, h, random);
        auto frame = [&](auto&& draw) {
            std::memcpy(surface->pixels, under.data(), under.size() * 4);
            draw();
            SDL_RenderFlush(renderer);
            const auto* p = static_cast<const uint32_t*>(surface->pixels);
            return std::vector<uint32_t>(p, p + under.size());
        };
        uint64_t fills = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + ", " + c.what);
            const std::vector<uint32_t> bySdl = frame([&] {
                SDL_Rect clip = c.clip;
                if (c.limited) SDL_IntersectRect(&c.clip, &c.limit, &clip);
                SDL_RenderSetClipRect(renderer, &clip);
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
                SDL_RenderFillRect(renderer, &c.rect);
            });
            SDL_RenderSetClipRect(renderer, nullptr);
            const std::vector<uint32_t> ours = frame([&] {
                ASSERT_TRUE(soft.Begin());
                soft.SetLimit(c.limited ? &c.limit : nullptr);
                EXPECT_TRUE(soft.Fill(c.rect, c.colour, c.clip));
                soft.SetLimit(nullptr);
                soft.End();
            });
            for (size_t i = 0; i < ours.size(); ++i)
                ASSERT_EQ(ours[i], bySdl[i]) << "at " << i % w << "," << i / w;
            fills += std::string_view(c.what) == "off the clip" ? 0 : 1;
            EXPECT_EQ(soft.Fills(), fills);
        }
        // Not begun: the fill is SDL's.
        EXPECT_FALSE(soft.Fill(whole, {0, 0, 0, 255}, whole));
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
}
