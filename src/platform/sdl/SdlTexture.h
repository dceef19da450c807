#pragma once
// Sprite textures: SVG and PNG files under the asset root, decoded with typed loads only (the
// file's extension picks the decoder; content is never sniffed). PNGs are decoded once at their
// own size. SVGs are rasterized at the heights they are shown at, never on the frame's critical
// path once a picture has been shown:
//
// - First size: a picture never shown before is rasterized before the frame that shows it is
//   drawn, at the exact shown height (Prefetch gathers a frame's new pictures so they rasterize
//   in parallel; a disk cache keyed by the file's content and the height serves a later start).
// - Moving sizes (a zoom): the entry closest to the shown height is drawn while a worker thread
//   rasterizes the bucket of a geometric series (ratio 1.25) that covers it; one job per picture
//   at a time, so a fast zoom asks for the sizes it reaches, not for every size it passes. An entry between
//   0.95x and 1.25x of the shown height is good enough and asks for nothing (hysteresis), so a
//   zoom in and out again reuses what was drawn on the way.
// - At rest: a height shown for `restFrames` frames in a row (half a second), in the picture's
//   own proportions, is rasterized at exactly that height on the worker, so the renderer can draw
//   it 1:1 (a blit, not a stretch). Not sooner: a camera easing out of a zoom holds each height for
//   a few frames, and every one of them made anew filled the atlas three times over in a zoom.
// - Ahead of a zoom: a camera move announced before the camera moves (AskAhead, at a tap) has the
//   sizes the zoom will ask for made on the workers meanwhile, as far as the budget allows, so the
//   frames of the zoom find them made. A picture wholly outside the drawn area asks for no size.
//
// Worker results reach the screen at the start of a later frame, as they come: a frame never
// waits for them. In deterministic mode a result asked for in frame N is taken in frame
// N + resultLatency exactly, waiting for it if need be, so a run draws the same frames whatever
// the machine's speed (tests; a frame may then wait). Images up to 512 px go into the shared atlas
// (SdlText.h), so sprites, texts and flat quads batch together; larger ones get a texture of their own.
// Entries unused for a while are freed at the end of a frame (atlas space is reclaimed when the atlas is
// cleared). An SVG is checked when it is first read (SvgCheck.h) and refused with one error line when it
// would not decode safely; its raster is capped at SvgCheck::kMaxRasterSide on both axes. A PNG
// is refused likewise, from its header, before it is decoded (PngCheck.h).
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/host/SvgCheck.h"
#include "platform/sdl/SdlText.h"

