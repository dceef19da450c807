#pragma once
// Software renderer: rows of a picture that what is drawn after it hides entirely.
//
// The landscape is drawn back to front, layer over layer, and most of each layer's lower part is
// covered by the fully opaque ground of the layers in front of it; blending those rows costs as
// much as blending the rows that show. Pictures drawn 1:1 know which of their rows are fully
// opaque (the sprite cache finds a rectangle of them), so before a list is drawn, a pass from its
// last picture to its first collects, for every target row, the span those rectangles cover, and
// each picture learns the run of its rows that later pictures cover across its whole visible
// width: those rows are left out, and its own opaque rectangle is drawn without blending.
#include <SDL.h>

#include <utility>
#include <vector>

namespace Platform::Sdl {

struct CoverItem {
    bool cullable = false;  // drawn 1:1 or row by row: its rows can be left out one by one
    SDL_Rect shown{};       // where it is drawn on the target (pixels, y down)
    SDL_Rect band{};        // what it covers completely when drawn (target pixels); empty: none
    int hideTop = 0, hideBottom = 0;  // out: target rows that later items cover completely
};

// Sets every item's hidden rows (the longest run of its rows, within `area`, that the bands of
// later items cover across the item's whole width within `area`). `spans` is scratch space.
void FindHiddenRows(std::vector<CoverItem>& items, const SDL_Rect& area, std::vector<std::pair<int, int>>& spans);

}  // namespace Platform::Sdl
