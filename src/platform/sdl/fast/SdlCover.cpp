#include "platform/sdl/fast/SdlCover.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Platform::Sdl {

std::vector<Strip> FindStrips(const SDL_Surface* s) {
    std::vector<Strip> strips;
    if (!s || s->format->BytesPerPixel != 4) return strips;
    // How far a strip's bounds may move from its first row's: a few pixels, more for wide pictures.
    const int slack = std::max(4, s->w / 32);
    int firstVisible = 0, firstOpaque = 0;
    bool open = false;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        int x0 = 0, x1 = s->w;
        while (x0 < x1 && (row[x0] >> 24) == 0) ++x0;
        while (x1 > x0 && (row[x1 - 1] >> 24) == 0) --x1;
        if (x0 == x1) {
            open = false;  // a fully transparent row ends the strip and joins none
            continue;
        }
        // The row's longest run of fully opaque pixels.
        int o0 = 0, o1 = 0;
        for (int x = x0; x < x1;) {
            if ((row[x] >> 24) != 0xFF) {
                ++x;
                continue;
            }
            int end = x;
            while (end < x1 && (row[end] >> 24) == 0xFF) ++end;
            if (end - x > o1 - o0) o0 = x, o1 = end;
            x = end;
        }
        if (open) {
            Strip& st = strips.back();
            const int nx0 = std::min(st.x0, x0), nx1 = std::max(st.x1, x1);
            int no0 = std::max(st.o0, o0), no1 = std::min(st.o1, o1);
            if (no1 <= no0) no0 = no1 = 0;
            // Neither its first row nor this one may lose much: blended columns that are clear in
            // them, opaque columns that are not copied.
            if ((nx1 - nx0) - std::min(firstVisible, x1 - x0) <= slack &&
                std::max(firstOpaque, o1 - o0) - (no1 - no0) <= slack) {
                st = {st.y0, y + 1, nx0, nx1, no0, no1};
                continue;
            }
        }
        strips.push_back({y, y + 1, x0, x1, o0, o1});
        firstVisible = x1 - x0;
        firstOpaque = o1 - o0;
        open = true;
    }
    return strips;
}

void PlaceStrips(const std::vector<Strip>& strips, const SDL_Rect& at, bool flipX, bool flipY, std::vector<PlacedStrip>& out) {
    for (const Strip& st : strips) {
        const int x0 = flipX ? at.w - st.x1 : st.x0, x1 = flipX ? at.w - st.x0 : st.x1;
        const int o0 = flipX ? at.w - st.o1 : st.o0, o1 = flipX ? at.w - st.o0 : st.o1;
        const int y0 = flipY ? at.h - st.y1 : st.y0;
        out.push_back({{at.x + x0, at.y + y0, x1 - x0, st.y1 - st.y0}, at.x + o0, at.x + o1});
    }
}

