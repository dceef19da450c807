/*
 * Turns a renderer probe's answer into a small text file and back, accepting a stored one only
 * while it still fits the display and the driver. StoreProbe formats the answer and writes it
 * under a name hashed from the key; LoadProbe finds it by the same key, parses it and looks at the
 * listed driver files again. The files must be collected by MappedDriverFiles while the driver is
 * still mapped into the process. Nothing is held in memory between calls, and a failed check while
 * loading gives no answer instead of a partial one.
 */
#include "platform/sdl/SdlRendererProbe.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <system_error>

#include "platform/base/Log.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/CacheFolder.h"

namespace Platform::Sdl {

namespace {
// ParseProbe compares this line exactly, so changing it turns away files already stored; change it
// whenever the meaning of the fields changes.
constexpr std::string_view kVersionLine = "brindle renderer probe 1";

// One line of text: newlines and other control characters become spaces, so a value never
// breaks the file's lines.
std::string OneLine(std::string_view s) {
    std::string out(s);
    // The cast matters where char is signed: bytes from 0x80 up would be negative, pass as below
    // 0x20, and non-ASCII paths would be blanked.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

// An unset variable and one set to nothing give the same text, so they give the same display key.
std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::optional<DriverFile> StatFile(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return std::nullopt;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    // The count is from the file clock's own epoch and may be negative. It is only compared with
    // other values made here, so it needs no conversion to calendar time.
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return DriverFile{path, size, ns};
}

// The whole text must be the number: an empty string, "12x" or a value too large for T is refused.
// A leading minus is accepted for signed types, which modification times may need.
template <typename T>
bool ParseNumber(std::string_view s, T& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}
}  // namespace

std::string DisplayKey(std::string_view videoDriver) {
    std::string key = "video=" + OneLine(videoDriver);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER",
                             "MESA_LOADER_DRIVER_OVERRIDE", "__GLX_VENDOR_LIBRARY_NAME"})
        key += std::string(";") + name + "=" + OneLine(Environment(name));
    // Directory order is unspecified; the sorted set makes the same nodes give the same key on
    // each start. Without a readable /dev/dri the list stays empty.
    std::set<std::string> nodes;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
        nodes.insert(it->path().filename().string());
    key += ";dri=";
    for (const std::string& n : nodes) key += OneLine(n) + ",";
    return key;
}

