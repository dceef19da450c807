#pragma once
// The answer of the renderer probe, kept between starts. Without a renderer asked for, a start
// creates an accelerated renderer and reads its OpenGL's name to learn whether that OpenGL is
// drawn on the CPU (SdlApp.h, IsSoftwareRasterizer). On a machine without a GPU that costs the
// start loading the whole software OpenGL stack (Mesa's driver and LLVM: some 70 MiB resident and
// a hundred milliseconds) only to throw it away. The answer is therefore written to a small file
// in the cache folder, keyed by the display and the driver's version, and a later start on the
// same display with the same driver takes the software renderer straight away.
//
// The display's key: the video driver, the display named in the environment (DISPLAY,
// WAYLAND_DISPLAY), the environment variables that steer Mesa's choice of driver, and the device
// nodes under /dev/dri (a GPU added or taken away changes them). The driver's version: the OpenGL
// driver's files the probe had mapped (libGL*, the DRI drivers, LLVM, ...), each by path, size and
// modification time; an upgraded or removed driver no longer matches, and the probe runs again.
// Where the mapped files cannot be read (no /proc), no answer is kept: it could not be told stale.
//
// The file is read with checks: at most kMaxProbeFileBytes, a version line, one known field per
// line; anything else is no answer (the probe runs and replaces it). It is written atomically.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Sdl {

// One file of the OpenGL driver as the probe found it.
struct DriverFile {
    std::string path;
    uintmax_t size = 0;
    int64_t modified = 0;  // modification time, nanoseconds since the epoch
    bool operator==(const DriverFile&) const = default;
};

struct RendererProbe {
    bool software = false;          // the accelerated renderer's OpenGL is drawn on the CPU
    std::string glRenderer;         // its GL_RENDERER, for the log line (may be empty)
    std::vector<DriverFile> files;  // the driver's files mapped when the probe ran
    bool operator==(const RendererProbe&) const = default;
};

constexpr size_t kMaxProbeFileBytes = 64 * 1024;

// The key of this display (see above); `videoDriver` is SDL's current video driver.
std::string DisplayKey(std::string_view videoDriver);

// Whether a mapped file belongs to an OpenGL driver (by its path).
bool IsDriverFile(std::string_view path);
// The driver's files among the lines of a /proc/PID/maps text, each once, with their size and
// modification time as they are now (files gone since are left out).
std::vector<DriverFile> DriverFilesInMaps(std::string_view maps);
// The driver's files mapped into this process now (none where /proc/self/maps cannot be read).
std::vector<DriverFile> MappedDriverFiles();

// The file's text for `key`, and back: nullopt when the text is not a whole, well-formed answer
// for this very key.
std::string FormatProbe(std::string_view key, const RendererProbe& probe);
std::optional<RendererProbe> ParseProbe(std::string_view text, std::string_view key);

// Whether every driver file of the answer is still installed as it was (same size and time).
bool DriverUnchanged(const RendererProbe& probe);

// Where the answer for `key` is kept in `folder`.
std::filesystem::path ProbeFile(const std::filesystem::path& folder, std::string_view key);
// The kept answer for `key`, when there is one, it is well-formed and its driver is unchanged.
std::optional<RendererProbe> LoadProbe(const std::filesystem::path& folder, std::string_view key);
// Keeps the answer (folder made if missing); false, logged as a warning, when it cannot be
// written. An answer without driver files is not kept (false, silently).
bool StoreProbe(const std::filesystem::path& folder, std::string_view key, const RendererProbe& probe);

}  // namespace Platform::Sdl
