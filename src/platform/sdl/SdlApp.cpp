#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlServices.h"

#include <SDL.h>
#include <SDL_image.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cctype>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>
#include <mutex>
#include <fstream>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/FramePacing.h"
#include "platform/base/Log.h"
#include "platform/system/OverlayPreferenceStore.h"
#include "platform/host/ScriptRunner.h"
#include "platform/render/RenderModel.h"
#include "platform/system/ResourceStore.h"
#include "platform/scene/Runtime.h"
#include "platform/system/Services.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/fast/SdlMemory.h"
#include "platform/sdl/SdlRender.h"
#include "platform/sdl/SdlWindowMode.h"
#include "platform/ui/EventSystem.h"

namespace Platform::Sdl {

bool IsSoftwareRasterizer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

namespace {
// The GL_RENDERER string of the OpenGL context an OpenGL renderer made current; empty for other
// renderers.
std::string OpenGlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

bool IsDummyDriver(const char* driver) {
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

bool SaveScreenshot(SdlRenderer& renderer, int w, int h, const std::string& path) {
    // A screenshot shows the frame as it settles: pictures still being made off the frame are
    // waited for and the frame drawn again with them, so the picture does not depend on how
    // fast the worker threads were.
    if (renderer.Sprites().Settle()) renderer.DrawFrame(w, h);
    // Read back the frame as 32-bit ARGB and encode it as PNG.
    std::optional<Image> image = renderer.ReadCurrentTarget(w, h);
    std::vector<uint8_t> png = image ? renderer.EncodePNG(*image) : std::vector<uint8_t>{};
    bool ok = !png.empty();
    if (ok) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        out.close();
        ok = static_cast<bool>(out);
    }
    if (!ok) Debug::LogError("Screenshot to '" + path + "' failed");
    return ok;
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

std::filesystem::path CacheFolder(const std::optional<std::string>& chosen, const char* kind) {
    if (chosen) return *chosen;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base;
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (home && home[0] == '/')
        base = std::filesystem::path(home) / ".cache";
    else
        return {};
    return base / "brindle" / kind;
}

// On the Linux desktop a display is named by DISPLAY or WAYLAND_DISPLAY; without either (and
// without a video driver asked for by name) SDL would only try drivers that fail noisily.
static bool NoDisplayNamed() {
#if defined(__linux__) && !defined(__ANDROID__)
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER");
#else
    return false;
#endif
}

bool DisplayAvailable() {
    if (NoDisplayNamed()) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    bool real = !IsDummyDriver(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

int RunApp(const AppOptions& options) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = options.started.value_or(Clock::now());
    auto sinceStart = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
#if defined(__GLIBC__)
    // Pictures are decoded on worker threads into buffers of megabytes that this thread frees.
    // One heap for every thread: a heap of each worker's own would keep the memory of those
    // buffers after they are gone.
    mallopt(M_ARENA_MAX, 1);
#endif
    UseHugePagesForLargeBlocks();
    FrameStats stats;
    // Printed when RunApp returns, after the audio device and SDL are closed, so "exit" counts
    // the whole teardown.
    struct PrintAtExit {
        bool enabled;
        FrameStats& stats;
        std::function<double()> now;
        ~PrintAtExit() {
            if (!enabled) return;
            stats.AddPhase("exit", now());
            std::fputs(stats.Report().c_str(), stdout);
            std::fflush(stdout);
        }
    } printAtExit{options.stats, stats, sinceStart};
    if (options.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    if ((!options.headless && NoDisplayNamed()) || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0 ||
        (!options.headless && IsDummyDriver(SDL_GetCurrentVideoDriver()))) {
        // One line a player can act on; what the video driver said would only confuse.
        std::fprintf(stderr, "brindle: no display found: run with --headless or set DISPLAY\n");
        SDL_Quit();
        return 2;
    }
    IMG_Init(IMG_INIT_PNG);
    stats.AddPhase("SDL init", sinceStart());
    // The software renderer draws into the window's surface. On X11, SDL by default shows that
    // surface through an OpenGL texture, every frame: with Mesa's software GL that loads LLVM
    // (about 100 MiB more resident in all) and costs more CPU than the drawing. X11 shows the
    // surface itself (shared memory), so it is asked to; an SDL_FRAMEBUFFER_ACCELERATION set in
    // the environment still decides. Other drivers keep SDL's choice: some have no surface of
    // their own to show.
    if (const char* video = SDL_GetCurrentVideoDriver(); video && std::strcmp(video, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // a mouse is not a finger; fingers come as touch events

    Uint32 windowFlags = options.headless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    SDL_Window* window = SDL_CreateWindow("Brindle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                          options.height, windowFlags);
    if (!window) {
        std::fprintf(stderr, "brindle: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    // Pacing: runs with a fixed delta go as fast as they can; otherwise frames follow the display
    // (vsync where the renderer offers it and no lower cap is asked for), else a sleep to its rate.
    int refreshHz = 0;
    {
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) refreshHz = mode.refresh_rate;
    }
    const bool paced = !options.fixedDt && options.maxFps.value_or(1) != 0;
    const double interval = paced ? PacingInterval(refreshHz, options.maxFps.value_or(0)) : 0;
    const bool wantVsync = paced && !options.headless && interval <= 1.0 / (refreshHz > 0 ? refreshHz : 60) + 1e-9;
    const Uint32 vsyncFlag = wantVsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
    if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        if (const std::string gl = OpenGlRendererName(renderer); IsSoftwareRasterizer(gl)) {
            std::fprintf(stderr, "brindle: OpenGL here is drawn on the CPU (%s); using the software renderer\n", gl.c_str());
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsyncFlag);
    if (!renderer) {
        std::fprintf(stderr, "brindle: cannot create a renderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 2;
    }
    bool vsync = false;
    {
        SDL_RendererInfo info{};
        vsync = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
        if (info.name) stats.SetRenderer(info.name);
    }
    FramePacer pacer(interval, vsync);

    ServiceHost serviceHost(options);
    stats.AddPhase("audio open", sinceStart());
    // --lang: the language answers the stored choice for this run and is never written through.
    Services withLanguage = Services::Get();
    std::optional<OverlayPreferenceStore> languageOverlay;
    if (!options.lang.empty()) {
        languageOverlay.emplace(withLanguage.prefs, std::map<std::string, std::string>{{"LANGUAGE", options.lang}});
        withLanguage.prefs = &*languageOverlay;
    }
    ScopedServices languageServices(withLanguage);

    // Full screen: --fullscreen or the stored choice; F11 and Alt+Enter toggle and store it. A
    // headless run has no screen to fill.
    if (!options.headless && (options.fullscreen || StoredFullscreen(Services::Get().prefs)))
        SetFullscreen(window, true);

    std::optional<ScriptRunner> script;
    if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        script.emplace();
        if (!in && text.empty())
            error = options.script + ": cannot read the script";
        else
            script->Load(text, options.script, error);
        if (!error.empty()) {
            std::fprintf(stderr, "brindle: %s\n", error.c_str());
            SDL_DestroyRenderer(renderer);
            SDL_DestroyWindow(window);
            SDL_Quit();
            return 1;
        }
        Debug::SetEcho(true);  // the script's log capture must not hide the log
    }

    int exitCode = 0;
    {
        Runtime runtime(options.assets);
        runtime.SetFixedDelta(options.fixedDt);
        SdlRenderer drawing(renderer, runtime, CacheFolder(options.spriteCache, "sprites"));
        ScopedGraphicsDevice graphics(&drawing);
        EventSystem events(runtime);
        SdlInput input;
        {
            int w, h;
            SDL_GetRendererOutputSize(renderer, &w, &h);
            Display::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
        }
        std::string scene = options.scene;
        if (scene.empty()) {
            auto list = runtime.SceneList();
            if (list.empty()) {
                Debug::LogError("No scene list at " + (std::filesystem::path(options.assets) / "scenes/index.json").string());
                exitCode = 1;
            } else {
                scene = list.front();
            }
        }
        if (options.onStart) options.onStart(runtime);
        if (exitCode == 0 && !runtime.LoadSceneNow(scene)) exitCode = 1;
        stats.AddPhase("first scene loaded", sinceStart());

        // A phone may kill a backgrounded app without destroying anything: components save what
        // must not be lost the moment the system announces it, from SDL's event watch.
        // On Android the watch runs on the system's UI thread: it waits for the frame in progress
        // (the lock is held across Step and drawing) and the game thread waits for it in turn. On
        // the desktop it runs inside SDL_PollEvent on this thread, where the lock is free.
        struct BackgroundWatch {
            Runtime* runtime;
            std::recursive_mutex* frame;
        };
        std::recursive_mutex frameLock;
        BackgroundWatch watch{&runtime, &frameLock};
        auto onBackground = [](void* data, SDL_Event* ev) -> int {
            if (ev->type == SDL_APP_WILLENTERBACKGROUND || ev->type == SDL_APP_DIDENTERBACKGROUND) {
                auto* w = static_cast<BackgroundWatch*>(data);
                std::lock_guard<std::recursive_mutex> hold(*w->frame);
                w->runtime->EnterBackground();
            }
            return 0;
        };
        SDL_AddEventWatch(onBackground, &watch);

        auto last = Clock::now();
        const auto loopStart = last;
        const double cpuAtLoop = ProcessCpuSeconds();
        int frames = 0;
        while (exitCode == 0) {
            const auto frameStart = Clock::now();
            int w, h, windowW, windowH;
            SDL_GetRendererOutputSize(renderer, &w, &h);
            SDL_GetWindowSize(window, &windowW, &windowH);
            Vector2 output{static_cast<float>(w), static_cast<float>(h)};
            Display::SetScreenSize(output);
            runtime.Input().BeginFrame();
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {
                if (ev.type == SDL_QUIT) runtime.Quit();
                if ((ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) && IsFullscreenToggle(ev.key)) {
                    // The key is the window's, not the game's: Alt+Enter must not also submit.
                    if (!options.headless) {
                        const bool on = !IsFullscreen(window);
                        if (SetFullscreen(window, on)) StoreFullscreen(Services::Get().prefs, on);
                    }
                    continue;
                }
                input.Handle(ev, runtime.Input(), {static_cast<float>(windowW), static_cast<float>(windowH)}, output);
            }
            input.FinishFrame(runtime.Input());
            if (script) script->BeforeStep(runtime, runtime.Input());
            auto now = Clock::now();
            double real = std::chrono::duration<double>(now - last).count();
            last = now;
            std::unique_lock<std::recursive_mutex> frameHold(frameLock);
            runtime.Step(real);
            input.UpdateTextInput(runtime.Input());

            // Drawn straight into the window's back buffer; screenshots read it back before the
            // present.
            drawing.DrawFrame(w, h);
            frameHold.unlock();
            ++frames;
            if (script) {
                script->AfterFrame(runtime, [&](const std::string& path) {
                    std::error_code ec;
                    auto parent = std::filesystem::path(path).parent_path();
                    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
                    return SaveScreenshot(drawing, w, h, path);
                });
                if (script->Failed()) {
                    std::fprintf(stderr, "brindle: script failed: %s\n", script->Failure().c_str());
                    exitCode = 1;
                }
            }
            if (options.onFrame && exitCode == 0) {
                std::optional<Image> pixels = drawing.ReadCurrentTarget(w, h);
                if (!pixels || !options.onFrame(*pixels)) exitCode = 1;
            }
            bool last_frame = exitCode != 0 || runtime.QuitRequested() || (script && script->Finished()) || (options.frames >= 0 && frames >= options.frames) ||
                              (options.seconds >= 0 && runtime.Clock().realTime + 1e-9 >= options.seconds);
            if (last_frame && !options.screenshot.empty() && !SaveScreenshot(drawing, w, h, options.screenshot))
                exitCode = 1;
            SDL_RenderPresent(renderer);
            const auto presented = Clock::now();
            stats.AddFrame(std::chrono::duration<double>(presented - frameStart).count());
            if (frames == 1) {
                stats.AddPhase("first frame", sinceStart());
                EndHugePages();
            }
            if (last_frame) break;
            double sleep = pacer.AfterPresent(std::chrono::duration<double>(presented - loopStart).count());
            if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
        }
        stats.SetCpuSeconds(ProcessCpuSeconds() - cpuAtLoop);
        stats.SetLoopSeconds(std::chrono::duration<double>(Clock::now() - loopStart).count());
        SDL_DelEventWatch(onBackground, &watch);
        stats.AddPhase("loop ended", sinceStart());
        runtime.Quit();
        runtime.UnloadAll();
        stats.AddPhase("scenes unloaded", sinceStart());
    }

    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    stats.AddPhase("window closed", sinceStart());
    IMG_Quit();
    SDL_Quit();
    return exitCode;
}

}  // namespace Platform::Sdl
