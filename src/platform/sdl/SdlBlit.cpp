/*
 * Draws 32-bit pixels on the CPU straight into the window surface of SDL's software renderer, in
 * place of SDL's own copy and stretch. SoftTarget::Begin must accept the target first; Copy and
 * Stretch then get at a texture's memory through Readable, clip the rectangle, flush what SDL has
 * queued and hand rows to Put, which picks the tinted, blending or plain loop. Stretch has
 * Stretcher produce one scaled row at a time. A false return leaves the draw to SDL. The row loops
 * take four pixels at a time with SSE2 and finish with scalar code that rounds the same way.
 */
#include "platform/sdl/SdlBlit.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform::Sdl {

namespace {

// Calls row(s, d) for each of the h rows of the source and the target.
template <class Row>
inline void ForRows(PixelRows src, TargetRows dst, int h, Row&& row) {
    // Pitches count pixels, not bytes, because they are added to uint32_t pointers. The row number
    // is widened before the multiplication so that a large offset is not computed in int.
    for (int y = 0; y < h; ++y)
        row(src.pixels + static_cast<ptrdiff_t>(y) * src.pitch,
            dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch);
}

// Blends one source pixel over the target by its alpha, dividing by 256 through a shift. With
// alpha 128, source 200 and target 100, this gives (25600 >> 8) + (12700 >> 8) = 100 + 49 = 149.
inline uint32_t BlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    // The two ends need their own returns because the shift loses a little: at alpha 255 a channel
    // of 200 would come out as 51000 >> 8 = 199.
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // The alpha channel is weighted by 255 rather than by itself, so it accumulates coverage
        // instead of being squared. The two shifted terms add up to at most 254, so no channel
        // carries into the next.
        const uint32_t weight = shift == 24 ? 255 : a;
        out |= (((sc * weight) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
    }
    return out;
}

}  // namespace

void BlendRows(PixelRows src, TargetRows dst, int w, int h) {
    ForRows(src, dst, h, [&](const uint32_t* s, uint32_t* d) {
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255), ff16 = _mm_set1_epi16(255);
        // ORed over the alpha weights, this turns the weight of each pixel's alpha lane into 255,
        // as the scalar code does for shift 24.
        const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
        for (; x + 4 <= w; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i a = _mm_srli_epi32(sv, 24);
            const __m128i clear = _mm_cmpeq_epi32(a, zero), opaque = _mm_cmpeq_epi32(a, full);
            const int clearBits = _mm_movemask_epi8(clear), opaqueBits = _mm_movemask_epi8(opaque);
            // Four clear pixels leave the target as it is, so it is neither read nor written.
            if (clearBits == 0xFFFF) continue;
            if (opaqueBits == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sv);
                continue;
            }
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            // Each pixel's alpha in all four of its 16-bit lanes.
            const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
            // Duplicating each 32-bit element spreads a pixel's alpha over its four channel lanes:
            // pixels 0 and 1 in aLo, 2 and 3 in aHi.
            const __m128i aLo = _mm_unpacklo_epi32(a2, a2), aHi = _mm_unpackhi_epi32(a2, a2);
            const __m128i sLo = _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), _mm_or_si128(aLo, alphaLanes));
            const __m128i sHi = _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), _mm_or_si128(aHi, alphaLanes));
            // XOR with 255 equals 255 - alpha here, since alpha lies in 0..255. Products reach
            // 65025, which fits a lane only as unsigned, hence the logical shifts below.
            const __m128i dLo = _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_xor_si128(aLo, ff16));
            const __m128i dHi = _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_xor_si128(aHi, ff16));
            // Each product is shifted before the sum, as in BlendPixel. Adding first would round
            // differently and make a pixel's result depend on whether it fell in a group of four
            // or in the tail.
            const __m128i lo = _mm_add_epi16(_mm_srli_epi16(sLo, 8), _mm_srli_epi16(dLo, 8));
            const __m128i hi = _mm_add_epi16(_mm_srli_epi16(sHi, 8), _mm_srli_epi16(dHi, 8));
            __m128i out = _mm_packus_epi16(lo, hi);
            // In a mixed group, clear pixels keep the target and opaque ones take the source
            // exactly, matching BlendPixel's early returns; only the others use the computed
            // value.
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
    // Computes (x + 1 + (x >> 8)) >> 8. For 254 that is 255 >> 8 = 0, for 255 it is 256 >> 8 = 1,
    // and for 65025 it is 65280 >> 8 = 255, so the sum stays within 16 bits over the stated range.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
