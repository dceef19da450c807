// Index of this file:
// [SECTION] Helpers and the disk cache's files
// [SECTION] Construction, sizes and sources
// [SECTION] Making a picture
// [SECTION] Workers and the pictures asked for
// [SECTION] Finding, prefetching and getting a size
// [SECTION] End of a frame

#include "platform/sdl/SdlTexture.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/base/Ascii.h"
#include "platform/base/Log.h"
#include "platform/host/PngCheck.h"
#include "platform/sdl/fast/SdlBlit.h"
#include "platform/sdl/fast/SdlMemory.h"
#include "platform/sdl/SdlSvg.h"
#include "platform/system/AssetFiles.h"
#include "platform/system/CacheFolder.h"
#include "platform/system/Services.h"

namespace Platform::Sdl {

// [SECTION] Helpers and the disk cache's files

namespace {
bool SafeRelative(const std::string& path) {
    std::filesystem::path p(path);
    if (path.empty() || p.is_absolute() || path.find('\\') != std::string::npos) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// A quick checksum of pixel rows (whole 32-bit words), so a torn cache file is not drawn.
uint64_t PixelSum(const uint32_t* px, size_t count) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < count; ++i) h = (h ^ px[i]) * 0x100000001B3ull + (h >> 29);
    return h;
}

// The disk cache's file format: magic, width, height, checksum, then width x height ARGB8888
// pixels, all little-endian as this machine writes them (the cache never leaves the machine).
constexpr char kMagic[4] = {'B', 'S', 'P', '1'};
struct DiskHeader {
    char magic[4];
    uint32_t width, height;
    uint64_t checksum;
};

std::filesystem::path DiskFile(const std::filesystem::path& folder, uint64_t contentHash, int height) {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%d.argb", static_cast<unsigned long long>(contentHash), height);
    return folder / name;
}

SDL_Surface* ReadDisk(const std::filesystem::path& file, int height) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    DiskHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, kMagic, 4) != 0 ||
        static_cast<int>(h.height) != height || h.width == 0 || h.width > 16384)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(h.width), static_cast<int>(h.height), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    bool ok = true;
    auto* base = static_cast<uint8_t*>(s->pixels);
    if (s->pitch == s->w * 4)  // rows back to back: one read
        ok = static_cast<bool>(in.read(reinterpret_cast<char*>(base), static_cast<std::streamsize>(s->pitch) * s->h));
    for (int y = 0; ok && s->pitch != s->w * 4 && y < s->h; ++y)
        ok = static_cast<bool>(in.read(reinterpret_cast<char*>(base + y * s->pitch), s->w * 4));
    if (ok) {
        char extra;
        ok = !in.read(&extra, 1);  // exactly the pixels, nothing after them
    }
    uint64_t sum = 0x9E3779B97F4A7C15ull;
    for (int y = 0; ok && y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + y * s->pitch);
        for (int x = 0; x < s->w; ++x) sum = (sum ^ row[x]) * 0x100000001B3ull + (sum >> 29);
    }
    if (!ok || sum != h.checksum) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

// Written whole or not at all; a failure costs only the next start's rasterizing.
void WriteDisk(const std::filesystem::path& file, SDL_Surface* s) {
    std::vector<uint32_t> pixels(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    for (int y = 0; y < s->h; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * s->w, static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    DiskHeader h{};
    std::memcpy(h.magic, kMagic, 4);
    h.width = static_cast<uint32_t>(s->w);
    h.height = static_cast<uint32_t>(s->h);
    h.checksum = PixelSum(pixels.data(), pixels.size());
    WriteWholeFile(file, {{reinterpret_cast<const char*>(&h), sizeof h},
                          {reinterpret_cast<const char*>(pixels.data()), pixels.size() * 4}});
}
// Whether this build can start threads (a browser build without thread support cannot: there
// every picture is made on the main thread, as it is asked for).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

// The bytes of a raster `height` high of a picture of this stated size (sizes made after the
// first never go into the atlas: each has a texture of its own).
size_t OwnBytesOf(const SvgSize& size, int height) {
    const int h = size.height > 0 ? SvgCheck::RasterHeight(size, height) : height;
    const double w = size.height > 0 ? static_cast<double>(h) * size.width / size.height : h;
    return static_cast<size_t>(std::ceil(w)) * static_cast<size_t>(h) * 4;
}

// What SDL allocates for an atlas page (its pixels and a little of its own).
size_t AtlasPageBytes() { return static_cast<size_t>(TextAtlas::PageSize) * TextAtlas::PageSize * 4 + 128; }
}  // namespace

// [SECTION] Construction, sizes and sources

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::filesystem::path assetRoot, std::filesystem::path diskCache)
    : renderer_(renderer), root_(std::move(assetRoot)), disk_(std::move(diskCache)) {
    textureMemory_ = IsSoftwareRenderer(renderer_);
    if (disk_.empty()) return;
    if (kThreads)
        pruner_ = std::thread([folder = disk_] { PruneDiskCache(folder, diskCacheBytes); });
    else
        PruneDiskCache(disk_, diskCacheBytes);
}

