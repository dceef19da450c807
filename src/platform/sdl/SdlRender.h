#pragma once
// The SDL renderer behind the engine's drawing model: draws every screen camera's world quads and
// then the UI canvases into the current render target, renders cameras into render textures,
// reads pixels back and encodes PNG (the engine's GraphicsDevice).
//
// Draw calls are batched: consecutive quads with the same texture and blend mode go out in one
// SDL_RenderGeometry call. Flat-colour quads and texts share the text atlas (its white block), so
// they batch with each other. The stats of the last screen frame count draw calls and texture
// changes (a draw call whose texture differs from the previous call's, the first included).
//
// Before a list of quads is drawn, each picture's plan is made: its raster, its blend, whether it
// is drawn 1:1, and its strips on the target (SdlCover.h), of which those that later pictures
// cover are left out, on either path. The software renderer draws upright quads as copies
// instead: 1:1 strip by strip (opaque runs without blending), a sky of rows as filled rows, and
// tinted, mirrored or resized copies from copies made once (SdlBake.h).
#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/FrameDamage.h"
#include "platform/render/Graphics.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlTexture.h"
#include "platform/sdl/fast/SdlBake.h"
#include "platform/sdl/fast/SdlBlit.h"
#include "platform/sdl/fast/SdlCover.h"

namespace Platform {
class Runtime;
}

namespace Platform::Sdl {

class SdlRenderer : public GraphicsDevice {
public:
    // spriteDiskCache: folder where rasterized pictures are kept between runs; empty: none.
    SdlRenderer(SDL_Renderer* renderer, const Runtime& runtime, std::filesystem::path spriteDiskCache = {});
    ~SdlRenderer() override;

    // One frame on the current render target of size w x h: black bars outside the display
    // area, screen cameras in depth order (the first clears to its background), then the UI.
    // Drawn whole; Present shows it whole.
    void DrawFrame(int w, int h);
    // The same frame drawn only where it differs from the last one drawn (FrameDamage.h): not at
    // all when it is the same; on the software renderer drawing to the window, only the changed
    // rectangles (the frame's pixels inside them are the whole frame's, to the bit); elsewhere
    // whole. Every frame is still planned (pictures asked for, texts laid out), so what is drawn
    // later does not depend on the frames left out.
    void DrawChanged(int w, int h);
    // Shows on the window what was drawn there since the last call: the whole back buffer, the
    // changed rectangles of the window's surface, or nothing. Returns whether anything was shown.
    bool Present();
    // The software renderer draws into `canvas` (null: into the window): Present scales what was
    // drawn onto the window.
    void SetCanvas(SdlCanvas* canvas) {
        canvas_ = canvas;
        soft_.SetSurface(canvas ? canvas->Surface() : nullptr);
    }
    // Every frame drawn whole and presented (DrawChanged as DrawFrame): the reference the parts
    // are compared with.
    void SetFullRedraw(bool on) { fullRedraw_ = on; }
    // The window's pixels are no longer the last frame's (uncovered, resized): the next frame is
    // drawn and shown whole.
    void Invalidate() { damage_.Invalidate(); }
    // Frames drawn by DrawChanged so far: left out, drawn in parts, drawn whole; and frames whose
    // parts were drawn again whole (a copy SDL stretches crossed a part's edge).
    struct ChangeCounts {
        uint64_t unchanged = 0, parts = 0, whole = 0, partsRedrawn = 0;
    };
    const ChangeCounts& Changes() const { return changes_; }
    // The current render target's pixels.
    std::optional<Image> ReadCurrentTarget(int w, int h);

    bool RenderCamera(const Camera& camera, RenderTexture& target) override;
    std::optional<Image> ReadPixels(RenderTexture& target) override;
    std::vector<uint8_t> EncodePNG(const Image& image) override;
    void Release(RenderTexture& target) override;
    RenderStats LastFrameStats() const override { return lastStats_; }

