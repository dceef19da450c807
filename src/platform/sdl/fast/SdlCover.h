#pragma once
// Software renderer: what of a picture needs blending, what can be copied, and what what is drawn
// after it hides entirely.
//
// SDL's software blitter blends every pixel of a copy one by one, the fully transparent and the
// fully opaque alike, and the landscape is drawn back to front, layer over layer, the lower part
// of each mostly covered by the opaque ground of the layers in front of it. So each picture is
// described, when it is rasterized, as strips of rows: the columns outside which a strip is fully
// transparent (left out) and a run of columns inside which it is fully opaque (copied without
// blending). Before a list of pictures is drawn 1:1, a pass from its last picture to its first
// collects, for every target row, the span that opaque runs cover, and marks the strips of
// earlier pictures that those spans cover whole: they are not drawn at all; of the others, the
// columns covered in all their rows are cut out.
#include <SDL.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace Platform::Sdl {

// Rows [y0, y1) of a picture: outside columns [x0, x1) every pixel is fully transparent; inside
// [o0, o1) every pixel is fully opaque (none when o1 <= o0).
struct Strip {
    int y0 = 0, y1 = 0, x0 = 0, x1 = 0, o0 = 0, o1 = 0;
};
// The strips of an ARGB8888 picture: consecutive rows grouped while the strip's bounds stay
// within a few pixels of its first row's and the row's own; fully transparent rows belong to none.
std::vector<Strip> FindStrips(const SDL_Surface* picture);

// A strip placed on the target (pixels, y down).
struct PlacedStrip {
    SDL_Rect shown{};   // its rows and visible columns
    int o0 = 0, o1 = 0; // its opaque columns
    bool hidden = false;
    int cut0 = 0, cut1 = 0;  // columns that later opaque runs cover in every row of it (none: empty)
};

// Appends a picture's strips as drawn at `at` (its whole rectangle on the target), mirrored as asked.
void PlaceStrips(const std::vector<Strip>& strips, const SDL_Rect& at, bool flipX, bool flipY, std::vector<PlacedStrip>& out);

// Appends the strips of a picture drawn stretched, by linear filtering, from `from` (a part of its
// raster, in the raster's pixels, whose strips are given) to `to` on the target: bands of
// kBandRows rows, each band's columns every column its rows draw, its opaque ones only columns
// opaque in every row of it. The bounds hold for any stretch of a part of the raster within a
// few pixels of `from` to a rectangle within a few pixels of `to` (a copy of the whole picture
// made at the shown size, a part cut to the screen): kStretchMargin target pixels more on each
// side for what is drawn, as many fewer for what is opaque.
constexpr int kBandRows = 16, kStretchMargin = 5;
void PlaceStretchedStrips(const std::vector<Strip>& strips, const SDL_Rect& from, const SDL_Rect& to,
                          std::vector<PlacedStrip>& out);

// Calls draw(a, b) for what of the columns [x0, x1) lies outside the strip's cut.
template <class Draw>
void ForUncut(const PlacedStrip& st, int x0, int x1, Draw&& draw) {
    if (st.cut1 <= st.cut0 || st.cut1 <= x0 || st.cut0 >= x1) {
        if (x1 > x0) draw(x0, x1);
        return;
    }
    if (st.cut0 > x0) draw(x0, st.cut0);
    if (st.cut1 < x1) draw(st.cut1, x1);
}

struct CoverItem {
    bool cullable = false;      // its strips may be left out (it is drawn 1:1, row by row or stretched)
    bool hides = false;         // its opaque columns hide what is under them (full alpha, not added)
    size_t first = 0, count = 0;  // its strips in the list passed to FindHiddenStrips
    bool stretched = false;     // its strips are the bands of a stretched picture
};

// Marks every strip that later items' opaque columns cover across its whole visible width within
// `area` (or that lies outside `area`) hidden, and cuts from the others the columns (kMinCut or
// more) that those cover in all of their rows. `spans` is scratch space.
constexpr int kMinCut = 16;
void FindHiddenStrips(const std::vector<CoverItem>& items, std::vector<PlacedStrip>& strips, const SDL_Rect& area,
                      std::vector<std::pair<int, int>>& spans);

}  // namespace Platform::Sdl
