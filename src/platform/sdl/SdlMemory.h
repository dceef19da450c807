#pragma once
// Large blocks for SDL on huge pages. SDL allocates a picture's pixels (textures, surfaces, the
// window's back buffer) a megabyte or more at a time, and a start fills tens of megabytes of them.
// Memory fresh from the system arrives one 4 KiB page per fault, and on a virtual machine each
// fault costs microseconds: a megabyte first written costs about a millisecond. Blocks of a
// megabyte and more are therefore mapped on their own, 2 MiB aligned, and offered to the kernel
// for transparent huge pages (one fault per 2 MiB, where the kernel allows it); everything else
// goes to the C library as before.

namespace Platform::Sdl {

// Installs the allocator into SDL. Safe at any time: a block SDL allocated before is freed by the
// C library as before. Does nothing where huge pages cannot be asked for.
void UseHugePagesForLargeBlocks();

}  // namespace Platform::Sdl
