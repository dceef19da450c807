// Index of this file:
// [SECTION] 256-bit forms and the row helpers
// [SECTION] Blending and copying rows
// [SECTION] Stretching
// [SECTION] The wide-vector switch and pixel textures
// [SECTION] Software target: copies and stretches
// [SECTION] Software target: quads

#include "platform/sdl/fast/SdlBlit.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// 256-bit forms of the hottest loops, for processors that have them, chosen when the program runs.
#if defined(__x86_64__) && defined(__GNUC__)
#define BRINDLE_WIDE 1
#include <immintrin.h>
#define WIDE __attribute__((target("avx2")))
#else
#define BRINDLE_WIDE 0
#endif

namespace Platform::Sdl {

// [SECTION] 256-bit forms and the row helpers

namespace {

bool wideAllowed = true;  // cleared by tests to run the four-pixel forms

#if BRINDLE_WIDE
bool HasWide() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
bool Wide() { return wideAllowed && HasWide(); }

// Eight pixels at a time as BlendRows's four; returns how many were blended (a multiple of 8).
WIDE int BlendWide(const uint32_t* s, uint32_t* d, int w) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(255), ff16 = _mm256_set1_epi16(255);
    const __m256i alphaLanes = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i a = _mm256_srli_epi32(sv, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero), opaque = _mm256_cmpeq_epi32(a, full);
        const unsigned clearBits = static_cast<unsigned>(_mm256_movemask_epi8(clear));
        const unsigned opaqueBits = static_cast<unsigned>(_mm256_movemask_epi8(opaque));
        if (clearBits == 0xFFFFFFFFu) continue;
        if (opaqueBits == 0xFFFFFFFFu) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), sv);
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        // Unpacked and packed again within each 128-bit half: the pixels keep their order.
        const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        const __m256i aLo = _mm256_unpacklo_epi32(a2, a2), aHi = _mm256_unpackhi_epi32(a2, a2);
        const __m256i sLo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), _mm256_or_si256(aLo, alphaLanes));
        const __m256i sHi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), _mm256_or_si256(aHi, alphaLanes));
        const __m256i dLo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_xor_si256(aLo, ff16));
        const __m256i dHi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_xor_si256(aHi, ff16));
        const __m256i lo = _mm256_add_epi16(_mm256_srli_epi16(sLo, 8), _mm256_srli_epi16(dLo, 8));
        const __m256i hi = _mm256_add_epi16(_mm256_srli_epi16(sHi, 8), _mm256_srli_epi16(dHi, 8));
        __m256i out = _mm256_packus_epi16(lo, hi);
        out = _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(clear, opaque), out),
                              _mm256_or_si256(_mm256_and_si256(clear, dv), _mm256_and_si256(opaque, sv)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), out);
    }
    return x;
}

// Stretcher::MakeRow's vertical pass four columns to an instruction; returns the next column.
WIDE int VerticalWide(const uint32_t* r0, const uint32_t* r1, int c, int end, int upper, int lower, int16_t*& v) {
    const __m256i up = _mm256_set1_epi16(static_cast<int16_t>(upper)), low = _mm256_set1_epi16(static_cast<int16_t>(lower));
    for (; c + 4 <= end; c += 4, v += 16) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + c)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + c)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(v), _mm256_add_epi16(_mm256_mullo_epi16(a, up), _mm256_mullo_epi16(b, low)));
    }
    return c;
}

// Two pixels of the horizontal pass, one to each half: their columns' two neighbours weighted.
WIDE inline __m256i WeighTwo(const int16_t* base, const int* index, int at, __m256i pairWeights) {
    const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + static_cast<ptrdiff_t>(index[at]) * 4));
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + static_cast<ptrdiff_t>(index[at + 1]) * 4));
    const __m256i pair = _mm256_inserti128_si256(_mm256_castsi128_si256(p0), p1, 1);
    return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(pair, _mm256_srli_si256(pair, 8)), pairWeights), 14);
}

// Its horizontal pass eight pixels at a time; returns how many were made.
WIDE int HorizontalWide(const int16_t* base, const int* index, const int* weights, int w, uint32_t* out) {
    // Packing within each half leaves the pixels in the order 0 2 4 6 | 1 3 5 7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i wv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + x));
        const __m256i a = WeighTwo(base, index, x, _mm256_permutevar8x32_epi32(wv, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1)));
        const __m256i b = WeighTwo(base, index, x + 2, _mm256_permutevar8x32_epi32(wv, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3)));
        const __m256i c = WeighTwo(base, index, x + 4, _mm256_permutevar8x32_epi32(wv, _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5)));
        const __m256i d = WeighTwo(base, index, x + 6, _mm256_permutevar8x32_epi32(wv, _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7)));
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permutevar8x32_epi32(packed, order));
    }
    return x;
}

// floor(x / 255) for 0 <= x <= 255 * 255, in each 16-bit lane (as Div255 below).
WIDE inline __m256i Div255Wide(__m256i x) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}
// BlendTinted below for four pixels, two in each half; `tinted`: false for a white tint, whose
// multiplication leaves every channel as it is.
WIDE inline __m256i BlendTintedFour(__m256i s, __m256i d, __m256i tint, bool tinted) {
    if (tinted) s = Div255Wide(_mm256_mullo_epi16(s, tint));
    const __m256i a =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    s = Div255Wide(_mm256_mullo_epi16(s, a));
    return _mm256_add_epi16(s, Div255Wide(_mm256_mullo_epi16(d, _mm256_xor_si256(a, _mm256_set1_epi16(255)))));
}

