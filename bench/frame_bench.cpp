// One frame of the showcase scene grown to 500 sprites and 2,000 live particles, logic (the
// runtime's Step) and render (the SDL software renderer drawing and rasterizing the frame)
// measured apart, each as a ratio against an empty scene (a camera only) in the same run.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Ratios.h"
#include "platform/render/Graphics.h"
#include "platform/sdl/SdlRender.h"
#include "platform/ui/EventSystem.h"
#include "support/SceneFixture.h"

namespace {

// Measures logic and rendering separately for a loaded scene and an empty one. ShowcaseWithLoad
// builds the heavy scene as JSON text, Frame loads a text and warms it up, and Run times either
// Frame::Step or Frame::Render. The SDL window, renderer and target texture are shared through
// SdlContext, while each Frame has its own runtime and drawing objects. Render runs also report
// the counts of quads, texture changes and draw calls of their last frame.
constexpr int kWidth = 1280, kHeight = 720;
// The benchmark labels spell out 500 and 2,000 as text, so a change here or to kParticles needs
// the same change there.
constexpr int kSprites = 500;
// Used for both the system's capacity and its single burst, so the burst exactly fills it.
constexpr int kParticles = 2000;

// SDL on the dummy driver with the software renderer, started once for the whole run.
struct SdlContext {
    SdlContext() {
        // SDL reads the driver hint while starting video, so it must be set first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_Init(SDL_INIT_VIDEO);
        IMG_Init(IMG_INIT_PNG);
        window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
    }
    static SdlContext& Get() {
        // Built on the first call and then shared by each Frame that follows; it has no
        // destructor, so the SDL objects last until the process ends.
        static SdlContext context;
        return context;
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
};

std::string ShowcaseWithLoad() {
    std::ifstream in(std::string(BRINDLE_ASSETS) + "/scenes/SHOWCASE.json");
    std::stringstream ss;
    ss << in.rdbuf();
    // An unreadable file leaves the text empty, and parse throws on that as it does on malformed
    // JSON.
    nlohmann::json scene = nlohmann::json::parse(ss.str());
    // One texture per sorting layer, as scenes of a few textures are drawn.
    const char* sprites[] = {"art/showcase/star.svg", "art/showcase/chick.svg", ""};
    nlohmann::json crowd = {{"name", "Crowd"}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < kSprites; ++i) {
        // Lays the sprites out in 25 columns and 20 rows: i = 499 is column 24, row 19, at about
        // (8.3, 4.05), turned 499 * 37 % 360 = 103 degrees. i % 3 picks both the sprite and the
        // sorting order, which ties each sprite to one order. The extra braces around the
        // component make a list with one object in it.
        crowd["children"].push_back(
            {{"name", "S" + std::to_string(i)},
             {"position", {-8.5 + (i % 25) * 0.7, -4.5 + (i / 25) * 0.45}},
             {"rotation", (i * 37) % 360},
             {"components",
              {{{"type", "SpriteRenderer"}, {"sprite", sprites[i % 3]},
                {"color", i % 2 ? "#FFB0B0" : "#B0D0FF"}, {"size", {0.6, 0.6}}, {"sortingOrder", 1 + i % 3}}}}});
    }
    scene["objects"].push_back(crowd);
    // 2,000 particles born at once that live through the run, spinning in place.
    scene["objects"].push_back(
        {{"name", "Swarm"},
         {"components",
          {{{"type", "ParticleSystem"}, {"maxParticles", kParticles}, {"rateOverTime", 0}, {"loop", false},
            {"duration", 1}, {"bursts", {{{"time", 0}, {"count", kParticles}}}}, {"startLifetime", {1e6, 1e6}},
            {"startSpeed", {0, 0}}, {"shapeRadius", 7}, {"startSize", {0.1, 0.25}}, {"angularVelocity", {-90, 90}},
            {"gravity", {0, 0}}, {"sortingOrder", 6}}}}});
    // Goes back to text because Frame loads its scene from a string, as it does with kEmpty.
    return scene.dump();
}

// The baseline still passes through the full Step and DrawFrame, so a ratio shows the cost of the
// content over that of an almost bare frame.
const char* const kEmpty = R"({"objects": [{"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";

// A loaded scene with the SDL device and an event system, warmed up (textures and texts made).
struct Frame {
    explicit Frame(const std::string& scene) {
        SdlContext& sdl = SdlContext::Get();
        Platform::Display::SetScreenSize({float(kWidth), float(kHeight)});
        // The renderer must exist before the device that is handed its pointer, and both are in
        // place before the scene loads.
        drawing = std::make_unique<Platform::Sdl::SdlRenderer>(sdl.renderer, f.runtime);
        device = std::make_unique<Platform::ScopedGraphicsDevice>(drawing.get());
        events = std::make_unique<Platform::EventSystem>(f.runtime);
        loaded = f.runtime.LoadSceneFromText("Bench", scene, "Bench.json");
        // Each round both steps and draws, whichever of the two is measured later, so logic and
        // render runs start from the same state. It runs even after a failed load, which Run
        // checks afterwards.
        for (int i = 0; i < 10; ++i) {
            Step();
            Render();
        }
    }
    // Unloads the scenes while the renderer, device and event system still exist, since members
    // are destroyed only after this body.
    ~Frame() { f.runtime.UnloadAll(); }
    void Step() {
        // Opens the input frame before the step, once per step.
        f.runtime.Input().BeginFrame();
        f.runtime.Step(0);
    }
    void Render() {
        SdlContext& sdl = SdlContext::Get();
        // Set on each call so that the frame goes into the 1280x720 texture instead of the window.
        SDL_SetRenderTarget(sdl.renderer, sdl.target);
        drawing->DrawFrame(kWidth, kHeight);
        SDL_RenderFlush(sdl.renderer);  // the software renderer rasterizes here
    }
    // Declared first, so the runtime outlives the renderer and event system that were built on it.
    TestSupport::SceneFixture f{1.0 / 60.0};
    std::unique_ptr<Platform::Sdl::SdlRenderer> drawing;
    std::unique_ptr<Platform::ScopedGraphicsDevice> device;
    std::unique_ptr<Platform::EventSystem> events;
    bool loaded = false;
};

void Run(benchmark::State& state, const std::string& scene, bool render, const char* name) {
    // Loading and warm-up happen here, ahead of the timed loop.
    Frame frame(scene);
    if (!frame.loaded) {
        state.SkipWithError("scene did not load");
        return;
    }
    for (auto _ : state) {
        if (render)
            frame.Render();
        else
            frame.Step();
    }
    // These are the counts of the last frame drawn, not an average. Logic runs draw only during
    // warm-up, so they report none.
    Platform::RenderStats stats = frame.drawing->LastFrameStats();
    if (render) {
        Bench::ReportFigure(std::string(name) + ": quads per frame", stats.quads, "quads");
        Bench::ReportFigure(std::string(name) + ": texture changes per frame", stats.textureChanges, "changes");
        Bench::ReportFigure(std::string(name) + ": draw calls per frame", stats.drawCalls, "calls");
    }
}

void BM_FrameLogic_Empty(benchmark::State& state) { Run(state, kEmpty, false, "empty"); }
void BM_FrameLogic_Showcase(benchmark::State& state) { Run(state, ShowcaseWithLoad(), false, "showcase"); }
void BM_FrameRender_Empty(benchmark::State& state) { Run(state, kEmpty, true, "empty scene render"); }
void BM_FrameRender_Showcase(benchmark::State& state) {
    Run(state, ShowcaseWithLoad(), true, "showcase render (500 sprites, 2,000 particles)");
}

BENCHMARK(BM_FrameLogic_Empty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLogic_Showcase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameRender_Empty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameRender_Showcase)->Unit(benchmark::kMicrosecond);

}  // namespace

BRINDLE_RATIO("showcase frame logic (500 sprites, 2,000 particles) / empty scene", "BM_FrameLogic_Showcase",
              "BM_FrameLogic_Empty", 0, true)
BRINDLE_RATIO("showcase frame render (500 sprites, 2,000 particles) / empty scene", "BM_FrameRender_Showcase",
              "BM_FrameRender_Empty", 0, true)