namespace Platform::Sdl {

class SpriteCache {
public:
    // diskCache: folder of the rasterized-picture cache; empty: none.
    SpriteCache(SDL_Renderer* renderer, std::filesystem::path assetRoot, std::filesystem::path diskCache = {});
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // Where `path` drawn about `pixelHeight` pixels high lies: a texture and a rectangle in it;
    // no texture when the file is missing or cannot be decoded (logged once per path).
    // pixelWidth: how wide it is drawn (0: unknown); drawn out of its proportions, the height it
    // rests at is not rasterized exactly.
    // inView false: the picture is drawn wholly outside the target's drawn area this frame; what
    // there is of it serves, and no new size is asked for (a zoom leaves pictures behind it).
    TextAtlas::Region Get(const std::string& path, float pixelHeight, float pixelWidth = 0, bool inView = true);
    // Announces a picture this frame will draw; pictures never shown before are rasterized
    // together (in parallel) by the next Get or Flush. Optional: Get alone does the same, one by one.
    void Prefetch(const std::string& path, float pixelHeight);
    // Rasterizes every prefetched first size now.
    void FlushPrefetched();
    // Sizes asked ahead of a camera move (a zoom), before the camera moves: each picture the way
    // shows, with the heights it shows it at, at points of the way (0, 1, ... in the way's order).
    // The sizes Get will ask for on the way (a bucket where nothing made or coming is close
    // enough, then the exact height where the way ends) are rasterized on the workers from now on,
    // all pictures' in the order the way needs them; those the budget has no room for yet are
    // asked at the end of a later frame, as room comes, until Get asks for them itself. Nothing
    // waits for them. When Get then asks for one, it is that job: in deterministic mode it is
    // taken resultLatency frames after that ask (the frames drawn are the ones drawn without
    // asking ahead; only the work was done sooner); otherwise as soon as it is done, then kept
    // unused for aheadKeepFrames. One Get never asks for is dropped after aheadKeepFrames. A new
    // call replaces what is left of the last one. Without threads it does nothing.
    struct AheadPicture {
        std::string path;
        std::vector<std::pair<int, float>> shown;  // (point of the way, height), in the way's order
        // Shown where the way ends, in its own proportions: its exact height there is made too.
        bool proportional = false;
    };
    void AskAhead(const std::vector<AheadPicture>& pictures);
    static constexpr uint64_t aheadKeepFrames = 150;
    // Whether `path` drawn pixelHeight x pixelWidth is in its own proportions (its exact height
    // at rest can then be drawn 1:1); true when either is unknown.
    bool Proportional(const std::string& path, float pixelHeight, float pixelWidth);
    // Images small enough go into this atlas (not owned; null: textures of their own). Where
    // textures live in this process's memory, the memory of its first page is written in beside
    // the start (the scene loading), so the first frame does not wait for it.
    void SetAtlas(TextAtlas* atlas);
    // Takes finished worker results (at the start of a frame, before anything is drawn).
    void BeginFrame();
    // Waits for every worker job and takes its result; true when anything was taken.
    bool Settle();
    // Frees what was not used for `keepFrames` frames; atlasCleared: the atlas was emptied.
    void EndFrame(bool atlasCleared);
    // Deterministic mode: worker results are taken exactly resultLatency frames after they were
    // asked for. Synchronous mode: every missing size is rasterized at once, for drawing that
    // must be complete (render textures read back into pictures).
    void SetDeterministic(bool on) { deterministic_ = on; }
    void SetSynchronous(bool on) { synchronous_ = on; }
    static constexpr int atlasMaxSide = 512;

    // The bucketed rasterization height for a shown height.
    static int BucketHeight(float pixelHeight);
    // Rasterizations whose pictures have been taken so far (disk-cache reads not counted).
    int Rasterizations() const { return rasterizations_; }
    // Rasterizations done while a frame waited for them (first sizes and synchronous mode).
    int BlockingRasterizations() const { return blockingRasterizations_; }
    int DiskCacheHits() const { return diskHits_.load(); }
    // Bytes of pixels of the entries with textures of their own (what the budget counts), now and
    // at most so far; and of the entries in the atlas.
    size_t OwnBytes() const { return ownBytes_; }
    size_t PeakOwnBytes() const { return peakOwnBytes_; }
    size_t AtlasBytes() const { return atlasBytes_; }
    void SetBudget(size_t bytes) { budget_ = bytes; }
    // Called with each texture of its own just before it is freed (what keeps copies made from
    // it forgets them: a texture may be freed right after it was drawn).
    void SetOnTextureFreed(std::function<void(SDL_Texture*)> onFreed) { onFreed_ = std::move(onFreed); }
    size_t Budget() const { return budget_; }
    // A scene at rest holds 4-6 MiB of such pictures; a zoom's sizes beyond this are drawn
    // stretched from the largest that fits (a zoomed background a little soft). With the atlas, the
    // allocator's kept blocks and the renderer's copies it keeps a zoom's peak within twice the scene's
    // memory at rest.
    static constexpr size_t defaultBudget = 16ull << 20;
    // The budget for a screen of w x h pixels: the default, or room for `budgetScreens` whole
    // screens of pixels where that is more, so that a large screen's scene at rest (its layers are
    // each as wide as the screen) and a zoom into it keep their pictures sharp.
    static constexpr size_t budgetScreens = 6;
    static size_t BudgetFor(int w, int h) {
        const size_t screen = static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0) * 4;
        return screen * budgetScreens > defaultBudget ? screen * budgetScreens : defaultBudget;
    }
    // Textures of their own freed for good in one frame, from this much on, give their memory
    // back to the system at once.
    static constexpr size_t releaseBytes = 4ull << 20;
    // An atlas of this many pages or more is cleared when a frame draws less than an eighth of
    // it (SetAtlas's atlas; first sizes of scenes gone filled it).
    static constexpr size_t atlasReclaimPages = 4;
    size_t TextureCount() const { return textures_.size(); }
    // Worker jobs asked for and not yet taken.
    size_t Pending() const { return pending_.size(); }
    // Of those, the ones asked ahead (AskAhead) that Get has not asked for yet.
    size_t PendingAhead() const;
    // Sizes asked ahead that Get then asked for (made before they were wanted).
    int AheadUsed() const { return aheadUsed_; }
    // Whether a raster of the picture is being made.
    bool Coming(const std::string& path) const { return pendingPaths_.count(path) > 0; }