void PlaceStretchedStrips(const std::vector<Strip>& strips, const SDL_Rect& from, const SDL_Rect& to,
                          std::vector<PlacedStrip>& out) {
    if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return;
    // Target pixel t (from the rectangle's start) samples the source near (t + 0.5) * scale - 0.5,
    // weighing that pixel and the next: the source pixels t reaches, give or take the margin.
    const double sx = static_cast<double>(from.w) / to.w, sy = static_cast<double>(from.h) / to.h;
    const double m = kStretchMargin;
    auto sourceOf = [](int t, double scale) { return (t + 0.5) * scale - 0.5; };
    // The target columns whose samples reach source columns [a, b), and those all of whose
    // samples lie in them; both relative to the part's start, cut to the target rectangle.
    auto reaching = [&](int a, int b, int& x0, int& x1) {
        x0 = std::max(0, static_cast<int>(std::floor((a - 1 + 0.5) / sx - 0.5 - m)));
        x1 = std::min(to.w, static_cast<int>(std::ceil((b + 0.5) / sx - 0.5 + m)));
    };
    auto within = [&](int a, int b, int& x0, int& x1) {
        x0 = std::max(0, static_cast<int>(std::ceil((a + 0.5) / sx - 0.5 + m)));
        x1 = std::min(to.w, static_cast<int>(std::floor((b - 1 + 0.5) / sx - 0.5 - m)));
    };
    size_t first = 0;  // the first strip that may reach the band (strips run down the picture)
    for (int t0 = 0; t0 < to.h; t0 += kBandRows) {
        const int t1 = std::min(to.h, t0 + kBandRows);
        // The raster rows the band's samples reach, and those that every margin keeps.
        const int r0 = from.y + static_cast<int>(std::floor(sourceOf(t0, sy) - m * sy)) - 1;
        const int r1 = from.y + static_cast<int>(std::ceil(sourceOf(t1 - 1, sy) + m * sy)) + 2;
        while (first < strips.size() && strips[first].y1 <= r0) ++first;
        int v0 = INT32_MAX, v1 = INT32_MIN, o0 = INT32_MIN, o1 = INT32_MAX, coveredTo = r0;
        for (size_t i = first; i < strips.size() && strips[i].y0 < r1; ++i) {
            const Strip& st = strips[i];
            v0 = std::min(v0, st.x0), v1 = std::max(v1, st.x1);
            // Opaque only while the strips cover every row without a gap.
            if (st.y0 > coveredTo) o0 = o1 = 0;
            coveredTo = std::max(coveredTo, st.y1);
            o0 = std::max(o0, st.o0), o1 = std::min(o1, st.o1);
        }
        if (v1 <= v0) continue;  // every row it reaches is clear
        if (coveredTo < r1 || o1 <= o0) o0 = o1 = 0;
        int x0 = 0, x1 = 0, p0 = 0, p1 = 0;
        reaching(v0 - from.x, v1 - from.x, x0, x1);
        if (x1 <= x0) continue;
        if (o1 > o0) within(o0 - from.x, o1 - from.x, p0, p1);
        if (p1 <= p0) p0 = p1 = 0;
        out.push_back({{to.x + x0, to.y + t0, x1 - x0, t1 - t0}, p1 > p0 ? to.x + p0 : 0, p1 > p0 ? to.x + p1 : 0});
    }
}

void FindHiddenStrips(const std::vector<CoverItem>& items, std::vector<PlacedStrip>& strips, const SDL_Rect& area,
                      std::vector<std::pair<int, int>>& spans) {
    // spans[y - area.y]: the columns [first, second) of row y that later opaque columns cover.
    spans.assign(static_cast<size_t>(std::max(0, area.h)), {0, 0});
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const CoverItem& item = *it;
        if (!item.cullable && !item.hides) continue;
        for (size_t i = item.first; i < item.first + item.count; ++i) {
            PlacedStrip& st = strips[i];
            const int x0 = std::max(st.shown.x, area.x), x1 = std::min(st.shown.x + st.shown.w, area.x + area.w);
            const int y0 = std::max(st.shown.y, area.y), y1 = std::min(st.shown.y + st.shown.h, area.y + area.h);
            if (x1 <= x0 || y1 <= y0) {
                st.hidden = true;
                continue;
            }
            if (item.cullable) {
                // The columns of [x0, x1) that every row's span covers.
                int c0 = x0, c1 = x1;
                for (int y = y0; y < y1 && c1 > c0; ++y) {
                    const std::pair<int, int>& s = spans[y - area.y];
                    c0 = std::max(c0, s.first);
                    c1 = std::min(c1, s.second);
                }
                st.hidden = c0 == x0 && c1 == x1;
                st.cut0 = st.cut1 = 0;
                if (!st.hidden && c1 - c0 >= kMinCut) st.cut0 = c0, st.cut1 = c1;
            }
            if (!item.hides) continue;
            // Its opaque columns join the spans: joined to what they touch, else kept if wider.
            const int o0 = std::max(st.o0, area.x), o1 = std::min(st.o1, area.x + area.w);
            for (int y = y0; y < y1 && o1 > o0; ++y) {
                std::pair<int, int>& s = spans[y - area.y];
                if (s.second > s.first && o0 <= s.second && o1 >= s.first)
                    s = {std::min(s.first, o0), std::max(s.second, o1)};
                else if (o1 - o0 > s.second - s.first)
                    s = {o0, o1};
            }
        }
    }
}

}  // namespace Platform::Sdl