bool IsDriverFile(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    if (path.find("/dri/") != std::string_view::npos) return true;
    // Prefixes are matched against the file name alone: "/usr/lib/libGLX.so.0" gives
    // "libGLX.so.0", which begins with "libGL".
    const std::string_view name = path.substr(path.rfind('/') + 1);
    for (std::string_view prefix :
         {"libGL", "libEGL", "libgallium", "libLLVM", "libglapi", "libvulkan", "libnvidia"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

std::vector<DriverFile> DriverFilesInMaps(std::string_view maps) {
    // A library is usually mapped in several segments, one line each; the set keeps its path once.
    std::set<std::string> paths;
    while (!maps.empty()) {
        const size_t eol = maps.find('\n');
        std::string_view line = maps.substr(0, eol);
        maps = eol == std::string_view::npos ? std::string_view() : maps.substr(eol + 1);
        // address perms offset dev inode path: the path begins at the first '/' after the inode.
        const size_t slash = line.find('/');
        if (slash == std::string_view::npos) continue;
        std::string_view path = line.substr(slash);
        // The kernel adds this suffix when the mapped file was unlinked. Whatever stands at that
        // path now is another file, so its size and time would not describe the mapped one.
        if (path.size() > 10 && path.substr(path.size() - 10) == " (deleted)") continue;
        if (IsDriverFile(path)) paths.emplace(path);
    }
    std::vector<DriverFile> files;
    for (const std::string& p : paths)
        if (auto f = StatFile(p)) files.push_back(std::move(*f));
    return files;
}

std::vector<DriverFile> MappedDriverFiles() {
    std::ifstream in("/proc/self/maps");
    if (!in) return {};
    // Read to the end through iterators because files under /proc report a size of zero.
    const std::string maps((std::istreambuf_iterator<char>(in)), {});
    return DriverFilesInMaps(maps);
}

std::string FormatProbe(std::string_view key, const RendererProbe& probe) {
    std::string out(kVersionLine);
    out += "\nkey " + OneLine(key) + "\nsoftware " + (probe.software ? "1" : "0") + "\nrenderer " +
           OneLine(probe.glRenderer) + "\n";
    // The path comes last so that it may contain spaces; ParseProbe takes everything after the
    // second space as the path.
    for (const DriverFile& f : probe.files)
        out += "file " + std::to_string(f.size) + " " + std::to_string(f.modified) + " " + OneLine(f.path) +
               "\n";
    return out;
}

std::optional<RendererProbe> ParseProbe(std::string_view text, std::string_view key) {
    // The closing newline is required both to detect a cut-off file and because the loop relies on
    // it: each find below then succeeds, so eol + 1 stays within the text.
    if (text.size() > kMaxProbeFileBytes || text.empty() || text.back() != '\n') return std::nullopt;
    RendererProbe probe;
    bool sawKey = false, sawSoftware = false, sawRenderer = false;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = text.substr(eol + 1);
        if (lineNo++ == 0) {
            if (line != kVersionLine) return std::nullopt;
            continue;
        }
        const size_t space = line.find(' ');
        const std::string_view field = line.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        // A repeated key, software or renderer line fails its flag test, falls through to the last
        // branch and rejects the whole text.
        if (field == "key" && !sawKey) {
            // Compared in its one-line form, since that is what FormatProbe wrote.
            if (value != OneLine(key)) return std::nullopt;
            sawKey = true;
        } else if (field == "software" && !sawSoftware && (value == "0" || value == "1")) {
            probe.software = value == "1";
            sawSoftware = true;
        } else if (field == "renderer" && !sawRenderer) {
            probe.glRenderer = std::string(value);
            sawRenderer = true;
        } else if (field == "file") {
            // For "1024 77 /usr/lib/libGL.so.1", a is 4 and b is 7: size 1024, time 77, and the
            // rest is the path.
            const size_t a = value.find(' ');
            const size_t b = a == std::string_view::npos ? a : value.find(' ', a + 1);
            if (b == std::string_view::npos) return std::nullopt;
            DriverFile f;
            f.path = std::string(value.substr(b + 1));
            if (!ParseNumber(value.substr(0, a), f.size) ||
                !ParseNumber(value.substr(a + 1, b - a - 1), f.modified) || !IsDriverFile(f.path))
                return std::nullopt;
            probe.files.push_back(std::move(f));
        } else {
            return std::nullopt;
        }
    }
    if (!sawKey || !sawSoftware || !sawRenderer || probe.files.empty()) return std::nullopt;
    return probe;
}

bool DriverUnchanged(const RendererProbe& probe) {
    // all_of is true for an empty list, which would accept an answer that nothing can show to be
    // stale.
    if (probe.files.empty()) return false;
    return std::all_of(probe.files.begin(), probe.files.end(), [](const DriverFile& f) {
        const auto now = StatFile(f.path);
        return now && *now == f;
    });
}

// Two keys with the same hash would share a file; the key stored inside lets ParseProbe refuse the
// other's answer.
std::filesystem::path ProbeFile(const std::filesystem::path& folder, std::string_view key) {
    char name[48];
    std::snprintf(name, sizeof name, "probe-%016llx.txt",
                  static_cast<unsigned long long>(Fnv1a(key.data(), key.size())));
    return folder / name;
}

std::optional<RendererProbe> LoadProbe(const std::filesystem::path& folder, std::string_view key) {
    if (folder.empty()) return std::nullopt;
    const std::filesystem::path file = ProbeFile(folder, key);
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > kMaxProbeFileBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(static_cast<size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return std::nullopt;
    auto probe = ParseProbe(text, key);
    if (!probe || !DriverUnchanged(*probe)) return std::nullopt;
    return probe;
}

bool StoreProbe(const std::filesystem::path& folder, std::string_view key, const RendererProbe& probe) {
    if (folder.empty() || probe.files.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string error;
    // create_directories also returns false when the folder already exists, so ec is tested
    // instead. If it is set, nothing is written and the warning takes its message from ec,
    // otherwise from error.
    if (ec || !WriteFileAtomically(ProbeFile(folder, key), FormatProbe(key, probe), &error)) {
        Debug::LogWarning("The renderer's probe could not be kept in '" + folder.string() +
                          "': " + (ec ? ec.message() : error));
        return false;
    }
    return true;
}

}  // namespace Platform::Sdl
