#include "platform/host/SvgCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace Platform::SvgCheck {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

}  // namespace

std::string Check(std::string_view text, SvgSize& size) {
    size = {};
    if (text.size() > kMaxBytes) return "larger than " + std::to_string(kMaxBytes / 1024) + " KiB";
    // The decoder reads the text as a C string: nothing after a NUL byte exists for it.
    text = text.substr(0, text.find('\0'));
    if (text.find("dasharray") != std::string_view::npos) return "dashed strokes are not supported";
    size_t svgElements = 0, shapes = 0, points = 0;
    std::optional<float> width, height;
    bool looseViewBox = false;
    for (size_t pos = text.find('<'); pos != std::string_view::npos; pos = text.find('<', pos)) {
        const size_t close = text.find('>', pos + 1);
        if (close == std::string_view::npos) break;  // a tag never closed is no element
        std::string_view tag = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        while (!tag.empty() && IsSpace(tag.front())) tag.remove_prefix(1);
        if (tag.empty() || tag.front() == '/' || tag.front() == '?' || tag.front() == '!') continue;
        size_t nameEnd = 0;  // a name runs to a space ("svg/" is not "svg")
        while (nameEnd < tag.size() && !IsSpace(tag[nameEnd])) ++nameEnd;
        const std::string_view name = tag.substr(0, nameEnd);
        const std::string_view rest = tag.substr(nameEnd);
        if (name == "svg") {
            ++svgElements;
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
    }
    if (svgElements != 1) return svgElements == 0 ? "no <svg> element" : "more than one <svg> element";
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

}  // namespace Platform::SvgCheck
