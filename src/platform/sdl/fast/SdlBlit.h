#pragma once
// Software renderer: the upright copies of pictures onto the window, made here instead of by SDL.
//
// SDL's software renderer blends a copy pixel by pixel, branching on every pixel's alpha, copies
// an opaque run through a generic masking loop, and a tinted or stretched copy goes through its
// generic per-channel blender, a stretched one by way of a surface made and freed on the spot.
// The landscape's soft edges, the plates' outlines and the breathing pictures are most of an idle
// frame's cost that way. Here a copy goes four pixels at a time, with the same arithmetic as the
// blitter SDL would have chosen, so a picture looks the same to the bit whichever of the two drew
// it. Blended copies (tinted or not) and plain replacing ones come here; anything else, and any
// target or texture this cannot read, is left to SDL.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace Platform::Sdl {

// Rows of 32-bit pixels: `pitch` is in pixels.
struct PixelRows {
    const uint32_t* pixels = nullptr;
    int pitch = 0;
};
struct TargetRows {
    uint32_t* pixels = nullptr;
    int pitch = 0;
};

// dst = src over dst for w x h ARGB8888 pixels onto ARGB8888 or XRGB8888: each channel
// (src * a >> 8) + (dst * (255 - a) >> 8), the alpha channel's source part at full weight; a
// fully transparent source pixel leaves the target as it was, a fully opaque one replaces it.
void BlendRows(PixelRows src, TargetRows dst, int w, int h);
// The same, the source tinted first (each channel times the tint's, alpha too), onto XRGB8888,
// with the arithmetic of SDL's generic blender, which tinted copies take: each channel
// c = c * tint / 255, then c = c * a / 255, then dst = c + (255 - a) * dst / 255.
void BlendRowsTinted(PixelRows src, TargetRows dst, int w, int h, SDL_Color tint);
// dst = src & keep for w x h pixels (keep: 0x00FFFFFF onto XRGB8888, as SDL clears the unused
// byte; all ones onto ARGB8888).
void CopyRows(PixelRows src, TargetRows dst, int w, int h, uint32_t keep);
// The blend and the stretch run eight pixels to an instruction where the processor can (the
// same arithmetic, so the same pixels). For tests: off, the four-pixel forms everywhere; returns
// whether the wide ones are used now.
bool UseWideVectors(bool on);

// Linear stretching with the arithmetic of SDL's (its x86 path): a source of srcW x srcH pixels
// stretched to dstW x dstH, of which only `part` (inside the stretched picture) is made, row by
// row, each row handed to `put(row, y)` (the part's rows from the top, `row` its part.w pixels).
// The same pixels SDL_SoftStretchLinear makes for them. False, with nothing made, for a source
// under 2 pixels a side or a side over kMaxSide.
class Stretcher {
  public:
    static constexpr int kMaxSide = 16384;  // 16.16 fixed point, as SDL's
    // Whether such a stretch is made (any part of it inside the stretched picture).
    static bool Makes(int srcW, int srcH, int dstW, int dstH) {
        return srcW >= 2 && srcH >= 2 && dstW > 0 && dstH > 0 && std::max({srcW, srcH, dstW, dstH}) <= kMaxSide;
    }
    template <class Put>
    bool Run(PixelRows src, int srcW, int srcH, int dstW, int dstH, const SDL_Rect& part, Put&& put) {
        if (!Prepare(srcW, srcH, dstW, dstH, part)) return false;
        for (int y = 0; y < part.h; ++y) put(MakeRow(src, part.y + y), y);
        return true;
    }

  private:
    struct Axis {
        int start = 0, step = 0, leftPad = 0, rightPad = 0, from = 0, to = 0;
        void At(int i, int& index, int& frac) const;
    };
    Axis columns_, rows_;
    SDL_Rect part_{};
    int firstColumn_ = 0, lastColumn_ = 0;
    std::vector<int> columnIndex_,
        columnWeights_;              // per part column: source column, (frac << 16) | (128 - frac)
    std::array<int, 4> madeColumns_{-1, -1, -1, -1};  // the tables' srcW, dstW, part.x, part.w
    std::vector<int16_t> vertical_;  // a row of source columns, weighted between two rows
    std::vector<uint32_t> row_;

    static Axis MakeAxis(int from, int to);
    bool Prepare(int srcW, int srcH, int dstW, int dstH, const SDL_Rect& part);
    const uint32_t* MakeRow(PixelRows src, int y);
};

// Whether the renderer is SDL's software one (false for a null renderer).
bool IsSoftwareRenderer(SDL_Renderer* renderer);

// Textures whose pixels the software copies can read: streaming ones on the software renderer
// (their pixels are SDL's own surface, read where they are), static ones elsewhere.
SDL_TextureAccess PixelTextureAccess(SDL_Renderer* renderer);
// An ARGB8888 texture holding the surface's pixels (converted if needed), of that access; null
// on failure (SDL's error set).
SDL_Texture* CreatePixelTexture(SDL_Renderer* renderer, SDL_Surface* surface);

