// Index of this file:
// [SECTION] Colours and the PNG byte sink
// [SECTION] Construction and the batch
// [SECTION] Quad geometry and clipping
// [SECTION] Copies on the software renderer
// [SECTION] Batching and emitting quads
// [SECTION] Sprite planning
// [SECTION] Drawing a frame
// [SECTION] Render textures
// [SECTION] Reading pixels and encoding PNG

#include "platform/sdl/SdlRender.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Camera.h"
#include "platform/render/Gizmos.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UITree.h"

namespace Platform::Sdl {

// [SECTION] Colours and the PNG byte sink

namespace {
SDL_Texture* const kNothingDrawn = reinterpret_cast<SDL_Texture*>(-1);

SDL_Color ToSdl(const Color& c) { return {c.R8(), c.G8(), c.B8(), c.A8()}; }

// An SDL_RWops writing into a byte vector.
struct VectorSink {
    std::vector<uint8_t>* bytes;
    size_t pos;
};
Sint64 SinkSize(SDL_RWops* rw) { return static_cast<Sint64>(static_cast<VectorSink*>(rw->hidden.unknown.data1)->bytes->size()); }
Sint64 SinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* s = static_cast<VectorSink*>(rw->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(s->pos) : static_cast<Sint64>(s->bytes->size());
    Sint64 p = base + offset;
    if (p < 0) return SDL_SetError("seek before start");
    s->pos = static_cast<size_t>(p);
    return p;
}
size_t SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t SinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* s = static_cast<VectorSink*>(rw->hidden.unknown.data1);
    size_t n = size * count;
    if (s->pos + n > s->bytes->size()) s->bytes->resize(s->pos + n);
    std::memcpy(s->bytes->data() + s->pos, data, n);
    s->pos += n;
    return count;
}
int SinkClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}
}  // namespace

// [SECTION] Construction and the batch

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const Runtime& runtime, std::filesystem::path spriteDiskCache)
    : renderer_(renderer),
      runtime_(runtime),
      sprites_(renderer, runtime.AssetRoot(), std::move(spriteDiskCache)),
      texts_(renderer, runtime.AssetRoot()),
      bakes_(renderer),
      soft_(renderer) {
    sprites_.SetAtlas(&texts_.Atlas());
    // The picture cache may free a texture right after it was drawn (over its budget, or a zoom's
    // size at rest): copies made from it go with it.
    sprites_.SetOnTextureFreed([this](SDL_Texture* texture) { bakes_.Forget(texture); });
    // The software renderer draws an upright rectangle fastest as a copy (a blit when 1:1);
    // batching buys it nothing.
    directCopy_ = IsSoftwareRenderer(renderer_);
    quads_.reserve(1024);
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

SdlRenderer::~SdlRenderer() {
    for (RenderTexture* t : targets_) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(t->backendHandle));
        t->backendHandle = nullptr;
    }
}

void SdlRenderer::Flush(RenderStats& stats) {
    if (indices_.empty()) return;
    if (batchTexture_) SDL_SetTextureBlendMode(batchTexture_, batchBlend_);
    SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    ++stats.drawCalls;
    if (batchTexture_ != lastDrawn_) ++stats.textureChanges;
    lastDrawn_ = batchTexture_;
    vertices_.clear();
    indices_.clear();
}

// [SECTION] Quad geometry and clipping

namespace {
// Corners top-left, top-right, bottom-right, bottom-left on the pixel grid's axes.
bool AxisAligned(const Vector2 (&c)[4]) {
    const float eps = 1e-3f;
    return std::fabs(c[0].y - c[1].y) < eps && std::fabs(c[3].y - c[2].y) < eps && std::fabs(c[0].x - c[3].x) < eps &&
           std::fabs(c[1].x - c[2].x) < eps;
}
// Axis-aligned and not mirrored: left before right, top above bottom (y up).
bool Upright(const Vector2 (&c)[4]) { return AxisAligned(c) && c[1].x > c[0].x && c[0].y > c[3].y; }

// Where SDL's software renderer puts a copy of an upright quad (y down): it truncates each figure.
SDL_Rect CopiedRect(const Vector2 (&c)[4], int targetH) {
    return {static_cast<int>(c[0].x), static_cast<int>(static_cast<float>(targetH) - c[0].y), static_cast<int>(c[1].x - c[0].x),
            static_cast<int>(c[0].y - c[3].y)};
}

// Software rasterizing walks a triangle's whole extent, on screen or not, so a quad much larger
// than the screen (a sky, a zoomed landscape) costs far more than what shows. An axis-aligned quad
// (corners top-left, top-right, bottom-right, bottom-left) is cut to `area`, its texture
// coordinates with it; rotated quads are left whole. False when nothing of the quad is inside.
bool ClipToArea(Vector2 (&c)[4], SDL_FPoint (&uv)[4], const Rect& area) {
    if (!AxisAligned(c)) return true;
    // Points as c0 + s (c1 - c0) + t (c3 - c0), s and t in [0, 1]; the same for uv.
    auto range = [](float from, float to, float lo, float hi, float& a, float& b) {
        if (std::fabs(to - from) < 1e-6f) return from >= lo && from <= hi;
        float s0 = (lo - from) / (to - from), s1 = (hi - from) / (to - from);
        a = std::max(0.0f, std::min(s0, s1));
        b = std::min(1.0f, std::max(s0, s1));
        return a < b;
    };
    // A pixel of slack on every side: the rasterizer's fill rule must not see a cut edge on the
    // area's border (the renderer's clip rectangle trims the rest).
    constexpr float kSlack = 1.0f;
    float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
    if (!range(c[0].x, c[1].x, area.x - kSlack, area.xMax() + kSlack, s0, s1)) return false;
    if (!range(c[0].y, c[3].y, area.y - kSlack, area.yMax() + kSlack, t0, t1)) return false;
    if (s0 == 0 && s1 == 1 && t0 == 0 && t1 == 1) return true;
    Vector2 ds = c[1] - c[0], dt = c[3] - c[0];
    SDL_FPoint us{uv[1].x - uv[0].x, uv[1].y - uv[0].y}, ut{uv[3].x - uv[0].x, uv[3].y - uv[0].y};
    const Vector2 origin = c[0];
    const SDL_FPoint uvOrigin = uv[0];
    const float ss[4] = {s0, s1, s1, s0}, ts[4] = {t0, t0, t1, t1};
    for (int i = 0; i < 4; ++i) {
        c[i] = origin + ds * ss[i] + dt * ts[i];
        uv[i] = {uvOrigin.x + us.x * ss[i] + ut.x * ts[i], uvOrigin.y + us.y * ss[i] + ut.y * ts[i]};
    }
    return true;
}
}  // namespace

// [SECTION] Copies on the software renderer