// Two pixels, one 16-bit lane a channel: tinted, weighted by their alpha, over the target's.
inline __m128i BlendTinted(__m128i s, __m128i d, __m128i tint) {
    // The tint scales the alpha lane too, so the alpha spread out below is already the tinted one.
    // It has to be taken before the next multiplication, which changes that lane again.
    s = Div255(_mm_mullo_epi16(s, tint));
    const __m128i a =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    s = Div255(_mm_mullo_epi16(s, a));
    return _mm_add_epi16(s, Div255(_mm_mullo_epi16(d, _mm_xor_si128(a, _mm_set1_epi16(255)))));
}
#endif

// Scalar counterpart of BlendTinted, with the same divisions in the same order. Source alpha 255
// with tint alpha 128 gives a = 128; a channel of 200 with full colour tint over 100 becomes 100 +
// 49 = 149. The top byte of the result stays zero.
inline uint32_t BlendTintedPixel(uint32_t s, uint32_t d, SDL_Color tint) {
    const uint32_t a = ((s >> 24) * tint.a) / 255;
    // Ordered from the lowest byte up, as ARGB8888 holds blue in bits 0 to 7.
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
    ForRows(src, dst, h, [&](const uint32_t* s, uint32_t* d) {
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), colour = _mm_set1_epi32(0x00FFFFFF);
        // _mm_set_epi16 lists the highest lane first, so in memory order each pixel reads blue,
        // green, red, alpha, like the unpacked source.
        const __m128i t = _mm_set_epi16(tint.a, tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b);
        for (; x + 4 <= w; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            // A shortcut with the same result as the full blend: at alpha 0 the source adds
            // nothing and the target's share is d * 255 / 255 = d.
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

// Copies without blending, ANDing each pixel with `keep`. A mask of 0x00FFFFFF turns 0xFF102030
// into 0x00102030, clearing the byte that a target without alpha does not use.
void CopyRows(PixelRows src, TargetRows dst, int w, int h, uint32_t keep) {
    ForRows(src, dst, h, [&](const uint32_t* s, uint32_t* d) {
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

// SDL's stretch works in 16.16 fixed point with 7-bit weights; the first destination pixel's
// centre maps to the source as pixman's does, and pixels whose centre falls before the first
// source pixel's centre or after the last but one's are padded with the edge.
Stretcher::Axis Stretcher::MakeAxis(int from, int to) {
    // From 2 to 4 pixels, step is 32768 and start is -16384, so the positions are -16384, 16384,
    // 49152 and 81920. The first is negative and counts as left padding; the last has index 1,
    // above from - 2 = 0, and counts as right padding.
    Axis a;
    a.from = from;
    a.to = to;
    a.step = static_cast<int>((static_cast<uint32_t>(from) << 16) / static_cast<uint32_t>(to));
    // 64 bits are needed: at a step of 65536, an unscaled axis, the product is already 2^31.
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

// Gives the left one of two neighbouring source pixels and the right one's weight out of 128. The
// index stays at or below from - 2, so index + 1 can be read too; right padding therefore names
// the last but one pixel with frac 128, putting all the weight on the last. In the 2 to 4 example,
// i = 1 gives index 0 and frac 16384 >> 9 = 32.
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

// Sets up the scaling of a whole source to dstW by dstH, of which only `part`, in destination
// coordinates, is produced. The checks come before any member changes, so a refusal leaves the
// previous setup intact. Sides below 2 are refused because interpolation reads pairs of pixels.
bool Stretcher::Prepare(int srcW, int srcH, int dstW, int dstH, const SDL_Rect& part) {
    if (srcW < 2 || srcH < 2 || dstW <= 0 || dstH <= 0 || part.w <= 0 || part.h <= 0) return false;
    if (std::max({srcW, srcH, dstW, dstH}) > kMaxSide) return false;  // 16.16 fixed point, as SDL's
    if (part.x < 0 || part.y < 0 || part.x + part.w > dstW || part.y + part.h > dstH) return false;
    columns_ = MakeAxis(srcW, dstW);
    rows_ = MakeAxis(srcH, dstH);
    part_ = part;
    columnIndex_.resize(static_cast<size_t>(part.w));
    columnWeights_.resize(static_cast<size_t>(part.w));
    for (int x = 0; x < part.w; ++x) {
        int index = 0, frac = 0;
        columns_.At(part.x + x, index, frac);
        columnIndex_[static_cast<size_t>(x)] = index;
        // The right weight sits in the upper half and the left in the lower, the order in which
        // _mm_madd_epi16 meets the interleaved pixels in MakeRow. For frac 32 the halves are 32
        // and 96.
        columnWeights_[static_cast<size_t>(x)] = (frac << 16) | (128 - frac);
    }
    // Source indices do not decrease from left to right, so the first and last entries bound the
    // columns needed, and vertical_ holds four channels for just those.
    firstColumn_ = columnIndex_.front();
    lastColumn_ = columnIndex_.back() + 1;  // each destination pixel reads its column and the next
    vertical_.resize(static_cast<size_t>(lastColumn_ - firstColumn_ + 1) * 4);
    row_.resize(static_cast<size_t>(part.w));
    return true;
}

// Produces destination row y, counted in the whole scaled image rather than within part_, using
// the tables from Prepare. The returned pointer is to row_, which the next call overwrites.
const uint32_t* Stretcher::MakeRow(PixelRows src, int y) {
    // The two source rows and their weights; a padded row is its edge row alone.
    int index = 0, frac = 0;
    const bool padded = y < rows_.leftPad || y > rows_.to - 1 - rows_.rightPad;
    if (padded) {
        // Padding bypasses At: the edge row serves as both inputs with frac 0, so nothing below
        // the last source row is read.
        index = y < rows_.leftPad ? 0 : rows_.from - 1;
    } else {
        rows_.At(y, index, frac);
    }
    const uint32_t* r0 = src.pixels + static_cast<ptrdiff_t>(index) * src.pitch;
    const uint32_t* r1 = padded ? r0 : r0 + src.pitch;
    // The weights add up to 128, so a channel reaches at most 255 * 128 = 32640 and fits int16_t.
    // With 100 above, 200 below and frac 32 it is 9600 + 6400 = 16000.
    const int lower = frac, upper = 128 - frac;
    // Vertically first, each channel kept at 15 bits: c0 * upper + c1 * lower.
    int16_t* v = vertical_.data();
    int c = firstColumn_;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), up = _mm_set1_epi16(static_cast<int16_t>(upper)),
                  low = _mm_set1_epi16(static_cast<int16_t>(lower));
    // lastColumn_ is inclusive, hence the + 1; a group of four runs only when all its columns are
    // within the range, and the scalar loop takes the remainder.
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
    // `base` is offset by firstColumn_, so source column numbers index the buffer directly. If
    // left and right are both 16000, the result is 16000 * 128 >> 14 = 125, which removes the two
    // 7-bit weights together.
    for (int x = 0; x < part_.w; ++x) {
        const int16_t* p = base + static_cast<ptrdiff_t>(columnIndex_[static_cast<size_t>(x)]) * 4;
        const int weights = columnWeights_[static_cast<size_t>(x)];
#if defined(__SSE2__)
        const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));  // left, right
        // Interleaving puts each channel's left and right values side by side, so a single
        // multiply-add yields the four weighted sums.
        const __m128i sum =
            _mm_madd_epi16(_mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8)), _mm_set1_epi32(weights));
        const __m128i out = _mm_srli_epi32(sum, 14);
        row_[static_cast<size_t>(x)] =
            static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(out, out), zero)));
#else
        const int wl = weights & 0xFFFF, wr = weights >> 16;
        uint32_t px = 0;
        for (int ch = 0; ch < 4; ++ch)
            px |= static_cast<uint32_t>(std::min(255, (p[ch] * wl + p[4 + ch] * wr) >> 14)) << (8 * ch);
        row_[static_cast<size_t>(x)] = px;
#endif
    }
    return row_.data();
}

