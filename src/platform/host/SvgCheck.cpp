#include "platform/host/SvgCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace Platform::SvgCheck {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A plain length: digits with an optional fraction, optionally followed by "px", nothing else.
std::optional<float> ParseLength(std::string_view v) {
    if (v.size() >= 2 && v.substr(v.size() - 2) == "px") v.remove_suffix(2);
    if (v.empty() || v.size() > 24 || !IsDigit(v.front())) return std::nullopt;
    for (char c : v)
        if (!IsDigit(c) && c != '.') return std::nullopt;
    // Read by hand: not every standard library parses floating point with from_chars.
    double d = 0, unit = 1;
    bool fraction = false;
    for (char c : v) {
        if (c == '.') {
            if (fraction) return std::nullopt;  // "1.2.3"
            fraction = true;
        } else if (fraction) {
            unit /= 10;
            d += (c - '0') * unit;
        } else {
            d = d * 10 + (c - '0');
        }
    }
    if (!std::isfinite(d)) return std::nullopt;
    return static_cast<float>(d);
}

// Numbers in a coordinate list, counted as a path parser splits them ("1.5.5" is two).
size_t CountNumbers(std::string_view v) {
    size_t n = 0;
    for (size_t i = 0; i < v.size();) {
        if (!IsDigit(v[i]) && !(v[i] == '.' && i + 1 < v.size() && IsDigit(v[i + 1]))) {
            ++i;
            continue;
        }
        ++n;
        while (i < v.size() && IsDigit(v[i])) ++i;
        if (i < v.size() && v[i] == '.') {
            ++i;
            while (i < v.size() && IsDigit(v[i])) ++i;
        }
        if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
            size_t j = i + 1;
            if (j < v.size() && (v[j] == '+' || v[j] == '-')) ++j;
            if (j < v.size() && IsDigit(v[j])) {
                i = j;
                while (i < v.size() && IsDigit(v[i])) ++i;
            }
        }
    }
    return n;
}

// A viewBox of exactly four plain numbers apart by spaces or commas. The decoder stops reading
// the element's attributes at a viewBox that ends early, so anything looser could hide a width or
// height stated after it.
bool IsPlainViewBox(std::string_view v) {
    size_t i = 0;
    for (int n = 0; n < 4; ++n) {
        if (n > 0) {
            const size_t before = i;
            while (i < v.size() && (IsSpace(v[i]) || v[i] == ',')) ++i;
            if (i == before) return false;
        }
        if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
        const size_t digits = i;
        while (i < v.size() && IsDigit(v[i])) ++i;
        if (i < v.size() && v[i] == '.') {
            ++i;
            while (i < v.size() && IsDigit(v[i])) ++i;
        }
        if (i == digits || (i == digits + 1 && v[digits] == '.')) return false;
    }
    while (i < v.size() && IsSpace(v[i])) ++i;
    return i == v.size();
}

bool IsShape(std::string_view name) {
    return name == "path" || name == "polygon" || name == "polyline" || name == "rect" || name == "circle" ||
           name == "ellipse" || name == "line";
}

// Calls f(name, value) for each attribute of a tag's text after its name, read as the decoder
// reads them: a name runs to a space or '='; whatever follows up to the next quote is skipped
// (so `a"x" b='y'` is a="y"... as it sees it); the value runs to the matching quote; a '/'
// where a name would start ends the list, and at most 127 attributes count.
template <class F>
void ForEachAttribute(std::string_view s, F&& f) {
    size_t i = 0;
    for (int count = 0; count < 127; ++count) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        if (i >= s.size() || s[i] == '/') return;
        const size_t nameStart = i;
        while (i < s.size() && !IsSpace(s[i]) && s[i] != '=') ++i;
        const std::string_view name = s.substr(nameStart, i - nameStart);
        if (i < s.size()) ++i;
        while (i < s.size() && s[i] != '"' && s[i] != '\'') ++i;
        if (i >= s.size()) return;
        const char quote = s[i++];
        const size_t valueStart = i;
        while (i < s.size() && s[i] != quote) ++i;
        f(name, s.substr(valueStart, i - valueStart));
        if (i < s.size()) ++i;
    }
}