void SpriteCache::SetAtlas(TextAtlas* atlas) {
    atlas_ = atlas;
    if (!atlas_ || !textureMemory_ || !kThreads || warmer_.joinable()) return;
    atlasRoom_ = true;  // the first page's memory is written in here
    warmer_ = std::thread([] { WarmLargeBlock(AtlasPageBytes()); });
}

void SpriteCache::PruneDiskCache(const std::filesystem::path& folder, uintmax_t bytes) {
    TrimCacheFolder(folder, ".argb", bytes);
}

SpriteCache::~SpriteCache() {
    if (pruner_.joinable()) pruner_.join();
    if (warmer_.joinable()) warmer_.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    for (auto& [key, job] : pending_)
        if (job->surface) SDL_FreeSurface(job->surface);
    for (auto& [key, e] : textures_)
        if (!e.inAtlas) SDL_DestroyTexture(e.region.page);
}

int SpriteCache::BucketHeight(float pixelHeight) {
    float h = std::fabs(pixelHeight);
    float b = 16;
    while (b < h && b < 4096) b = std::ceil(b * 1.25f);
    return static_cast<int>(std::min(b, 4096.0f));
}

std::string SpriteCache::Key(const std::string& path, int height) {
    std::string key = path;
    key += '#';
    key += std::to_string(height);
    return key;
}

SpriteCache::Source* SpriteCache::LoadSource(const std::string& path) {
    if (auto it = sources_.find(path); it != sources_.end()) return &it->second;
    if (failed_.count(path)) return nullptr;
    auto fail = [&](const std::string& why) -> Source* {
        failed_.insert(path);
        LogRefusal(path, why);
        return nullptr;
    };
    if (!SafeRelative(path)) return fail("not a path inside the asset folder");
    std::vector<std::pair<std::string, Kind>> candidates;
    if (AsciiEndsWithNoCase(path, ".svg"))
        candidates.push_back({path, Kind::Svg});
    else if (AsciiEndsWithNoCase(path, ".png"))
        candidates.push_back({path, Kind::Png});
    else if (std::filesystem::path(path).has_extension())
        return fail("unsupported image type (SVG and PNG only)");
    else
        candidates = {{path + ".svg", Kind::Svg}, {path + ".png", Kind::Png}};
    // Through the installed file layer, else the asset folder's.
    const FolderAssetFiles folder(root_);
    const AssetFiles& files = Services::Get().assets ? *Services::Get().assets : static_cast<const AssetFiles&>(folder);
    for (auto& [file, kind] : candidates) {
        std::optional<std::string> text = files.Read(file);
        if (!text) continue;
        auto bytes = std::make_shared<const std::vector<uint8_t>>(text->begin(), text->end());
        SvgSize svgSize;
        if (kind == Kind::Svg) {
            // Normalized and checked before the decoder ever sees it, and given to it with the
            // checked size pinned: see SvgCheck.h.
            SvgCheck::Prepared prepared = SvgCheck::Prepare(*text);
            if (!prepared.refused.empty()) return fail("refused: " + prepared.refused);
            svgSize = prepared.size;
            bytes = std::make_shared<const std::vector<uint8_t>>(prepared.text.begin(), prepared.text.end());
        }
        if (kind == Kind::Png)
            if (std::string why = RasterRefusal(*text); !why.empty()) return fail("refused: " + why);
        Debug::Loaded(RefusalKey(path));
        Source s{kind, bytes, Fnv1a(bytes->data(), bytes->size()), svgSize, {}};
        return &sources_.emplace(path, std::move(s)).first->second;
    }
    return fail("file not found under " + root_.string());
}

