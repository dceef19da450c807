/*
 * Keeps cache folders without an index: a file's modification time is the only record of its last
 * use. MarkUsed moves that time to now, and TrimCacheFolder sorts by it, so a cache hit that skips
 * MarkUsed ages like an unused file.
 */
#include "platform/system/CacheFolder.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace Platform {

// The result depends on the bytes alone, not on where pieces are split: "ab" then "c" gives the
// same value as "a" then "bc". Size 0 returns `h` unchanged.
uint64_t Fnv1a(const void* data, size_t size, uint64_t h) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

bool WriteWholeFile(const std::filesystem::path& file, std::initializer_list<std::string_view> pieces) {
    std::error_code ec;
    // An error here is not checked, because opening the temporary file then fails and the stream
    // test below catches it.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    // Unique among processes and threads writing the same file at once.
    temp += ".tmp" + std::to_string(static_cast<long>(getpid())) + "-" +
            std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (std::string_view piece : pieces) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

void MarkUsed(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
}

void TrimCacheFolder(const std::filesystem::path& folder, std::string_view extension, uintmax_t bytes) {
    struct File {
        std::filesystem::path path;
        std::filesystem::file_time_type used;
        uintmax_t size;
    };
    std::vector<File> files;
    uintmax_t total = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const auto& p = it->path();
        if (!it->is_regular_file(ec) || p.extension() != extension) continue;
        File f{p, it->last_write_time(ec), it->file_size(ec)};
        // A file that vanished or can't be measured is left out of the total.
        if (ec) continue;
        total += f.size;
        files.push_back(std::move(f));
    }
    if (total <= bytes) return;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
    for (const File& f : files) {
        if (total <= bytes) break;
        // Only a removal that happened lowers the total, so a file that can't be removed costs the
        // next older one its place. With sizes 40, 30, 50 from oldest to newest and a limit of 80,
        // removing the first brings 120 to 80 and the loop stops.
        if (std::filesystem::remove(f.path, ec)) total -= f.size;
    }
}

}  // namespace Platform
