#pragma once
// The SDL backend's main loop: window (or SDL's dummy drivers when headless), input, the frame
// loop, rendering and the screenshot.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/HostSession.h"

namespace Platform::Sdl {

// The host session's options (HostSession.h) and the desktop's own.
struct AppOptions : HostOptions {
    bool headless = false;
    std::string prefs;  // preference folder (empty: the user's folder from SDL)
    int width = 1280;
    int height = 720;
    // Frames per second at most: unset, the display's rate (vsync where the renderer offers it,
    // else a sleep to the refresh rate, 60 Hz when unknown); 0, unpaced. Runs with a fixed delta
    // are never paced.
    std::optional<int> maxFps;
    // Folder where rasterized pictures are kept between runs (unset: the user's cache folder,
    // $XDG_CACHE_HOME or ~/.cache, under brindle/sprites; empty: no disk cache).
    std::optional<std::string> spriteCache;
    // Folder where decoded sounds are kept between runs (unset: the user's cache folder, under
    // brindle/audio; empty: none).
    std::optional<std::string> audioCache;
    // Folder where the renderer's probe is kept between runs (SdlRendererProbe.h; unset: the
    // user's cache folder, under brindle/renderer; empty: none, every start probes).
    std::optional<std::string> rendererCache;
    bool stats = false;  // print frame times, CPU per frame and start-up phases at exit
    // Every frame drawn whole and presented, even when it shows what the last one showed (else
    // only what changed is drawn and shown).
    bool fullRedraw = false;
    // When the process started (main's entry), for the start-up phases; unset: RunApp's entry.
    std::optional<std::chrono::steady_clock::time_point> started;
    bool fullscreen = false;  // start in desktop full screen (else the stored choice decides)
    // The audio device does not pull the mix: onFrame does (a recording renders sound offline).
    bool audioPulledByApp = false;
};

// The folder a cache is kept in: the one chosen (empty: none), else `kind` ("sprites") under
// brindle in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache); empty without either.
std::filesystem::path CacheFolder(const std::optional<std::string>& chosen, const char* kind);

// Whether a real display can be opened (SDL's video starts with a driver other than the dummy).
bool DisplayAvailable();

// Whether an OpenGL renderer string (GL_RENDERER) names a rasterizer that runs on the CPU (Mesa's
// llvmpipe and softpipe, its old swrast, SwiftShader). On such a machine SDL's software renderer,
// fed as this backend feeds it, draws the same frames for a tenth of the CPU, so it is the one
// used unless a renderer is asked for (SDL_RENDER_DRIVER).
bool IsSoftwareRasterizer(std::string_view glRenderer);

// Runs the game; returns the process exit code.
int RunApp(const AppOptions& options);

}  // namespace Platform::Sdl
