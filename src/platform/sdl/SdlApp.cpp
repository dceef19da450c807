#include "platform/sdl/SdlApp.h"

#include <SDL.h>
#include <SDL_image.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/Ascii.h"
#include "platform/base/Log.h"
#include "platform/host/FramePacing.h"
#include "platform/host/HostSession.h"
#include "platform/scene/Runtime.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlHostPort.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRender.h"
#include "platform/sdl/SdlRendererProbe.h"
#include "platform/sdl/SdlServices.h"
#include "platform/sdl/SdlWindowMode.h"
#include "platform/sdl/fast/SdlMemory.h"
#include "platform/system/Services.h"

namespace Platform::Sdl {

bool IsSoftwareRasterizer(std::string_view glRenderer) {
    const std::string lower = AsciiLower(glRenderer);
    for (const char* name : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

namespace {
// The GL_RENDERER string of the OpenGL context an OpenGL renderer made current; empty for other
// renderers.
std::string OpenGlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return {};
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

namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The run's figures for --stats. Printed when RunApp returns, after the audio device and SDL are
// closed, so "exit" counts the whole teardown.
struct RunStats {
    explicit RunStats(const AppOptions& options)
        : started(options.started.value_or(Clock::now())), print(options.stats) {}
    ~RunStats() {
        if (!print) return;
        Phase("exit");
        std::fputs(stats.Report().c_str(), stdout);
        std::fflush(stdout);
    }
    RunStats(const RunStats&) = delete;
    RunStats& operator=(const RunStats&) = delete;
    void Phase(const char* name) { stats.AddPhase(name, SecondsBetween(started, Clock::now())); }

    FrameStats stats;
    Clock::time_point started;
    bool print;
};

// SDL with the run's window and renderer. Whatever was opened is closed here, in reverse order,
// however the run ends.
struct Video {
    Video() = default;
    ~Video() {
        if (renderer) SDL_DestroyRenderer(renderer);
        canvas.reset();
        if (window) SDL_DestroyWindow(window);
        if (closed) closed();
        if (images) IMG_Quit();
        SDL_Quit();
    }
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlCanvas> canvas;  // the software renderer's, for a window over its cap
    bool images = false;           // SDL_image started
    std::function<void()> closed;  // after the window is closed, before SDL quits
};

// SDL's video and the window: 0, or exit code 2 with the line printed.
int OpenWindow(Video& video, const AppOptions& options, RunStats& run) {
    if (options.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    if ((!options.headless && NoDisplayNamed()) ||
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0 ||
        (!options.headless && IsDummyDriver(SDL_GetCurrentVideoDriver()))) {
        // One line a player can act on; what the video driver said would only confuse.
        std::fprintf(stderr, "brindle: no display found: run with --headless or set DISPLAY\n");
        return 2;
    }
    IMG_Init(IMG_INIT_PNG);
    video.images = true;
    run.Phase("SDL init");
    // The software renderer draws into the window's surface. On X11, SDL by default shows that
    // surface through an OpenGL texture, every frame: with Mesa's software GL that loads LLVM
    // (about 100 MiB more resident in all) and costs more CPU than the drawing. X11 shows the
    // surface itself (shared memory), so it is asked to; an SDL_FRAMEBUFFER_ACCELERATION set in
    // the environment still decides. Other drivers keep SDL's choice: some have no surface of
    // their own to show.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // a mouse is not a finger; fingers come as touch events

    Uint32 windowFlags = options.headless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    video.window = SDL_CreateWindow("Brindle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                    options.height, windowFlags);
    if (!video.window) {
        std::fprintf(stderr, "brindle: cannot open a window: %s\n", SDL_GetError());
        return 2;
    }
    return 0;
}

// An accelerated renderer, unless its OpenGL is drawn on the CPU (and no renderer is asked for),
// else the software one; null when there is none. Whether OpenGL here is drawn on the CPU is
// learnt by making the accelerated renderer once and kept in `probeFolder` (SdlRendererProbe.h),
// so later starts on this display and driver do not load OpenGL only to put it down again. The
// software one draws a window larger than the canvas's cap into a canvas (`canvas`), the others
// draw at the window's size.
SDL_Renderer* CreateRenderer(SDL_Window* window, Uint32 vsyncFlag, const std::filesystem::path& probeFolder,
                             std::unique_ptr<SdlCanvas>& canvas) {
    const bool asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    const std::string key = asked ? std::string() : DisplayKey(videoDriver ? videoDriver : "");
    const std::optional<RendererProbe> known = asked ? std::nullopt : LoadProbe(probeFolder, key);
    SDL_Renderer* renderer = nullptr;
    if (known && known->software) {
        std::fprintf(stderr,
                     "brindle: OpenGL here is drawn on the CPU (%s, found at an earlier start); using the "
                     "software renderer\n",
                     known->glRenderer.c_str());
    } else {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
    }
    if (renderer && !asked) {
        RendererProbe probe;
        probe.glRenderer = OpenGlRendererName(renderer);
        probe.software = IsSoftwareRasterizer(probe.glRenderer);
        probe.files = MappedDriverFiles();
        if (probe != known)
            StoreProbe(probeFolder, key, probe);  // a GPU's answer is not written anew each start
        if (probe.software) {
            std::fprintf(stderr,
                         "brindle: OpenGL here is drawn on the CPU (%s); using the software renderer\n",
                         probe.glRenderer.c_str());
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    if (renderer && !IsSoftwareRenderer(renderer)) return renderer;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    if (SdlCanvas::Wanted(w, h)) {
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        canvas = std::make_unique<SdlCanvas>(window);
        if (canvas->Surface()) renderer = SDL_CreateSoftwareRenderer(canvas->Surface());
        if (renderer) return renderer;
        canvas.reset();
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsyncFlag);
    return renderer;
}

// The window's renderer and the pacer of its frames; nothing, with the line printed, when no
// renderer can be made.
std::optional<FramePacer> OpenRenderer(Video& video, const AppOptions& options, FrameStats& stats) {
    // Pacing: runs with a fixed delta go as fast as they can; otherwise frames follow the display
    // (vsync where the renderer offers it and no lower cap is asked for), else a sleep to its rate.
    int refreshHz = 0;
    {
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(video.window);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) refreshHz = mode.refresh_rate;
    }
    const bool paced = !options.fixedDt && options.maxFps.value_or(1) != 0;
    const double interval = paced ? PacingInterval(refreshHz, options.maxFps.value_or(0)) : 0;
    const bool wantVsync =
        paced && !options.headless && interval <= 1.0 / (refreshHz > 0 ? refreshHz : 60) + 1e-9;
    video.renderer = CreateRenderer(video.window, wantVsync ? SDL_RENDERER_PRESENTVSYNC : 0,
                                    CacheFolder(options.rendererCache, "renderer"), video.canvas);
    if (!video.renderer) {
        std::fprintf(stderr, "brindle: cannot create a renderer: %s\n", SDL_GetError());
        return std::nullopt;
    }
    SDL_RendererInfo info{};
    const bool vsync =
        SDL_GetRendererInfo(video.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    if (info.name) stats.SetRenderer(info.name);
    return FramePacer(interval, vsync);
}

// The desktop's side of the session: the window's own keys and close request, a steady clock,
// the drawing straight into the window's back buffer.
class SdlPort : public SdlHostPort {
  public:
    SdlPort(const Video& video, const AppOptions& options)
        : SdlHostPort(video.window, video.renderer, CacheFolder(options.spriteCache, "sprites"),
                      options.fixedDt.has_value()),
          headless_(options.headless),
          fullRedraw_(options.fullRedraw),
          canvas_(video.canvas.get()) {}

    std::unique_ptr<GraphicsDevice> OpenGraphics(const Runtime& runtime) override {
        std::unique_ptr<GraphicsDevice> drawing = SdlHostPort::OpenGraphics(runtime);
        drawing_->SetCanvas(canvas_);
        return drawing;
    }
    // Drawn through a canvas, the drawable is the canvas, fitted to the window first; pointer
    // positions map onto it as onto the window's own pixels (it has the window's aspect).
    Vector2 OutputSize() override {
        if (canvas_ && canvas_->Fit(renderer_) && drawing_) drawing_->Invalidate();
        return SdlHostPort::OutputSize();
    }

    void PollInput(Runtime& runtime) override {
        const Vector2 window = WindowSize();
        const Vector2 output = Drawable();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) runtime.Quit();
            // What the window system kept of the window may be gone: the next frame is shown whole.
            if (ev.type == SDL_WINDOWEVENT &&
                (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                 ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                 ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                drawing_->Invalidate();
            if ((ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) && IsFullscreenToggle(ev.key)) {
                // The key is the window's, not the game's: Alt+Enter must not also submit.
                if (!headless_) {
                    const bool on = !IsFullscreen(window_);
                    if (SetFullscreen(window_, on)) StoreFullscreen(Services::Get().prefs, on);
                }
                continue;
            }
            if (ev.type == SDL_KEYDOWN && IsQuitKey(ev.key)) {
                // Quits as closing the window does: the session's end saves.
                runtime.Quit();
                continue;
            }
            input_->Handle(ev, runtime.Input(), window, output);
        }
        input_->FinishFrame(runtime.Input());
    }
    // The frame clock starts now; returns the time.
    Clock::time_point StartClock() { return last_ = Clock::now(); }
    double RealDelta() override {
        const auto now = Clock::now();
        const double real = SecondsBetween(last_, now);
        last_ = now;
        return real;
    }
    // Drawn straight into the window's back buffer, only where the frame changed; screenshots read
    // it back before the present.
    void Draw() override {
        drawing_->SetFullRedraw(fullRedraw_);
        drawing_->DrawChanged(w_, h_);
    }
    // What was drawn since the last present, shown; false when nothing was.
    bool Present() { return drawing_->Present(); }
    // The counts of frames left out, drawn in parts and drawn whole.
    SdlRenderer::ChangeCounts Changes() const {
        return drawing_ ? drawing_->Changes() : SdlRenderer::ChangeCounts{};
    }
    std::optional<Image> ReadFrame() override { return drawing_->ReadCurrentTarget(w_, h_); }
    bool SaveScreenshot(const std::string& path) override {
        return Sdl::SaveScreenshot(*drawing_, w_, h_, path);
    }
    // The picture cache's memory, for --stats (nothing before the graphics are open).
    std::string PictureFigures() const {
        if (!drawing_) return {};
        const SpriteCache& s = drawing_->Sprites();
        char line[160];
        std::snprintf(line, sizeof line,
                      "pictures of their own %.1f MiB at most, %.1f MiB at the end (budget %.0f MiB); in the "
                      "atlas %.1f MiB",
                      s.PeakOwnBytes() / 1048576.0, s.OwnBytes() / 1048576.0, s.Budget() / 1048576.0,
                      s.AtlasBytes() / 1048576.0);
        return line;
    }
    // Where the memory of large pictures and the heap is at the end, for --stats.
    std::string MemoryFigures() const {
        if (!drawing_) return {};
        const LargeBlockBytes blocks = LargeBlocks();
        const HeapBytes heap = HeapNow();
        char line[240];
        std::snprintf(line, sizeof line,
                      "memory at the end: atlas %zu pages, made copies %.1f MiB; large blocks %.1f MiB in use, "
                      "%.1f MiB kept, %.1f MiB written in ahead; heap %.1f MiB in use of %.1f MiB held",
                      drawing_->Texts().Atlas().Pages(), drawing_->Bakes().Bytes() / 1048576.0,
                      blocks.inUse / 1048576.0, blocks.kept / 1048576.0, blocks.warmed / 1048576.0,
                      heap.inUse / 1048576.0, heap.held / 1048576.0);
        return line;
    }

  private:
    bool headless_;
    bool fullRedraw_;
    SdlCanvas* canvas_;
    Clock::time_point last_;
};

// A phone may kill a backgrounded app without destroying anything: components save what must not
// be lost the moment the system announces it, from SDL's event watch, while this object lives.
// On Android the watch runs on the system's UI thread and waits for the frame in progress
// (HostSession::EnterBackground); on the desktop it runs inside SDL_PollEvent on the game thread.
class BackgroundWatch {
  public:
    explicit BackgroundWatch(HostSession& session) : session_(session) { SDL_AddEventWatch(&OnEvent, this); }
    ~BackgroundWatch() { SDL_DelEventWatch(&OnEvent, this); }
    BackgroundWatch(const BackgroundWatch&) = delete;
    BackgroundWatch& operator=(const BackgroundWatch&) = delete;

  private:
    static int OnEvent(void* data, SDL_Event* ev) {
        if (ev->type == SDL_APP_WILLENTERBACKGROUND || ev->type == SDL_APP_DIDENTERBACKGROUND)
            static_cast<BackgroundWatch*>(data)->session_.EnterBackground();
        return 0;
    }
    HostSession& session_;
};

// The frames until the session's last one, each presented, timed and paced.
void RunFrames(HostSession& session, SdlPort& port, FramePacer& pacer, RunStats& run) {
    const auto loopStart = port.StartClock();
    const double cpuAtLoop = ProcessCpuSeconds();
    while (session.ExitCode() == 0) {
        const auto frameStart = Clock::now();
        const bool lastFrame = session.Frame(port);
        const bool shown = port.Present();
        const auto presented = Clock::now();
        run.stats.AddFrame(SecondsBetween(frameStart, presented));
        if (session.Frames() == 1) {
            run.Phase("first frame");
            EndHugePages();
        }
        AgeKeptBlocks();
        if (lastFrame) break;
        double sleep = pacer.AfterPresent(SecondsBetween(loopStart, presented), shown);
        if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
    }
    const SdlRenderer::ChangeCounts changes = port.Changes();
    run.stats.SetDrawnFrames(changes.unchanged, changes.parts, changes.whole + changes.partsRedrawn);
    run.stats.SetCpuSeconds(ProcessCpuSeconds() - cpuAtLoop);
    run.stats.SetLoopSeconds(SecondsBetween(loopStart, Clock::now()));
}

}  // namespace

int RunApp(const AppOptions& options) {
    RunStats run(options);
#if defined(__GLIBC__)
    // Pictures are decoded on worker threads into buffers of megabytes that this thread frees.
    // One heap for every thread: a heap of each worker's own would keep the memory of those
    // buffers after they are gone.
    mallopt(M_ARENA_MAX, 1);
#endif
    UseHugePagesForLargeBlocks();
    std::optional<ServiceHost> serviceHost;  // the audio device closes after SDL has quit
    Video video;
    if (int code = OpenWindow(video, options, run); code != 0) return code;
    std::optional<FramePacer> pacer = OpenRenderer(video, options, run.stats);
    if (!pacer) return 2;
    serviceHost.emplace(options);
    run.Phase("audio open");
    HostSession session(options, Services::Get());
    // Full screen: --fullscreen or the stored choice; F11 and Alt+Enter toggle and store it. A
    // headless run has no screen to fill.
    if (!options.headless && (options.fullscreen || StoredFullscreen(Services::Get().prefs)))
        SetFullscreen(video.window, true);
    if (!session.LoadScript()) return 1;

    video.closed = [&run] { run.Phase("window closed"); };
    SdlPort port(video, options);  // its input closes before the session's runtime
    session.Start(port);
    run.Phase("first scene loaded");
    {
        BackgroundWatch watch(session);
        RunFrames(session, port, *pacer, run);
    }
    run.Phase("loop ended");
    if (std::string pictures = port.PictureFigures(); !pictures.empty()) run.stats.AddFigure(pictures);
    if (std::string memory = port.MemoryFigures(); !memory.empty()) run.stats.AddFigure(memory);
    session.End();
    run.Phase("scenes unloaded");
    return session.ExitCode();
}

}  // namespace Platform::Sdl