// The window the software renderer draws to, while it draws to it directly (not to a texture,
// no viewport offset or scale, a 32-bit target of the ARGB colour layout).
class SoftTarget {
  public:
    explicit SoftTarget(SDL_Renderer* renderer);
    // Looks at the renderer's state for the draws that follow; false: every copy goes to SDL.
    bool Begin();
    void End() { surface_ = nullptr; }
    // The surface a renderer made on a surface of its own draws into (its window has none); null:
    // the window's.
    void SetSurface(SDL_Surface* surface) { own_ = surface; }
    // Only the pixels inside `limit` are written from now on (null: any), without changing which
    // pixels each copy makes: a frame redrawn in parts is the whole frame's, to the bit, inside
    // them. The clip passed to each call still decides how a copy is made.
    void SetLimit(const SDL_Rect* limit) {
        limited_ = limit != nullptr;
        if (limit) limit_ = *limit;
    }
    // Copies `from` of the texture to `to` (same size) within `clip`, blended or replacing as the
    // mode says; false, with nothing done, when the copy is SDL's to make (see above). Commands
    // SDL has queued are run first, so what was asked to be drawn before comes before.
    // `mirrored`: left to right (an untinted copy only), the pixels a mirrored made copy of it holds.
    bool Copy(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& to, SDL_BlendMode mode,
              const SDL_Rect& clip, bool mirrored = false);
    // A copy of `from` stretched to `to` (truncated to whole pixels, as SDL's software renderer
    // does) by a Stretcher, row by row straight into the blend, and only where it shows: the
    // pixels SDL would draw, without the surfaces SDL makes and frees on every such copy and its
    // generic blender. Where `to` lies inside the target but not inside the clip, SDL stretches
    // only the part inside (sampling differently), and such a copy is left to it.
    // `only`: of the stretched copy, only what lies in these parts of the target is drawn (a
    // picture's bands that nothing hides), the same pixels as in the whole copy.
    bool Stretch(SDL_Texture* texture, const SDL_Rect& from, const SDL_FRect& to, SDL_BlendMode mode,
                 const SDL_Rect& clip, const std::vector<SDL_Rect>* only = nullptr);
    // Fills `rect` within `clip` with the colour, replacing, as SDL's fill does (the colour mapped
    // to the target's format), with ordinary stores: SDL's fill streams its stores past the cache,
    // so what is drawn over a fill next (a sky under the hills and the pictures) reads it back
    // from memory. False, with nothing done, when the fill is SDL's to make.
    bool Fill(const SDL_Rect& rect, SDL_Color colour, const SDL_Rect& clip);
    // A turned quad of the texture (corners in order, positions and texture coordinates as
    // SDL_RenderGeometry takes them), drawn as the triangles 0-1-2 and 0-2-3, one colour at every
    // corner, blended or (white) replacing: the pixels SDL's triangle rasterizer draws (the texel
    // under each pixel centre inside a triangle by its fill rule, then its generic blender),
    // without its two 64-bit divisions a pixel. False, with nothing done, where SDL would draw the
    // quad some other way (as a rectangle: two corners in one row or column) or this cannot.
    bool Quad(SDL_Texture* texture, const SDL_Vertex (&corners)[4], SDL_BlendMode mode, const SDL_Rect& clip);
    // The same in two steps, for a caller with drawing of its own to send first only when the
    // quad is drawn here: true when it will be, by the DrawQuad that follows.
    bool PrepareQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4], SDL_BlendMode mode, const SDL_Rect& clip);
    void DrawQuad();
    // Copies made here so far, and of them stretched ones and turned quads; fills made here.
    uint64_t Copies() const { return copies_; }
    uint64_t Fills() const { return fills_; }
    uint64_t Stretches() const { return stretches_; }
    uint64_t Quads() const { return quads_; }

  private:
    SDL_Renderer* renderer_;
    bool software_ = false;
    SDL_Surface* surface_ = nullptr;
    SDL_Surface* own_ = nullptr;
    uint32_t keep_ = 0;
    bool limited_ = false;
    SDL_Rect limit_{};
    // `shown` cut to the limit; false when nothing of it is left.
    bool Limit(SDL_Rect& shown) const {
        if (!limited_) return true;
        SDL_Rect cut;
        if (!SDL_IntersectRect(&shown, &limit_, &cut)) return false;
        shown = cut;
        return true;
    }
    uint64_t copies_ = 0, stretches_ = 0, quads_ = 0, fills_ = 0;
    Stretcher stretcher_;
    std::vector<uint32_t> row_;  // a turned quad's row of texels

    // A triangle's corners on the target in half pixels and in the texture in texels.
    struct Corner {
        int x = 0, y = 0;
    };
    void Triangle(PixelRows texture, const Corner (&at)[3], const Corner (&texel)[3], const SDL_Rect& inside,
                  SDL_BlendMode mode, SDL_Color colour);
    // The quad PrepareQuad accepted: its two triangles, where they may show, how they are drawn.
    struct Prepared {
        Corner at[2][3], texel[2][3];
        PixelRows texture;
        SDL_Rect inside{};
        bool shows = false;
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_Color colour{};
    } prepared_;

    // The texture's pixels and tint, when they can be read here: an ARGB8888 streaming texture,
    // drawn in a mode made here (a tint only with blending, onto XRGB8888).
    bool Readable(SDL_Texture* texture, SDL_BlendMode mode, PixelRows& pixels, int& w, int& h,
                  SDL_Color& tint) const;
    // The pixels of an ARGB8888 streaming texture, where they are.
    static bool Pixels(SDL_Texture* texture, PixelRows& pixels, int& w, int& h);
    void Put(PixelRows src, const SDL_Rect& shown, SDL_BlendMode mode, SDL_Color tint);
};

}  // namespace Platform::Sdl