    static constexpr uint64_t keepFrames = 240;
    // A texture of its own, unused this long, is freed sooner: it holds memory of its own (the
    // pictures of a scene left, seen from the loading scene and the next one), and its first size
    // comes back from the disk cache.
    static constexpr uint64_t keepOwnFrames = 90;
    // The disk cache is kept under this size: beyond it, the pictures used longest ago go first.
    static constexpr uintmax_t diskCacheBytes = 64ull << 20;
    // Removes the least recently used files of a cache folder until it holds at most `bytes`
    // (only files this cache writes; anything else in the folder is left alone).
    static void PruneDiskCache(const std::filesystem::path& folder, uintmax_t bytes);
    static constexpr uint64_t restFrames = 30;
    static constexpr uint64_t resultLatency = 8;

private:
    enum class Kind { Svg, Png };
    struct Source {
        Kind kind;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        uint64_t contentHash = 0;
        SvgSize svgSize;  // SVG: the size its <svg> element states (checked before decoding)
        // Heights asked for recently: the frame each was first asked in a row, and the last.
        std::map<int, std::pair<uint64_t, uint64_t>> asked;
    };
    struct Entry {
        TextAtlas::Region region;
        bool inAtlas = false;
        uint64_t lastUsed = 0;
        std::string path;
        int height = 0;
        bool uniformRows = false;
        std::vector<uint32_t> rowColours;  // uniformRows: each row's colour (ARGB), top first
        std::vector<Strip> strips;
        size_t bytes = 0;           // its pixels' bytes
        uint64_t restedAt = ~0ull;  // the last frame it was drawn at rest at its exact height
        // Asked ahead and not drawn yet: not freed for being unused before this frame (the budget
        // may still free it).
        uint64_t keepUntil = 0;
    };
    // A rasterization for the workers; the result comes back in `surface` (ARGB8888, owned).
    struct Job {
        std::string path;
        int height = 0;
        Kind kind = Kind::Svg;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        uint64_t contentHash = 0;
        SvgSize svgSize;
        uint64_t askedFrame = 0;
        // Deterministic mode: the frame it is taken in (waiting for it if need be).
        uint64_t dueFrame = 0;
        bool ahead = false;        // asked ahead (AskAhead) and not yet by Get
        SDL_Surface* surface = nullptr;
        bool done = false;
        bool fromDisk = false;
        bool keepOnDisk = false;   // a first size: written to the disk cache for the next start
        size_t ownBytes = 0;       // its estimated bytes when it gets a texture of its own, else 0
        bool opaque = false;       // every pixel's alpha is 255
        bool uniformRows = false;  // every row is one colour (a vertical gradient)
        std::vector<Strip> strips;  // what of it is transparent, what opaque
    };
    Source* LoadSource(const std::string& path);
    static bool InProportion(const Source& src, float pixelHeight, float pixelWidth);
    // Why a raster picture's bytes are refused before decoding (PngCheck.h); empty when they are not.
    static std::string RasterRefusal(const std::string& bytes);
    // A failed path's one line, until it loads again.
    static std::string RefusalKey(const std::string& path);
    static void LogRefusal(const std::string& path, const std::string& why);
    static std::string Key(const std::string& path, int height);
    // Rasterizes (or reads from the disk cache) on the calling thread.
    void Run(Job& job);
    void RunDecode(Job& job);
    // intoAtlas: the image may go into the atlas (first sizes only: see the header's notes).
    bool Upload(SDL_Surface* surface, Entry& out, bool opaque, bool uniformRows, bool intoAtlas);
    // The entry to draw for `height` while others are made; null when the path has none.
    Entry* Closest(const std::string& path, float height, int& entryHeight);
    void Ask(const std::string& path, Source& src, int height);
    // A job for the workers (not yet queued).
    std::shared_ptr<Job> MakeJob(const std::string& path, const Source& src, int height) const;
    void Queue(std::shared_ptr<Job> job);
    // Whether this size was asked ahead and Get has not asked for it yet.
    bool WantedAhead(const std::string& path, int height) const;
    // Whether an entry is being kept for a zoom that asked for it ahead.
    bool KeptAhead(const Entry& e) const { return e.keepUntil > frame_; }
    void TakeResult(Job& job);
    // Frees an entry's texture and forgets it; returns the next entry.
    std::unordered_map<std::string, Entry>::iterator Drop(
        std::unordered_map<std::string, Entry>::iterator it);
    // Frees textures of their own used before frame `usedBefore`, the oldest first, until `need`
    // more bytes fit the budget (or none is left to free).
    void FreeOldest(size_t need, uint64_t usedBefore);
    // Before a new texture of its own comes in: room for it, from what neither this frame nor
    // the last one drew.
    void MakeRoom(size_t need);
    // Whether a new raster of `height` of this source, with a texture of its own, fits the budget
    // beside what the last frame drew and what is being made.
    // countAhead false: sizes asked ahead and not wanted yet are left out (what Get decides does
    // not depend on what was asked ahead; the budget bounds the textures, which a size taken
    // ahead makes room among as any other).
    bool FitsBudget(const Source& src, int height, bool countAhead = true) const;
    TextAtlas::Region FirstSize(const std::string& path, Source& src, int height);
    void WorkerLoop();
    void StartWorkers();