// Calls f(name, rest) for each element's tag, read as the decoder reads tags (see SvgCheck.h):
// `rest` is the tag's text after its name. Stops at the first NUL byte.
template <class F>
void ForEachElement(std::string_view text, F&& f) {
    text = text.substr(0, text.find('\0'));
    for (size_t pos = text.find('<'); pos != std::string_view::npos; pos = text.find('<', pos)) {
        const size_t close = text.find('>', pos + 1);
        if (close == std::string_view::npos) return;  // a tag never closed is no element
        std::string_view tag = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        while (!tag.empty() && IsSpace(tag.front())) tag.remove_prefix(1);
        if (tag.empty() || tag.front() == '/' || tag.front() == '?' || tag.front() == '!') continue;
        size_t nameEnd = 0;  // a name runs to a space ("svg/" is not "svg")
        while (nameEnd < tag.size() && !IsSpace(tag[nameEnd])) ++nameEnd;
        f(tag.substr(0, nameEnd), tag.substr(nameEnd));
    }
}

std::string_view Trim(std::string_view v) {
    while (!v.empty() && IsSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsSpace(v.back())) v.remove_suffix(1);
    return v;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Calls f(name, value) for each attribute of an element and for each property of its style
// attribute ("name: value; ..."), names and values trimmed.
template <class F>
void ForEachProperty(std::string_view rest, F&& f) {
    ForEachAttribute(rest, [&](std::string_view name, std::string_view value) {
        if (name != "style") {
            f(name, Trim(value));
            return;
        }
        while (!value.empty()) {
            const size_t end = std::min(value.find(';'), value.size());
            const std::string_view item = value.substr(0, end);
            value.remove_prefix(std::min(end + 1, value.size()));
            const size_t colon = item.find(':');
            if (colon != std::string_view::npos) f(Trim(item.substr(0, colon)), Trim(item.substr(colon + 1)));
        }
    });
}

// Whether a stroke-dasharray value is drawn as a solid stroke by the decoder: "none", nothing,
// or dash lengths that are all zero (it skips a pattern whose lengths add up to nothing; a
// keyword such as "inherit" reads as a zero length).
bool IsSolidDashArray(std::string_view v) {
    v = Trim(v);
    if (v.empty() || EqualsNoCase(v, "none")) return true;
    for (size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c >= '1' && c <= '9') return false;
        if ((c == 'e' || c == 'E') && i > 0 && (IsDigit(v[i - 1]) || v[i - 1] == '.')) return false;
    }
    return true;
}

// The first stroke-dasharray anywhere in the text (an attribute, a style attribute or a style
// sheet) that the decoder would draw dashed; empty when there is none. Read from the raw text, so
// no way of writing the property escapes it: after the name, the value starts past the next ':'
// or quote (the decoder skips whatever comes before an attribute's quote), and ends at a ';', a
// quote, a '<', a '>' or a '}'.
std::string_view DashedStroke(std::string_view text) {
    constexpr std::string_view kName = "dasharray";
    for (size_t pos = text.find(kName); pos != std::string_view::npos; pos = text.find(kName, pos)) {
        pos += kName.size();
        size_t i = pos;
        while (i < text.size() && std::string_view(":\"'<>;").find(text[i]) == std::string_view::npos) ++i;
        if (i < text.size() && (text[i] == ':' || text[i] == '"' || text[i] == '\'')) ++i;
        size_t end = i;
        while (end < text.size() && std::string_view(";\"'<>}").find(text[end]) == std::string_view::npos)
            ++end;
        const std::string_view value = text.substr(i, end - i);
        if (!IsSolidDashArray(value)) return value.empty() ? text.substr(pos, 0) : value;
    }
    return {};
}