// A null renderer or a failed query counts as not software.
bool IsSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// Readable accepts only streaming textures, as it locks them to reach their pixels, so textures
// for the software renderer are created that way.
SDL_TextureAccess PixelTextureAccess(SDL_Renderer* renderer) {
    return IsSoftwareRenderer(renderer) ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
}

// Returns null if converting, creating or uploading fails. The caller keeps ownership of
// `surface`; only a converted copy is freed here, which is possible because SDL_UpdateTexture has
// already copied the pixels.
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

SoftTarget::SoftTarget(SDL_Renderer* renderer)
    : renderer_(renderer), software_(IsSoftwareRenderer(renderer)) {}

// Decides whether the window surface can be written directly. Call it again after the window
// changes size, since SDL then invalidates the surface it returned.
bool SoftTarget::Begin() {
    // Cleared first, so that after any refusal below Readable turns down every draw.
    surface_ = nullptr;
    if (!software_ || SDL_GetRenderTarget(renderer_)) return false;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    SDL_Surface* s = window ? SDL_GetWindowSurface(window) : nullptr;
    // Rows are later stepped in whole pixels, with the pitch divided by 4, so a pitch that is not
    // a multiple of 4 cannot be used.
    if (!s || SDL_MUSTLOCK(s) || s->format->BytesPerPixel != 4 || (s->pitch % 4) != 0) return false;
    const Uint32 format = s->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
    int w = 0, h = 0;
    SDL_Rect viewport;
    float sx = 0, sy = 0;
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w != s->w || h != s->h) return false;
    // Copy and Stretch take their rectangles as surface pixels, which holds only with a full
    // viewport and a scale of 1.
    if (viewport.x != 0 || viewport.y != 0 || viewport.w != w || viewport.h != h || sx != 1.0f || sy != 1.0f)
        return false;
    keep_ = format == SDL_PIXELFORMAT_RGB888 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    surface_ = s;
    return true;
}

