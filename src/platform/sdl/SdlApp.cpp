#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlServices.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/ResourceStore.h"
#include "platform/Runtime.h"
#include "platform/Services.h"

namespace Platform::Sdl {

namespace {

bool IsDummyDriver(const char* driver) {
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

void Draw(SDL_Renderer* renderer, const Runtime& runtime, int w, int h, std::vector<DrawQuad>& quads) {
    Camera* camera = Camera::Main();
    Color bg = camera ? camera->backgroundColor : Color::Black();
    SDL_SetRenderDrawColor(renderer, bg.R8(), bg.G8(), bg.B8(), 255);
    SDL_RenderClear(renderer);
    if (!camera) return;
    BuildDrawList(runtime, *camera, {static_cast<float>(w), static_cast<float>(h)}, quads);
    SDL_Vertex v[4];
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    for (const DrawQuad& q : quads) {
        SDL_Color c{q.color.R8(), q.color.G8(), q.color.B8(), q.color.A8()};
        for (int i = 0; i < 4; ++i) v[i] = {{q.corners[i].x, q.corners[i].y}, c, {0, 0}};
        SDL_RenderGeometry(renderer, nullptr, v, 4, indices, 6);
    }
}

bool SaveScreenshot(SDL_Renderer* renderer, int w, int h, const std::string& path) {
    // Read back the render target as 32-bit ARGB and encode it as PNG.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0 &&
              IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) Debug::LogError(std::string("Screenshot to '") + path + "' failed: " + SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace

bool DisplayAvailable() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    bool real = !IsDummyDriver(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

int RunApp(const AppOptions& options) {
    if (options.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0 ||
        (!options.headless && IsDummyDriver(SDL_GetCurrentVideoDriver()))) {
        std::fprintf(stderr, "brindle: no display found (%s); run with --headless to play without one\n",
                     SDL_GetError()[0] ? SDL_GetError() : "no video driver");
        SDL_Quit();
        return 2;
    }
    IMG_Init(IMG_INIT_PNG);

    Uint32 windowFlags = options.headless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    SDL_Window* window = SDL_CreateWindow("Brindle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                          options.height, windowFlags);
    if (!window) {
        std::fprintf(stderr, "brindle: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) {
        std::fprintf(stderr, "brindle: cannot create a renderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 2;
    }
    // Every frame renders into a target texture first, so the screenshot reads back exactly
    // what was drawn, window or not.
    SDL_Texture* target = nullptr;
    int targetW = 0, targetH = 0;

    ServiceHost serviceHost(options);

    int exitCode = 0;
    {
        Runtime runtime(options.assets);
        runtime.SetFixedDelta(options.fixedDt);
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
        if (exitCode == 0 && !runtime.LoadSceneNow(scene)) exitCode = 1;

        std::vector<DrawQuad> quads;
        auto last = std::chrono::steady_clock::now();
        int frames = 0;
        while (exitCode == 0) {
            runtime.Input().BeginFrame();
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {
                if (ev.type == SDL_QUIT) runtime.Quit();
            }
            auto now = std::chrono::steady_clock::now();
            double real = std::chrono::duration<double>(now - last).count();
            last = now;
            runtime.Step(real);

            int w, h;
            SDL_GetRendererOutputSize(renderer, &w, &h);
            if (!target || w != targetW || h != targetH) {
                if (target) SDL_DestroyTexture(target);
                target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
                targetW = w;
                targetH = h;
            }
            SDL_SetRenderTarget(renderer, target);
            Draw(renderer, runtime, w, h, quads);
            ++frames;
            bool last_frame = runtime.QuitRequested() || (options.frames >= 0 && frames >= options.frames) ||
                              (options.seconds >= 0 && runtime.Clock().realTime + 1e-9 >= options.seconds);
            if (last_frame && !options.screenshot.empty() && !SaveScreenshot(renderer, w, h, options.screenshot))
                exitCode = 1;
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_RenderCopy(renderer, target, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            if (last_frame) break;
        }
        runtime.Quit();
        runtime.UnloadAll();
    }

    if (target) SDL_DestroyTexture(target);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    IMG_Quit();
    SDL_Quit();
    return exitCode;
}

}  // namespace Platform::Sdl
