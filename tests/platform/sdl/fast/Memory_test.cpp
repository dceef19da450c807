// SDL's allocations through the large-block allocator: contents kept across every kind of
// resize, zeroed blocks zero (kept or warmed ones too), freed blocks used again, blocks made
// before it was installed freed as before, and blocks written in ahead kept for the main thread.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/sdl/fast/SdlMemory.h"

namespace {

constexpr size_t kMiB = size_t(1) << 20;

bool Filled(const void* block, size_t bytes, unsigned char value) {
    const auto* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < bytes; i += 4093)
        if (p[i] != value) return false;
    return bytes == 0 || p[bytes - 1] == value;
}

#if defined(__linux__)
// The share of the block's pages that are in memory.
double Resident(void* block, size_t size) {
    std::vector<unsigned char> pages((size + 4095) / 4096);
    EXPECT_EQ(mincore(block, size, pages.data()), 0);
    size_t in = 0;
    for (unsigned char p : pages) in += p & 1;
    return static_cast<double>(in) / static_cast<double>(pages.size());
}
#endif

}  // namespace

TEST(SdlMemory, BlocksKeepTheirContentsThroughEveryResizeAndLargeOnesAreAligned) {
    void* before = SDL_malloc(3 * kMiB);  // the C library's, freed through the new functions
    ASSERT_NE(before, nullptr);
    std::memset(before, 7, 3 * kMiB);
    Platform::Sdl::UseHugePagesForLargeBlocks();

    struct Resize {
        size_t from, to;
    };
    for (const Resize& r : {Resize{100, 200}, Resize{100, 5 * kMiB}, Resize{5 * kMiB, 100}, Resize{3 * kMiB, 9 * kMiB},
                            Resize{9 * kMiB, 2 * kMiB}, Resize{kMiB, kMiB + 1}}) {
        SCOPED_TRACE(std::to_string(r.from) + " -> " + std::to_string(r.to));
        void* block = SDL_malloc(r.from);
        ASSERT_NE(block, nullptr);
        if (r.from >= kMiB) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2 * kMiB), 0u) << "mapped on its own";
        }
        std::memset(block, 0x5A, r.from);
        block = SDL_realloc(block, r.to);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(Filled(block, r.from < r.to ? r.from : r.to, 0x5A));
        std::memset(block, 0x33, r.to);  // all of it is writable
        SDL_free(block);
    }
    // The second 4 MiB block may be the first one, kept when it was freed: zeroed all the same.
    for (size_t bytes : {size_t(64), 4 * kMiB, 4 * kMiB}) {
        auto* zeroed = static_cast<unsigned char*>(SDL_calloc(bytes / 4, 4));
        ASSERT_NE(zeroed, nullptr);
        EXPECT_TRUE(Filled(zeroed, bytes, 0));
        std::memset(zeroed, 0x77, bytes);
        SDL_free(zeroed);
    }
    // A freed block serves the next one it fits, and one written in ahead by a worker comes zeroed.
    void* first = SDL_malloc(6 * kMiB);
    SDL_free(first);
    void* again = SDL_malloc(5 * kMiB);
    EXPECT_EQ(again, first);
    SDL_free(again);
    Platform::Sdl::WarmLargeBlock(7 * kMiB);
    auto* warm = static_cast<unsigned char*>(SDL_calloc(6 * kMiB, 1));
    ASSERT_NE(warm, nullptr);
    EXPECT_TRUE(Filled(warm, 6 * kMiB, 0));
    SDL_free(warm);
    EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 4), nullptr) << "a count times size that overflows";
    for (size_t bytes : {SIZE_MAX, SIZE_MAX - 3 * kMiB}) {
        EXPECT_EQ(SDL_malloc(bytes), nullptr) << "a length that rounds past the end of memory";
        EXPECT_EQ(SDL_calloc(1, bytes), nullptr);
    }
    EXPECT_TRUE(Filled(before, 3 * kMiB, 7));
    SDL_free(before);
    SDL_free(nullptr);
}

#if defined(__linux__)
// A block a worker writes in ahead is the main thread's: another worker's allocation of that size
// gets memory of its own, still to be faulted in, and the main thread's gets the written block.
TEST(SdlMemory, ABlockWrittenInAheadServesTheMainThreadAlone) {
    Platform::Sdl::UseHugePagesForLargeBlocks();  // from this thread: the main one
    constexpr size_t bytes = 6 * kMiB;  // larger than a block of the C library, within what is kept warmed
    std::thread([] { Platform::Sdl::WarmLargeBlock(bytes + kMiB / 2); }).join();
    double workers = 1;
    std::thread([&] {
        void* own = SDL_malloc(bytes);
        ASSERT_NE(own, nullptr);
        workers = Resident(own, bytes);
        SDL_free(own);
    }).join();
    EXPECT_LT(workers, 0.5) << "another worker took the block written in for the main thread";
    void* mine = SDL_malloc(bytes);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(Resident(mine, bytes), 1.0);
    SDL_free(mine);
}