    SpriteCache& Sprites() { return sprites_; }
    // Upright quads drawn one by one as copies (on by default with the software renderer) or
    // batched into geometry calls.
    void SetDirectCopy(bool on) { directCopy_ = on; }
    // Parts of pictures that later pictures cover are not drawn (on by default; off draws every
    // picture whole, the frame the same).
    void SetLeaveOut(bool on) { leaveOut_ = on; }
    // Software renderer drawing to the window: 1:1 copies made by SoftTarget (on by default; off
    // leaves them to SDL, the frame the same).
    void SetSoftCopies(bool on) { softCopies_ = on; }
    TextRenderer& Texts() { return texts_; }
    const TextRenderer& Texts() const { return texts_; }
    const BakedCopies& Bakes() const { return bakes_; }
    const SoftTarget& Soft() const { return soft_; }
    SDL_Renderer* Renderer() const { return renderer_; }

private:
    // A picture's quad as the frame draws it.
    struct SpritePlan {
        TextAtlas::Region region;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        bool fillRows = false;  // filled row by row (FillRows), `fill` of the drawn area
        SDL_Rect fill{};
        bool snapped = false;   // drawn 1:1 at `corners`, on whole pixels
        Vector2 corners[4];
    };

    void DrawWorld(const Camera& camera, Vector2 targetSize, int targetH, RenderStats& stats);
    // PlanQuads, then DrawPlanned of every quad.
    void DrawQuads(const std::vector<DrawQuad>& quads, int targetH, RenderStats& stats);
    // Plans the pictures (PlanSprite), leaves out what later quads hide and fits the size groups,
    // into plans_, covers_, strips_ and groupSizes_.
    void PlanQuads(const std::vector<DrawQuad>& quads, int targetH);
    // Fills the background, then draws each planned quad by its kind, in order; with `boxes`
    // (one per quad), only those meeting limit_.
    void DrawPlanned(const std::vector<DrawQuad>& quads, int targetH, RenderStats& stats,
                     const std::vector<PixelBox>* boxes);
    // One list of quads of the screen frame (a camera's, the gizmos', the UI's), planned before
    // any is drawn; its plans are swapped into the members above while it is planned or drawn.
    struct Pass {
        std::vector<DrawQuad> quads;
        std::vector<SpritePlan> plans;
        std::vector<CoverItem> covers;
        std::vector<PlacedStrip> strips;
        std::unordered_map<std::string, float> groupSizes;
        std::vector<PixelBox> boxes;  // per quad: the pixels it may touch (y down)
        void Swap(SdlRenderer& r);
    };
    // The frame on the window: DrawFrame (changedOnly false) and DrawChanged.
    void Render(int w, int h, bool changedOnly);
    // Each planned quad's key and box to damage_.
    void Describe(Pass& pass, int targetH);
    // Where a picture or text quad with these corners lands, to its key: as finely as it decides
    // the pixels drawn.
    void AddPlace(ItemKey& key, const Vector2 (&corners)[4], int targetH) const;
    // The passes drawn, the background first; with `limit`, only what meets it.
    void DrawPasses(int targetH, RenderStats& stats, const PixelBox* limit);
    // Where a text quad's laid-out text is drawn (corners as Emit takes them).
    static void TextCorners(const DrawQuad& q, const TextRenderer::Rendered& r, Vector2 (&corners)[4]);
    // Drawing in parts: SDL's own stretched copies sample by where the clip cuts them, so one not
    // wholly inside the part being drawn spoils the part (and the frame is drawn again whole).
    void CheckInsideLimit(float x0, float y0, float x1, float y1);
    // A picture's plan and cover item: its raster and blend, and then one of: rows of colour
    // (PlanRows), 1:1 on whole pixels (PlanSnapped), or stretched with its bands (PlanStretched,
    // software renderer only); none of these for the others.
    void PlanSprite(const DrawQuad& q, CoverItem& cover, SpritePlan& plan, int targetH, const SDL_Rect& area);
    void PlanRows(const Vector2 (&corners)[4], CoverItem& cover, SpritePlan& plan, int targetH,
                  const SDL_Rect& area);
    void PlanSnapped(const DrawQuad& q, CoverItem& cover, SpritePlan& plan, int targetH);
    void PlanStretched(const DrawQuad& q, CoverItem& cover, const SpritePlan& plan, int targetH);
    // Each best-fit text of a size group is fitted on its own, and the group is drawn at the
    // smallest of those sizes (in screen pixels), so every member fits at it (groupSizes_).
    void FitSizeGroups(const std::vector<DrawQuad>& quads);
    // The text laid out at its group's size where that is smaller than its own.
    const TextRenderer::Rendered* RenderGrouped(const TextBlock& text);
    // One quad of the list, by kind: a text placed by its alignment, a picture by its plan, a
    // flat colour from the atlas's white block.
    void DrawTextQuad(const DrawQuad& q, SDL_BlendMode blend, int targetH, RenderStats& stats);
    void DrawSpriteQuad(const DrawQuad& q, size_t index, int targetH, RenderStats& stats);
    void DrawFlatQuad(const DrawQuad& q, SDL_BlendMode blend, int targetH, RenderStats& stats);
    // A textured quad: nothing when it changes no pixel or lies outside the drawn area; else, on
    // the software renderer, a made copy (DrawBaked), a copy (DirectCopy) or a turned quad
    // (DrawTurned) where one applies; else added to the batch (Batch, or BatchStrips for an
    // upright picture whose strips may be left out). `onWholePixels`: drawn 1:1 on whole pixels
    // (snapped), copied whole and cut by the clip alone, also where it crosses the area's edge.
    void Emit(SDL_Texture* texture, SDL_BlendMode blend, const Vector2 (&corners)[4],
              const SDL_FPoint (&uv)[4], const Color& color, int targetH, RenderStats& stats,
              bool onWholePixels = false);
    // Software renderer: a quad off the pixel grid's axes drawn by SoftTarget; false, with nothing
    // drawn, when it is SDL's to draw.
    bool DrawTurned(SDL_Texture* texture, SDL_BlendMode blend, const Vector2 (&corners)[4],
                    const SDL_FPoint (&uv)[4], SDL_Color color, int targetH, RenderStats& stats);
    void Batch(const Vector2 (&corners)[4], const SDL_FPoint (&uv)[4], SDL_Color color, int targetH);
    // The quad's visible strips (cover_), each a quad of the batch.
    void BatchStrips(const Vector2 (&corners)[4], const SDL_FPoint (&uv)[4], SDL_Color color, int targetH);
    void Flush(RenderStats& stats);
    // A stretched copy made by the software target: whole, or of a picture with bands, the bands
    // nothing hides less their cut columns. False, with nothing drawn, when it is SDL's to make.
    bool StretchShown(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_BlendMode blend);
    // Software renderer: an upright quad drawn as a copy or a filled rectangle; false for others.
    bool DirectCopy(SDL_Texture* texture, SDL_BlendMode blend, const Vector2 (&corners)[4], const SDL_FPoint (&uv)[4],
                    const Color& color, int targetH, RenderStats& stats);
    // Software renderer: an upright copy drawn from the made copy of the whole quad (BakedCopies);
    // false when it is not worth making or not made yet.
    bool DrawBaked(SDL_Texture* texture, SDL_BlendMode blend, const Vector2 (&corners)[4], const SDL_FPoint (&uv)[4],
                   const Color& color, int targetH, RenderStats& stats);
    // The made copy such a quad is drawn from, asked for this frame (none: drawn as it comes).
    // `sprite`: the picture it shows, if any.
    BakedCopies::MadeCopy FindBaked(SDL_Texture* texture, const Vector2 (&corners)[4],
                                    const SDL_FPoint (&uv)[4], const Color& color, int targetH,
                                    const std::string* sprite);
    // Whether Emit would draw this quad from a made copy. Asked while planning, so that copies
    // are made after the same frames whether or not the frames in between are drawn; a copy
    // blends with other rounding than the picture drawn as it comes, so which of the two draws a
    // quad is part of its key.
    bool DrawnFromBake(SDL_Texture* texture, SDL_BlendMode blend, const Vector2 (&corners)[4],
                       const SDL_FPoint (&uv)[4], const Color& color, int targetH, const std::string* sprite);
    // A picture quad's texture coordinates in its region: its part of the image, mirrored.
    static void SpriteUv(const DrawQuad& q, const TextAtlas::Region& region, SDL_FPoint (&uv)[4]);
    bool FillRows(const TextAtlas::Region& region, const DrawQuad& q, int targetH, RenderStats& stats);
    // Software renderer: a 1:1 copy (src and dst of one size), strip by strip: hidden strips and
    // transparent columns left out, opaque runs copied without blending; a plain copy when
    // `strips` is null.
    // `mirrored`: left to right (strips placed mirrored), untinted.
    void CopyStrips(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, SDL_BlendMode blend,
                    const PlacedStrip* strips, size_t count, bool mirrored = false);
    // A copy mirrored left to right alone, at its own size and untinted: SoftTarget copies it
    // mirrored row by row, with no made copy.
    static bool MirroredAsItIs(const BakedCopies::Key& k) {
        return k.flip == SDL_FLIP_HORIZONTAL && (k.tint.r & k.tint.g & k.tint.b & k.tint.a) == 255 &&
               k.w == k.src.w && k.h == k.src.h;
    }
    SDL_Texture* EnsureTarget(RenderTexture& target);
    // A move of a screen camera announced (Camera::AnnounceView): the pictures it will show on
    // its way and where it comes to rest, at their sizes, asked for ahead (SpriteCache::AskAhead).
    void AskAhead(Camera& camera, const Camera::View& to, Vector2 size);
    static constexpr int kAheadSteps = 32;  // points of the way looked at
    std::vector<DrawQuad> aheadQuads_;
    // Fills the frame's background if it is still to be filled.
    void FillBackground();
    struct Background {
        SDL_Rect rect;
        SDL_Color colour;
    };
    std::optional<Background> background_;  // set at the start of a frame until filled