// What the decoder does not draw, each with the reason a maker reads (one line; the feature
// named first, as the art check counts them).
constexpr const char* kClipPath = "clipPath (clip-path) is not drawn: what it clips away would show";
constexpr const char* kMask = "mask is not drawn: what it hides would show";
constexpr const char* kFilter = "filter (blur, shadow, ...) is not drawn";
constexpr const char* kUse = "use (a copy of another part) is not drawn: the copy would be missing";
constexpr const char* kPattern = "pattern fills are not drawn: the shape would be empty";
constexpr const char* kText = "text is not drawn: turn letters into paths in the drawing program";
constexpr const char* kImage = "image (a picture inside the drawing) is not drawn";
constexpr const char* kSpread =
    "spreadMethod reflect or repeat is not drawn: the gradient would stop at its ends";
constexpr const char* kMarker = "markers (marker-start, -mid, -end) are not drawn";
// Dashes are drawn right; a fine pattern is what takes unbounded time (see SvgCheck.h).
constexpr const char* kDash =
    "stroke-dasharray (a dashed stroke) is refused: a fine pattern's pieces take unbounded time to draw";
constexpr const char* kCurrentColor =
    "currentColor with a colour set on the drawing is not drawn: write the colour";
constexpr const char* kRgba =
    "rgba() colours are not drawn: write the colour with fill-opacity or stop-opacity";

// The first feature of the text that the decoder would draw otherwise than other renderers do, or
// null. Definitions that nothing uses (a clipPath no shape names) draw nothing and pass.
const char* UndrawnFeature(std::string_view text) {
    if (!DashedStroke(text.substr(0, text.find('\0'))).empty()) return kDash;
    const char* found = nullptr;
    std::vector<std::string_view> patterns, painted;  // pattern ids; ids that fill or stroke name
    bool currentColor = false, colourSet = false;
    auto note = [&](const char* what) {
        if (!found) found = what;
    };
    auto refers = [](std::string_view v) { return v.find("url(") != std::string_view::npos; };
    ForEachElement(text, [&](std::string_view name, std::string_view rest) {
        if (name == "use") note(kUse);
        if (name == "text" || name == "flowRoot") note(kText);
        if (name == "image") note(kImage);
        const bool gradient = name == "linearGradient" || name == "radialGradient";
        ForEachProperty(rest, [&](std::string_view attr, std::string_view value) {
            if (attr == "clip-path" && refers(value)) note(kClipPath);
            if (attr == "mask" && refers(value)) note(kMask);
            if (attr == "filter" && !value.empty() && !EqualsNoCase(value, "none")) note(kFilter);
            if ((attr == "marker" || attr == "marker-start" || attr == "marker-mid" ||
                 attr == "marker-end") &&
                refers(value))
                note(kMarker);
            if (gradient && attr == "spreadMethod" && (value == "reflect" || value == "repeat"))
                note(kSpread);
            if (name == "pattern" && attr == "id") patterns.push_back(value);
            if (attr == "fill" || attr == "stroke") {
                const size_t url = value.find("url(");
                if (url != std::string_view::npos) {
                    std::string_view id = value.substr(url + 4);
                    id = Trim(id.substr(0, id.find(')')));
                    if (!id.empty() && id.front() == '#') id.remove_prefix(1);
                    painted.push_back(Trim(id));
                }
            }
            if (attr == "color") colourSet = true;
            if (EqualsNoCase(value, "currentColor")) currentColor = true;
            if (value.substr(0, 5) == "rgba(") note(kRgba);
        });
    });
    for (std::string_view id : painted)
        if (std::find(patterns.begin(), patterns.end(), id) != patterns.end()) note(kPattern);
    if (currentColor && colourSet) note(kCurrentColor);
    return found;
}