// Eight pixels at a time as BlendRowsTinted's four; returns how many were blended (a multiple of 8).
WIDE int BlendTintedWide(const uint32_t* s, uint32_t* d, int w, SDL_Color tint) {
    const __m256i zero = _mm256_setzero_si256(), colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i t = _mm256_set_epi16(tint.a, tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b, tint.a, tint.r,
                                       tint.g, tint.b, tint.a, tint.r, tint.g, tint.b);
    const bool tinted = (tint.r & tint.g & tint.b & tint.a) != 255;
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        if (static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(sv, 24), zero))) ==
            0xFFFFFFFFu) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_and_si256(dv, colour));
            continue;
        }
        // Unpacked and packed again within each 128-bit half: the pixels keep their order.
        const __m256i lo = BlendTintedFour(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero), t, tinted);
        const __m256i hi = BlendTintedFour(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero), t, tinted);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_and_si256(_mm256_packus_epi16(lo, hi), colour));
    }
    return x;
}
#else
// Without them every row takes the four-pixel forms from its start.
bool Wide() { return false; }
int BlendWide(const uint32_t*, uint32_t*, int) { return 0; }
int BlendTintedWide(const uint32_t*, uint32_t*, int, SDL_Color) { return 0; }
int VerticalWide(const uint32_t*, const uint32_t*, int c, int, int, int, int16_t*&) { return c; }
int HorizontalWide(const int16_t*, const int*, const int*, int, uint32_t*) { return 0; }
#endif

// Calls row(s, d) for each of the h rows of the source and the target, the w pixels of both two
// rows ahead asked for first: a window's rows lie on different memory pages, at each of whose
// starts the processor's own prefetching stops, and a part redrawn seldom is far from the cache.
template <class Row>
inline void ForRows(PixelRows src, TargetRows dst, int w, int h, Row&& row) {
    constexpr int kAhead = 2;
    for (int y = 0; y < h; ++y) {
        if (y + kAhead < h) {
            const uint32_t* s = src.pixels + static_cast<ptrdiff_t>(y + kAhead) * src.pitch;
            const uint32_t* d = dst.pixels + static_cast<ptrdiff_t>(y + kAhead) * dst.pitch;
            for (int x = 0; x < w; x += 16) {
                __builtin_prefetch(s + x);
                __builtin_prefetch(d + x, 1);
            }
        }
        row(src.pixels + static_cast<ptrdiff_t>(y) * src.pitch,
            dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch);
    }
}

inline uint32_t BlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        const uint32_t weight = shift == 24 ? 255 : a;
        out |= (((sc * weight) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
    }
    return out;
}

}  // namespace

// [SECTION] Blending and copying rows

void BlendRows(PixelRows src, TargetRows dst, int w, int h) {
    const bool wide = Wide();
    ForRows(src, dst, w, h, [&](const uint32_t* s, uint32_t* d) {
        int x = wide ? BlendWide(s, d, w) : 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255), ff16 = _mm_set1_epi16(255);
        const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
        for (; x + 4 <= w; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i a = _mm_srli_epi32(sv, 24);
            const __m128i clear = _mm_cmpeq_epi32(a, zero), opaque = _mm_cmpeq_epi32(a, full);
            const int clearBits = _mm_movemask_epi8(clear), opaqueBits = _mm_movemask_epi8(opaque);
            if (clearBits == 0xFFFF) continue;
            if (opaqueBits == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sv);
                continue;
            }
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            // Each pixel's alpha in all four of its 16-bit lanes.
            const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
            const __m128i aLo = _mm_unpacklo_epi32(a2, a2), aHi = _mm_unpackhi_epi32(a2, a2);
            const __m128i sLo = _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), _mm_or_si128(aLo, alphaLanes));
            const __m128i sHi = _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), _mm_or_si128(aHi, alphaLanes));
            const __m128i dLo = _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_xor_si128(aLo, ff16));
            const __m128i dHi = _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_xor_si128(aHi, ff16));
            const __m128i lo = _mm_add_epi16(_mm_srli_epi16(sLo, 8), _mm_srli_epi16(dLo, 8));
            const __m128i hi = _mm_add_epi16(_mm_srli_epi16(sHi, 8), _mm_srli_epi16(dHi, 8));
            __m128i out = _mm_packus_epi16(lo, hi);
            out = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, opaque), out),
                               _mm_or_si128(_mm_and_si128(clear, dv), _mm_and_si128(opaque, sv)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
        }
#endif
        for (; x < w; ++x) d[x] = BlendPixel(s[x], d[x]);
    });
}

namespace {

#if defined(__SSE2__)
// floor(x / 255) for 0 <= x <= 255 * 255, in each 16-bit lane.
inline __m128i Div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
// Two pixels, one 16-bit lane a channel: tinted, weighted by their alpha, over the target's.
inline __m128i BlendTinted(__m128i s, __m128i d, __m128i tint) {
    s = Div255(_mm_mullo_epi16(s, tint));
    const __m128i a =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    s = Div255(_mm_mullo_epi16(s, a));
    return _mm_add_epi16(s, Div255(_mm_mullo_epi16(d, _mm_xor_si128(a, _mm_set1_epi16(255)))));
}
#endif

inline uint32_t BlendTintedPixel(uint32_t s, uint32_t d, SDL_Color tint) {
    const uint32_t a = ((s >> 24) * tint.a) / 255;
    const uint32_t mod[3] = {tint.b, tint.g, tint.r};
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t sc = (((s >> (8 * c)) & 0xFF) * mod[c] / 255) * a / 255, dc = (d >> (8 * c)) & 0xFF;
        out |= (sc + (255 - a) * dc / 255) << (8 * c);
    }
    return out;
}

}  // namespace

