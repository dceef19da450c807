#include "platform/sdl/fast/SdlMemory.h"

#include <SDL.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Platform::Sdl {
namespace {

constexpr size_t kLarge = size_t(1) << 20;  // from here on a block is mapped on its own
constexpr size_t kHuge = size_t(2) << 20;
// Freed blocks kept for the next block they fit, up to this much: SDL makes and frees a temporary
// surface of the same size in every frame of some draws (a stretch across the target's edge),
// which would otherwise be faulted in anew each time. Kept small: every block kept is resident
// memory nobody draws from, and the picture cache's budget (SdlTexture.h) counts on it.
constexpr size_t kKept = size_t(8) << 20;
// Blocks workers wrote in ahead for the main thread, up to this much: a large raster of a zoom or
// two at once (the picture cache's budget allows few more in flight).
constexpr size_t kWarmed = size_t(8) << 20;
constexpr size_t kPage = size_t(4) << 10;

std::atomic<bool> installed{false};
// Huge pages are asked for while the game starts only: the kernel may compact memory to find
// one, which a start (tens of megabytes written once) repays, and a frame in play must not wait for.
std::atomic<bool> hugePages{false};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
// The mapped blocks and their mapped lengths, and the freed ones kept. Never destroyed: SDL may
// free a block while the process's static objects are being torn down.
std::unordered_map<void*, size_t>& Mapped() {
    static auto* blocks = new std::unordered_map<void*, size_t>;
    return *blocks;
}
struct KeptBlock {
    void* block = nullptr;
    size_t length = 0;
    uint64_t frame = 0;  // the frame (AgeKeptBlocks's count) it was kept in
};
struct Kept {
    std::vector<KeptBlock> blocks;
    size_t bytes = 0;
};
// Frames counted by AgeKeptBlocks; read and written with the lock held.
uint64_t frames = 0;
// The C library's free heap memory when AgeKeptBlocks last gave it back (or last found less).
size_t heapFreeTrimmed = 0;
// The heap's free memory is looked at once in this many frames, and given back from this much more.
constexpr uint64_t kHeapCheckFrames = 30;
constexpr size_t kHeapTrimBytes = size_t(4) << 20;
Kept& Freed() {
    static auto* kept = new Kept;
    return *kept;
}
// Written in ahead by workers, taken only by the main thread: a worker's own surface of the
// next picture must not take the block meant for the texture of the one before.
Kept& Warmed() {
    static auto* warmed = new Kept;
    return *warmed;
}
std::atomic<std::thread::id> mainThread{};

// The mapped length of a block of `bytes`: whole pages (the caller keeps `bytes` well below
// SIZE_MAX). Not whole huge pages: a block a little over a huge page's multiple (an atlas page is
// 4 MiB and SDL's few bytes) would take a huge page more, resident once its last bytes are written.
// The whole huge pages inside a block still get huge pages; its tail gets small ones.
size_t MappedLengthFor(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }
// Whether a kept block of mapped length `kept` serves one of `length`: at most a huge page longer.
bool Fits(size_t kept, size_t length) { return kept >= length && kept <= length + kHuge; }

// The block of `kept` that fits `length` best (at most one huge page longer), now in use again;
// null when none fits. Called with the lock held.
void* TakeFrom(Kept& kept, size_t length) {
    size_t best = kept.blocks.size();
    for (size_t i = 0; i < kept.blocks.size(); ++i) {
        const size_t l = kept.blocks[i].length;
        if (Fits(l, length) && (best == kept.blocks.size() || l < kept.blocks[best].length)) best = i;
    }
    if (best == kept.blocks.size()) return nullptr;
    const auto [block, l, frame] = kept.blocks[best];
    kept.blocks.erase(kept.blocks.begin() + static_cast<std::ptrdiff_t>(best));
    kept.bytes -= l;
    Mapped().emplace(block, l);
    return block;
}

// Keeps a block in `kept`, giving the oldest ones back to the system beyond `most`. Called with
// the lock held; returns what to unmap (after the lock is released).
std::vector<std::pair<void*, size_t>> Keep(Kept& kept, size_t most, void* block, size_t length) {
    kept.blocks.push_back({block, length, frames});
    kept.bytes += length;
    std::vector<std::pair<void*, size_t>> released;
    while (kept.bytes > most) {
        released.emplace_back(kept.blocks.front().block, kept.blocks.front().length);
        kept.bytes -= kept.blocks.front().length;
        kept.blocks.erase(kept.blocks.begin());
    }
    return released;
}

// Moves a block this allocator mapped from the blocks in use into `kept` (see Keep). Called with
// the lock held.
std::vector<std::pair<void*, size_t>> Retire(std::unordered_map<void*, size_t>::iterator mapped, Kept& kept,
                                             size_t most) {
    const auto [block, length] = *mapped;
    Mapped().erase(mapped);
    return Keep(kept, most, block, length);
}

// A block of `bytes` (zero-filled when `zeroed`), or null when the system has none.
void* MapLarge(size_t bytes, bool zeroed) {
    // Rounded up, and with the huge page mapped beyond it, the length must not wrap around.
    if (bytes > SIZE_MAX - 2 * kHuge) return nullptr;
    const size_t length = MappedLengthFor(bytes);
    void* kept = nullptr;
    {
        std::lock_guard<std::mutex> hold(Lock());
        if (std::this_thread::get_id() == mainThread.load(std::memory_order_relaxed)) kept = TakeFrom(Warmed(), length);
        if (!kept) kept = TakeFrom(Freed(), length);
    }
    if (kept) {
        if (zeroed) std::memset(kept, 0, bytes);
        return kept;
    }
    // Mapped one huge page longer than needed, so an aligned start lies inside; the rest goes back.
    void* raw = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
    if (aligned > start) munmap(raw, aligned - start);
    if (start + kHuge > aligned) munmap(reinterpret_cast<void*>(aligned + length), start + kHuge - aligned);
    void* block = reinterpret_cast<void*>(aligned);
    // Refused where the kernel has none: small pages, as before.
    if (hugePages.load(std::memory_order_relaxed)) madvise(block, length, MADV_HUGEPAGE);
    std::lock_guard<std::mutex> hold(Lock());
    Mapped().emplace(block, length);
    return block;
}

// The mapped length of a block this allocator mapped; 0 for a block of the C library's.
size_t MappedLength(void* block) {
    std::lock_guard<std::mutex> hold(Lock());
    auto it = Mapped().find(block);
    return it == Mapped().end() ? 0 : it->second;
}

void Free(void* block) {
    if (!block) return;
    size_t length = 0;
    std::vector<std::pair<void*, size_t>> released;
    {
        std::lock_guard<std::mutex> hold(Lock());
        auto it = Mapped().find(block);
        if (it != Mapped().end()) {
            length = it->second;
            released = Retire(it, Freed(), kKept);
        }
    }
    if (!length) std::free(block);
    for (const auto& [b, l] : released) munmap(b, l);
}

void* Malloc(size_t bytes) {
    if (bytes > SIZE_MAX - 2 * kHuge) return nullptr;  // more than any system has
    if (bytes >= kLarge)
        if (void* block = MapLarge(bytes, false)) return block;
    return std::malloc(bytes);
}

void* Calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    if (count * size > SIZE_MAX - 2 * kHuge) return nullptr;
    if (count * size >= kLarge)
        if (void* block = MapLarge(count * size, true)) return block;
    return std::calloc(count, size);
}