struct NamedColour {
    const char* name;
    uint32_t rgb;
};
// The colour keywords of CSS. The decoder knows only ten of them and draws any other grey.
// clang-format off
constexpr NamedColour kColours[] = {
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff}, {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4}, {"black", 0x000000},
    {"blanchedalmond", 0xffebcd}, {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887}, {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e},
    {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c},
    {"cyan", 0x00ffff}, {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b}, {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc}, {"darkred", 0x8b0000}, {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b}, {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1}, {"darkviolet", 0x9400d3}, {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff}, {"dimgray", 0x696969}, {"dimgrey", 0x696969}, {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0}, {"forestgreen", 0x228b22}, {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc}, {"ghostwhite", 0xf8f8ff}, {"gold", 0xffd700}, {"goldenrod", 0xdaa520},
    {"gray", 0x808080}, {"grey", 0x808080}, {"green", 0x008000}, {"greenyellow", 0xadff2f},
    {"honeydew", 0xf0fff0}, {"hotpink", 0xff69b4}, {"indianred", 0xcd5c5c}, {"indigo", 0x4b0082},
    {"ivory", 0xfffff0}, {"khaki", 0xf0e68c}, {"lavender", 0xe6e6fa}, {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00}, {"lemonchiffon", 0xfffacd}, {"lightblue", 0xadd8e6}, {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff}, {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90}, {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1}, {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa}, {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899}, {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00}, {"limegreen", 0x32cd32}, {"linen", 0xfaf0e6}, {"magenta", 0xff00ff},
    {"maroon", 0x800000}, {"mediumaquamarine", 0x66cdaa}, {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3}, {"mediumpurple", 0x9370db}, {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee}, {"mediumspringgreen", 0x00fa9a}, {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585}, {"midnightblue", 0x191970}, {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1}, {"moccasin", 0xffe4b5}, {"navajowhite", 0xffdead}, {"navy", 0x000080},
    {"oldlace", 0xfdf5e6}, {"olive", 0x808000}, {"olivedrab", 0x6b8e23}, {"orange", 0xffa500},
    {"orangered", 0xff4500}, {"orchid", 0xda70d6}, {"palegoldenrod", 0xeee8aa}, {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee}, {"palevioletred", 0xdb7093}, {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9}, {"peru", 0xcd853f}, {"pink", 0xffc0cb}, {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6}, {"purple", 0x800080}, {"red", 0xff0000}, {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1}, {"saddlebrown", 0x8b4513}, {"salmon", 0xfa8072}, {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57}, {"seashell", 0xfff5ee}, {"sienna", 0xa0522d}, {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb}, {"slateblue", 0x6a5acd}, {"slategray", 0x708090}, {"slategrey", 0x708090},
    {"snow", 0xfffafa}, {"springgreen", 0x00ff7f}, {"steelblue", 0x4682b4}, {"tan", 0xd2b48c},
    {"teal", 0x008080}, {"thistle", 0xd8bfd8}, {"tomato", 0xff6347}, {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee}, {"wheat", 0xf5deb3}, {"white", 0xffffff}, {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00}, {"yellowgreen", 0x9acd32},
};
// clang-format on

std::optional<uint32_t> ColourByName(std::string_view v) {
    for (const NamedColour& c : kColours)
        if (EqualsNoCase(v, c.name)) return c.rgb;
    return std::nullopt;
}

std::string Hex(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return buf;
}

// How the decoder splits a number from path data at s[i] (a sign, digits, a fraction, an
// exponent unless the 'e' starts "em" or "ex"); returns the index after it.
size_t PathNumberEnd(std::string_view s, size_t i) {
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E') &&
        !(i + 1 < s.size() && (s[i + 1] == 'm' || s[i + 1] == 'x'))) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
    }
    return i;
}

