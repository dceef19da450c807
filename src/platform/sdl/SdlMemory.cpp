#include "platform/sdl/SdlMemory.h"

#include <SDL.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace Platform::Sdl {
namespace {

constexpr size_t kLarge = size_t(1) << 20;  // from here on a block is mapped on its own
constexpr size_t kHuge = size_t(2) << 20;

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
// The mapped blocks and their mapped lengths. Never destroyed: SDL may free a block while the
// process's static objects are being torn down.
std::unordered_map<void*, size_t>& Mapped() {
    static auto* blocks = new std::unordered_map<void*, size_t>;
    return *blocks;
}

// A block of `bytes` (zero-filled, as fresh mappings are), or null when the system has none.
void* MapLarge(size_t bytes) {
    const size_t length = (bytes + kHuge - 1) / kHuge * kHuge;
    if (length < bytes) return nullptr;
    // Mapped one huge page longer than needed, so an aligned start lies inside; the rest goes back.
    void* raw = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
    if (aligned > start) munmap(raw, aligned - start);
    if (start + kHuge > aligned) munmap(reinterpret_cast<void*>(aligned + length), start + kHuge - aligned);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, length, MADV_HUGEPAGE);  // refused where the kernel has none: small pages, as before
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
        }
    }
    if (length)
        munmap(block, length);
    else
        std::free(block);
}

void* Malloc(size_t bytes) {
    if (bytes >= kLarge)
        if (void* block = MapLarge(bytes)) return block;
    return std::malloc(bytes);
}

void* Calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    if (count * size >= kLarge)
        if (void* block = MapLarge(count * size)) return block;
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

void UseHugePagesForLargeBlocks() { SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free); }

}  // namespace Platform::Sdl

#else

namespace Platform::Sdl {
void UseHugePagesForLargeBlocks() {}
}  // namespace Platform::Sdl

#endif
