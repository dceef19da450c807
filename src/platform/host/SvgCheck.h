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
//     of paths, polygons and polylines; no dashed strokes (their pieces multiply the points).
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

// The text to give the decoder for a checked one: cut at its first NUL byte, with an element
// `<svg width="W" height="H"/>` of the checked size after it (behind a '>' that ends any tag left
// open). The decoder takes the last size it reads, so whatever quirk of its own parsing hides the
// stated size (it then leaks the picture, or rasterizes at an aspect it made up), it still gets
// the checked one.
std::string PinnedSize(std::string_view text, const SvgSize& size);

// The pixel height to rasterize at when `wanted` is asked for, lowered so that the width (from
// the stated aspect) stays within kMaxRasterSide too; at least 1.
int RasterHeight(const SvgSize& size, int wanted);

}  // namespace SvgCheck
}  // namespace Platform