// The raster picture's header, read before the decoder sees the file: see PngCheck.h.
std::string SpriteCache::RasterRefusal(const std::string& bytes) {
    PngCheck::PngSize size;
    return PngCheck::Check(bytes, size);
}

std::string SpriteCache::RefusalKey(const std::string& path) {
    return "sprite:" + path;
}

// One line for a path that fails, until it loads again (Debug::Refuse).
void SpriteCache::LogRefusal(const std::string& path, const std::string& why) {
    Debug::Refuse(RefusalKey(path), LogLevel::Error, "Sprite '" + path + "': " + why);
}

// [SECTION] Making a picture

namespace {
// What the renderer can use to draw a picture faster: opaque pictures need no blending, and a
// picture whose rows are each one colour stretches sideways the same with nearest sampling.
// The outermost ring of pixels is left out: a shape's antialiased edge lies there even when it
// fills the whole picture (a stretched wash), and its colour is the fill's.
void Classify(const SDL_Surface* s, bool& opaque, bool& uniformRows) {
    opaque = s->w > 2 && s->h > 2;
    uniformRows = opaque;
    for (int y = 1; y + 1 < s->h && (opaque || uniformRows); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 1; x + 1 < s->w; ++x) {
            if ((row[x] >> 24) != 0xFF) opaque = false;
            if (((row[x] ^ row[1]) & 0xFFFFFF) != 0) uniformRows = false;
        }
    }
}

}  // namespace

void SpriteCache::Run(Job& job) {
    RunDecode(job);
    if (!job.surface) return;
    Classify(job.surface, job.opaque, job.uniformRows);
    job.strips = FindStrips(job.surface);
    // The texture this picture becomes is allocated on the main thread: the memory it will take
    // (a texture of its own, or a new atlas page it may need) is written in here first. Only first
    // sizes go into the atlas (Upload), and a page's memory is written in only when the atlas may
    // need one: written in for every picture, an unused 4 MiB page was resident beside every start.
    if (textureMemory_) {
        const SDL_Surface* s = job.surface;
        const bool own = !(job.keepOnDisk || job.kind == Kind::Png) || s->w > atlasMaxSide || s->h > atlasMaxSide;
        if (own)
            WarmLargeBlock(static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h) + 128);
        else if (!atlasRoom_.load(std::memory_order_relaxed))
            WarmLargeBlock(AtlasPageBytes());
    }
}

void SpriteCache::RunDecode(Job& job) {
    // Every size may come from the disk cache; only first sizes are written to it, the ones a
    // start waits for.
    const bool cacheable = job.kind == Kind::Svg && !disk_.empty();
    std::filesystem::path file = cacheable ? DiskFile(disk_, job.contentHash, job.height) : std::filesystem::path();
    if (cacheable) {
        if (SDL_Surface* s = ReadDisk(file, job.height)) {
            MarkUsed(file);
            job.surface = s;
            job.fromDisk = true;
            ++diskHits_;
            return;
        }
    }
    if (job.kind == Kind::Svg) {
        // Neither side of an SVG's raster exceeds the cap, whatever height is asked for.
        job.surface = RasterizeSvg(job.bytes->data(), job.bytes->size(), job.svgSize, job.height);
    } else {
        SDL_RWops* rw = SDL_RWFromConstMem(job.bytes->data(), static_cast<int>(job.bytes->size()));
        if (!rw) return;
        SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
        SDL_RWclose(rw);
        if (!decoded) return;
        job.surface = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(decoded);
    }
    if (job.surface && cacheable && job.keepOnDisk) WriteDisk(file, job.surface);
}

bool SpriteCache::Upload(SDL_Surface* surface, Entry& out, bool opaque, bool uniformRows, bool intoAtlas) {
    out.inAtlas = false;
    out.region = {};
    if (intoAtlas && atlas_ && surface->w <= atlasMaxSide && surface->h <= atlasMaxSide) {
        out.region = atlas_->Add(surface);
        out.inAtlas = out.region.page != nullptr;
        atlasRoom_ = atlas_->HasRoomFor(atlasMaxSide);
    }
    if (!out.inAtlas) {
        SDL_Texture* t = CreatePixelTexture(renderer_, surface);
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, uniformRows ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            out.region = {t, {0, 0, surface->w, surface->h}, opaque};
        }
    }
    return out.region.page != nullptr;
}