// Path data with every arc's two flags written apart ("a1 1 0 00-3 2" as "a 1 1 0 0 0 -3 2"):
// the decoder reads "00" as one number and the arc's end point from the numbers after it. Items
// are otherwise split as the decoder splits them and written apart by single spaces, so the path
// means to the decoder what it meant to any other renderer.
std::string SplitArcFlags(std::string_view d) {
    std::string out;
    out.reserve(d.size() + d.size() / 4);
    char command = 0;
    int argument = 0;
    for (size_t i = 0; i < d.size();) {
        const char c = d[i];
        if (IsSpace(c) || c == ',') {
            ++i;
            continue;
        }
        size_t end;
        const bool arc = command == 'a' || command == 'A';
        if (arc && (argument % 7 == 3 || argument % 7 == 4) && (c == '0' || c == '1')) {
            end = i + 1;
            ++argument;
        } else if (c == '-' || c == '+' || c == '.' || IsDigit(c)) {
            end = PathNumberEnd(d, i);
            ++argument;
        } else {
            end = i + 1;
            command = c;
            argument = 0;
        }
        if (!out.empty()) out += ' ';
        out.append(d.substr(i, end - i));
        i = end;
    }
    return out;
}

// A plain decimal ("0.25", "-1", ".5") as a percentage ("25%", "-100%", "50%"), by moving the
// point; nullopt for anything else (a unit, a percentage, an exponent).
std::optional<std::string> FractionAsPercent(std::string_view v) {
    std::string sign;
    if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
        if (v.front() == '-') sign = "-";
        v.remove_prefix(1);
    }
    const size_t dot = v.find('.');
    std::string_view whole = v.substr(0, dot),
                     fraction = dot == std::string_view::npos ? "" : v.substr(dot + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    for (char c : whole)
        if (!IsDigit(c)) return std::nullopt;
    for (char c : fraction)
        if (!IsDigit(c)) return std::nullopt;
    std::string digits(whole);
    for (size_t k = 0; k < 2; ++k) digits += k < fraction.size() ? fraction[k] : '0';
    const size_t nonZero = digits.find_first_not_of('0');
    digits = nonZero == std::string::npos ? "0" : digits.substr(std::min(nonZero, digits.size() - 1));
    std::string out = sign + digits;
    if (fraction.size() > 2) out += "." + std::string(fraction.substr(2));
    return out + "%";
}

struct Edit {
    size_t at, length;
    std::string text;
};

// Group opacity: the decoder gives an element inside a group the group's opacity, but an
// element stating its own opacity takes that instead (opacity 1 inside a group at 0.1 is drawn
// opaque). Each stated opacity is written multiplied by those of the groups around it, the
// decoder's nearest reading of group opacity. Groups are counted as it counts them: a <g> tag not
// closed by '/' opens one, a </g> closes it.
void MultiplyGroupOpacity(std::string_view text, std::vector<Edit>& edits) {
    text = text.substr(0, text.find('\0'));
    std::vector<double> groups;  // each open group's opacity, the ones around it included
    auto at = [&](std::string_view part) { return static_cast<size_t>(part.data() - text.data()); };
    for (size_t pos = text.find('<'); pos != std::string_view::npos; pos = text.find('<', pos)) {
        const size_t close = text.find('>', pos + 1);
        if (close == std::string_view::npos) return;
        std::string_view tag = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        while (!tag.empty() && IsSpace(tag.front())) tag.remove_prefix(1);
        if (tag.size() >= 2 && tag[0] == '/' && tag[1] == 'g' && (tag.size() == 2 || IsSpace(tag[2]))) {
            if (!groups.empty()) groups.pop_back();
            continue;
        }
        size_t nameEnd = 0;
        while (nameEnd < tag.size() && !IsSpace(tag[nameEnd])) ++nameEnd;
        const std::string_view name = tag.substr(0, nameEnd), rest = tag.substr(nameEnd);
        const bool group = name == "g";
        if (!group && !IsShape(name)) continue;
        const double around = groups.empty() ? 1.0 : groups.back();
        double own = -1;
        ForEachProperty(rest, [&](std::string_view attr, std::string_view value) {
            if (attr != "opacity") return;
            const std::optional<float> v = ParseLength(value);
            if (!v || value.find("px") != std::string_view::npos) return;
            own = std::min(1.0, static_cast<double>(*v));
            if (around < 1.0) {
                char buf[32];
                const int n = std::snprintf(buf, sizeof buf, "%.6f", own * around);
                if (n > 0 && n < static_cast<int>(sizeof buf))
                    edits.push_back({at(value), value.size(), buf});
            }
        });
        if (group && !(Trim(rest).size() > 0 && Trim(rest).back() == '/'))
            groups.push_back(own < 0 ? around : own * around);
    }
}

}  // namespace

