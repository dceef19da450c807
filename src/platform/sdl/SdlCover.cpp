/*
 * Walks the items from last drawn to first, keeping one covered column span per target row. Each
 * item is tested against the spans of the items after it before its own band joins them, so it
 * cannot hide itself.
 */
#include "platform/sdl/SdlCover.h"

#include <algorithm>

namespace Platform::Sdl {

void FindHiddenRows(std::vector<CoverItem>& items, const SDL_Rect& area, std::vector<std::pair<int, int>>& spans) {
    // spans[y - area.y]: the columns [first, second) of row y that later bands cover.
    spans.assign(static_cast<size_t>(std::max(0, area.h)), {0, 0});
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        CoverItem& item = *it;
        item.hideTop = item.hideBottom = 0;
        if (!item.cullable && SDL_RectEmpty(&item.band)) continue;
        const int x0 = std::max(item.shown.x, area.x), x1 = std::min(item.shown.x + item.shown.w, area.x + area.w);
        const int y0 = std::max(item.shown.y, area.y), y1 = std::min(item.shown.y + item.shown.h, area.y + area.h);
        if (x1 <= x0 || y1 <= y0) continue;
        if (item.cullable) {
            // Runs one step past the last row so that a run reaching the bottom is closed too.
            // With rows 10 to 13 and only 11 and 12 covered, y = 13 closes the run: hideTop 11,
            // hideBottom 13.
            for (int y = y0, run = y0; y <= y1; ++y) {
                const bool covered = y < y1 && spans[y - area.y].first <= x0 && spans[y - area.y].second >= x1;
                if (covered) continue;
                if (y - run > item.hideBottom - item.hideTop) {
                    item.hideTop = run;
                    item.hideBottom = y;
                }
                run = y + 1;
            }
        }
        // Its own opaque rectangle joins the spans: joined to what it touches, else kept if wider.
        if (SDL_RectEmpty(&item.band)) continue;
        const int bx0 = std::max(item.band.x, area.x), bx1 = std::min(item.band.x + item.band.w, area.x + area.w);
        const int by0 = std::max(item.band.y, area.y), by1 = std::min(item.band.y + item.band.h, area.y + area.h);
        for (int y = by0; y < by1 && bx1 > bx0; ++y) {
            std::pair<int, int>& s = spans[y - area.y];
            // Span 0-100 and band 100-150 touch and become 0-150; band 120-150 would be dropped as
            // narrower. Dropping only loses hidden rows.
            if (s.second > s.first && bx0 <= s.second && bx1 >= s.first)
                s = {std::min(s.first, bx0), std::max(s.second, bx1)};
            else if (bx1 - bx0 > s.second - s.first)
                s = {bx0, bx1};
        }
    }
}

}  // namespace Platform::Sdl