// Software renderer: an opaque picture whose rows are each one colour (a sky), drawn upright,
// whole and not flipped upside down (the caller checks), is filled row by row in those colours,
// each run of equal rows one rectangle: what the nearest-sampled stretch would draw, at the cost
// of clearing memory instead of sampling every pixel (SDL also stretches a copy crossing the
// target's edge through a temporary surface). False, drawing nothing, when it has no rows.
bool SdlRenderer::FillRows(const TextAtlas::Region& region, const DrawQuad& q, int targetH, RenderStats& stats) {
    const Vector2(&c)[4] = q.corners;
    const std::vector<uint32_t>& rows = *region.rowColours;
    if (rows.empty()) return false;
    // Pixels, y down, whose centres lie inside both the quad and the drawn area.
    const float h = static_cast<float>(targetH);
    const float left = std::max(c[0].x, clip_.x), right = std::min(c[1].x, clip_.xMax());
    const float top = std::max(h - c[0].y, h - clip_.yMax()), bottom = std::min(h - c[3].y, h - clip_.y);
    const int x0 = static_cast<int>(std::ceil(left - 0.5f)), x1 = static_cast<int>(std::ceil(right - 0.5f));
    const int y0 = static_cast<int>(std::ceil(top - 0.5f)), y1 = static_cast<int>(std::ceil(bottom - 0.5f));
    Flush(stats);
    ++stats.drawCalls;
    ++stats.quads;
    if (x1 <= x0 || y1 <= y0) return true;
    const float quadTop = h - c[0].y, rowsPerPixel = static_cast<float>(rows.size()) / (c[0].y - c[3].y);
    const SDL_Color k = ToSdl(q.color);
    auto rowColour = [&](int y) {
        const float at = (static_cast<float>(y) + 0.5f - quadTop) * rowsPerPixel;
        const size_t row = std::min(rows.size() - 1, static_cast<size_t>(std::max(0.0f, at)));
        return rows[row] & 0xFFFFFF;
    };
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // Rows and columns that what is drawn later covers are left out, strip by strip. The strip
    // of row y (kFillStripRows rows each, from the first row drawn); null: none.
    auto stripOf = [&](int y) -> const PlacedStrip* {
        if (!cover_ || cover_->count == 0 || y < strips_[cover_->first].shown.y) return nullptr;
        const size_t i = static_cast<size_t>(y - strips_[cover_->first].shown.y) / kFillStripRows;
        return i < cover_->count ? &strips_[cover_->first + i] : nullptr;
    };
    const PlacedStrip whole;
    for (int y = y0; y < y1;) {
        const PlacedStrip* st = stripOf(y);
        if (st && st->hidden) {
            ++y;
            continue;
        }
        const uint32_t colour = rowColour(y);
        int end = y + 1;
        while (end < y1 && rowColour(end) == colour && stripOf(end) == st) ++end;
        const auto channel = [&](int shift, Uint8 tint) { return static_cast<Uint8>(((colour >> shift) & 0xFF) * tint / 255); };
        SDL_SetRenderDrawColor(renderer_, channel(16, k.r), channel(8, k.g), channel(0, k.b), 255);
        ForUncut(st ? *st : whole, x0, x1, [&](int a, int b) {
            const SDL_Rect rect{a, y, b - a, end - y};
            const SDL_Color fill{channel(16, k.r), channel(8, k.g), channel(0, k.b), 255};
            if (!soft_.Fill(rect, fill, softClip_)) SDL_RenderFillRect(renderer_, &rect);
        });
        y = end;
    }
    lastDrawn_ = nullptr;
    return true;
}

namespace {
// An upright quad's texels in its texture: whole texels (so a copy drawn 1:1 is a blit) and the
// mirroring its texture coordinates ask for. `flat`: the quad samples no area (the white block's
// centre); false when the texture cannot be queried.
bool CopySource(SDL_Texture* texture, const SDL_FPoint (&uv)[4], SDL_Rect& src, SDL_RendererFlip& flip, bool& flat) {
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return false;
    float u0 = uv[0].x * tw, u1 = uv[1].x * tw, v0 = uv[0].y * th, v1 = uv[3].y * th;
    flip = SDL_FLIP_NONE;
    if (u1 < u0) {
        std::swap(u0, u1);
        flip = static_cast<SDL_RendererFlip>(flip | SDL_FLIP_HORIZONTAL);
    }
    if (v1 < v0) {
        std::swap(v0, v1);
        flip = static_cast<SDL_RendererFlip>(flip | SDL_FLIP_VERTICAL);
    }
    flat = u1 - u0 < 0.5f || v1 - v0 < 0.5f;
    src = {static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)), 0, 0};
    src.w = static_cast<int>(std::lround(u1)) - src.x;
    src.h = static_cast<int>(std::lround(v1)) - src.y;
    return true;
}
}  // namespace

void SdlRenderer::CopyStrips(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, SDL_BlendMode blend,
                             const PlacedStrip* strips, size_t count, bool mirrored) {
    // The part [x0, x1) x [y0, y1) of the target (y down, within dst) copied from the same part
    // of the source (mirrored: from the part as far from its right edge).
    auto piece = [&](int x0, int x1, int y0, int y1, SDL_BlendMode mode) {
        x0 = std::max(x0, dst.x), x1 = std::min(x1, dst.x + dst.w);
        y0 = std::max(y0, dst.y), y1 = std::min(y1, dst.y + dst.h);
        if (y1 <= y0 || x1 <= x0) return;
        const int fromX = mirrored ? src.x + (dst.x + dst.w - x1) : src.x + (x0 - dst.x);
        const SDL_Rect from{fromX, src.y + (y0 - dst.y), x1 - x0, y1 - y0}, to{x0, y0, x1 - x0, y1 - y0};
        if (soft_.Copy(texture, from, to, mode, softClip_, mirrored)) return;
        SDL_SetTextureBlendMode(texture, mode);
        if (mirrored)
            SDL_RenderCopyEx(renderer_, texture, &from, &to, 0, nullptr, SDL_FLIP_HORIZONTAL);
        else
            SDL_RenderCopy(renderer_, texture, &from, &to);
    };
    if (!strips) return piece(dst.x, dst.x + dst.w, dst.y, dst.y + dst.h, blend);
    const bool copyOpaque = blend == SDL_BLENDMODE_BLEND;
    for (size_t i = 0; i < count; ++i) {
        const PlacedStrip& st = strips[i];
        if (st.hidden) continue;
        const int x0 = st.shown.x, x1 = x0 + st.shown.w, y0 = st.shown.y, y1 = y0 + st.shown.h;
        auto blended = [&](int a, int b) { piece(a, b, y0, y1, blend); };
        if (!copyOpaque || st.o1 <= st.o0) {
            ForUncut(st, x0, x1, blended);
        } else {
            ForUncut(st, x0, st.o0, blended);
            ForUncut(st, st.o1, x1, blended);
        }
    }
    // The opaque runs last, all with one blend mode (changing it costs SDL a new blitter).
    if (copyOpaque)
        for (size_t i = 0; i < count; ++i)
            if (const PlacedStrip& st = strips[i]; !st.hidden && st.o1 > st.o0)
                ForUncut(st, st.o0, st.o1, [&](int a, int b) { piece(a, b, st.shown.y, st.shown.y + st.shown.h, SDL_BLENDMODE_NONE); });
}

static_assert(BakedCopies::keepFrames < SpriteCache::keepFrames, "a made copy must not outlive its source picture");

BakedCopies::MadeCopy SdlRenderer::FindBaked(SDL_Texture* texture, const Vector2 (&c)[4],
                                             const SDL_FPoint (&uv)[4], const Color& color, int targetH,
                                             const std::string* sprite) {
    if (!Upright(c)) return {};
    SDL_Rect src;
    SDL_RendererFlip flip;
    bool flat = true;
    if (!CopySource(texture, uv, src, flip, flat) || flat || src.w <= 0 || src.h <= 0) return {};
    // Where SDL's software renderer puts the copy of the whole quad; the renderer's clip
    // rectangle cuts what lies outside the drawn area.
    const SDL_Rect shown = CopiedRect(c, targetH);
    const BakedCopies::Key key{texture, src, shown.w, shown.h, flip, ToSdl(color)};
    if (!BakedCopies::Worthwhile(key)) return {};
    // A picture shown in its own proportions at another size is rasterized at that size once it
    // rests there, and then drawn 1:1: its copy is made only if it rests longer than that takes
    // (a text, which no raster follows), and never while a raster of it is being made. At the
    // end of a zoom the landscape's copies of its last sizes, made and dropped at once, cost a
    // frame 15 ms; made while the exact raster was still coming (frames drawn faster than the
    // workers rasterize), 12-22 ms.
    // (Each side within a pixel and a half of the other's proportion: the shown size is truncated.)
    const bool proportional = 2 * std::abs(shown.w * src.h - shown.h * src.w) <= 3 * (src.w + src.h);
    const bool resized = shown.w != src.w || shown.h != src.h;
    // Mirrored left to right at its own size, untinted: copied mirrored as it is (DirectCopy),
    // without a copy of its own (the landscape's mirrored hills held 4 MiB each at 1080p).
    if (directCopy_ && MirroredAsItIs(key)) return {};
    if (proportional && resized && sprite && sprites_.Coming(*sprite)) return {};
    const uint64_t frames = proportional && resized ? SpriteCache::restFrames + SpriteCache::resultLatency + 2 : 2;
    return bakes_.Find(key, frames);
}

