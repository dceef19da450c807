/*
 * Fits a frame under a size cap, maps a changed rectangle onto the target and copies pixels by
 * nearest centre. ScaledRect turns a source rectangle into a target area that ScaleNearest can
 * take. Source positions come from whole-target coordinates, not from the area's corner, so parts
 * scaled separately join without a seam.
 */
#include "platform/sdl/fast/SdlScale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Platform::Sdl {

namespace {
// The source column (or row) under the centre of target pixel `x`, of `to` scaled from `from`.
int SourceOf(int x, int from, int to) {
    // Integer form of (x + 0.5) * from / to, rounded down: 1920 to 2560 at x = 2 gives 9600 / 5120
    // = 1. For x below `to` the result stays below `from`, so callers need no clamp.
    return static_cast<int>((static_cast<int64_t>(2 * x + 1) * from) / (2 * static_cast<int64_t>(to)));
}
}  // namespace

SDL_Point CappedSize(int w, int h, int maxW, int maxH) {
    w = std::max(w, 1), h = std::max(h, 1);
    if (w <= maxW && h <= maxH) return {w, h};
    // The side that meets the cap first decides; the other keeps the aspect, rounded.
    if (static_cast<int64_t>(w) * maxH >= static_cast<int64_t>(h) * maxW) {
        // Adding w before dividing by 2 * w rounds to nearest: 1000 x 333 under 500 x 500 gives
        // 334000 / 2000 = 167. A very flat picture can round to 0, hence the minimum of 1.
        const int64_t fitted = (static_cast<int64_t>(h) * maxW * 2 + w) / (2 * static_cast<int64_t>(w));
        return {maxW, static_cast<int>(std::max<int64_t>(1, fitted))};
    }
    const int64_t fitted = (static_cast<int64_t>(w) * maxH * 2 + h) / (2 * static_cast<int64_t>(h));
    return {static_cast<int>(std::max<int64_t>(1, fitted)), maxH};
}

SDL_Rect ScaledRect(const SDL_Rect& rect, int fromW, int fromH, int toW, int toH) {
    if (fromW <= 0 || fromH <= 0) return {0, 0, 0, 0};
    auto lower = [](int v, int from, int to) {
        return static_cast<int>((static_cast<int64_t>(v) * to) / from) - 1;
    };
    auto upper = [](int v, int from, int to) {
        return static_cast<int>((static_cast<int64_t>(v) * to + from - 1) / from) + 1;
    };
    // With x = 10, w = 5 and 1920 to 1280, the start is 6 - 1 = 5 and the end 10 + 1 = 11,
    // exclusive.
    const int x0 = std::clamp(lower(rect.x, fromW, toW), 0, toW);
    const int y0 = std::clamp(lower(rect.y, fromH, toH), 0, toH);
    const int x1 = std::clamp(upper(rect.x + rect.w, fromW, toW), 0, toW);
    const int y1 = std::clamp(upper(rect.y + rect.h, fromH, toH), 0, toH);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool ScaleNearest(const SDL_Surface& from, SDL_Surface& to, const SDL_Rect& area) {
    if (from.format->BytesPerPixel != 4 || to.format->BytesPerPixel != 4 || from.w <= 0 || from.h <= 0)
        return false;
    SDL_Rect whole{0, 0, to.w, to.h}, cut;
    // Nothing to write counts as success; this also keeps a zero-sized target away from the
    // division in SourceOf.
    if (!SDL_IntersectRect(&area, &whole, &cut)) return true;
    const auto* src = static_cast<const uint8_t*>(from.pixels);
    auto* dst = static_cast<uint8_t*>(to.pixels);
    const size_t rowBytes = static_cast<size_t>(cut.w) * 4;
    if (from.w == to.w && from.h == to.h) {
        for (int y = cut.y; y < cut.y + cut.h; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * to.pitch + static_cast<size_t>(cut.x) * 4,
                        src + static_cast<size_t>(y) * from.pitch + static_cast<size_t>(cut.x) * 4, rowBytes);
        return true;
    }
    if (to.w == 2 * from.w && to.h == 2 * from.h) {
        // Exactly twice (4K from 1080p): each source pixel written as a pair, each row made once
        // and copied to the row below it.
        for (int y = cut.y; y < cut.y + cut.h; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * to.pitch);
            // The row above can be copied only if this call wrote it, so an area starting on an
            // odd row builds that row from the source.
            if (y > cut.y && (y & 1) == 1) {
                std::memcpy(out + cut.x, reinterpret_cast<const uint8_t*>(out) - to.pitch + cut.x * 4, rowBytes);
                continue;
            }
            const auto* in = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y / 2) * from.pitch);
            int x = cut.x;
            const int end = cut.x + cut.w;
            // An odd start is the right half of a pair: columns 3 to 6 are written as 3 alone, 4
            // and 5 together, then 6 alone.
            if (x & 1) out[x] = in[x / 2], ++x;
            for (; x + 1 < end; x += 2) {
                // Both halves hold the same 32 bits, so byte order does not matter; memcpy because
                // `out + x` may not be 8-byte aligned.
                const uint64_t pair = static_cast<uint64_t>(in[x / 2]) * 0x100000001ull;
                std::memcpy(out + x, &pair, 8);
            }
            if (x < end) out[x] = in[x / 2];
        }
        return true;
    }
    // One table per thread, so parts can be scaled on several threads at once; its memory is
    // reused between calls.
    static thread_local std::vector<int> columns;
    columns.resize(static_cast<size_t>(cut.w));
    for (int x = 0; x < cut.w; ++x) columns[static_cast<size_t>(x)] = SourceOf(cut.x + x, from.w, to.w);
    int lastRow = -1;
    const uint8_t* lastOut = nullptr;
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        const int sy = SourceOf(y, from.h, to.h);
        auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * to.pitch) + cut.x;
        if (sy == lastRow) {
            // A row the one above already made (every row twice at 2x).
            std::memcpy(out, lastOut, rowBytes);
            continue;
        }
        const auto* in = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(sy) * from.pitch);
        for (int x = 0; x < cut.w; ++x) out[x] = in[columns[static_cast<size_t>(x)]];
        lastRow = sy;
        lastOut = reinterpret_cast<const uint8_t*>(out);
    }
    return true;
}

}  // namespace Platform::Sdl
