// A whole frame of the main menu (the runtime's Step, then the SDL software renderer drawing it)
// headless at 1280x720 and 1920x1080, each as a ratio against an empty scene (a camera only) at
// the same size in the same run, and as absolute milliseconds per frame.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

#include "Ratios.h"
#include "platform/render/Graphics.h"
#include "platform/sdl/SdlRender.h"
#include "platform/ui/EventSystem.h"
#include "support/SceneFixture.h"

namespace {

// Owns the window and renderer for one size; whatever draws through the renderer must be gone
// before this is.
struct Screen {
    Screen(int w, int h) : width(w), height(h) {
        // The hint has to come before the video subsystem starts, because SDL picks its driver
        // there.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        IMG_Init(IMG_INIT_PNG);
        window = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    ~Screen() {
        // The renderer goes first because it draws into the window.
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
    }
    int width, height;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// The scene loaded and warmed up: first sizes made, the exact sizes of pictures at rest in.
struct SceneFrame {
    // Builds in dependency order: the screen size, the renderer and the graphics device are in
    // place before the scene loads, so loading and the first frames already see them. An empty
    // scene name selects the inline scene with one camera.
    SceneFrame(Screen& screen, const std::string& scene) : screen(screen) {
        Platform::Display::SetScreenSize({float(screen.width), float(screen.height)});
        drawing = std::make_unique<Platform::Sdl::SdlRenderer>(screen.renderer, f.runtime);
        device = std::make_unique<Platform::ScopedGraphicsDevice>(drawing.get());
        events = std::make_unique<Platform::EventSystem>(f.runtime);
        loaded = scene.empty() ? f.runtime.LoadSceneFromText(
                                     "Empty", R"({"objects": [{"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})",
                                     "Empty.json")
                               : f.runtime.LoadSceneNow(scene);
        // These frames run in the constructor, outside the timed loop. The count follows
        // restFrames, with 20 to spare, so it still reaches the resting state if that constant
        // changes.
        for (uint64_t i = 0; i < Platform::Sdl::SpriteCache::restFrames + 20; ++i) Frame();
    }
    // Runs before the members are destroyed, so the scene is unloaded while the event system,
    // device and renderer still exist.
    ~SceneFrame() { f.runtime.UnloadAll(); }
    void Frame() {
        f.runtime.Input().BeginFrame();
        // A fixed step, so what is simulated doesn't depend on how fast the machine draws.
        f.runtime.Step(1.0 / 60.0);
        drawing->DrawFrame(screen.width, screen.height);
        SDL_RenderPresent(screen.renderer);
    }
    Screen& screen;
    // Must stay above the three pointers below: they are built from its runtime and, being
    // declared later, are destroyed before it. The device likewise follows the renderer it points
    // to.
    TestSupport::SceneFixture f{1.0 / 60.0};
    std::unique_ptr<Platform::Sdl::SdlRenderer> drawing;
    std::unique_ptr<Platform::ScopedGraphicsDevice> device;
    std::unique_ptr<Platform::EventSystem> events;
    bool loaded = false;
};

// The screen is declared before the frame that refers to it, so it outlives it. Setup and warm-up
// finish before the timed loop begins. An empty figure name means that no quad count is reported.
void Run(benchmark::State& state, const std::string& scene, int w, int h, const std::string& figure) {
    Screen screen(w, h);
    SceneFrame frame(screen, scene);
    if (!frame.loaded) {
        state.SkipWithError("scene did not load");
        return;
    }
    for (auto _ : state) frame.Frame();
    if (!figure.empty()) {
        // Describes only the last frame drawn, not an average over the run.
        Platform::RenderStats stats = frame.drawing->LastFrameStats();
        Bench::ReportFigure(figure + ": quads drawn per frame", stats.quads, "quads");
    }
}

// The empty scenes go through the same Run at the same sizes, so the ratios below set the menu's
// cost against that of stepping, clearing and presenting alone.
void BM_SceneFrame_Empty_720(benchmark::State& s) { Run(s, "", 1280, 720, ""); }
void BM_SceneFrame_Main_720(benchmark::State& s) { Run(s, "SCENE_MAIN", 1280, 720, "SCENE_MAIN 1280x720"); }
void BM_SceneFrame_Empty_1080(benchmark::State& s) { Run(s, "", 1920, 1080, ""); }
void BM_SceneFrame_Main_1080(benchmark::State& s) { Run(s, "SCENE_MAIN", 1920, 1080, "SCENE_MAIN 1920x1080"); }
BENCHMARK(BM_SceneFrame_Empty_720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrame_Main_720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrame_Empty_1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrame_Main_1080)->Unit(benchmark::kMillisecond);

}  // namespace

// The benchmarks are named by string here, so renaming a function above means changing these lines
// too. The closing numbers, 8.0 and 18.0, differ by the same factor as the pixel counts: 2,073,600
// / 921,600 = 2.25.
BRINDLE_ABSOLUTE("SCENE_MAIN frame, software, 1280x720 (ms)", "BM_SceneFrame_Main_720", 8.0)
BRINDLE_ABSOLUTE("SCENE_MAIN frame, software, 1920x1080 (ms)", "BM_SceneFrame_Main_1080", 18.0)
BRINDLE_RATIO("SCENE_MAIN frame, software, 1280x720 / empty scene", "BM_SceneFrame_Main_720", "BM_SceneFrame_Empty_720", 0,
              true)
BRINDLE_RATIO("SCENE_MAIN frame, software, 1920x1080 / empty scene", "BM_SceneFrame_Main_1080",
              "BM_SceneFrame_Empty_1080", 0, true)