void SpriteCache::TakeResult(Job& job) {
    std::string key = Key(job.path, job.height);
    SDL_Surface* surface = job.surface;
    job.surface = nullptr;
    if (surface && !job.fromDisk) ++rasterizations_;
    Entry e{};
    if (!surface ||
        !Upload(surface, e, job.opaque, job.uniformRows, job.keepOnDisk || job.kind == Kind::Png)) {
        if (surface) SDL_FreeSurface(surface);
        // A size that cannot be made is not asked for again; what is shown stays.
        failedSizes_.insert(key);
        return;
    }
    if (job.uniformRows) {
        // The middle column holds each row's colour (the outer ring is an edge, its colour the fill's).
        e.rowColours.resize(static_cast<size_t>(surface->h));
        for (int y = 0; y < surface->h; ++y)
            e.rowColours[static_cast<size_t>(y)] =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch)[surface->w / 2];
    }
    SDL_FreeSurface(surface);
    e.strips = std::move(job.strips);
    e.lastUsed = frame_;
    e.uniformRows = job.uniformRows;
    e.path = job.path;
    e.height = job.height;
    if (job.ahead) e.keepUntil = job.askedFrame + aheadKeepFrames;
    e.bytes = static_cast<size_t>(e.region.rect.w) * static_cast<size_t>(e.region.rect.h) * 4;
    if (auto old = textures_.find(key); old != textures_.end())
        Drop(old);  // made twice (a settle after a first size)
    if (!e.inAtlas) MakeRoom(e.bytes);
    (e.inAtlas ? atlasBytes_ : ownBytes_) += e.bytes;
    peakOwnBytes_ = std::max(peakOwnBytes_, ownBytes_);
    heights_[job.path][job.height] = true;
    Entry& stored = textures_[key] = std::move(e);
    // The entry stays where it is until it is dropped, so its regions may point at its rows.
    stored.region.rowColours = stored.uniformRows ? &stored.rowColours : nullptr;
    stored.region.strips = &stored.strips;
}

// [SECTION] Workers and the pictures asked for

void SpriteCache::StartWorkers() {
    if (!kThreads || !workers_.empty()) return;
    unsigned n = std::thread::hardware_concurrency();
    n = std::clamp(n > 1 ? n - 1 : 1u, 1u, 3u);
    for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

void SpriteCache::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        std::shared_ptr<Job> job = queue_.front();
        queue_.pop_front();
        lock.unlock();
        Run(*job);
        lock.lock();
        job->done = true;
        finished_.notify_all();
    }
    lock.unlock();
    // What the decoder left in SDL's per-thread state (its last error) dies with the thread.
    SDL_TLSCleanup();
}

std::shared_ptr<SpriteCache::Job> SpriteCache::MakeJob(const std::string& path, const Source& src, int height) const {
    auto job = std::make_shared<Job>();
    job->path = path;
    job->height = height;
    job->kind = src.kind;
    job->bytes = src.bytes;
    job->contentHash = src.contentHash;
    job->svgSize = src.svgSize;
    job->askedFrame = frame_;
    job->dueFrame = frame_ + resultLatency;
    job->ownBytes = OwnBytesOf(src.svgSize, height);
    return job;
}

void SpriteCache::Queue(std::shared_ptr<Job> job) {
    StartWorkers();
    if (workers_.empty()) {  // no threads: made now, taken at the next frame's start
        Run(*job);
        job->done = true;
        return;
    }
    {
        // What Get asks for now goes before what was asked ahead (wanted later), after what Get
        // asked before.
        std::lock_guard<std::mutex> lock(mutex_);
        auto at = job->ahead ? queue_.end()
                             : std::find_if(queue_.begin(), queue_.end(), [](const auto& q) { return q->ahead; });
        queue_.insert(at, std::move(job));
    }
    wake_.notify_one();
}

