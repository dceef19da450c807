#pragma once
// A text to draw, as the engine hands it to the backend's text rasterizer: the string, its
// size and layout rules, and the box (in pixels) it is laid out in. The backend wraps, fits,
// aligns and caches the rendered result; glyphs missing from the first font come from the next
// font of the fallback chain.
#include <string>

#include "platform/base/Math.h"

namespace Platform {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
// "MiddleCenter" and so on; false for an unknown name.
bool ParseTextAnchor(const std::string& name, TextAnchor& out);

struct TextBlock {
    std::string text;             // UTF-8; '\n' breaks a line
    float pixelSize = 32;         // font size in pixels (the largest size with bestFit)
    float minPixelSize = 8;       // bestFit: the smallest size tried
    bool bestFit = false;         // shrink until the text fits the box
    bool wrap = true;             // break lines at the box width (between words; CJK anywhere)
    float lineSpacing = 1;        // multiple of the font's line height
    TextAnchor alignment = TextAnchor::MiddleCenter;
    std::string font;             // font family key; empty: the default chain
    // The language whose fonts draw the text (a locale-table code: "ja", "zh", "tw" pick their
    // region's Han forms); empty: fonts without a language preference.
    std::string language;
    Vector2 box;                  // layout box in pixels
    // Best-fit texts of one group drawn in the same frame (the buttons of a dialog) share one
    // size: the largest at which every one of them fits. Empty: no group.
    std::string sizeGroup;
};

}  // namespace Platform