void BlendRowsTinted(PixelRows src, TargetRows dst, int w, int h, SDL_Color tint) {
    const bool wide = Wide();
    ForRows(src, dst, w, h, [&](const uint32_t* s, uint32_t* d) {
        int x = wide ? BlendTintedWide(s, d, w, tint) : 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), colour = _mm_set1_epi32(0x00FFFFFF);
        const __m128i t = _mm_set_epi16(tint.a, tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b);
        for (; x + 4 <= w; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(sv, 24), zero)) == 0xFFFF) {
                // Clear pixels leave the target's colour (its unused byte cleared, as SDL's does).
                const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(dv, colour));
                continue;
            }
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i lo = BlendTinted(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), t);
            const __m128i hi = BlendTinted(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), t);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
        }
#endif
        for (; x < w; ++x) d[x] = BlendTintedPixel(s[x], d[x], tint);
    });
}

void CopyRows(PixelRows src, TargetRows dst, int w, int h, uint32_t keep) {
    ForRows(src, dst, w, h, [&](const uint32_t* s, uint32_t* d) {
        int x = 0;
#if defined(__SSE2__)
        const __m128i mask = _mm_set1_epi32(static_cast<int>(keep));
        for (; x + 4 <= w; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)), mask));
#endif
        for (; x < w; ++x) d[x] = s[x] & keep;
    });
}

// [SECTION] Stretching

// SDL's stretch works in 16.16 fixed point with 7-bit weights; the first destination pixel's
// centre maps to the source as pixman's does, and pixels whose centre falls before the first
// source pixel's centre or after the last but one's are padded with the edge.
Stretcher::Axis Stretcher::MakeAxis(int from, int to) {
    Axis a;
    a.from = from;
    a.to = to;
    a.step = static_cast<int>((static_cast<uint32_t>(from) << 16) / static_cast<uint32_t>(to));
    const int64_t half = static_cast<int64_t>(a.step) * 0x8000;
    a.start = static_cast<int>((half + 0x8000) >> 16) - 0x8000;
    int fp = a.start;
    for (int i = 0; i < to; ++i, fp += a.step) {
        if (fp < 0)
            ++a.leftPad;
        else if (static_cast<int>(static_cast<uint32_t>(fp) >> 16) > from - 2)
            ++a.rightPad;
    }
    return a;
}

void Stretcher::Axis::At(int i, int& index, int& frac) const {
    if (i < leftPad) {
        index = 0;
        frac = 0;
    } else if (i > to - 1 - rightPad) {
        index = from - 2;
        frac = 128;
    } else {
        const uint32_t fp = static_cast<uint32_t>(start + i * step);
        index = static_cast<int>(fp >> 16);
        frac = static_cast<int>((fp >> 9) & 127);
    }
}

bool Stretcher::Prepare(int srcW, int srcH, int dstW, int dstH, const SDL_Rect& part) {
    if (!Makes(srcW, srcH, dstW, dstH) || part.w <= 0 || part.h <= 0) return false;
    if (part.x < 0 || part.y < 0 || part.x + part.w > dstW || part.y + part.h > dstH) return false;
    rows_ = MakeAxis(srcH, dstH);
    part_ = part;
    // The columns as the last time when they are the same (a picture's bands, one after another).
    const std::array<int, 4> columns{srcW, dstW, part.x, part.w};
    if (columns == madeColumns_) return true;
    madeColumns_ = columns;
    columns_ = MakeAxis(srcW, dstW);
    columnIndex_.resize(static_cast<size_t>(part.w));
    columnWeights_.resize(static_cast<size_t>(part.w));
    for (int x = 0; x < part.w; ++x) {
        int index = 0, frac = 0;
        columns_.At(part.x + x, index, frac);
        columnIndex_[static_cast<size_t>(x)] = index;
        columnWeights_[static_cast<size_t>(x)] = (frac << 16) | (128 - frac);
    }
    firstColumn_ = columnIndex_.front();
    lastColumn_ = columnIndex_.back() + 1;  // each destination pixel reads its column and the next
    vertical_.resize(static_cast<size_t>(lastColumn_ - firstColumn_ + 1) * 4);
    row_.resize(static_cast<size_t>(part.w));
    return true;
}