void SpriteCache::Ask(const std::string& path, Source& src, int height) {
    std::string key = Key(path, height);
    if (textures_.count(key) || pendingPaths_.count(path) || failedSizes_.count(key)) return;
    if (auto it = pending_.find(key); it != pending_.end()) {
        // Asked ahead: this is the ask it was made for, taken as if asked now (it may be done).
        Job& job = *it->second;
        {
            // Wanted now: if not begun, it moves up to the asks of Get.
            std::lock_guard<std::mutex> lock(mutex_);
            job.ahead = false;
            auto queued = std::find(queue_.begin(), queue_.end(), it->second);
            if (queued != queue_.end()) {
                std::shared_ptr<Job> moved = *queued;
                queue_.erase(queued);
                auto first = std::find_if(queue_.begin(), queue_.end(), [](const auto& q) { return q->ahead; });
                queue_.insert(first, moved);
            }
        }
        job.dueFrame = frame_ + resultLatency;
        ++aheadUsed_;
        pendingPaths_.insert(path);
        return;
    }
    std::shared_ptr<Job> job = MakeJob(path, src, height);
    pending_.emplace(std::move(key), job);
    pendingPaths_.insert(path);
    Queue(std::move(job));
}

bool SpriteCache::WantedAhead(const std::string& path, int height) const {
    auto it = pending_.find(Key(path, height));
    return it != pending_.end() && it->second->ahead;
}

size_t SpriteCache::PendingAhead() const {
    return static_cast<size_t>(
        std::count_if(pending_.begin(), pending_.end(), [](const auto& p) { return p.second->ahead; }));
}

void SpriteCache::AskAhead(const std::vector<AheadPicture>& pictures) {
    // Without threads every size would be made in this frame, which is what the zoom spreads out.
    if (!kThreads) return;
    struct Wanted {
        int point;
        size_t picture;
        int height;
    };
    std::vector<Wanted> wanted;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const AheadPicture& pic = pictures[i];
        Source* src = pic.shown.empty() ? nullptr : LoadSource(pic.path);
        if (!src || src->kind != Kind::Svg) continue;
        // What Get will find on the way: the sizes made, and those asked for here.
        std::vector<int> have;
        bool rows = false;
        if (auto hs = heights_.find(pic.path); hs != heights_.end())
            for (const auto& [h, unused] : hs->second) {
                have.push_back(h);
                if (auto it = textures_.find(Key(pic.path, h)); it != textures_.end() && it->second.uniformRows)
                    rows = true;
            }
        for (const auto& [key, job] : pending_)
            if (job->path == pic.path) have.push_back(job->height);
        if (rows || have.empty()) continue;  // a wash of rows asks for nothing; a first size is Get's
        auto closest = [&](float h) {
            int best = 0;
            double bestScore = 1e30;
            for (int e : have) {
                double r = e / std::max(1.0, static_cast<double>(h));
                double score = r >= 1 ? std::log(r) : 1.5 * std::log(1 / r);
                if (score < bestScore) bestScore = score, best = e;
            }
            return best;
        };
        for (const auto& [point, shown] : pic.shown) {  // as Get decides a moving size
            const float h = std::fabs(shown);
            const double r = closest(h) / std::max(1.0f, h);
            if (r >= 0.95 && r <= 1.25) continue;
            have.push_back(BucketHeight(h));
            wanted.push_back({point, i, BucketHeight(h)});
        }
        if (pic.proportional) {  // and the exact height at rest, after the way
            const int rest = std::clamp(static_cast<int>(std::lround(std::fabs(pic.shown.back().second))), 1, 4096);
            if (std::find(have.begin(), have.end(), rest) == have.end())
                wanted.push_back({pic.shown.back().first + 1, i, rest});
        }
    }
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const Wanted& a, const Wanted& b) { return a.point < b.point; });
    aheadPlan_.clear();
    for (const Wanted& w : wanted) aheadPlan_.emplace_back(pictures[w.picture].path, w.height);
    aheadPlanUntil_ = frame_ + aheadKeepFrames;
    AskPlanned();
}

void SpriteCache::AskPlanned() {
    if (aheadPlan_.empty()) return;
    if (frame_ >= aheadPlanUntil_) return aheadPlan_.clear();
    size_t done = 0;
    for (; done < aheadPlan_.size(); ++done) {
        const auto& [path, height] = aheadPlan_[done];
        std::string key = Key(path, height);
        Source* src = LoadSource(path);
        if (!src || textures_.count(key) || pending_.count(key) || failedSizes_.count(key)) continue;
        if (!FitsBudget(*src, height)) break;  // the next in the way's order waits for room
        std::shared_ptr<Job> job = MakeJob(path, *src, height);
        job->ahead = true;
        job->dueFrame = frame_ + aheadKeepFrames;
        pending_.emplace(std::move(key), job);
        Queue(std::move(job));
    }
    aheadPlan_.erase(aheadPlan_.begin(), aheadPlan_.begin() + static_cast<std::ptrdiff_t>(done));
}