std::string Check(std::string_view text, SvgSize& size) {
    size = {};
    if (text.size() > kMaxBytes) return "larger than " + std::to_string(kMaxBytes / 1024) + " KiB";
    // The decoder reads the text as a C string: nothing after a NUL byte exists for it.
    text = text.substr(0, text.find('\0'));
    size_t svgElements = 0, shapes = 0, points = 0;
    std::optional<float> width, height;
    bool looseViewBox = false, selfClosed = false;
    size_t rootEnd = 0;  // where the <svg> element's tag ends
    ForEachElement(text, [&](std::string_view name, std::string_view rest) {
        if (name == "svg") {
            ++svgElements;
            rootEnd = static_cast<size_t>(rest.data() + rest.size() - text.data());
            selfClosed = !rest.empty() && rest.back() == '/';
            ForEachAttribute(rest, [&](std::string_view attr, std::string_view value) {
                if (attr == "width") width = ParseLength(value).value_or(-1);
                if (attr == "height") height = ParseLength(value).value_or(-1);
                if (attr == "viewBox" && !IsPlainViewBox(value)) looseViewBox = true;
            });
        } else if (IsShape(name)) {
            ++shapes;
            ForEachAttribute(rest, [&](std::string_view attr, std::string_view value) {
                if (attr == "d" || attr == "points") points += CountNumbers(value);
            });
        }
    });
    if (svgElements != 1) return svgElements == 0 ? "no <svg> element" : "more than one <svg> element";
    // A file cut short is drawn in part by the decoder, without a word: it is refused instead.
    if (!selfClosed && text.find("</svg", rootEnd) == std::string_view::npos)
        return "the file ends before </svg>: it was cut short";
    if (looseViewBox) return "the <svg> element's viewBox is not four numbers";
    if (!width || !height) return "the <svg> element does not state its width and height";
    if (!(*width > 0) || !(*height > 0))
        return "the <svg> element's width and height must be positive numbers of pixels";
    if (*width > kMaxStatedSide || *height > kMaxStatedSide)
        return "stated size " + std::to_string(static_cast<long long>(*width)) + "x" +
               std::to_string(static_cast<long long>(*height)) + " is larger than " +
               std::to_string(static_cast<int>(kMaxStatedSide)) + " pixels a side";
    if (std::max(*width / *height, *height / *width) > kMaxAspect)
        return "one side is more than " + std::to_string(static_cast<int>(kMaxAspect)) + " times the other";
    if (shapes > kMaxShapes) return "more than " + std::to_string(kMaxShapes) + " shapes";
    if (points > kMaxPoints) return "more than " + std::to_string(kMaxPoints) + " coordinates";
    if (const char* feature = UndrawnFeature(text)) return feature;
    size = {*width, *height};
    return {};
}

std::string PinnedSize(std::string_view text, const SvgSize& size) {
    auto number = [](float v) {
        // Nine significant digits read back as the same float; sizes that pass the check are far
        // below the exponent form. (Written with snprintf: not every standard library formats
        // floating point with to_chars.)
        char buf[32];
        int n = std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
        return std::string(buf, n > 0 ? static_cast<size_t>(std::min<int>(n, sizeof buf - 1)) : 0);
    };
    std::string out(text.substr(0, text.find('\0')));
    out += "><svg width=\"" + number(size.width) + "\" height=\"" + number(size.height) + "\"/>";
    return out;
}

int RasterHeight(const SvgSize& size, int wanted) {
    int h = std::clamp(wanted, 1, kMaxRasterSide);
    if (size.width > 0 && size.height > 0) {
        const double widest = std::floor(static_cast<double>(kMaxRasterSide) * size.height / size.width);
        if (widest < h) h = static_cast<int>(std::max(1.0, widest));
    }
    return h;
}