const uint32_t* Stretcher::MakeRow(PixelRows src, int y) {
    // The two source rows and their weights; a padded row is its edge row alone.
    int index = 0, frac = 0;
    const bool padded = y < rows_.leftPad || y > rows_.to - 1 - rows_.rightPad;
    if (padded) {
        index = y < rows_.leftPad ? 0 : rows_.from - 1;
    } else {
        rows_.At(y, index, frac);
    }
    const uint32_t* r0 = src.pixels + static_cast<ptrdiff_t>(index) * src.pitch;
    const uint32_t* r1 = padded ? r0 : r0 + src.pitch;
    const int lower = frac, upper = 128 - frac;
    // Vertically first, each channel kept at 15 bits: c0 * upper + c1 * lower.
    int16_t* v = vertical_.data();
    int c = firstColumn_;
    const bool wide = Wide();
    if (wide) c = VerticalWide(r0, r1, c, lastColumn_ + 1, upper, lower, v);
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), up = _mm_set1_epi16(static_cast<int16_t>(upper)),
                  low = _mm_set1_epi16(static_cast<int16_t>(lower));
    for (; c + 4 <= lastColumn_ + 1; c += 4, v += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + c));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v),
                         _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), up),
                                       _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + 8),
                         _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), up),
                                       _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), low)));
    }
#endif
    for (; c <= lastColumn_; ++c, v += 4)
        for (int ch = 0; ch < 4; ++ch)
            v[ch] = static_cast<int16_t>(((r0[c] >> (8 * ch)) & 0xFF) * upper +
                                         ((r1[c] >> (8 * ch)) & 0xFF) * lower);
    // Then across: (left * (128 - frac) + right * frac) >> 14 for each channel.
    const int16_t* base = vertical_.data() - static_cast<ptrdiff_t>(firstColumn_) * 4;
    int x = wide ? HorizontalWide(base, columnIndex_.data(), columnWeights_.data(), part_.w, row_.data()) : 0;
#if defined(__SSE2__)
    // A pixel's two neighbouring columns (left, right), weighted channel by channel; four pixels
    // at a time, then the rest one by one.
    auto weigh = [&](int at, __m128i weights) {
        const __m128i pair = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(base + static_cast<ptrdiff_t>(columnIndex_[static_cast<size_t>(at)]) * 4));
        return _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8)), weights), 14);
    };
    for (; x + 4 <= part_.w; x += 4) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnWeights_.data() + x));
        const __m128i a = weigh(x, _mm_shuffle_epi32(w, 0x00)), b = weigh(x + 1, _mm_shuffle_epi32(w, 0x55));
        const __m128i c = weigh(x + 2, _mm_shuffle_epi32(w, 0xAA)), d = weigh(x + 3, _mm_shuffle_epi32(w, 0xFF));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row_.data() + x),
                         _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
    }
#endif
    for (; x < part_.w; ++x) {
        const int weights = columnWeights_[static_cast<size_t>(x)];
#if defined(__SSE2__)
        const __m128i out = weigh(x, _mm_set1_epi32(weights));
        row_[static_cast<size_t>(x)] =
            static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(out, out), zero)));
#else
        const int16_t* p = base + static_cast<ptrdiff_t>(columnIndex_[static_cast<size_t>(x)]) * 4;
        const int wl = weights & 0xFFFF, wr = weights >> 16;
        uint32_t px = 0;
        for (int ch = 0; ch < 4; ++ch)
            px |= static_cast<uint32_t>(std::min(255, (p[ch] * wl + p[4 + ch] * wr) >> 14)) << (8 * ch);
        row_[static_cast<size_t>(x)] = px;
#endif
    }
    return row_.data();
}

// [SECTION] The wide-vector switch and pixel textures

bool UseWideVectors(bool on) {
    wideAllowed = on;
    return Wide();
}

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SDL_TextureAccess PixelTextureAccess(SDL_Renderer* renderer) {
    return IsSoftwareRenderer(renderer) ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
}

SDL_Texture* CreatePixelTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, PixelTextureAccess(renderer), argb->w, argb->h);
    if (t && SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (argb != surface) SDL_FreeSurface(argb);
    return t;
}

// [SECTION] Software target: copies and stretches

SoftTarget::SoftTarget(SDL_Renderer* renderer)
    : renderer_(renderer), software_(IsSoftwareRenderer(renderer)) {}

bool SoftTarget::Begin() {
    surface_ = nullptr;
    if (!software_ || SDL_GetRenderTarget(renderer_)) return false;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    SDL_Surface* s = own_ ? own_ : window ? SDL_GetWindowSurface(window) : nullptr;
    if (!s || SDL_MUSTLOCK(s) || s->format->BytesPerPixel != 4 || (s->pitch % 4) != 0) return false;
    const Uint32 format = s->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
    int w = 0, h = 0;
    SDL_Rect viewport;
    float sx = 0, sy = 0;
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w != s->w || h != s->h) return false;
    if (viewport.x != 0 || viewport.y != 0 || viewport.w != w || viewport.h != h || sx != 1.0f || sy != 1.0f)
        return false;
    keep_ = format == SDL_PIXELFORMAT_RGB888 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    surface_ = s;
    return true;
}

bool SoftTarget::Pixels(SDL_Texture* texture, PixelRows& pixels, int& w, int& h) {
    Uint32 format = 0;
    int access = 0;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    void* p = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &p, &pitch) != 0) return false;
    SDL_UnlockTexture(texture);  // the software renderer's pixels stay where they are
    pixels = {static_cast<const uint32_t*>(p), pitch / 4};
    return true;
}

bool SoftTarget::Readable(SDL_Texture* texture, SDL_BlendMode mode, PixelRows& pixels, int& w, int& h,
                          SDL_Color& tint) const {
    if (!surface_ || (mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_NONE)) return false;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    if (SDL_GetTextureColorMod(texture, &r, &g, &b) != 0 || SDL_GetTextureAlphaMod(texture, &a) != 0)
        return false;
    tint = {r, g, b, a};
    if ((r & g & b & a) != 255 && (mode != SDL_BLENDMODE_BLEND || keep_ != 0x00FFFFFFu)) return false;
    return Pixels(texture, pixels, w, h);
}