    SDL_Renderer* renderer_;
    TextAtlas* atlas_ = nullptr;
    std::filesystem::path root_;
    std::filesystem::path disk_;
    std::unordered_map<std::string, Source> sources_;
    std::unordered_set<std::string> failed_;
    std::unordered_set<std::string> failedSizes_;  // keys a worker could not make
    std::unordered_map<std::string, Entry> textures_;  // key: path + '#' + height
    std::unordered_map<std::string, std::map<int, bool>> heights_;  // path: the heights in textures_
    uint64_t frame_ = 0;
    int rasterizations_ = 0;
    std::atomic<int> diskHits_{0};
    // Whether the atlas has room for any picture that goes into it without a new page (set on the
    // main thread, read by workers: they write in a page's memory ahead only when one may be needed).
    std::atomic<bool> atlasRoom_{false};
    int blockingRasterizations_ = 0;
    int aheadUsed_ = 0;
    bool deterministic_ = false;
    bool synchronous_ = false;
    bool textureMemory_ = false;  // textures live in this process's memory (the software renderer)
    size_t budget_ = defaultBudget;
    static constexpr uint64_t kNever = ~0ull;
    uint64_t lastReclaim_ = kNever;  // the frame the atlas was last asked to clear
    std::function<void(SDL_Texture*)> onFreed_;
    size_t ownBytes_ = 0, peakOwnBytes_ = 0, atlasBytes_ = 0;

    // First sizes announced for this frame: key to (path, height).
    std::vector<std::pair<std::string, int>> prefetched_;
    // Sizes asked ahead that did not fit the budget yet, in the order the way needs them.
    std::vector<std::pair<std::string, int>> aheadPlan_;
    uint64_t aheadPlanUntil_ = 0;  // the frame the plan is dropped at
    // Asks what fits of aheadPlan_, in its order.
    void AskPlanned();

    // Jobs: owned here, shared with the workers through the queue under mutex_.
    std::unordered_map<std::string, std::shared_ptr<Job>> pending_;  // key -> job
    std::unordered_set<std::string> pendingPaths_;                    // paths with a job in pending_
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> workers_;
    std::thread pruner_;  // trims the disk cache once, beside the start
    std::thread warmer_;  // writes in an atlas page's memory once, beside the start
    bool stopping_ = false;
};

}  // namespace Platform::Sdl