void SpriteCache::BeginFrame() {
    if (pending_.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
        Job& job = *it->second;
        bool take = job.done;
        if (deterministic_ && job.dueFrame <= frame_) {
            finished_.wait(lock, [&] { return job.done; });
            take = true;
        } else if (deterministic_) {
            take = false;
        }
        if (!take) {
            ++it;
            continue;
        }
        lock.unlock();
        if (job.ahead && job.dueFrame <= frame_) {
            // Asked ahead and never asked for: the zoom went elsewhere.
            if (job.surface) SDL_FreeSurface(job.surface);
            job.surface = nullptr;
        } else {
            if (!job.ahead) pendingPaths_.erase(job.path);
            TakeResult(job);
        }
        lock.lock();
        it = pending_.erase(it);
    }
}

bool SpriteCache::Settle() {
    if (pending_.empty()) return false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] {
            return std::all_of(pending_.begin(), pending_.end(), [](const auto& p) { return p.second->done; });
        });
    }
    for (auto& [key, job] : pending_) TakeResult(*job);
    pending_.clear();
    pendingPaths_.clear();
    return true;
}

// [SECTION] Finding, prefetching and getting a size

SpriteCache::Entry* SpriteCache::Closest(const std::string& path, float height, int& entryHeight) {
    auto hs = heights_.find(path);
    if (hs == heights_.end()) return nullptr;
    Entry* best = nullptr;
    double bestScore = 1e30;
    for (auto& [h, unused] : hs->second) {
        auto it = textures_.find(Key(path, h));
        if (it == textures_.end()) continue;
        // Drawing smaller than rasterized stays sharp; drawing larger blurs, so it costs more.
        double r = h / std::max(1.0, static_cast<double>(height));
        double score = r >= 1 ? std::log(r) : 1.5 * std::log(1 / r);
        if (score < bestScore) {
            bestScore = score;
            best = &it->second;
            entryHeight = h;
        }
    }
    return best;
}

void SpriteCache::Prefetch(const std::string& path, float pixelHeight) {
    Source* src = LoadSource(path);
    if (!src || src->kind != Kind::Svg || heights_.count(path)) return;
    int target = std::clamp(static_cast<int>(std::lround(std::fabs(pixelHeight))), 1, 4096);
    for (auto& [p, h] : prefetched_)
        if (p == path) return;
    prefetched_.emplace_back(path, target);
}

void SpriteCache::FlushPrefetched() {
    if (prefetched_.empty()) return;
    std::vector<std::shared_ptr<Job>> jobs;
    for (auto& [path, height] : prefetched_) {
        Source* src = LoadSource(path);
        if (!src || heights_.count(path) || pending_.count(Key(path, height))) continue;
        auto job = std::make_shared<Job>();
        job->path = path;
        job->height = height;
        job->kind = src->kind;
        job->bytes = src->bytes;
        job->contentHash = src->contentHash;
        job->svgSize = src->svgSize;
        job->askedFrame = frame_;
        job->keepOnDisk = true;
        jobs.push_back(job);
    }
    prefetched_.clear();
    if (jobs.empty()) return;
    // The workers take them in parallel; this thread helps instead of waiting idle.
    StartWorkers();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& j : jobs) queue_.push_front(j);
    }
    wake_.notify_all();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            bool all = std::all_of(jobs.begin(), jobs.end(), [](const auto& j) { return j->done; });
            if (all) break;
            // Help with a job of this batch still queued; else wait for the workers.
            auto mine = std::find_if(queue_.begin(), queue_.end(), [&](const std::shared_ptr<Job>& q) {
                return std::find(jobs.begin(), jobs.end(), q) != jobs.end();
            });
            if (mine != queue_.end()) {
                std::shared_ptr<Job> job = *mine;
                queue_.erase(mine);
                lock.unlock();
                Run(*job);
                lock.lock();
                job->done = true;
                finished_.notify_all();
            } else {
                finished_.wait(lock);
            }
        }
    }
    for (auto& j : jobs) {
        if (!j->fromDisk) ++blockingRasterizations_;
        TakeResult(*j);
    }
}