void SoftTarget::Put(PixelRows src, const SDL_Rect& shown, SDL_BlendMode mode, SDL_Color tint) {
    const int targetPitch = surface_->pitch / 4;
    const TargetRows dst{
        static_cast<uint32_t*>(surface_->pixels) + static_cast<ptrdiff_t>(shown.y) * targetPitch + shown.x,
        targetPitch};
    if ((tint.r & tint.g & tint.b & tint.a) != 255)
        BlendRowsTinted(src, dst, shown.w, shown.h, tint);
    else if (mode == SDL_BLENDMODE_BLEND)
        BlendRows(src, dst, shown.w, shown.h);
    else
        CopyRows(src, dst, shown.w, shown.h, keep_);
}

bool SoftTarget::Copy(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& to, SDL_BlendMode mode,
                      const SDL_Rect& clip, bool mirrored) {
    PixelRows pixels;
    int tw = 0, th = 0;
    SDL_Color tint;
    if (!Readable(texture, mode, pixels, tw, th, tint)) return false;
    // Mirrored, only untinted: a tinted mirrored copy is SDL's (its arithmetic differs).
    if (mirrored && (tint.r & tint.g & tint.b & tint.a) != 255) return false;
    // What of it lands inside the clip and the target, and the source pixels under that (the
    // target's column x shows the source's column from.x + x - to.x, or mirrored the one as far
    // from the right edge).
    const SDL_Rect bounds{0, 0, surface_->w, surface_->h};
    SDL_Rect inside, shown;
    if (!SDL_IntersectRect(&clip, &bounds, &inside) || !SDL_IntersectRect(&to, &inside, &shown)) return true;
    auto sourceOf = [&](const SDL_Rect& at) {
        const int x = mirrored ? from.x + (to.x + to.w - (at.x + at.w)) : from.x + (at.x - to.x);
        return SDL_Rect{x, from.y + (at.y - to.y), at.w, at.h};
    };
    {
        // Whether SDL would copy it is decided on the whole copy, as drawn without a limit.
        const SDL_Rect source = sourceOf(shown);
        if (source.x < 0 || source.y < 0 || source.x + source.w > tw || source.y + source.h > th)
            return false;
    }
    if (!Limit(shown)) return true;
    const SDL_Rect source = sourceOf(shown);
    SDL_RenderFlush(renderer_);
    const uint32_t* first = pixels.pixels + static_cast<ptrdiff_t>(source.y) * pixels.pitch + source.x;
    if (!mirrored) {
        Put({first, pixels.pitch}, shown, mode, tint);
    } else {
        // Row by row, each reversed first.
        row_.resize(static_cast<size_t>(shown.w));
        for (int y = 0; y < shown.h; ++y) {
            const uint32_t* in = first + static_cast<ptrdiff_t>(y) * pixels.pitch;
            std::reverse_copy(in, in + shown.w, row_.begin());
            Put({row_.data(), shown.w}, {shown.x, shown.y + y, shown.w, 1}, mode, tint);
        }
    }
    ++copies_;
    return true;
}

bool SoftTarget::Fill(const SDL_Rect& rect, SDL_Color colour, const SDL_Rect& clip) {
    if (!surface_) return false;
    const SDL_Rect bounds{0, 0, surface_->w, surface_->h};
    SDL_Rect inside, shown;
    if (!SDL_IntersectRect(&clip, &bounds, &inside) || !SDL_IntersectRect(&rect, &inside, &shown) || !Limit(shown))
        return true;
    SDL_RenderFlush(renderer_);
    const uint32_t pixel = SDL_MapRGBA(surface_->format, colour.r, colour.g, colour.b, colour.a);
    const int pitch = surface_->pitch / 4;
    uint32_t* row = static_cast<uint32_t*>(surface_->pixels) + static_cast<ptrdiff_t>(shown.y) * pitch + shown.x;
    for (int y = 0; y < shown.h; ++y, row += pitch) std::fill_n(row, shown.w, pixel);
    ++fills_;
    return true;
}