void* Realloc(void* block, size_t bytes) {
    const size_t mapped = block ? MappedLength(block) : 0;
    if (!mapped && bytes < kLarge) return std::realloc(block, bytes);
    if (mapped && bytes <= mapped && bytes >= kLarge) return block;
    void* moved = Malloc(bytes);
    if (!moved) return nullptr;
    if (block) {
        const size_t old = mapped ? mapped : malloc_usable_size(block);
        std::memcpy(moved, block, old < bytes ? old : bytes);
        Free(block);
    }
    return moved;
}

}  // namespace

void WarmLargeBlock(size_t bytes) {
    if (!installed.load(std::memory_order_relaxed) || bytes < kLarge || bytes > SIZE_MAX - 2 * kHuge) return;
    const size_t length = MappedLengthFor(bytes);
    // The lengths other workers are writing in now: pictures made side by side ask for the same
    // block (an atlas page) at once, and one warmed block serves the allocation they announce.
    static auto* warming = new std::vector<size_t>;
    {
        std::lock_guard<std::mutex> hold(Lock());
        for (const KeptBlock& k : Warmed().blocks)
            if (Fits(k.length, length)) return;
        for (size_t l : *warming)
            if (Fits(l, length)) return;
        warming->push_back(length);
    }
    void* block = MapLarge(length, false);
    if (block) std::memset(block, 0, length);  // every page written in, here
    std::vector<std::pair<void*, size_t>> released;
    {
        std::lock_guard<std::mutex> hold(Lock());
        warming->erase(std::find(warming->begin(), warming->end(), length));
        if (block) released = Retire(Mapped().find(block), Warmed(), kWarmed);
    }
    for (const auto& [b, l] : released) munmap(b, l);
}