// Once a burst of large pictures is over, the blocks kept for the next one (freed, or written in
// ahead) go back to the system: the next block of that size is fresh memory.
TEST(SdlMemory, KeptBlocksGoBackToTheSystemWhenReleased) {
    Platform::Sdl::UseHugePagesForLargeBlocks();
    constexpr size_t bytes = 6 * kMiB;
    void* freed = SDL_malloc(bytes);
    ASSERT_NE(freed, nullptr);
    std::memset(freed, 1, bytes);
    SDL_free(freed);
    std::thread([] { Platform::Sdl::WarmLargeBlock(bytes); }).join();
    void* kept = SDL_malloc(bytes);  // the warmed block, or the freed one: written in either way
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Resident(kept, bytes), 1.0);
    SDL_free(kept);
    Platform::Sdl::ReleaseKeptBlocks();
    for (int i = 0; i < 2; ++i) {
        void* fresh = SDL_malloc(bytes);
        ASSERT_NE(fresh, nullptr);
        EXPECT_LT(Resident(fresh, bytes), 0.5) << "a kept block was still resident, block " << i;
        std::memset(fresh, 2, bytes);
        SDL_free(fresh);
        Platform::Sdl::ReleaseKeptBlocks();
    }
}
#endif

#if defined(__linux__)
// At rest nothing takes the blocks kept for the next large picture: those kept unused for
// kKeptBlockFrames frames (freed, or written in ahead) go back to the system, while a block taken
// again in every frame (a temporary SDL makes each frame) stays kept.
TEST(SdlMemory, BlocksKeptUnusedForAWhileGoBackToTheSystem) {
    using Platform::Sdl::LargeBlocks;
    Platform::Sdl::UseHugePagesForLargeBlocks();
    Platform::Sdl::ReleaseKeptBlocks();
    constexpr size_t idle = 5 * kMiB, everyFrame = 2 * kMiB;  // neither serves the other; both kept
    void* block = SDL_malloc(idle);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, idle);
    SDL_free(block);
    std::thread([] { Platform::Sdl::WarmLargeBlock(7 * kMiB); }).join();
    EXPECT_EQ(LargeBlocks().kept, idle);
    EXPECT_EQ(LargeBlocks().warmed, 7 * kMiB);
    void* temporary = nullptr;
    auto frame = [&] {
        void* t = SDL_malloc(everyFrame);
        ASSERT_NE(t, nullptr);
        if (temporary) {
            EXPECT_EQ(t, temporary) << "the block taken every frame was given back";
        }
        temporary = t;
        std::memset(t, 2, everyFrame);
        SDL_free(t);
        Platform::Sdl::AgeKeptBlocks();
    };
    for (uint64_t i = 0; i + 1 < Platform::Sdl::kKeptBlockFrames; ++i) frame();
    EXPECT_EQ(LargeBlocks().kept, idle + everyFrame) << "given back too soon";
    EXPECT_EQ(LargeBlocks().warmed, 7 * kMiB);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(LargeBlocks().kept, everyFrame);
    EXPECT_EQ(LargeBlocks().warmed, 0u);
    Platform::Sdl::ReleaseKeptBlocks();
}

// A block is mapped in whole pages: one a few bytes over 4 MiB (an atlas page as SDL allocates
// it) takes a page more, not a huge page more.
TEST(SdlMemory, LargeBlocksAreMappedInWholePages) {
    using Platform::Sdl::LargeBlocks;
    Platform::Sdl::UseHugePagesForLargeBlocks();
    Platform::Sdl::ReleaseKeptBlocks();
    for (size_t bytes : {4 * kMiB + 128, 4 * kMiB, kMiB + 1, 3 * kMiB - 5}) {
        SCOPED_TRACE(bytes);
        const size_t before = LargeBlocks().inUse;
        void* block = SDL_malloc(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(LargeBlocks().inUse - before, (bytes + 4095) / 4096 * 4096);
        std::memset(block, 3, bytes);
        SDL_free(block);
        Platform::Sdl::ReleaseKeptBlocks();
    }
}
#endif