bool SoftTarget::Stretch(SDL_Texture* texture, const SDL_Rect& from, const SDL_FRect& toF, SDL_BlendMode mode,
                         const SDL_Rect& clip, const std::vector<SDL_Rect>* only) {
    const SDL_Rect to{static_cast<int>(toF.x), static_cast<int>(toF.y), static_cast<int>(toF.w),
                      static_cast<int>(toF.h)};
    if (to.w == from.w && to.h == from.h && !only) return Copy(texture, from, to, mode, clip);
    PixelRows pixels;
    int tw = 0, th = 0;
    SDL_Color tint;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    if (to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0 || (to.w == from.w && to.h == from.h) ||
        !Readable(texture, mode, pixels, tw, th, tint) || SDL_GetTextureScaleMode(texture, &scale) != 0 ||
        scale != SDL_ScaleModeLinear)
        return false;
    if (from.x < 0 || from.y < 0 || from.x + from.w > tw || from.y + from.h > th) return false;
    if (!Stretcher::Makes(from.w, from.h, to.w, to.h)) return false;
    const SDL_Rect bounds{0, 0, surface_->w, surface_->h};
    SDL_Rect inside, shown;
    if (!SDL_IntersectRect(&clip, &bounds, &inside) || !SDL_IntersectRect(&to, &inside, &shown)) return true;
    const bool withinTarget = to.x >= 0 && to.y >= 0 && to.x + to.w <= bounds.w && to.y + to.h <= bounds.h;
    if (withinTarget && !SDL_RectEquals(&shown, &to)) return false;
    SDL_RenderFlush(renderer_);
    const PixelRows source{pixels.pixels + static_cast<ptrdiff_t>(from.y) * pixels.pitch + from.x,
                           pixels.pitch};
    // Each part is made as the whole stretch would make it.
    auto make = [&](const SDL_Rect& at) {
        SDL_Rect drawn;
        if (!SDL_IntersectRect(&shown, &at, &drawn) || !Limit(drawn)) return;
        const SDL_Rect part{drawn.x - to.x, drawn.y - to.y, drawn.w, drawn.h};
        stretcher_.Run(source, from.w, from.h, to.w, to.h, part, [&](const uint32_t* row, int y) {
            Put({row, drawn.w}, {drawn.x, drawn.y + y, drawn.w, 1}, mode, tint);
        });
        ++stretches_;
    };
    if (only)
        for (const SDL_Rect& at : *only) make(at);
    else
        make(shown);
    ++copies_;
    return true;
}

// [SECTION] Software target: quads

namespace {

// Floor division for a positive divisor.
inline int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// The part of a texture coordinate along a row: quotient and remainder of a numerator growing by
// a fixed step, so the division SDL makes at every pixel is made once a row.
struct Stepper {
    int64_t q = 0, r = 0, dq = 0, dr = 0, d = 1;
    Stepper(int64_t n, int64_t step, int64_t area) : q(n / area), r(n % area), dq(FloorDiv(step, area)), d(area) {
        dr = step - dq * area;
    }
};

#if BRINDLE_WIDE
// GatherRow's pixels from the ninth on, eight lanes (pixels i to i + 7) stepping eight pixels at a
// time: the same sums and carries, the lanes' chains side by side. `lanes` holds each lane's
// offset and remainders at pixel 0 to 7 and is left holding lane 0's at the pixel returned (the
// first not gathered, a multiple of 8).
WIDE int GatherWide(const uint32_t* pixels, int64_t (&lanes)[3][8], const Stepper& u, const Stepper& v, int64_t pitch,
                    int n, uint32_t* out) {
    // Eight pixels' steps: whole steps and remainders, each remainder below the divisor.
    const int64_t d = u.d, su = u.dq * d + u.dr, sv = v.dq * d + v.dr;
    const int64_t uq8 = FloorDiv(8 * su, d), vq8 = FloorDiv(8 * sv, d);
    const __m256i dLess = _mm256_set1_epi64x(d - 1), dv = _mm256_set1_epi64x(d);
    const __m256i udr = _mm256_set1_epi64x(8 * su - uq8 * d), vdr = _mm256_set1_epi64x(8 * sv - vq8 * d);
    const __m256i step = _mm256_set1_epi64x(uq8 + vq8 * pitch), one = _mm256_set1_epi64x(1),
                  row = _mm256_set1_epi64x(pitch);
    __m256i at[2], ur[2], vr[2];
    for (int h = 0; h < 2; ++h) {
        at[h] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&lanes[0][h * 4]));
        ur[h] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&lanes[1][h * 4]));
        vr[h] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&lanes[2][h * 4]));
    }
    int i = 8;
    for (;; i += 8) {
        for (int h = 0; h < 2; ++h) {
            ur[h] = _mm256_add_epi64(ur[h], udr);
            vr[h] = _mm256_add_epi64(vr[h], vdr);
            const __m256i carryU = _mm256_cmpgt_epi64(ur[h], dLess), carryV = _mm256_cmpgt_epi64(vr[h], dLess);
            ur[h] = _mm256_sub_epi64(ur[h], _mm256_and_si256(dv, carryU));
            vr[h] = _mm256_sub_epi64(vr[h], _mm256_and_si256(dv, carryV));
            at[h] = _mm256_add_epi64(_mm256_add_epi64(at[h], step),
                                     _mm256_add_epi64(_mm256_and_si256(one, carryU), _mm256_and_si256(row, carryV)));
        }
        if (i + 8 > n) break;
        // Loaded one by one: a gather instruction is slower than eight loads on some processors.
        alignas(32) int64_t offsets[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at[0]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets + 4), at[1]);
        for (int k = 0; k < 8; ++k) out[i + k] = pixels[offsets[k]];
    }
    lanes[0][0] = _mm256_extract_epi64(at[0], 0);
    lanes[1][0] = _mm256_extract_epi64(ur[0], 0);
    lanes[2][0] = _mm256_extract_epi64(vr[0], 0);
    return i;
}
#else
int GatherWide(const uint32_t*, int64_t (&)[3][8], const Stepper&, const Stepper&, int64_t, int, uint32_t*) { return 8; }
#endif

// How many rows ahead a turned quad's memory is asked for.
constexpr int kAhead = 2;