std::string Normalized(std::string_view text) {
    // Gradients: their own units, or those of the gradient they name (xlink:href), else the
    // bounding box.
    struct Gradient {
        std::string_view id, href, units;
    };
    std::vector<Gradient> gradients;
    ForEachElement(text, [&](std::string_view name, std::string_view rest) {
        if (name != "linearGradient" && name != "radialGradient") return;
        Gradient g;
        ForEachAttribute(rest, [&](std::string_view attr, std::string_view value) {
            if (attr == "id") g.id = value;
            if (attr == "xlink:href" && !value.empty() && value.front() == '#') g.href = value.substr(1);
            if (attr == "gradientUnits") g.units = Trim(value);
        });
        gradients.push_back(g);
    });
    auto inBoundingBox = [&](const Gradient& start) {
        const Gradient* g = &start;
        for (int depth = 0; depth < 16 && g; ++depth) {
            if (!g->units.empty()) return g->units != "userSpaceOnUse";
            const Gradient* next = nullptr;
            for (const Gradient& other : gradients)
                if (!g->href.empty() && other.id == g->href) next = &other;
            g = next;
        }
        return true;
    };

    // currentColor is black unless the drawing sets a colour (then the check refuses it).
    bool colourSet = false;
    ForEachElement(text, [&](std::string_view, std::string_view rest) {
        ForEachProperty(rest, [&](std::string_view attr, std::string_view) { colourSet |= attr == "color"; });
    });

    std::vector<Edit> edits;
    auto at = [&](std::string_view part) { return static_cast<size_t>(part.data() - text.data()); };
    size_t gradientIndex = 0;
    ForEachElement(text, [&](std::string_view name, std::string_view rest) {
        const bool gradient = name == "linearGradient" || name == "radialGradient";
        const bool boundingBox =
            gradient && gradientIndex < gradients.size() && inBoundingBox(gradients[gradientIndex]);
        if (gradient) ++gradientIndex;
        ForEachProperty(rest, [&](std::string_view attr, std::string_view value) {
            if (value.empty()) return;
            if (attr == "fill" || attr == "stroke" || attr == "stop-color") {
                if (auto rgb = ColourByName(value)) edits.push_back({at(value), value.size(), Hex(*rgb)});
                if (!colourSet && EqualsNoCase(value, "currentColor"))
                    edits.push_back({at(value), value.size(), "#000000"});
            }
            if (name == "path" && attr == "d" && value.find_first_of("aA") != std::string_view::npos)
                edits.push_back({at(value), value.size(), SplitArcFlags(value)});
            // The decoder takes a bounding-box gradient's plain numbers as user-space lengths, so
            // 0.25 (a quarter of the shape) is given to it as 25%.
            if (boundingBox &&
                (attr == "x1" || attr == "y1" || attr == "x2" || attr == "y2" || attr == "cx" ||
                 attr == "cy" || attr == "r" || attr == "fx" || attr == "fy")) {
                if (auto percent = FractionAsPercent(value))
                    edits.push_back({at(value), value.size(), *percent});
            }
        });
    });
    MultiplyGroupOpacity(text, edits);
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (const Edit& e : edits) {
        if (e.at < copied) continue;  // never overlaps; kept safe all the same
        out.append(text.substr(copied, e.at - copied));
        out += e.text;
        copied = e.at + e.length;
    }
    out.append(text.substr(copied));
    return out;
}

Prepared Prepare(std::string_view fileText) {
    Prepared p;
    // The budget first, on what was read: normalizing costs time in proportion to the text.
    if (fileText.size() > kMaxBytes) {
        p.refused = "larger than " + std::to_string(kMaxBytes / 1024) + " KiB";
        return p;
    }
    const std::string normalized = Normalized(fileText);
    p.refused = Check(normalized, p.size);
    if (p.refused.empty()) p.text = PinnedSize(normalized, p.size);
    return p;
}

}  // namespace Platform::SvgCheck
