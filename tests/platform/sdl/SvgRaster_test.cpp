// SVG features the decoder reads otherwise than other renderers, drawn through the sprite
// store's path (SvgCheck::Prepare, then RasterizeSvg): probes of the pixels other renderers draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/SdlSvg.h"

using namespace Platform;

namespace {

// Draws small SVG documents and compares chosen pixels with the colours expected of them. Each
// case pairs a document built by Svg with its probes; the loop passes the text through
// SvgCheck::Prepare, gives the prepared text and size to Sdl::RasterizeSvg, then reads the surface
// with Pixel and compares through Near. The documents are 40 units wide and the surface must be 40
// pixels wide, so a probe's coordinates are the same numbers as in the SVG.
struct Probe {
    int x, y;
    uint32_t argb;  // within 12 of each channel
};

std::string Svg(const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"40\" "
           "height=\"40\">" +
           body + "</svg>";
}

// The pitch counts bytes, so the row offset is added to a byte pointer before the cast to 32-bit
// pixels. There is no bounds check: x and y must lie inside the surface.
uint32_t Pixel(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        // The casts to int keep a negative difference negative; unsigned subtraction would wrap to
        // a huge value. The tolerance absorbs sampling at pixel centres: at x = 20 the red-to-blue
        // gradient is 20.5 / 40 of the way along, about 124 red and 131 blue against the 128 of
        // the probe.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 12 || d < -12) return false;
    }
    return true;
}

TEST(SvgRaster, WhatTheDecoderMisreadsIsDrawnAsOtherRenderersDrawIt) {
    // Shapes are probed both inside and outside, so a wrong outline fails as well as a missing
    // one. In the case of the inherited units the gradient runs from 0 to 20, so x = 10 is the
    // middle and x = 30, past its end, keeps the last colour. The faint group expects half of 255,
    // about 0x80, as its alpha.
    const struct {
        const char* name;
        std::string svg;
        std::vector<Probe> probes;
    } cases[] = {
        {"colour keywords",
         Svg("<rect width=\"20\" height=\"40\" style=\"fill:crimson\"/>"
             "<rect x=\"20\" width=\"20\" height=\"40\" fill=\"Teal\"/>"),
         {{10, 20, 0xFFDC143C}, {30, 20, 0xFF008080}}},
        // Half a disc below the line y = 20: its flags written together ("00"), so a decoder that
        // reads "00" as one number takes the end point from the wrong numbers and draws a wedge.
        {"arc flags written together",
         Svg("<path d=\"M4 20a16 16 0 0032 0z\" fill=\"navy\"/>"),
         {{20, 32, 0xFF000080}, {8, 24, 0xFF000080}, {20, 10, 0x00000000}}},
        {"arc flags and the end point written together",
         Svg("<path d=\"M4 20A16 16 0 1136 20z\" fill=\"#000080\"/>"),
         {{20, 8, 0xFF000080}, {20, 32, 0x00000000}}},
        {"a bounding-box gradient in fractions",
         Svg("<linearGradient id=\"g\" x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\"><stop offset=\"0\" "
             "stop-color=\"#f00\"/>"
             "<stop offset=\"1\" stop-color=\"#00f\"/></linearGradient><rect width=\"40\" height=\"40\" "
             "fill=\"url(#g)\"/>"),
         {{1, 20, 0xFFF80007}, {38, 20, 0xFF0700F8}, {20, 20, 0xFF800080}}},
        {"a gradient taking its units from the one it names",
         Svg("<linearGradient id=\"s\" gradientUnits=\"userSpaceOnUse\"><stop offset=\"0\" "
             "stop-color=\"#f00\"/>"
             "<stop offset=\"1\" stop-color=\"#00f\"/></linearGradient><linearGradient id=\"g\" "
             "xlink:href=\"#s\" "
             "x1=\"0\" x2=\"20\" y1=\"0\" y2=\"0\"/><rect width=\"40\" height=\"40\" fill=\"url(#g)\"/>"),
         {{10, 20, 0xFF800080}, {30, 20, 0xFF0000FF}}},
        {"an opacity inside a faint group",
         Svg("<g style=\"opacity:0.5\"><rect width=\"40\" height=\"40\" style=\"opacity:1;fill:#000\"/></g>"),
         {{20, 20, 0x80000000}}},
        {"currentColor with no colour set",
         Svg("<rect width=\"40\" height=\"40\" fill=\"currentColor\"/>"),
         {{20, 20, 0xFF000000}}},
        {"a dash pattern of none",
         Svg("<path d=\"M0 20H40\" stroke=\"#000\" stroke-width=\"8\" "
             "style=\"stroke-dasharray:none\"/>"),
         {{3, 20, 0xFF000000}, {20, 20, 0xFF000000}, {37, 20, 0xFF000000}}},
    };
    for (const auto& c : cases) {
        const SvgCheck::Prepared p = SvgCheck::Prepare(c.svg);
        ASSERT_EQ(p.refused, "") << c.name;
        SDL_Surface* s = Sdl::RasterizeSvg(p.text.data(), p.text.size(), p.size, 40);
        ASSERT_NE(s, nullptr) << c.name;
        ASSERT_EQ(s->w, 40) << c.name;
        // These are EXPECTs, so one run reports each wrong pixel of a case, while a failed ASSERT
        // above ends the whole test.
        for (const Probe& probe : c.probes) {
            const uint32_t got = Pixel(s, probe.x, probe.y);
            EXPECT_TRUE(Near(got, probe.argb)) << c.name << " at " << probe.x << "," << probe.y << ": "
                                               << std::hex << got << " not " << probe.argb;
        }
        SDL_FreeSurface(s);
    }
}

}  // namespace