TextAtlas::Region SpriteCache::FirstSize(const std::string& path, Source& src, int height) {
    std::string key = Key(path, height);
    if (!prefetched_.empty()) {
        FlushPrefetched();
        if (auto it = textures_.find(key); it != textures_.end()) {
            it->second.lastUsed = frame_;
            return it->second.region;
        }
    }
    Job job;
    job.path = path;
    job.height = height;
    job.kind = src.kind;
    job.bytes = src.bytes;
    job.contentHash = src.contentHash;
    job.svgSize = src.svgSize;
    job.askedFrame = frame_;
    job.keepOnDisk = true;
    Run(job);
    if (!job.fromDisk) ++blockingRasterizations_;
    if (job.surface) TakeResult(job);
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        failed_.insert(path);
        sources_.erase(path);
        LogRefusal(path, std::string("could not be decoded: ") + SDL_GetError());
        return {};
    }
    return it->second.region;
}

bool SpriteCache::InProportion(const Source& src, float pixelHeight, float pixelWidth) {
    return pixelWidth <= 0 || src.svgSize.height <= 0 ||
           std::fabs(std::fabs(pixelWidth) - std::fabs(pixelHeight) * src.svgSize.width / src.svgSize.height) <= 1.5f;
}

bool SpriteCache::Proportional(const std::string& path, float pixelHeight, float pixelWidth) {
    const Source* src = LoadSource(path);
    return src && InProportion(*src, pixelHeight, pixelWidth);
}

TextAtlas::Region SpriteCache::Get(const std::string& path, float pixelHeight, float pixelWidth, bool inView) {
    Source* src = LoadSource(path);
    if (!src) return {};
    if (src->kind == Kind::Png) {
        if (auto it = textures_.find(Key(path, 0)); it != textures_.end()) {
            it->second.lastUsed = frame_;
            return it->second.region;
        }
        return FirstSize(path, *src, 0);
    }
    const float h = std::fabs(pixelHeight);
    const int target = std::clamp(static_cast<int>(std::lround(h)), 1, 4096);
    auto& asked = src->asked[target];
    if (asked.second + 1 < frame_ || (asked.first == 0 && asked.second == 0)) asked.first = frame_;
    asked.second = frame_;
    const bool atRest = frame_ - asked.first >= restFrames;

    if (auto it = textures_.find(Key(path, target)); it != textures_.end()) {
        it->second.lastUsed = frame_;
        it->second.keepUntil = 0;  // drawn: kept as any other from now on
        if (atRest) it->second.restedAt = frame_;
        return it->second.region;
    }
    int entryHeight = 0;
    Entry* e = Closest(path, h, entryHeight);
    if (!e || synchronous_) {
        src = LoadSource(path);  // FirstSize may rasterize others first; the source stays put
        return src ? FirstSize(path, *src, target) : TextAtlas::Region{};
    }
    if (e->uniformRows || !inView) {
        // A wash of one colour per row (a sky) looks the same stretched: nothing to make; nor for
        // a picture nobody sees.
    } else if (atRest && InProportion(*src, h, pixelWidth)) {
        // (A picture stretched out of its proportions is never drawn 1:1: its exact height
        // would be stretched too, so a resting size asks for nothing.)
        if (WantedAhead(path, target) || FitsBudget(*src, target, false)) Ask(path, *src, target);
    } else {
        double r = entryHeight / std::max(1.0f, h);
        const int bucket = BucketHeight(h);
        if ((r < 0.95 || r > 1.25) && (WantedAhead(path, bucket) || FitsBudget(*src, bucket, false)))
            Ask(path, *src, bucket);
    }
    e->lastUsed = frame_;
    e->keepUntil = 0;
    return e->region;
}

// [SECTION] End of a frame

std::unordered_map<std::string, SpriteCache::Entry>::iterator SpriteCache::Drop(
    std::unordered_map<std::string, Entry>::iterator it) {
    Entry& e = it->second;
    if (!e.inAtlas && onFreed_) onFreed_(e.region.page);
    if (!e.inAtlas) SDL_DestroyTexture(e.region.page);
    (e.inAtlas ? atlasBytes_ : ownBytes_) -= e.bytes;
    if (auto hs = heights_.find(e.path); hs != heights_.end()) {
        hs->second.erase(e.height);
        if (hs->second.empty()) heights_.erase(hs);
    }
    return textures_.erase(it);
}