    SDL_Renderer* renderer_;
    const Runtime& runtime_;
    SpriteCache sprites_;
    TextRenderer texts_;
    BakedCopies bakes_;  // software renderer: tinted, mirrored or resized copies made once
    SoftTarget soft_;    // software renderer: its 1:1 copies onto the window
    SDL_Rect softClip_{};
    bool softCopies_ = true;
    std::vector<DrawQuad> quads_;
    std::unordered_map<std::string, float> groupSizes_;  // per frame: a size group's shared size
    // Per DrawQuads call, one per quad: pictures' plans, and their hidden and opaque rows.
    std::vector<SpritePlan> plans_;
    std::vector<CoverItem> covers_;
    std::vector<PlacedStrip> strips_;
    std::vector<PlacedStrip> bakedStrips_;  // a resized copy's strips where it is drawn
    std::vector<SDL_Rect> pieces_;          // a stretched picture's bands that nothing hides
    std::vector<std::pair<int, int>> spans_;
    const CoverItem* cover_ = nullptr;  // the quad being drawn's, when its strips may be left out
    const std::string* drawnSprite_ = nullptr;  // the picture the quad being drawn shows, if any
    static constexpr int kFillStripRows = 8;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* batchTexture_ = nullptr;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
    SDL_Texture* lastDrawn_ = reinterpret_cast<SDL_Texture*>(-1);
    bool directCopy_ = false;
    bool leaveOut_ = true;
    // The area being drawn (pixels, y up): axis-aligned quads are cut to it before rasterizing.
    Rect clip_{0, 0, 1e9f, 1e9f};
    RenderStats lastStats_;
    std::vector<RenderTexture*> targets_;  // render textures holding one of our textures

    std::vector<Pass> passes_;
    size_t passCount_ = 0;
    FrameDamage damage_;
    bool fullRedraw_ = false;
    SdlCanvas* canvas_ = nullptr;
    const PixelBox* limit_ = nullptr;  // drawing in parts: the part being drawn
    bool limitCrossed_ = false;        // a copy SDL stretches crossed limit_
    // What Present shows: nothing, rectangles of the window's surface, or the whole.
    enum class Shown { Nothing, Rects, Whole } pending_ = Shown::Nothing;
    std::vector<SDL_Rect> pendingRects_;
    ChangeCounts changes_;
};

}  // namespace Platform::Sdl
