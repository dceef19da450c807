#pragma once
// Large blocks for SDL, on huge pages while the game starts. SDL allocates a picture's pixels
// (textures, surfaces, the window's back buffer) a megabyte or more at a time, and a start fills
// tens of megabytes of them. Memory fresh from the system arrives one 4 KiB page per fault, and on
// a virtual machine each fault costs microseconds: a megabyte first written costs about a
// millisecond. Blocks of a megabyte and more are therefore mapped on their own, 2 MiB aligned,
// and until the first frame is shown offered to the kernel for transparent huge pages (one fault
// per 2 MiB, where the kernel allows it). Not later: to find a huge page the kernel may stop the
// thread to compact memory, which a frame in play must not wait for (a 120 ms frame in one zoom
// in twelve). Freed blocks, up to a few dozen megabytes, are kept for the next block they fit (the
// oldest given back first), so a temporary SDL makes every frame is not faulted in anew, and a
// worker can write in ahead the memory of the texture its picture will become. Everything else
// goes to the C library.
#include <cstddef>
#include <cstdint>

namespace Platform::Sdl {

// Installs the allocator into SDL, from the main thread: the one whose allocations take the blocks
// workers write in ahead. Safe at any time: a block SDL allocated before is freed by the C library
// as before. Does nothing where huge pages cannot be asked for.
void UseHugePagesForLargeBlocks();
// From now on new large blocks are on ordinary pages (called once the first frame is shown).
void EndHugePages();
// For a worker that knows what the main thread will allocate next (the texture a picture it has
// made becomes): maps a block that size and writes its pages in on the calling thread, then keeps
// it for the main thread's allocations alone (another worker's surface does not take it), unless
// such a block, or one being written in, fits already or the allocator is not installed.
void WarmLargeBlock(size_t bytes);
// Gives the freed and the written-in-ahead blocks kept back to the system, and the C library's
// free memory at the top of its heap too: for when a burst of large pictures is over (a zoom's
// rasters let go at rest, a scene's pictures after a scene change), so the memory they took does
// not stay resident. Any thread; does nothing where the allocator is not installed.
void ReleaseKeptBlocks();
// A frame has ended (the main loop calls it once a frame, from its thread alone): blocks kept,
// freed or written in ahead, that no allocation has taken for kKeptBlockFrames frames go back to
// the system, and the C library's free memory with them; so does that free memory, looked at
// every few frames, when it has grown by megabytes since it was last given back. At rest nothing
// takes the blocks: a temporary SDL makes every frame takes its block back each frame, a zoom's
// rasters within a few.
constexpr uint64_t kKeptBlockFrames = 60;
void AgeKeptBlocks();
// The mapped bytes of the large blocks now: in use, freed and kept, written in ahead and kept (for
// --stats); zeros where the allocator is not installed.
struct LargeBlockBytes {
    size_t inUse = 0, kept = 0, warmed = 0;
};
LargeBlockBytes LargeBlocks();
// The C library's heap: bytes in use and bytes it holds from the system (for --stats); zeros where
// it does not say.
struct HeapBytes {
    size_t inUse = 0, held = 0;
};
HeapBytes HeapNow();

}  // namespace Platform::Sdl