// The n texels under a row's pixels, whose coordinates step as u and v do: one offset into the
// texture, moved by whole steps and by the carries of both remainders, without a branch (the
// carries come irregularly, as a turned picture's pixels cross its texels).
void GatherRow(PixelRows texture, const Stepper& u, const Stepper& v, int n, uint32_t* out) {
    const int64_t pitch = texture.pitch, d = u.d;
    int64_t at = v.q * pitch + u.q, ur = u.r, vr = v.r;
    const int64_t step = u.dq + v.dq * pitch, udr = u.dr, vdr = v.dr;
    {
        // About the texels of the row two ahead (see Triangle), as an address only: it may lie past
        // the texture, where a prefetch does nothing.
        const uintptr_t ahead =
            reinterpret_cast<uintptr_t>(texture.pixels) + static_cast<uintptr_t>(at + kAhead * pitch) * 4;
        for (int x = 0; x < n; x += 16)
            __builtin_prefetch(reinterpret_cast<const void*>(ahead + static_cast<uintptr_t>(x) * 4));
    }
    // One texel, then a step to the next: the remainders carry into the next column or row.
    auto gather = [&](int i) {
        out[i] = texture.pixels[at];
        ur += udr;
        vr += vdr;
        const int64_t carryU = -static_cast<int64_t>(ur >= d), carryV = -static_cast<int64_t>(vr >= d);
        ur -= d & carryU;
        vr -= d & carryV;
        at += step + (1 & carryU) + (pitch & carryV);
    };
    int i = 0;
    if (Wide() && n >= 16) {
        // The first eight pixels one by one, each the start of a lane that then steps eight at a time.
        int64_t lanes[3][8];
        for (; i < 8; ++i) {
            lanes[0][i] = at, lanes[1][i] = ur, lanes[2][i] = vr;
            gather(i);
        }
        i = GatherWide(texture.pixels, lanes, u, v, pitch, n, out);
        at = lanes[0][0], ur = lanes[1][0], vr = lanes[2][0];
    }
    for (; i < n; ++i) gather(i);
}

}  // namespace

bool SoftTarget::Quad(SDL_Texture* texture, const SDL_Vertex (&corners)[4], SDL_BlendMode mode,
                      const SDL_Rect& clip) {
    if (!PrepareQuad(texture, corners, mode, clip)) return false;
    DrawQuad();
    return true;
}

bool SoftTarget::PrepareQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4], SDL_BlendMode mode,
                             const SDL_Rect& clip) {
    // Onto XRGB8888 only: the generic blender keeps a target's alpha differently.
    if (!surface_ || keep_ != 0x00FFFFFFu || !texture) return false;
    if (mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_NONE) return false;
    const SDL_Color colour = corners[0].color;
    for (const SDL_Vertex& v : corners)
        if (v.color.r != colour.r || v.color.g != colour.g || v.color.b != colour.b || v.color.a != colour.a)
            return false;
    if (mode == SDL_BLENDMODE_NONE && (colour.r & colour.g & colour.b & colour.a) != 255) return false;
    // SDL copies two triangles making a rectangle instead; no two corners of a quad drawn here
    // share a row or a column. Positions stay where the cross products below fit in an int, as
    // SDL computes them; texture coordinates within the texture, as SDL requires.
    constexpr float kMaxPosition = 4096.0f;
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint p = corners[i].position, t = corners[i].tex_coord;
        if (!(std::fabs(p.x) <= kMaxPosition && std::fabs(p.y) <= kMaxPosition)) return false;
        if (!(t.x >= 0.0f && t.x <= 1.0f && t.y >= 0.0f && t.y <= 1.0f)) return false;
        for (int j = 0; j < i; ++j)
            if (p.x == corners[j].position.x || p.y == corners[j].position.y) return false;
    }
    PixelRows pixels;
    int tw = 0, th = 0;
    if (!Pixels(texture, pixels, tw, th) || tw <= 0 || th <= 0) return false;
    // As SDL queues them: positions truncated to whole pixels, then in half pixels (a pixel's
    // centre is a whole point), texels truncated.
    Corner at[4], texel[4];
    for (int i = 0; i < 4; ++i) {
        at[i] = {static_cast<int>(corners[i].position.x) * 2, static_cast<int>(corners[i].position.y) * 2};
        texel[i] = {static_cast<int>(corners[i].tex_coord.x * static_cast<float>(tw)),
                    static_cast<int>(corners[i].tex_coord.y * static_cast<float>(th))};
    }
    // Each triangle's texels as SDL takes them: those on its texel box's far edges one less, as
    // its interpolation reaches them.
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    Prepared& q = prepared_;
    auto& pos = q.at;
    auto& tex = q.texel;
    for (int t = 0; t < 2; ++t) {
        int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
        for (int k = 0; k < 3; ++k) {
            pos[t][k] = at[order[t][k]];
            tex[t][k] = texel[order[t][k]];
            minX = std::min(minX, tex[t][k].x), maxX = std::max(maxX, tex[t][k].x);
            minY = std::min(minY, tex[t][k].y), maxY = std::max(maxY, tex[t][k].y);
        }
        for (Corner& c : tex[t]) {
            if (maxX > minX && c.x == maxX) --c.x;
            if (maxY > minY && c.y == maxY) --c.y;
            if (c.x < 0 || c.y < 0 || c.x >= tw || c.y >= th) return false;  // SDL would read past it
        }
    }
    const SDL_Rect bounds{0, 0, surface_->w, surface_->h};
    q.shows = SDL_IntersectRect(&clip, &bounds, &q.inside) && Limit(q.inside);
    q.texture = pixels;
    q.mode = mode;
    q.colour = colour;
    return true;
}