bool SoftTarget::Readable(SDL_Texture* texture, SDL_BlendMode mode, PixelRows& pixels, int& w, int& h,
                          SDL_Color& tint) const {
    if (!surface_ || (mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_NONE)) return false;
    Uint32 format = 0;
    int access = 0;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    if (SDL_GetTextureColorMod(texture, &r, &g, &b) != 0 || SDL_GetTextureAlphaMod(texture, &a) != 0)
        return false;
    tint = {r, g, b, a};
    // The AND of the four is 255 only if each one is 255. The tinted loops write a zero top byte,
    // which suits RGB888 but would wipe the alpha of an ARGB8888 target; they also always blend,
    // so the plain copy mode is refused.
    if ((r & g & b & a) != 255 && (mode != SDL_BLENDMODE_BLEND || keep_ != 0x00FFFFFFu)) return false;
    void* p = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &p, &pitch) != 0) return false;
    SDL_UnlockTexture(texture);  // the software renderer's pixels stay where they are
    pixels = {static_cast<const uint32_t*>(p), pitch / 4};
    return true;
}

// `shown` must already be clipped to the surface, as nothing is checked here. `src` points at the
// pixel that lands on its top left corner.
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

// Draws unscaled: the size comes from `to`, and only the position of `from` is used. True also
// covers a draw that is entirely clipped away; false means nothing was drawn.
bool SoftTarget::Copy(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& to, SDL_BlendMode mode,
                      const SDL_Rect& clip) {
    PixelRows pixels;
    int tw = 0, th = 0;
    SDL_Color tint;
    if (!Readable(texture, mode, pixels, tw, th, tint)) return false;
    // What of it lands inside the clip and the target, and the source pixels under that.
    const SDL_Rect bounds{0, 0, surface_->w, surface_->h};
    SDL_Rect inside, shown;
    if (!SDL_IntersectRect(&clip, &bounds, &inside) || !SDL_IntersectRect(&to, &inside, &shown)) return true;
    // What is cut off at the left or top moves the source start by as much: with from.x = 0, to.x
    // = -5 and shown.x = 0, reading begins at source column 5.
    const SDL_Rect source{from.x + (shown.x - to.x), from.y + (shown.y - to.y), shown.w, shown.h};
    if (source.x < 0 || source.y < 0 || source.x + source.w > tw || source.y + source.h > th) return false;
    // SDL batches its draw commands. Those queued earlier must reach the surface before these
    // direct writes, or they would later paint over them.
    SDL_RenderFlush(renderer_);
    Put({pixels.pixels + static_cast<ptrdiff_t>(source.y) * pixels.pitch + source.x, pixels.pitch}, shown,
        mode, tint);
    ++copies_;
    return true;
}

