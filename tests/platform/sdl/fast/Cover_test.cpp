// What of a picture the software renderer blends, copies or leaves out: its strips, and the
// strips that later pictures' opaque runs hide.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/fast/SdlBlit.h"
#include "platform/sdl/fast/SdlCover.h"

using Platform::Sdl::CoverItem;
using Platform::Sdl::FindHiddenStrips;
using Platform::Sdl::FindStrips;
using Platform::Sdl::PlacedStrip;
using Platform::Sdl::Strip;

namespace {

// A w x h ARGB picture whose pixel (x, y) has the alpha alpha(x, y).
SDL_Surface* Picture(int w, int h, const std::function<int(int, int)>& alpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
                (static_cast<uint32_t>(alpha(x, y)) << 24) | 0x336699u;
    return s;
}

// Every pixel the strips leave out must be fully transparent, every pixel they call opaque fully
// opaque, and every visible pixel must lie in a strip.
void ExpectStripsDescribe(const SDL_Surface* s, const std::vector<Strip>& strips) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        const Strip* in = nullptr;
        for (const Strip& st : strips)
            if (y >= st.y0 && y < st.y1) in = &st;
        for (int x = 0; x < s->w; ++x) {
            const uint32_t a = row[x] >> 24;
            if (!in || x < in->x0 || x >= in->x1) {
                ASSERT_EQ(a, 0u) << "left out but visible at " << x << "," << y;
            }
            if (in && x >= in->o0 && x < in->o1) {
                ASSERT_EQ(a, 255u) << "called opaque at " << x << "," << y;
            }
        }
    }
}

