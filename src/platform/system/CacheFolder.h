#pragma once
// Folders of files kept between runs so a start skips work done before (rasterized pictures,
// decoded sounds). Each file is written whole or not at all and named by what it was made from;
// a folder is trimmed by when its files were last used.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace Platform {

// FNV-1a, 64 bits: stable across runs and builds, so it can name cache files. `h` continues a
// hash over several pieces.
constexpr uint64_t kFnvOffset = 1469598103934665603ull;
uint64_t Fnv1a(const void* data, size_t size, uint64_t h = kFnvOffset);

// Writes the pieces one after another to a temporary file renamed over `file` (its folder made
// if missing), so a reader sees a whole file or none; false, with nothing left behind, on failure.
bool WriteWholeFile(const std::filesystem::path& file, std::initializer_list<std::string_view> pieces);

// Marks a file as used now: the trimming keeps what starts still read.
void MarkUsed(const std::filesystem::path& file);

// Removes the files of the folder with this extension (".argb"), the ones used longest ago
// first, until those left hold at most `bytes`; other files are left alone, as is a missing folder.
void TrimCacheFolder(const std::filesystem::path& folder, std::string_view extension, uintmax_t bytes);

}  // namespace Platform