bool SoftTarget::Stretch(SDL_Texture* texture, const SDL_Rect& from, const SDL_FRect& toF, SDL_BlendMode mode,
                         const SDL_Rect& clip) {
    // The casts drop the fraction towards zero, so 10.7 becomes 10 and -0.5 becomes 0. The size
    // comparison below uses these whole numbers.
    const SDL_Rect to{static_cast<int>(toF.x), static_cast<int>(toF.y), static_cast<int>(toF.w),
                      static_cast<int>(toF.h)};
    if (to.w == from.w && to.h == from.h) return Copy(texture, from, to, mode, clip);
    PixelRows pixels;
    int tw = 0, th = 0;
    SDL_Color tint;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    // Stretcher only interpolates linearly, so a texture with any other scale mode is left to SDL.
    if (to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0 ||
        !Readable(texture, mode, pixels, tw, th, tint) || SDL_GetTextureScaleMode(texture, &scale) != 0 ||
        scale != SDL_ScaleModeLinear)
        return false;
    if (from.x < 0 || from.y < 0 || from.x + from.w > tw || from.y + from.h > th) return false;
    const SDL_Rect bounds{0, 0, surface_->w, surface_->h};
    SDL_Rect inside, shown;
    if (!SDL_IntersectRect(&clip, &bounds, &inside) || !SDL_IntersectRect(&to, &inside, &shown)) return true;
    const bool withinTarget = to.x >= 0 && to.y >= 0 && to.x + to.w <= bounds.w && to.y + to.h <= bounds.h;
    // A rectangle wholly on the surface is drawn here only if the clip leaves it uncut. One that
    // overhangs the surface goes on with just its visible part.
    if (withinTarget && !SDL_RectEquals(&shown, &to)) return false;
    SDL_RenderFlush(renderer_);
    // The visible part relative to the scaled image: with to.x = -20 and shown.x = 0 it starts at
    // column 20.
    const SDL_Rect part{shown.x - to.x, shown.y - to.y, shown.w, shown.h};
    const PixelRows source{pixels.pixels + static_cast<ptrdiff_t>(from.y) * pixels.pitch + from.x,
                           pixels.pitch};
    const bool made =
        stretcher_.Run(source, from.w, from.h, to.w, to.h, part, [&](const uint32_t* row, int y) {
            // Each row is scaled before it is blended or tinted, and goes out as a rectangle one
            // pixel high, so the source pitch given here never moves the pointer.
            Put({row, shown.w}, {shown.x, shown.y + y, shown.w, 1}, mode, tint);
        });
    if (!made) return false;  // left to SDL, which draws after what came before
    ++copies_;
    ++stretches_;
    return true;
}

}  // namespace Platform::Sdl