void SoftTarget::DrawQuad() {
    const Prepared& q = prepared_;
    if (!q.shows) return;
    SDL_RenderFlush(renderer_);
    for (int t = 0; t < 2; ++t) Triangle(q.texture, q.at[t], q.texel[t], q.inside, q.mode, q.colour);
    ++copies_;
    ++quads_;
}

void SoftTarget::Triangle(PixelRows texture, const Corner (&d)[3], const Corner (&s)[3], const SDL_Rect& inside,
                          SDL_BlendMode mode, SDL_Color colour) {
    // The edge functions of SDL's rasterizer: cross products, stepped by whole pixels.
    auto cross = [](Corner a, Corner b, int x, int y) {
        return static_cast<int64_t>(b.x - a.x) * (y - a.y) - static_cast<int64_t>(b.y - a.y) * (x - a.x);
    };
    int64_t area = cross(d[0], d[1], d[2].x, d[2].y);
    if (area == 0) return;
    const int minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
    const int minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
    const SDL_Rect box{minX >> 1, minY >> 1, (maxX - minX) >> 1, (maxY - minY) >> 1};
    SDL_Rect drawn;
    if (!SDL_IntersectRect(&box, &inside, &drawn)) return;
    const bool clockwise = area > 0;
    const int64_t sign = clockwise ? 1 : -1;
    area = std::abs(area);
    // Per pixel across and down, for the edges facing corners 0, 1 and 2.
    const int64_t across[3] = {sign * 2 * (d[1].y - d[2].y), sign * 2 * (d[2].y - d[0].y), sign * 2 * (d[0].y - d[1].y)};
    const int64_t down[3] = {sign * 2 * (d[2].x - d[1].x), sign * 2 * (d[0].x - d[2].x), sign * 2 * (d[1].x - d[0].x)};
    const int px = drawn.x * 2 + 1, py = drawn.y * 2 + 1;
    int64_t w[3] = {sign * cross(d[1], d[2], px, py), sign * cross(d[2], d[0], px, py), sign * cross(d[0], d[1], px, py)};
    // The top-left rule: a pixel centre on an edge belongs to the triangle on that edge's top or
    // left side only.
    auto topLeft = [clockwise](Corner a, Corner b) {
        return clockwise ? (a.y == b.y && a.x < b.x) || b.y < a.y : (a.y == b.y && b.x < a.x) || a.y < b.y;
    };
    const int64_t bias[3] = {topLeft(d[1], d[2]) ? 0 : -1, topLeft(d[2], d[0]) ? 0 : -1, topLeft(d[0], d[1]) ? 0 : -1};
    // A texel is the weighted mean of the corners' texels: (w0 s0 + w1 s1 + w2 s2) / area, truncated.
    const int64_t s20x = s[0].x - s[2].x, s21x = s[1].x - s[2].x, s20y = s[0].y - s[2].y, s21y = s[1].y - s[2].y;
    const int targetPitch = surface_->pitch / 4;
    uint32_t* targetRow = static_cast<uint32_t*>(surface_->pixels) + static_cast<ptrdiff_t>(drawn.y) * targetPitch;
    if (row_.size() < static_cast<size_t>(drawn.w)) row_.resize(static_cast<size_t>(drawn.w));
    for (int y = 0; y < drawn.h; ++y, targetRow += targetPitch) {
        // A turned picture is drawn seldom (when its pose changes), its target rows and texels are
        // far from the cache, and each row starts on another memory page, where the processor's
        // own prefetching stops: the rows two ahead are asked for now.
        if (y + kAhead < drawn.h) {
            const uint32_t* ahead = targetRow + static_cast<ptrdiff_t>(kAhead) * targetPitch + drawn.x;
            for (int x = 0; x < drawn.w; x += 16) __builtin_prefetch(ahead + x, 1);
            __builtin_prefetch(ahead + drawn.w - 1, 1);
        }
        // The pixels of this row inside all three edges: w + bias >= 0 for each.
        int64_t from = 0, to = drawn.w - 1;
        for (int e = 0; e < 3; ++e) {
            const int64_t start = w[e] + bias[e];
            if (across[e] > 0)
                from = std::max(from, FloorDiv(-start + across[e] - 1, across[e]));
            else if (across[e] < 0)
                to = std::min(to, FloorDiv(start, -across[e]));
            else if (start < 0)
                to = -1;
        }
        if (from <= to) {
            const int64_t w0 = w[0] + from * across[0], w1 = w[1] + from * across[1];
            Stepper u(w0 * s20x + w1 * s21x + s[2].x * area, across[0] * s20x + across[1] * s21x, area);
            Stepper v(w0 * s20y + w1 * s21y + s[2].y * area, across[0] * s20y + across[1] * s21y, area);
            const int n = static_cast<int>(to - from + 1);
            GatherRow(texture, u, v, n, row_.data());
            const TargetRows target{targetRow + drawn.x + from, targetPitch};
            // The generic blender, tinted or not (white leaves every channel as it is).
            if (mode == SDL_BLENDMODE_BLEND)
                BlendRowsTinted({row_.data(), n}, target, n, 1, colour);
            else
                CopyRows({row_.data(), n}, target, n, 1, keep_);
        }
        for (int e = 0; e < 3; ++e) w[e] += down[e];
    }
}

}  // namespace Platform::Sdl
