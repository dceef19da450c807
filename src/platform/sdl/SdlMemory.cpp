#include "platform/sdl/SdlMemory.h"

#include <SDL.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Platform::Sdl {
namespace {

constexpr size_t kLarge = size_t(1) << 20;  // from here on a block is mapped on its own
constexpr size_t kHuge = size_t(2) << 20;
// Freed blocks kept for the next block of the same mapped length, up to this much: SDL makes and
// frees a temporary surface of the same size in every frame of some draws (a stretch across the
// target's edge), which would otherwise be faulted in anew each time.
constexpr size_t kKept = size_t(16) << 20;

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
struct Kept {
    std::vector<std::pair<void*, size_t>> blocks;
    size_t bytes = 0;
};
Kept& Freed() {
    static auto* kept = new Kept;
    return *kept;
}

// A kept block of exactly this mapped length, now in use again; null when none.
void* ReuseKept(size_t length) {
    std::lock_guard<std::mutex> hold(Lock());
    Kept& kept = Freed();
    for (size_t i = 0; i < kept.blocks.size(); ++i)
        if (kept.blocks[i].second == length) {
            void* block = kept.blocks[i].first;
            kept.blocks.erase(kept.blocks.begin() + static_cast<std::ptrdiff_t>(i));
            kept.bytes -= length;
            Mapped().emplace(block, length);
            return block;
        }
    return nullptr;
}

// A block of `bytes` (zero-filled when `zeroed`), or null when the system has none.
void* MapLarge(size_t bytes, bool zeroed) {
    const size_t length = (bytes + kHuge - 1) / kHuge * kHuge;
    if (length < bytes) return nullptr;
    if (void* block = ReuseKept(length)) {
        if (zeroed) std::memset(block, 0, bytes);
        return block;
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
    {
        std::lock_guard<std::mutex> hold(Lock());
        auto it = Mapped().find(block);
        if (it != Mapped().end()) {
            length = it->second;
            Mapped().erase(it);
            Kept& kept = Freed();
            if (kept.bytes + length <= kKept) {
                kept.blocks.emplace_back(block, length);
                kept.bytes += length;
                return;
            }
        }
    }
    if (length)
        munmap(block, length);
    else
        std::free(block);
}

void* Malloc(size_t bytes) {
    if (bytes >= kLarge)
        if (void* block = MapLarge(bytes, false)) return block;
    return std::malloc(bytes);
}

void* Calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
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

void UseHugePagesForLargeBlocks() {
    hugePages = true;
    SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free);
}

void EndHugePages() { hugePages = false; }

}  // namespace Platform::Sdl

#else

namespace Platform::Sdl {
void UseHugePagesForLargeBlocks() {}
void EndHugePages() {}
}  // namespace Platform::Sdl

#endif