bool SdlRenderer::DrawBaked(SDL_Texture* texture, SDL_BlendMode blend, const Vector2 (&c)[4],
                            const SDL_FPoint (&uv)[4], const Color& color, int targetH, RenderStats& stats) {
    const BakedCopies::MadeCopy baked = FindBaked(texture, c, uv, color, targetH, drawnSprite_);
    if (!baked.texture) return false;
    const SDL_Rect shown = CopiedRect(c, targetH);
    Flush(stats);
    // Drawn 1:1 where the picture is: its own strips, hidden ones left out; resized: the copy's.
    if (cover_ && !cover_->stretched) {
        CopyStrips(baked.texture, {0, 0, shown.w, shown.h}, shown, blend, strips_.data() + cover_->first, cover_->count);
    } else {
        bakedStrips_.clear();
        PlaceStrips(*baked.strips, shown, false, false, bakedStrips_);
        CopyStrips(baked.texture, {0, 0, shown.w, shown.h}, shown, blend, bakedStrips_.data(), bakedStrips_.size());
    }
    ++stats.drawCalls;
    ++stats.quads;
    ++stats.textureChanges;
    lastDrawn_ = baked.texture;
    return true;
}

bool SdlRenderer::DirectCopy(SDL_Texture* texture, SDL_BlendMode blend, const Vector2 (&c)[4], const SDL_FPoint (&uv)[4],
                             const Color& color, int targetH, RenderStats& stats) {
    if (!Upright(c)) return false;
    SDL_Rect src;
    SDL_RendererFlip flip;
    bool flat = true;
    if (!CopySource(texture, uv, src, flip, flat)) return false;
    Flush(stats);
    SDL_FRect dst{c[0].x, static_cast<float>(targetH) - c[0].y, c[1].x - c[0].x, c[0].y - c[3].y};
    SDL_Color k = ToSdl(color);
    if (flat) {
        // A flat quad (the white block's centre): a filled rectangle.
        SDL_SetRenderDrawBlendMode(renderer_, blend);
        SDL_SetRenderDrawColor(renderer_, k.r, k.g, k.b, k.a);
        SDL_RenderFillRectF(renderer_, &dst);
    } else {
        if (src.w <= 0 || src.h <= 0) return true;
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, k.r, k.g, k.b);
        SDL_SetTextureAlphaMod(texture, k.a);
        const SDL_Rect whole{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
        const bool exact = whole.x == dst.x && whole.y == dst.y && whole.w == src.w && whole.h == src.h && whole.w == dst.w &&
                           whole.h == dst.h;
        if ((flip == SDL_FLIP_NONE || MirroredAsItIs({texture, src, whole.w, whole.h, flip, k})) && exact)
            CopyStrips(texture, src, whole, blend, cover_ ? strips_.data() + cover_->first : nullptr, cover_ ? cover_->count : 0,
                       flip != SDL_FLIP_NONE);
        else if (flip == SDL_FLIP_NONE) {
            if (!StretchShown(texture, src, dst, blend)) {
                CheckInsideLimit(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
                SDL_RenderCopyF(renderer_, texture, &src, &dst);
            }
        } else {
            CheckInsideLimit(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
            SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0, nullptr, flip);
        }
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    ++stats.drawCalls;
    ++stats.quads;
    if (texture != lastDrawn_) ++stats.textureChanges;
    lastDrawn_ = texture;
    return true;
}

bool SdlRenderer::StretchShown(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_BlendMode blend) {
    if (!cover_ || !cover_->stretched) return soft_.Stretch(texture, src, dst, blend, softClip_);
    pieces_.clear();
    for (size_t i = cover_->first; i < cover_->first + cover_->count; ++i) {
        const PlacedStrip& st = strips_[i];
        if (st.hidden) continue;
        ForUncut(st, st.shown.x, st.shown.x + st.shown.w, [&](int a, int b) { pieces_.push_back({a, st.shown.y, b - a, st.shown.h}); });
    }
    return soft_.Stretch(texture, src, dst, blend, softClip_, &pieces_);
}

// [SECTION] Batching and emitting quads

namespace {
// The texture coordinates of an atlas region's corners: top-left, top-right, bottom-right,
// bottom-left.
void RegionUv(const TextAtlas::Region& r, SDL_FPoint (&uv)[4]) {
    int tw = 1, th = 1;
    SDL_QueryTexture(r.page, nullptr, nullptr, &tw, &th);
    float u0 = static_cast<float>(r.rect.x) / tw, v0 = static_cast<float>(r.rect.y) / th;
    float u1 = static_cast<float>(r.rect.x + r.rect.w) / tw,
          v1 = static_cast<float>(r.rect.y + r.rect.h) / th;
    uv[0] = {u0, v0};
    uv[1] = {u1, v0};
    uv[2] = {u1, v1};
    uv[3] = {u0, v1};
}

// A corner as SDL draws it: y down on a target `targetH` high.
SDL_Vertex ToVertex(const Vector2& at, const SDL_FPoint& tex, SDL_Color c, int targetH) {
    return SDL_Vertex{{at.x, static_cast<float>(targetH) - at.y}, c, tex};
}
}  // namespace

void SdlRenderer::Batch(const Vector2 (&at)[4], const SDL_FPoint (&tex)[4], SDL_Color c, int targetH) {
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back(ToVertex(at[i], tex[i], c, targetH));
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void SdlRenderer::BatchStrips(const Vector2 (&corners)[4], const SDL_FPoint (&uv)[4], SDL_Color c,
                              int targetH) {
    const float h = static_cast<float>(targetH);
    const float left = corners[0].x, right = corners[1].x, top = h - corners[0].y, bottom = h - corners[3].y;
    if (right - left <= 0 || bottom - top <= 0) return;
    for (size_t i = cover_->first; i < cover_->first + cover_->count; ++i) {
        const PlacedStrip& st = strips_[i];
        if (st.hidden) continue;
        const float y0 = std::max(top, static_cast<float>(st.shown.y)),
                    y1 = std::min(bottom, static_cast<float>(st.shown.y + st.shown.h));
        if (y1 <= y0) continue;
        auto u = [&](float x) { return uv[0].x + (uv[1].x - uv[0].x) * (x - left) / (right - left); };
        auto v = [&](float y) { return uv[0].y + (uv[3].y - uv[0].y) * (y - top) / (bottom - top); };
        ForUncut(st, st.shown.x, st.shown.x + st.shown.w, [&](int a, int b) {
            const float x0 = std::max(left, static_cast<float>(a)),
                        x1 = std::min(right, static_cast<float>(b));
            if (x1 <= x0) return;
            const Vector2 at[4] = {{x0, h - y0}, {x1, h - y0}, {x1, h - y1}, {x0, h - y1}};
            const SDL_FPoint tex[4] = {{u(x0), v(y0)}, {u(x1), v(y0)}, {u(x1), v(y1)}, {u(x0), v(y1)}};
            Batch(at, tex, c, targetH);
        });
    }
}

bool SdlRenderer::DrawTurned(SDL_Texture* texture, SDL_BlendMode blend, const Vector2 (&corners)[4],
                             const SDL_FPoint (&uv)[4], SDL_Color c, int targetH, RenderStats& stats) {
    const SDL_Vertex quad[4] = {
        ToVertex(corners[0], uv[0], c, targetH), ToVertex(corners[1], uv[1], c, targetH),
        ToVertex(corners[2], uv[2], c, targetH), ToVertex(corners[3], uv[3], c, targetH)};
    if (!soft_.PrepareQuad(texture, quad, blend, softClip_)) return false;
    Flush(stats);
    soft_.DrawQuad();
    ++stats.drawCalls;
    ++stats.quads;
    if (texture != lastDrawn_) ++stats.textureChanges;
    lastDrawn_ = texture;
    return true;
}

void SdlRenderer::Emit(SDL_Texture* texture, SDL_BlendMode blend, const Vector2 (&inCorners)[4],
                       const SDL_FPoint (&inUv)[4], const Color& color, int targetH, RenderStats& stats,
                       bool onWholePixels) {
    Vector2 corners[4] = {inCorners[0], inCorners[1], inCorners[2], inCorners[3]};
    SDL_FPoint uv[4] = {inUv[0], inUv[1], inUv[2], inUv[3]};
    // Blended or added at zero alpha, a quad changes no pixel (a faded-out overlay).
    if (color.a <= 0.0f && blend != SDL_BLENDMODE_NONE) return;
    if (onWholePixels && directCopy_) {
        // Copied whole and cut by the clip alone, a picture crossing the area's edge keeps its
        // pixels wherever it stands (cut first, it would be sampled by where the edge falls).
        if (corners[1].x <= clip_.x || corners[0].x >= clip_.xMax() || corners[0].y <= clip_.y ||
            corners[3].y >= clip_.yMax())
            return;
        if (DrawBaked(texture, blend, inCorners, inUv, color, targetH, stats)) return;
        if (DirectCopy(texture, blend, corners, uv, color, targetH, stats)) return;
    }
    if (!ClipToArea(corners, uv, clip_)) return;  // entirely outside what is drawn
    if (directCopy_ && DrawBaked(texture, blend, inCorners, inUv, color, targetH, stats)) return;
    if (directCopy_ && DirectCopy(texture, blend, corners, uv, color, targetH, stats)) return;
    const SDL_Color c = ToSdl(color);
    // A turned picture (an animal swaying) onto the window: the backend's rasterizer.
    if (directCopy_ && texture && !AxisAligned(corners) &&
        DrawTurned(texture, blend, corners, uv, c, targetH, stats))
        return;
    if (texture != batchTexture_ || blend != batchBlend_) {
        Flush(stats);
        batchTexture_ = texture;
        batchBlend_ = blend;
    }
    ++stats.quads;
    // SDL copies an axis-aligned quad of geometry as a rectangle, stretched as its copies are.
    if (limit_ && AxisAligned(corners)) {
        const float h = static_cast<float>(targetH);
        CheckInsideLimit(std::min(corners[0].x, corners[1].x), h - std::max(corners[0].y, corners[3].y),
                         std::max(corners[0].x, corners[1].x), h - std::min(corners[0].y, corners[3].y));
    }
    if (!cover_ || !Upright(corners)) return Batch(corners, uv, c, targetH);
    // An upright picture with strips: only its visible strips' rectangles, so hidden rows and
    // clear columns cost the rasterizer nothing (texture coordinates follow linearly).
    BatchStrips(corners, uv, c, targetH);
}

// [SECTION] Sprite planning

void SdlRenderer::PlanRows(const Vector2 (&c)[4], CoverItem& cover, SpritePlan& plan, int targetH,
                           const SDL_Rect& area) {
    const float h = static_cast<float>(targetH);
    plan.fillRows = directCopy_;
    // The pixels whose centres lie inside the quad, as FillRows fills them; all opaque.
    const int x0 = static_cast<int>(std::ceil(c[0].x - 0.5f)),
              x1 = static_cast<int>(std::ceil(c[1].x - 0.5f));
    const int y0 = static_cast<int>(std::ceil(h - c[0].y - 0.5f)),
              y1 = static_cast<int>(std::ceil(h - c[3].y - 0.5f));
    const SDL_Rect whole{x0, y0, x1 - x0, y1 - y0};
    SDL_IntersectRect(&whole, &area, &plan.fill);
    // Strips of rows of it, from the first row drawn, opaque across.
    cover = {true, true, strips_.size(), 0};
    const int top = std::max(y0, area.y), bottom = std::min(y1, area.y + area.h);
    for (int y = top; y < bottom; y += kFillStripRows, ++cover.count)
        strips_.push_back({{x0, y, x1 - x0, std::min(kFillStripRows, bottom - y)}, x0, x1});
}

void SdlRenderer::PlanSnapped(const DrawQuad& q, CoverItem& cover, SpritePlan& plan, int targetH) {
    const Vector2(&c)[4] = q.corners;
    const TextAtlas::Region& region = plan.region;
    const float h = static_cast<float>(targetH);
    plan.snapped = true;
    const float left = std::round((c[0].x + c[1].x - region.rect.w) * 0.5f);
    const float top = std::round((c[0].y + c[3].y + region.rect.h) * 0.5f);
    plan.corners[0] = {left, top};
    plan.corners[1] = {left + region.rect.w, top};
    plan.corners[2] = {left + region.rect.w, top - region.rect.h};
    plan.corners[3] = {left, top - region.rect.h};
    if (!region.strips) return;
    // Its strips on the target, mirrored with it; opaque pixels stay opaque under a tint of full
    // alpha.
    const SDL_Rect at{static_cast<int>(left), static_cast<int>(h - top), region.rect.w, region.rect.h};
    // One that reaches past the drawn area's left or right edge without spanning the area hides
    // nothing: a cloud drifting in at the edge left the sky undrawn under its soft outline a
    // column or two beyond its opaque part, where the last frame's pixels then showed through.
    // Ground and skies spanning the whole width still hide what is under them.
    const float x0 = static_cast<float>(at.x), x1 = static_cast<float>(at.x + at.w);
    const bool inside = x0 >= clip_.x && x1 <= clip_.xMax();
    const bool spans = x0 <= clip_.x && x1 >= clip_.xMax();
    cover = {true, plan.blend != SDL_BLENDMODE_ADD && q.color.a >= 1.0f && (inside || spans), strips_.size(),
             region.strips->size()};
    PlaceStrips(*region.strips, at, q.flipX, q.flipY, strips_);
}

void SdlRenderer::PlanStretched(const DrawQuad& q, CoverItem& cover, const SpritePlan& plan, int targetH) {
    const Vector2(&c)[4] = q.corners;
    const TextAtlas::Region& region = plan.region;
    // The copy it is drawn with is the one DirectCopy makes: cut to the drawn area first.
    Vector2 cut[4] = {c[0], c[1], c[2], c[3]};
    SDL_FPoint uv[4];
    RegionUv(region, uv);
    SDL_Rect src;
    SDL_RendererFlip flip;
    bool flat = true;
    if (!ClipToArea(cut, uv, clip_) || !CopySource(region.page, uv, src, flip, flat) || flat ||
        flip != SDL_FLIP_NONE)
        return;
    const SDL_Rect to = CopiedRect(cut, targetH);
    cover = {true, plan.blend != SDL_BLENDMODE_ADD && q.color.a >= 1.0f, strips_.size(), 0, true};
    PlaceStretchedStrips(*region.strips, {src.x - region.rect.x, src.y - region.rect.y, src.w, src.h}, to,
                         strips_);
    cover.count = strips_.size() - cover.first;
}

void SdlRenderer::PlanSprite(const DrawQuad& q, CoverItem& cover, SpritePlan& plan, int targetH,
                             const SDL_Rect& area) {
    const Vector2(&c)[4] = q.corners;
    const float shownHeight = (c[0] - c[3]).Magnitude();
    float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
    for (const Vector2& p : c)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    const bool inView = x1 > clip_.x && x0 < clip_.xMax() && y1 > clip_.y && y0 < clip_.yMax();
    plan.region = sprites_.Get(*q.sprite, shownHeight,
                               (c[1] - c[0]).Magnitude() * q.uv.height / std::max(1e-6f, q.uv.width), inView);
    const TextAtlas::Region& region = plan.region;
    if (!region.page) return;
    plan.blend = q.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // An opaque picture of its own texture, drawn opaque, replaces what is under it.
    if (region.opaqueAlone && plan.blend == SDL_BLENDMODE_BLEND && q.color.a >= 1.0f)
        plan.blend = SDL_BLENDMODE_NONE;
    const bool upright = Upright(c);
    const bool wholeImage = q.uv.x == 0 && q.uv.y == 0 && q.uv.width == 1 && q.uv.height == 1;
    if (region.rowColours && plan.blend == SDL_BLENDMODE_NONE && upright && wholeImage && !q.flipY)
        return PlanRows(c, cover, plan, targetH, area);
    // Shown at the size it was rasterized for (to within half a pixel), upright and whole: drawn
    // on whole pixels at exactly that size, which the software renderer blits instead of
    // stretching, and which keeps the picture's pixels as they were made.
    const float shownW = c[1].x - c[0].x;
    if (upright && wholeImage && std::fabs(shownHeight - region.rect.h) <= 0.5f &&
        std::fabs(shownW - region.rect.w) <= 1.0f)
        return PlanSnapped(q, cover, plan, targetH);
    // Stretched (a camera moving, a size not yet rasterized): its bands, where what is drawn
    // after it may hide it and it may hide what is under it, as drawn 1:1.
    if (directCopy_ && upright && wholeImage && !q.flipX && !q.flipY && region.strips)
        PlanStretched(q, cover, plan, targetH);
}

// [SECTION] Drawing a frame

void SdlRenderer::FitSizeGroups(const std::vector<DrawQuad>& quads) {
    groupSizes_.clear();
    for (const DrawQuad& q : quads) {
        if (!q.text || q.text->sizeGroup.empty() || !q.text->bestFit) continue;
        const TextRenderer::Rendered* own = texts_.Render(*q.text);
        if (!own) continue;
        const float size = own->pixelSize * own->drawScale;
        auto [it, added] = groupSizes_.try_emplace(q.text->sizeGroup, size);
        if (!added) it->second = std::min(it->second, size);
    }
}

const TextRenderer::Rendered* SdlRenderer::RenderGrouped(const TextBlock& text) {
    if (auto g =
            text.bestFit && !text.sizeGroup.empty() ? groupSizes_.find(text.sizeGroup) : groupSizes_.end();
        g != groupSizes_.end() && g->second < text.pixelSize) {
        TextBlock shared = text;
        shared.pixelSize = g->second;
        shared.minPixelSize = std::min(shared.minPixelSize, g->second);
        return texts_.Render(shared);
    }
    return texts_.Render(text);
}

void SdlRenderer::TextCorners(const DrawQuad& q, const TextRenderer::Rendered& rendered, Vector2 (&out)[4]) {
    const TextRenderer::Rendered* r = &rendered;
    float minX = q.corners[0].x, maxX = minX, minY = q.corners[0].y, maxY = minY;
    for (const Vector2& c : q.corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    float s = r->drawScale;
    float cw = r->contentWidth * s, ch = r->contentHeight * s, m = r->margin * s;
    int column = static_cast<int>(q.text->alignment) % 3, row = static_cast<int>(q.text->alignment) / 3;
    float x0 = minX + (column == 0 ? 0 : column == 1 ? (maxX - minX - cw) * 0.5f : maxX - minX - cw);
    float top = maxY - (row == 0 ? 0 : row == 1 ? (maxY - minY - ch) * 0.5f : maxY - minY - ch);
    // Whole pixels keep glyphs sharp when drawn at their own size.
    x0 = std::round(x0);
    top = std::round(top);
    out[0] = {x0 - m, top + m};
    out[1] = {x0 + cw + m, top + m};
    out[2] = {x0 + cw + m, top - ch - m};
    out[3] = {x0 - m, top - ch - m};
}

void SdlRenderer::DrawTextQuad(const DrawQuad& q, SDL_BlendMode blend, int targetH, RenderStats& stats) {
    const TextRenderer::Rendered* r = RenderGrouped(*q.text);
    if (!r || !r->region.page) return;
    Vector2 corners[4];
    TextCorners(q, *r, corners);
    SDL_FPoint uv[4];
    RegionUv(r->region, uv);
    Emit(r->region.page, blend, corners, uv, q.color, targetH, stats);
}

void SdlRenderer::SpriteUv(const DrawQuad& q, const TextAtlas::Region& region, SDL_FPoint (&uv)[4]) {
    // The quad's uv rectangle within the image's region of its texture.
    SDL_FPoint whole[4];
    RegionUv(region, whole);
    float du = whole[1].x - whole[0].x, dv = whole[3].y - whole[0].y;
    float u0 = whole[0].x + q.uv.x * du, v0 = whole[0].y + q.uv.y * dv;
    float u1 = whole[0].x + (q.uv.x + q.uv.width) * du, v1 = whole[0].y + (q.uv.y + q.uv.height) * dv;
    if (q.flipX) std::swap(u0, u1);
    if (q.flipY) std::swap(v0, v1);
    uv[0] = {u0, v0};
    uv[1] = {u1, v0};
    uv[2] = {u1, v1};
    uv[3] = {u0, v1};
}

void SdlRenderer::DrawSpriteQuad(const DrawQuad& q, size_t index, int targetH, RenderStats& stats) {
    const SpritePlan& plan = plans_[index];
    const TextAtlas::Region& region = plan.region;
    SDL_Texture* texture = region.page;
    if (!texture) return;
    if (covers_[index].cullable) cover_ = &covers_[index];
    if (plan.fillRows && FillRows(region, q, targetH, stats)) return;
    SDL_FPoint uv[4];
    SpriteUv(q, region, uv);
    Emit(texture, plan.blend, plan.snapped ? plan.corners : q.corners, uv, q.color, targetH, stats, plan.snapped);
}

void SdlRenderer::DrawFlatQuad(const DrawQuad& q, SDL_BlendMode blend, int targetH, RenderStats& stats) {
    TextAtlas::Region white = texts_.Atlas().White();
    if (!white.page) return;
    SDL_FPoint uv[4];
    RegionUv(white, uv);
    // The block's centre only, so filtering never reaches past its edge.
    SDL_FPoint centre{(uv[0].x + uv[2].x) * 0.5f, (uv[0].y + uv[2].y) * 0.5f};
    for (auto& p : uv) p = centre;
    Emit(white.page, blend, q.corners, uv, q.color, targetH, stats);
}

void SdlRenderer::DrawQuads(const std::vector<DrawQuad>& quads, int targetH, RenderStats& stats) {
    PlanQuads(quads, targetH);
    DrawPlanned(quads, targetH, stats, nullptr);
}

void SdlRenderer::PlanQuads(const std::vector<DrawQuad>& quads, int targetH) {
    // Pictures shown for the first time are rasterized together before anything is drawn.
    for (const DrawQuad& q : quads)
        if (q.sprite && !q.text) sprites_.Prefetch(*q.sprite, (q.corners[0] - q.corners[3]).Magnitude());
    sprites_.FlushPrefetched();
    // Every picture's raster, the blend it is drawn with, whether it is drawn 1:1 (snapped to
    // whole pixels) or as rows of colour, and its strips on the target; then which of those
    // strips what is drawn after it hides.
    plans_.assign(quads.size(), SpritePlan{});
    covers_.assign(quads.size(), CoverItem{});
    strips_.clear();
    const SDL_Rect area{static_cast<int>(std::lround(clip_.x)), static_cast<int>(std::lround(targetH - clip_.yMax())),
                        static_cast<int>(std::lround(clip_.width)), static_cast<int>(std::lround(clip_.height))};
    for (size_t i = 0; i < quads.size(); ++i)
        if (quads[i].sprite && !quads[i].text) PlanSprite(quads[i], covers_[i], plans_[i], targetH, area);
    if (leaveOut_) FindHiddenStrips(covers_, strips_, area, spans_);
    FitSizeGroups(quads);
}

void SdlRenderer::DrawPlanned(const std::vector<DrawQuad>& quads, int targetH, RenderStats& stats,
                              const std::vector<PixelBox>* boxes) {
    const SDL_Rect area{
        static_cast<int>(std::lround(clip_.x)), static_cast<int>(std::lround(targetH - clip_.yMax())),
        static_cast<int>(std::lround(clip_.width)), static_cast<int>(std::lround(clip_.height))};
    for (const PlacedStrip& st : strips_) stats.leftOut += st.hidden ? 1 : 0;
    // A sky of rows that fills the whole area first makes the background's fill needless.
    if (background_ && !quads.empty() && SDL_RectEquals(&plans_[0].fill, &area)) background_.reset();
    FillBackground();
    for (size_t i = 0; i < quads.size(); ++i) {
        if (boxes && limit_ && !(*boxes)[i].Intersects(*limit_)) continue;
        const DrawQuad& q = quads[i];
        const SDL_BlendMode blend = q.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        cover_ = nullptr;
        drawnSprite_ = q.text ? nullptr : q.sprite;
        if (q.text)
            DrawTextQuad(q, blend, targetH, stats);
        else if (q.sprite)
            DrawSpriteQuad(q, i, targetH, stats);
        else
            DrawFlatQuad(q, blend, targetH, stats);
    }
}

void SdlRenderer::FillBackground() {
    if (!background_) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, background_->colour.r, background_->colour.g, background_->colour.b, 255);
    const SDL_Color fill{background_->colour.r, background_->colour.g, background_->colour.b, 255};
    if (!soft_.Fill(background_->rect, fill, softClip_)) SDL_RenderFillRect(renderer_, &background_->rect);
    background_.reset();
}

void SdlRenderer::DrawWorld(const Camera& camera, Vector2 targetSize, int targetH, RenderStats& stats) {
    BuildDrawList(runtime_, camera, targetSize, quads_);
    DrawQuads(quads_, targetH, stats);
}

void SdlRenderer::Pass::Swap(SdlRenderer& r) {
    std::swap(plans, r.plans_);
    std::swap(covers, r.covers_);
    std::swap(strips, r.strips_);
    std::swap(groupSizes, r.groupSizes_);
}

void SdlRenderer::DrawFrame(int w, int h) {
    Render(w, h, false);
}

void SdlRenderer::DrawChanged(int w, int h) {
    Render(w, h, !fullRedraw_);
}

namespace {
// The whole pixels a quad with these corners (y up on a target `targetH` high) may touch, y down,
// with a pixel to spare on every side for the rasterizer's rounding.
PixelBox BoxOf(const Vector2 (&c)[4], int targetH) {
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const Vector2& p : c) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const float h = static_cast<float>(targetH);
    auto whole = [](float v, bool up) {
        constexpr float kLimit = 1e8f;  // far off the target: only its edge matters
        v = std::clamp(v, -kLimit, kLimit);
        return static_cast<int>(up ? std::ceil(v) : std::floor(v));
    };
    return {whole(minX, false) - 1, whole(h - maxY, false) - 1, whole(maxX, true) + 1,
            whole(h - minY, true) + 1};
}

void AddCorners(ItemKey& key, const Vector2 (&c)[4]) {
    for (const Vector2& p : c) key.Add(p.x).Add(p.y);
}
}  // namespace

void SdlRenderer::AddPlace(ItemKey& key, const Vector2 (&c)[4], int targetH) const {
    // The software renderer copies an upright picture to whole pixels (its corner truncated, its
    // size truncated) and samples it by that rectangle alone, unless the quad is cut to the drawn
    // area first: so a picture breathing by a tenth of a pixel a frame is the same picture until
    // that rectangle changes. Elsewhere every fraction counts.
    constexpr float kSlack = 1.0f;  // as ClipToArea: a quad within it is not cut
    if (directCopy_ && Upright(c) && c[0].x >= clip_.x - kSlack && c[1].x <= clip_.xMax() + kSlack &&
        c[3].y >= clip_.y - kSlack && c[0].y <= clip_.yMax() + kSlack) {
        key.Add(1).Add(CopiedRect(c, targetH));
        return;
    }
    // A turned quad the software renderer rasterizes from its corners truncated to whole pixels
    // (SoftTarget::Quad, as SDL's rasterizer does): a balloon swaying by a tenth of a pixel a frame
    // is the same picture until one of them crosses a pixel.
    if (directCopy_ && !AxisAligned(c)) {
        const float h = static_cast<float>(targetH);
        key.Add(3);
        for (const Vector2& p : c)
            key.Add(static_cast<int>(std::clamp(p.x, -1e8f, 1e8f)))
                .Add(static_cast<int>(std::clamp(h - p.y, -1e8f, 1e8f)));
        return;
    }
    key.Add(2);
    AddCorners(key, c);
}

void SdlRenderer::Describe(Pass& pass, int targetH) {
    pass.boxes.assign(pass.quads.size(), PixelBox{});
    for (size_t i = 0; i < pass.quads.size(); ++i) {
        const DrawQuad& q = pass.quads[i];
        ItemKey key;
        key.Add(q.color.r).Add(q.color.g).Add(q.color.b).Add(q.color.a).Add(q.blend);
        PixelBox box;
        if (q.text) {
            // The laid-out text where it lands: its raster's place in the atlas, its corners.
            key.Add(1).Add(std::string_view(q.text->text));
            if (const TextRenderer::Rendered* r = RenderGrouped(*q.text); r && r->region.page) {
                Vector2 corners[4];
                TextCorners(q, *r, corners);
                key.Add(r->region.page).Add(r->region.rect).Add(r->drawScale);
                AddPlace(key, corners, targetH);
                SDL_FPoint uv[4];
                RegionUv(r->region, uv);
                key.Add(DrawnFromBake(
                    r->region.page, q.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND,
                    corners, uv, q.color, targetH, nullptr));
                box = BoxOf(corners, targetH);
            }
        } else if (q.sprite) {
            const SpritePlan& plan = plans_[i];
            key.Add(2).Add(std::string_view(*q.sprite)).Add(plan.region.page).Add(plan.region.rect);
            key.Add(plan.blend).Add(q.flipX).Add(q.flipY).Add(q.uv);
            if (plan.region.page) {
                if (plan.fillRows && plan.region.rowColours && !plan.region.rowColours->empty()) {
                    // Rows of colour: which rows land where depends on the quad's height only.
                    key.Add(plan.fill).Add(q.corners[0].y).Add(q.corners[3].y);
                    box = {plan.fill.x, plan.fill.y, plan.fill.x + plan.fill.w, plan.fill.y + plan.fill.h};
                } else {
                    // Drawn 1:1 on whole pixels (snapped): where it lands, whatever fraction it
                    // stood at; else where its corners are. And whether it comes from a made copy.
                    const Vector2(&corners)[4] = plan.snapped ? plan.corners : q.corners;
                    AddPlace(key, corners, targetH);
                    SDL_FPoint uv[4];
                    SpriteUv(q, plan.region, uv);
                    key.Add(
                        DrawnFromBake(plan.region.page, plan.blend, corners, uv, q.color, targetH, q.sprite));
                    box = BoxOf(corners, targetH);
                }
            }
        } else {
            const TextAtlas::Region white = texts_.Atlas().White();
            key.Add(3).Add(white.page).Add(white.rect);
            AddCorners(key, q.corners);
            box = BoxOf(q.corners, targetH);
        }
        // Blended at zero alpha it changes no pixel (Emit draws nothing): a clear touch area over
        // the screen must not make every part under it drawn again.
        if (q.color.a <= 0.0f) box = {};
        pass.boxes[i] = box;
        damage_.Add(key.Value(), box);
        // What later pictures hide of it, strip by strip: the parts left out are drawn around,
        // and a strip drawn with other parts left out is not always the same to the last bit.
        // Only the strips whose parts changed change (what moved over them), not the picture.
        if (const CoverItem& cover = covers_[i]; q.sprite && cover.cullable)
            for (size_t k = cover.first; k < cover.first + cover.count; ++k) {
                const PlacedStrip& st = strips_[k];
                damage_.AddPart(ItemKey().Add(st.hidden).Add(st.cut0).Add(st.cut1).Value(),
                                {st.shown.x, st.shown.y, st.shown.x + st.shown.w, st.shown.y + st.shown.h});
            }
    }
}

bool SdlRenderer::DrawnFromBake(SDL_Texture* texture, SDL_BlendMode blend, const Vector2 (&c)[4],
                                const SDL_FPoint (&inUv)[4], const Color& color, int targetH,
                                const std::string* sprite) {
    // As Emit goes: nothing drawn at zero alpha or off the area; then a made copy, if any.
    if (!directCopy_ || (color.a <= 0.0f && blend != SDL_BLENDMODE_NONE)) return false;
    Vector2 cut[4] = {c[0], c[1], c[2], c[3]};
    SDL_FPoint uv[4] = {inUv[0], inUv[1], inUv[2], inUv[3]};
    if (!ClipToArea(cut, uv, clip_)) return false;
    return FindBaked(texture, c, inUv, color, targetH, sprite).texture != nullptr;
}

void SdlRenderer::CheckInsideLimit(float x0, float y0, float x1, float y1) {
    if (!limit_) return;
    if (x0 < static_cast<float>(limit_->x0) || y0 < static_cast<float>(limit_->y0) ||
        x1 > static_cast<float>(limit_->x1) || y1 > static_cast<float>(limit_->y1))
        limitCrossed_ = true;
}

void SdlRenderer::DrawPasses(int targetH, RenderStats& stats, const PixelBox* limit) {
    limit_ = limit;
    for (size_t i = 0; i < passCount_; ++i) {
        Pass& pass = passes_[i];
        pass.Swap(*this);
        DrawPlanned(pass.quads, targetH, stats, limit ? &pass.boxes : nullptr);
        pass.Swap(*this);
    }
    FillBackground();
    limit_ = nullptr;
}

void SdlRenderer::Render(int w, int h, bool changedOnly) {
    if (directCopy_) bakes_.BeginFrame();
    // Cameras with a texture of their own first, so the texture holds this frame's view.
    bool textures = false;
    for (Scene* s : runtime_.LoadedScenes())
        for (Camera* c : s->FindComponents<Camera>())
            if (c->Enabled() && c->targetTexture && !c->IsDestroyPending()) {
                RenderCamera(*c, *c->targetTexture);
                textures = true;
            }
    RenderStats stats;
    lastDrawn_ = kNothingDrawn;
    sprites_.BeginFrame();
    sprites_.SetBudget(SpriteCache::BudgetFor(w, h));
    Vector2 size{static_cast<float>(w), static_cast<float>(h)};
    Display::SetScreenSize(size);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);

    Rect display = Display::DisplayRect(size);
    SDL_Rect clip{static_cast<int>(std::lround(display.x)), static_cast<int>(std::lround(h - display.yMax())),
                  static_cast<int>(std::lround(display.width)),
                  static_cast<int>(std::lround(display.height))};
    std::vector<Camera*> cameras;
    for (Scene* s : runtime_.LoadedScenes())
        for (Camera* c : s->FindComponents<Camera>())
            if (c->Enabled() && !c->targetTexture && !c->IsDestroyPending()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // The first camera's background, filled when the first world quad drawn does not cover it.
    const Color bg = cameras.empty() ? Color(0, 0, 0, 1) : cameras.front()->backgroundColor;
    const SDL_Color background{bg.R8(), bg.G8(), bg.B8(), 255};
    clip_ = display;
    softClip_ = clip;

    // Every list of the frame, planned before anything is drawn: each camera's world, the
    // gizmos, the UI.
    passCount_ = 0;
    auto nextPass = [&]() -> Pass& {
        if (passes_.size() <= passCount_) passes_.emplace_back();
        return passes_[passCount_++];
    };
    for (Camera* c : cameras) BuildDrawList(runtime_, *c, size, nextPass().quads);
    {
        Pass& gizmos = nextPass();
        gizmos.quads.clear();
        if (Gizmos::Enabled()) {
            const std::vector<Gizmos::Line>& lines = Gizmos::Collect(runtime_);
            if (Camera* main = Camera::Main(); main && !lines.empty() && !main->targetTexture)
                Gizmos::AppendQuads(lines, *main, size, std::max(2.0f, std::round(h / 360.0f)), gizmos.quads);
        }
    }
    BuildUIDrawList(runtime_, nextPass().quads);
    ItemKey frameKey;
    frameKey.Add(w)
        .Add(h)
        .Add(clip)
        .Add(background)
        .Add(passCount_)
        .Add(directCopy_)
        .Add(leaveOut_)
        .Add(softCopies_);
    damage_.Begin(frameKey.Value(), {clip.x, clip.y, clip.x + clip.w, clip.y + clip.h});
    for (size_t i = 0; i < passCount_; ++i) {
        Pass& pass = passes_[i];
        pass.Swap(*this);
        PlanQuads(pass.quads, h);
        Describe(pass, h);
        pass.Swap(*this);
    }
    // What cameras draw into textures may be shown on the screen by a picture that stays put.
    if (textures) damage_.Invalidate();
    FrameDamage::Change change = damage_.Finish();
    if (!changedOnly) change = FrameDamage::Change::Whole;

    const bool soft = softCopies_ && soft_.Begin();
    auto drawWhole = [&] {
        // Black bars only where the display area leaves some; the area itself is filled below.
        if (clip.x > 0 || clip.y > 0 || clip.w < w || clip.h < h) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        SDL_RenderSetClipRect(renderer_, &clip);
        background_ = Background{clip, background};
        DrawPasses(h, stats, nullptr);
        pending_ = Shown::Whole;
        pendingRects_.clear();
    };
    if (change == FrameDamage::Change::None) {
        ++changes_.unchanged;
    } else if (change == FrameDamage::Change::Parts && soft) {
        // Each part drawn as the whole frame draws it, cut to the part: the same clip decides how
        // every picture is cut and sampled, the part only which pixels are written.
        limitCrossed_ = false;
        std::vector<SDL_Rect> parts;
        for (const PixelBox& b : damage_.Rects()) {
            const SDL_Rect part{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
            parts.push_back(part);
            SDL_RenderSetClipRect(renderer_, &part);
            soft_.SetLimit(&part);
            background_ = Background{part, background};
            DrawPasses(h, stats, &b);
            soft_.SetLimit(nullptr);
            if (limitCrossed_) break;
        }
        if (limitCrossed_) {
            ++changes_.partsRedrawn;
            drawWhole();
        } else {
            ++changes_.parts;
            if (pending_ != Shown::Whole) {
                pending_ = Shown::Rects;
                pendingRects_.insert(pendingRects_.end(), parts.begin(), parts.end());
            }
        }
    } else {
        ++changes_.whole;
        drawWhole();
    }
    Flush(stats);
    soft_.End();
    SDL_RenderSetClipRect(renderer_, nullptr);
    lastStats_ = stats;
    // A zoom announced in this frame: its pictures are made on the side from now on.
    for (Camera* c : cameras)
        if (std::optional<Camera::View> view = c->TakeAnnouncedView()) AskAhead(*c, *view, size);
    bool atlasCleared = texts_.EndFrame();
    sprites_.EndFrame(atlasCleared);
    bakes_.EndFrame(atlasCleared);
    // Places in the atlas are handed out again: a key naming one may name other pixels now.
    if (atlasCleared) damage_.Invalidate();
}

void SdlRenderer::AskAhead(Camera& camera, const Camera::View& to, Vector2 size) {
    // The camera is put at points of its way there in turn (and back where it was, to the bit),
    // each seeing what it will see there; every picture's heights, in the order they come.
    SceneObject* o = camera.Owner();
    const Vector3 localPosition = o->LocalPosition();
    const Quaternion localRotation = o->LocalRotation();
    const Vector3 from = o->Position();
    const Quaternion fromRotation = o->Rotation();
    const float fromSize = camera.orthographicSize;
    const Vector3 target{to.position.x, to.position.y, from.z};
    std::vector<SpriteCache::AheadPicture> shown;  // in the order first seen
    std::unordered_map<std::string, size_t> index;
    for (int step = 1; step <= kAheadSteps; ++step) {
        const float t = static_cast<float>(step) / kAheadSteps;
        o->SetPosition(Vector3::Lerp(from, target, t));
        o->SetRotation(Quaternion::Lerp(fromRotation, to.rotation, t));
        camera.orthographicSize = Mathf::Lerp(fromSize, to.orthographicSize, t);
        BuildDrawList(runtime_, camera, size, aheadQuads_);
        const Rect seen = camera.PixelRect(size);
        for (const DrawQuad& q : aheadQuads_) {
            if (!q.sprite || q.text) continue;
            float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
            for (const Vector2& c : q.corners) {
                x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
                y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
            }
            if (x1 <= seen.x || x0 >= seen.xMax() || y1 <= seen.y || y0 >= seen.yMax()) continue;  // not seen
            auto [it, added] = index.emplace(*q.sprite, shown.size());
            if (added) shown.push_back({*q.sprite, {}, false});
            SpriteCache::AheadPicture& pic = shown[it->second];
            const float height = (q.corners[0] - q.corners[3]).Magnitude();
            if (!pic.shown.empty() && pic.shown.back().first == step) continue;  // the picture's first quad
            pic.shown.emplace_back(step, height);
            if (step == kAheadSteps) {
                const float width =
                    (q.corners[1] - q.corners[0]).Magnitude() * q.uv.height / std::max(1e-6f, q.uv.width);
                pic.proportional = sprites_.Proportional(*q.sprite, height, width);
            }
        }
    }
    o->SetLocalPosition(localPosition);
    o->SetLocalRotation(localRotation);
    camera.orthographicSize = fromSize;
    sprites_.AskAhead(shown);
}

bool SdlRenderer::Present() {
    const Shown shown = pending_;
    pending_ = Shown::Nothing;
    if (shown == Shown::Nothing) return false;
    if (canvas_ && !SDL_GetRenderTarget(renderer_)) {
        SDL_RenderFlush(renderer_);
        const bool parts = shown == Shown::Rects && !pendingRects_.empty();
        const bool sent = canvas_->Show(parts ? pendingRects_.data() : nullptr,
                                        parts ? static_cast<int>(pendingRects_.size()) : 0);
        pendingRects_.clear();
        return sent;
    }
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    if (shown == Shown::Rects && window && !SDL_GetRenderTarget(renderer_)) {
        // The software renderer draws into the window's surface: only the parts drawn are sent.
        SDL_RenderFlush(renderer_);
        const bool sent = SDL_UpdateWindowSurfaceRects(window, pendingRects_.data(),
                                                       static_cast<int>(pendingRects_.size())) == 0;
        pendingRects_.clear();
        if (sent) return true;
    }
    pendingRects_.clear();
    SDL_RenderPresent(renderer_);
    return true;
}

// [SECTION] Render textures

SDL_Texture* SdlRenderer::EnsureTarget(RenderTexture& target) {
    auto* tex = static_cast<SDL_Texture*>(target.backendHandle);
    if (tex) {
        int w = 0, h = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
        if (w == target.Width() && h == target.Height()) return tex;
        Release(target);
    }
    tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, target.Width(), target.Height());
    if (!tex) {
        Debug::LogError(std::string("Render texture: cannot create: ") + SDL_GetError());
        return nullptr;
    }
    target.backendHandle = tex;
    targets_.push_back(&target);
    return tex;
}

void SdlRenderer::Release(RenderTexture& target) {
    auto it = std::find(targets_.begin(), targets_.end(), &target);
    if (it == targets_.end()) return;  // not ours
    SDL_DestroyTexture(static_cast<SDL_Texture*>(target.backendHandle));
    target.backendHandle = nullptr;
    targets_.erase(it);
}

bool SdlRenderer::RenderCamera(const Camera& camera, RenderTexture& target) {
    SDL_Texture* tex = EnsureTarget(target);
    if (!tex) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_Texture* previousDrawn = lastDrawn_;
    sprites_.BeginFrame();
    if (SDL_SetRenderTarget(renderer_, tex) != 0) {
        Debug::LogError(std::string("Render texture: cannot draw into it: ") + SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    Color bg = camera.backgroundColor;
    SDL_SetRenderDrawColor(renderer_, bg.R8(), bg.G8(), bg.B8(), bg.A8());
    SDL_RenderClear(renderer_);
    RenderStats stats;
    lastDrawn_ = kNothingDrawn;
    Rect previousClip = clip_;
    clip_ = Rect(0, 0, target.Size().x, target.Size().y);
    // A picture made of this drawing is complete: every picture at its exact size, now.
    sprites_.SetSynchronous(true);
    DrawWorld(camera, target.Size(), target.Height(), stats);
    Flush(stats);
    sprites_.SetSynchronous(false);
    clip_ = previousClip;
    lastDrawn_ = previousDrawn;
    SDL_SetRenderTarget(renderer_, previous);
    return true;
}

// [SECTION] Reading pixels and encoding PNG

std::optional<Image> SdlRenderer::ReadCurrentTarget(int w, int h) {
    Image image(w, h);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, image.Pixels().data(), w * 4) != 0) {
        Debug::LogError(std::string("Reading pixels failed: ") + SDL_GetError());
        return std::nullopt;
    }
    return image;
}

std::optional<Image> SdlRenderer::ReadPixels(RenderTexture& target) {
    auto* tex = static_cast<SDL_Texture*>(target.backendHandle);
    if (!tex) {
        Debug::LogError("ReadPixels: the render texture was never rendered into");
        return std::nullopt;
    }
    int texW = 0, texH = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &texW, &texH);
    if (texW != target.Width() || texH != target.Height()) {
        Debug::LogError("ReadPixels: the render texture was resized and not rendered into since");
        return std::nullopt;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, tex);
    auto image = ReadCurrentTarget(target.Width(), target.Height());
    SDL_SetRenderTarget(renderer_, previous);
    return image;
}

std::vector<uint8_t> SdlRenderer::EncodePNG(const Image& image) {
    std::vector<uint8_t> bytes;
    if (image.Width() <= 0 || image.Height() <= 0) {
        Debug::LogError("EncodeToPNG: the image is empty");
        return bytes;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.Pixels().data()), image.Width(),
                                                              image.Height(), 32, image.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_RWops* rw = SDL_AllocRW();
    if (!surface || !rw) {
        if (surface) SDL_FreeSurface(surface);
        if (rw) SDL_FreeRW(rw);
        Debug::LogError(std::string("EncodeToPNG: ") + SDL_GetError());
        return bytes;
    }
    VectorSink sink{&bytes, 0};
    rw->size = SinkSize;
    rw->seek = SinkSeek;
    rw->read = SinkRead;
    rw->write = SinkWrite;
    rw->close = SinkClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &sink;
    bool ok = IMG_SavePNG_RW(surface, rw, 1) == 0;
    SDL_FreeSurface(surface);
    if (!ok) {
        Debug::LogError(std::string("EncodeToPNG failed: ") + SDL_GetError());
        bytes.clear();
    }
    return bytes;
}

}  // namespace Platform::Sdl
