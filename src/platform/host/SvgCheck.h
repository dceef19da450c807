#pragma once
// What an SVG must state before its bytes reach the decoder. The decoder trusts the picture's
// size and aspect (asked for one height, it makes the width whatever the aspect says) and takes
// time in proportion to the points it fills, so a sprite is read here first, cheaply, and refused
// with one reason when it would not decode safely or in bounded time:
//
//   - one <svg> element, stating its width and height as positive numbers (pixels, "px" optional),
//     neither above kMaxStatedSide, and neither more than kMaxAspect times the other; a viewBox,
//     if any, of four plain numbers;
//   - at most kMaxBytes of text, kMaxShapes shapes and kMaxPoints numbers in the coordinate lists
//     of paths, polygons and polylines; the whole file, up to its closing </svg> (a file cut short
//     is drawn in part without a word);
//   - nothing the decoder draws otherwise than other renderers: clipPath, mask, filter, use,
//     pattern fills, text, image, markers, a gradient's spreadMethod reflect or repeat, rgba()
//     colours and currentColor under a set colour. Each is refused with a line that names it, so
//     a maker knows at once why a drawing would look different;
//   - no dashed stroke: a stroke-dasharray other than "none" or zeros (which the decoder draws
//     solid, as others do). Dashes are drawn right, but their pieces multiply the points without
//     a bound the text shows (a pattern of 0.001 along a long path), so they are refused too,
//     with their own line.
//
// What the decoder gets wrong and can be written otherwise without changing the drawing is
// written so before it is checked (Normalized): colour keywords, arc flags written together, a
// bounding-box gradient's fractions, and opacity inside groups. tools/check-art measures what is
// left against another renderer.
//
// The scan reads tags as the decoder does: the text ends at a NUL byte, a tag runs from '<' to the
// next '>' (a tag never closed is nothing), and a tag starting with '/', '?' or '!' is not an
// element.
#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

struct SvgSize {
    float width = 0;
    float height = 0;
};

namespace SvgCheck {

constexpr size_t kMaxBytes = 1 << 20;
constexpr size_t kMaxShapes = 4096;
constexpr size_t kMaxPoints = 4096;
constexpr float kMaxStatedSide = 16384;
constexpr float kMaxAspect = 64;
// Neither side of a rasterized sprite is larger than this, in pixels.
constexpr int kMaxRasterSide = 4096;

// Empty when the text may be decoded (and `size` holds its stated size), else the reason.
std::string Check(std::string_view text, SvgSize& size);

// The text with what the decoder reads otherwise than other renderers written as it reads it:
// CSS colour keywords (it knows ten, and draws any other grey) as #rrggbb, and currentColor as
// black; path data whose arcs write their two flags together ("a1 1 0 00-3 2") with every item
// apart; plain fractions of a bounding-box gradient's coordinates (x1="0.25") as percentages;
// an opacity stated inside groups with opacities of their own, multiplied by them.
// Only attribute and style values change, and only into digits, letters, '#', '%', '.', '-', '+'
// and spaces, so the tags, and what Check reads of them, stay as they were. Safe on any input; at
// most four times as long ("1" as "100%").
std::string Normalized(std::string_view text);

// The text to give the decoder for a checked one: cut at its first NUL byte, with an element
// `<svg width="W" height="H"/>` of the checked size after it (behind a '>' that ends any tag left
// open). The decoder takes the last size it reads, so whatever quirk of its own parsing hides the
// stated size (it then leaks the picture, or rasterizes at an aspect it made up), it still gets
// the checked one.
std::string PinnedSize(std::string_view text, const SvgSize& size);

// The pixel height to rasterize at when `wanted` is asked for, lowered so that the width (from
// the stated aspect) stays within kMaxRasterSide too; at least 1.
int RasterHeight(const SvgSize& size, int wanted);

// A file's text made ready for the decoder: `refused` names why it is not (empty when it is);
// else `text` is the file normalized (Normalized), checked (Check) and pinned (PinnedSize), and
// `size` its stated size. The sprite store and the art check read every SVG through this.
struct Prepared {
    std::string refused;
    std::string text;
    SvgSize size;
};
Prepared Prepare(std::string_view fileText);

}  // namespace SvgCheck
}  // namespace Platform