void SpriteCache::FreeOldest(size_t need, uint64_t usedBefore) {
    if (ownBytes_ + need <= budget_) return;
    std::vector<std::pair<uint64_t, std::string>> old;
    for (const auto& [key, e] : textures_)
        if (!e.inAtlas && e.lastUsed < usedBefore) old.emplace_back(e.lastUsed, key);
    std::sort(old.begin(), old.end());
    for (size_t i = 0; i < old.size() && ownBytes_ + need > budget_; ++i) Drop(textures_.find(old[i].second));
}

void SpriteCache::MakeRoom(size_t need) {
    // In the middle of a frame, what the last frame drew is likely drawn again in this one.
    FreeOldest(need, frame_ > 0 ? frame_ - 1 : 0);
}

bool SpriteCache::FitsBudget(const Source& src, int height, bool countAhead) const {
    const size_t need = OwnBytesOf(src.svgSize, height);
    if (need == 0) return true;
    // What the last frame drew stays; the rest would be freed to make room.
    size_t kept = 0;
    for (const auto& [key, e] : textures_)
        if (!e.inAtlas && (e.lastUsed + 1 >= frame_ || (countAhead && KeptAhead(e)))) kept += e.bytes;
    for (const auto& [key, job] : pending_)
        if (countAhead || !job->ahead) kept += job->ownBytes;
    return kept + need <= budget_;
}

void SpriteCache::EndFrame(bool atlasCleared) {
    atlasRoom_ = atlas_ && atlas_->HasRoomFor(atlasMaxSide);
    size_t givenBack = 0;  // bytes of textures of their own freed for good (not to make room)
    for (auto it = textures_.begin(); it != textures_.end();) {
        const uint64_t keep = it->second.inAtlas ? keepFrames : keepOwnFrames;
        bool drop = (it->second.inAtlas && atlasCleared) ||
                    (frame_ - it->second.lastUsed > keep && !KeptAhead(it->second));
        if (!drop) {
            ++it;
            continue;
        }
        if (!it->second.inAtlas) givenBack += it->second.bytes;
        it = Drop(it);
    }
    // A picture drawn at rest from its exact size needs none of its other sizes not drawn now
    // (a first size in the atlas stays: freeing it would give no memory back).
    std::vector<std::string> unneeded;
    for (const auto& [path, hs] : heights_) {
        if (hs.size() < 2) continue;
        bool rested = false;
        for (const auto& [h, unused] : hs)
            if (auto it = textures_.find(Key(path, h));
                it != textures_.end() && it->second.restedAt == frame_)
                rested = true;
        if (!rested) continue;
        for (const auto& [h, unused] : hs)
            if (auto it = textures_.find(Key(path, h));
                it != textures_.end() && !it->second.inAtlas && it->second.lastUsed != frame_ &&
                !KeptAhead(it->second))
                unneeded.push_back(it->first);
    }
    for (const std::string& key : unneeded) {
        auto it = textures_.find(key);
        givenBack += it->second.bytes;
        Drop(it);
    }
    // Over the budget: those used longest ago go first, never one drawn in this frame.
    FreeOldest(0, frame_);
    // An atlas that holds far more than this frame draws from it (the first sizes of scenes
    // gone, their pages kept) is cleared at the next frame's end, when the frame draws little
    // from it (the loading scene): what is drawn again is made again, from the disk cache.
    // At most once in keepFrames: a scene whose pictures hold that many pages is not made anew
    // over and over.
    if (atlas_ && atlas_->Pages() >= atlasReclaimPages &&
        (lastReclaim_ == kNever || frame_ >= lastReclaim_ + keepFrames)) {
        size_t drawn = 0;
        for (const auto& [key, e] : textures_)
            if (e.inAtlas && e.lastUsed == frame_) drawn += e.bytes;
        if (drawn * 8 < atlas_->Pages() * AtlasPageBytes()) {
            atlas_->ClearAtNextFrameEnd();
            lastReclaim_ = frame_;
        }
    }
    // What a burst of large pictures took (a zoom, the scene before) goes back to the system,
    // not only to the allocator's blocks kept for the next picture.
    if (givenBack >= releaseBytes) ReleaseKeptBlocks();
    AskPlanned();
    // Heights not asked for in this frame are no longer at rest.
    for (auto& [path, src] : sources_)
        for (auto it = src.asked.begin(); it != src.asked.end();)
            it = it->second.second != frame_ ? src.asked.erase(it) : std::next(it);
    ++frame_;
}

}  // namespace Platform::Sdl