void ReleaseKeptBlocks() {
    if (!installed.load(std::memory_order_relaxed)) return;
    std::vector<std::pair<void*, size_t>> released;
    {
        std::lock_guard<std::mutex> hold(Lock());
        for (Kept* kept : {&Freed(), &Warmed()}) {
            for (const KeptBlock& k : kept->blocks) released.emplace_back(k.block, k.length);
            kept->blocks.clear();
            kept->bytes = 0;
        }
    }
    for (const auto& [b, l] : released) munmap(b, l);
    malloc_trim(0);
}

void AgeKeptBlocks() {
    if (!installed.load(std::memory_order_relaxed)) return;
    std::vector<std::pair<void*, size_t>> released;
    bool checkHeap = false;
    {
        std::lock_guard<std::mutex> hold(Lock());
        ++frames;
        checkHeap = frames % kHeapCheckFrames == 0;
        for (Kept* kept : {&Freed(), &Warmed()}) {
            size_t stay = 0;  // the blocks that stay, oldest first as before
            for (const KeptBlock& k : kept->blocks) {
                if (k.frame + kKeptBlockFrames > frames) {
                    kept->blocks[stay++] = k;
                } else {
                    released.emplace_back(k.block, k.length);
                    kept->bytes -= k.length;
                }
            }
            kept->blocks.resize(stay);
        }
    }
    for (const auto& [b, l] : released) munmap(b, l);
    // The burst that left them is over (the start, a zoom): what the C library's heap holds free
    // goes back too; and so does what it holds free after pictures of less than a large block
    // each went (a zoom's), once there are megabytes more of it than at the last look.
    const HeapBytes heap = checkHeap ? HeapNow() : HeapBytes{};
    const size_t heapFree = heap.held > heap.inUse ? heap.held - heap.inUse : 0;
    if (checkHeap && heapFree < heapFreeTrimmed) heapFreeTrimmed = heapFree;
    if (!released.empty() || (checkHeap && heapFree >= heapFreeTrimmed + kHeapTrimBytes)) {
        malloc_trim(0);
        if (checkHeap) heapFreeTrimmed = heapFree;
    }
}

LargeBlockBytes LargeBlocks() {
    LargeBlockBytes out;
    if (!installed.load(std::memory_order_relaxed)) return out;
    std::lock_guard<std::mutex> hold(Lock());
    for (const auto& [block, length] : Mapped()) out.inUse += length;
    out.kept = Freed().bytes;
    out.warmed = Warmed().bytes;
    return out;
}

HeapBytes HeapNow() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 m = mallinfo2();
    return {m.uordblks + m.hblkhd, m.arena + m.hblkhd};
#else
    return {};
#endif
}

void UseHugePagesForLargeBlocks() {
    mainThread = std::this_thread::get_id();
    installed = true;
    hugePages = true;
    SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free);
}

void EndHugePages() { hugePages = false; }

}  // namespace Platform::Sdl

#else

namespace Platform::Sdl {
void UseHugePagesForLargeBlocks() {}
void EndHugePages() {}
void WarmLargeBlock(size_t) {}
void ReleaseKeptBlocks() {}
void AgeKeptBlocks() {}
LargeBlockBytes LargeBlocks() { return {}; }
HeapBytes HeapNow() { return {}; }
}  // namespace Platform::Sdl

#endif