TEST(PictureStrips, DescribeTransparentAndOpaquePixelsAndStayFew) {
    struct Case {
        std::string name;
        int w, h;
        std::function<int(int, int)> alpha;
        size_t maxStrips;
        int minOpaquePixels;  // at least this many pixels inside opaque runs
    };
    const std::vector<Case> cases = {
        {"opaque", 40, 30, [](int, int) { return 255; }, 1, 40 * 30},
        {"empty", 40, 30, [](int, int) { return 0; }, 0, 0},
        // A landscape: clear sky over a dome whose lower part is solid ground; soft edge pixels.
        {"dome", 200, 100,
         [](int x, int y) {
             const int dx = x - 100, dy = y - 100;
             const int d2 = dx * dx + dy * dy;
             return d2 < 80 * 80 ? 255 : d2 < 82 * 82 ? 128 : 0;
         },
         30, 8000},
        // Two mounds side by side with a clear gap: no opaque run crosses the gap.
        {"two mounds", 100, 20, [](int x, int) { return x < 45 || x >= 55 ? 255 : 0; }, 1, 45 * 20},
        // Half-transparent glass everywhere: visible, nothing opaque.
        {"glass", 30, 30, [](int, int) { return 100; }, 1, 0},
        // Fully transparent rows between two bands belong to no strip.
        {"bands", 30, 30, [](int, int y) { return y < 10 || y >= 20 ? 255 : 0; }, 2, 30 * 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* s = Picture(c.w, c.h, c.alpha);
        const std::vector<Strip> strips = FindStrips(s);
        ExpectStripsDescribe(s, strips);
        EXPECT_LE(strips.size(), c.maxStrips);
        int opaque = 0;
        for (const Strip& st : strips) opaque += std::max(0, st.o1 - st.o0) * (st.y1 - st.y0);
        EXPECT_GE(opaque, c.minOpaquePixels);
        SDL_FreeSurface(s);
    }
}

TEST(HiddenStrips, StripsThatLaterOpaqueRunsCoverAreHiddenOrCut) {
    const SDL_Rect area{0, 0, 100, 50};
    // Items in drawing order; each has one strip (visible rectangle, opaque columns).
    struct Item {
        SDL_Rect shown;
        int o0, o1;
        bool hides;
    };
    struct Case {
        std::string name;
        std::vector<Item> items;
        std::vector<bool> hidden;
        std::pair<int, int> firstCut{0, 0};  // the first item's cut columns
    };
    const std::vector<Case> cases = {
        {"covered by what comes later", {{{10, 10, 20, 10}, 0, 0, true}, {{0, 5, 100, 20}, 0, 100, true}}, {true, false}},
        {"not by what came before", {{{0, 5, 100, 20}, 0, 100, true}, {{10, 10, 20, 10}, 0, 0, true}}, {false, false}},
        {"a row left uncovered shows", {{{10, 10, 20, 10}, 0, 0, true}, {{0, 11, 100, 20}, 0, 100, true}}, {false, false}},
        {"a column left uncovered shows", {{{10, 10, 20, 10}, 0, 0, true}, {{0, 5, 100, 20}, 11, 100, true}}, {false, false}, {11, 30}},
        {"two runs that touch cover together",
         {{{10, 10, 20, 10}, 0, 0, true}, {{0, 5, 20, 20}, 0, 20, true}, {{20, 5, 80, 20}, 20, 100, true}},
         {true, false, false}},
        {"runs with a gap between them do not",
         {{{10, 10, 20, 10}, 0, 0, true}, {{0, 5, 19, 20}, 0, 19, true}, {{21, 5, 79, 20}, 21, 100, true}},
         {false, false, false}},
        {"added or faded pictures hide nothing", {{{10, 10, 20, 10}, 0, 0, true}, {{0, 5, 100, 20}, 0, 100, false}}, {false, false}},
        // Only what shows counts: the part outside the area needs no cover, and a strip wholly
        // outside it is not drawn at all.
        {"cover within the area is enough", {{{-50, 10, 100, 10}, 0, 0, true}, {{0, 5, 60, 20}, 0, 60, true}}, {true, false}},
        {"outside the area", {{{200, 10, 20, 10}, 0, 0, true}}, {true}},
        // Covered in part: the columns covered in every row are cut out, if there are enough.
        {"the covered middle is cut", {{{0, 10, 100, 10}, 0, 0, true}, {{20, 5, 50, 20}, 20, 70, true}}, {false, false}, {20, 70}},
        {"a row left uncovered cuts nothing", {{{0, 10, 100, 10}, 0, 0, true}, {{20, 11, 50, 20}, 20, 70, true}}, {false, false}},
        {"a sliver is not worth a cut", {{{0, 10, 100, 10}, 0, 0, true}, {{20, 5, 8, 20}, 20, 28, true}}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CoverItem> items;
        std::vector<PlacedStrip> strips;
        for (const Item& it : c.items) {
            items.push_back({true, it.hides, strips.size(), 1});
            strips.push_back({it.shown, it.o0, it.o1});
        }
        std::vector<std::pair<int, int>> spans;
        FindHiddenStrips(items, strips, area, spans);
        for (size_t i = 0; i < strips.size(); ++i) EXPECT_EQ(strips[i].hidden, c.hidden[i]) << "item " << i;
        EXPECT_EQ(std::make_pair(strips[0].cut0, strips[0].cut1), c.firstCut);
    }
}

}  // namespace

// A picture stretched by linear filtering, in bands: every pixel the stretch makes visible lies in
// a band, every pixel a band calls opaque is opaque, also in stretches a few pixels off the one
// the bands were placed for (a part cut to the screen where a copy of the whole is drawn).
TEST(StretchedStrips, BandsHoldWhateverPixelsTheStretchMakes) {
    // A dome over clear sky; two opaque ledges with a clear gap between them.
    SDL_Surface* dome = Picture(200, 100, [](int x, int y) {
        const int dx = x - 100, dy = y - 100, d2 = dx * dx + dy * dy;
        return d2 < 80 * 80 ? 255 : d2 < 82 * 82 ? 128 : 0;
    });
    SDL_Surface* ledges = Picture(200, 100, [](int, int y) { return y < 45 || y >= 49 ? 255 : 0; });
    for (SDL_Surface* picture : {dome, ledges}) {
        const std::vector<Strip> strips = FindStrips(picture);
        const Platform::Sdl::PixelRows pixels{static_cast<const uint32_t*>(picture->pixels),
                                              picture->pitch / 4};
        struct Case {
            SDL_Rect from, to;
        };
        for (const Case& c : {Case{{0, 0, 200, 100}, {0, 0, 206, 103}},     // 3% larger
                              Case{{0, 0, 200, 100}, {7, 3, 150, 75}},      // three quarters
                              Case{{30, 20, 150, 70}, {0, 0, 155, 72}}}) {  // a part, cut to the screen
            std::vector<PlacedStrip> bands;
            Platform::Sdl::PlaceStretchedStrips(strips, c.from, c.to, bands);
            ASSERT_FALSE(bands.empty());
            int opaque = 0;
            for (const PlacedStrip& b : bands) opaque += std::max(0, b.o1 - b.o0) * b.shown.h;
            EXPECT_GT(opaque, c.to.w * c.to.h / 8) << "the ground is opaque";
            // The stretch itself, and stretches of the source a pixel off and to sizes two off.
            for (int shift : {-1, 0, 1})
                for (int grow : {-2, 0, 2}) {
                    SCOPED_TRACE("from " + std::to_string(c.from.w) + "x" + std::to_string(c.from.h) +
                                 " shifted " + std::to_string(shift) + ", to " + std::to_string(c.to.w) +
                                 " grown " + std::to_string(grow));
                    SDL_Rect from = c.from;
                    from.x = std::clamp(from.x + shift, 0, picture->w - from.w);
                    from.y = std::clamp(from.y + shift, 0, picture->h - from.h);
                    const int w = c.to.w + grow, h = c.to.h + grow;
                    const int x0 = c.to.x - grow / 2, y0 = c.to.y - grow / 2;
                    Platform::Sdl::Stretcher stretcher;
                    const Platform::Sdl::PixelRows src{pixels.pixels + from.y * pixels.pitch + from.x,
                                                       pixels.pitch};
                    ASSERT_TRUE(stretcher.Run(
                        src, from.w, from.h, w, h, {0, 0, w, h}, [&](const uint32_t* row, int y) {
                            for (int x = 0; x < w; ++x) {
                                const uint32_t a = row[x] >> 24;
                                const int tx = x0 + x, ty = y0 + y;
                                const PlacedStrip* in = nullptr;
                                for (const PlacedStrip& b : bands)
                                    if (ty >= b.shown.y && ty < b.shown.y + b.shown.h) in = &b;
                                if (a != 0 && shift == 0 && grow == 0) {
                                    ASSERT_TRUE(in && tx >= in->shown.x && tx < in->shown.x + in->shown.w)
                                        << "visible outside the bands at " << tx << "," << ty;
                                }
                                if (in && tx >= in->o0 && tx < in->o1) {
                                    ASSERT_EQ(a, 255u) << "called opaque at " << tx << "," << ty;
                                }
                            }
                        }));
                }
        }
    }
    SDL_FreeSurface(dome);
    SDL_FreeSurface(ledges);
}
