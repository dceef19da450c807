#include "platform/web/WebApp.h"

#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/Collider2D.h"
#include "platform/base/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Services.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRender.h"
#include "platform/sdl/SdlServices.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/web/WebPrefs.h"

namespace Platform::Web {

namespace {

// Counts the error lines, for the page's state query; every line still goes to the console.
class ErrorCounter : public LogSink {
public:
    ErrorCounter() { Debug::AddSink(this); }
    ~ErrorCounter() override { Debug::RemoveSink(this); }
    void Write(LogLevel level, std::string_view text) override {
        if (level == LogLevel::Error) {
            ++errors;
            lastError.assign(text);
        }
    }
    int errors = 0;
    std::string lastError;
};

// Everything the page keeps between frames, in the order it is built (and torn down).
struct App {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    int targetW = 0, targetH = 0;
    std::optional<Sdl::ServiceHost> host;
    std::optional<SyncedPreferenceStore> prefs;
    std::optional<ScopedServices> prefsInstalled;
    ErrorCounter log;
    std::optional<Runtime> runtime;
    std::optional<Sdl::SdlRenderer> drawing;
    std::optional<ScopedGraphicsDevice> graphics;
    std::optional<EventSystem> events;
    std::optional<Sdl::SdlInput> input;
    double last = 0;        // ms, the page clock
    long frames = 0;
    double firstFrameMs = -1;  // page clock at the end of the first drawn frame
    Vector2 window_{1, 1};     // CSS pixels
    Vector2 output{1, 1};      // drawable pixels
};

App* g_app = nullptr;

void Frame(void* data) {
    App& app = *static_cast<App*>(data);
    Runtime& runtime = *app.runtime;
    int w, h, windowW, windowH;
    SDL_GetRendererOutputSize(app.renderer, &w, &h);
    SDL_GetWindowSize(app.window, &windowW, &windowH);
    app.output = {static_cast<float>(w), static_cast<float>(h)};
    app.window_ = {static_cast<float>(windowW), static_cast<float>(windowH)};
    Display::SetScreenSize(app.output);

    runtime.Input().BeginFrame();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) app.input->Handle(ev, runtime.Input(), app.window_, app.output);
    app.input->FinishFrame(runtime.Input());

    double now = emscripten_get_now();
    runtime.Step((now - app.last) / 1000.0);  // the runtime clamps a long pause (a hidden tab)
    app.last = now;
    app.input->UpdateTextInput(runtime.Input());

    if (!app.target || w != app.targetW || h != app.targetH) {
        if (app.target) SDL_DestroyTexture(app.target);
        app.target = SDL_CreateTexture(app.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        app.targetW = w;
        app.targetH = h;
    }
    SDL_SetRenderTarget(app.renderer, app.target);
    app.drawing->DrawFrame(w, h);
    SDL_SetRenderTarget(app.renderer, nullptr);
    SDL_RenderCopy(app.renderer, app.target, nullptr, nullptr);
    SDL_RenderPresent(app.renderer);
    if (++app.frames == 1) app.firstFrameMs = emscripten_get_now();
    // A page has no quit: a scene that asks for one keeps running in the browser.
}

std::string JsonEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

int StartWebApp(const WebOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "brindle: SDL did not start: %s\n", SDL_GetError());
        return 2;
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // a mouse is not a finger; fingers come as touch events
    // The page's keys stay the page's (reload, tab switching); the canvas takes only what it uses.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");

    auto* app = new App();  // lives as long as the page
    g_app = app;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    // The page's style sizes the canvas to the window; SDL follows it and the device pixel ratio.
    app->window = SDL_CreateWindow("Brindle", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   cssW > 0 ? static_cast<int>(cssW) : 960, cssH > 0 ? static_cast<int>(cssH) : 540,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!app->window) {
        std::fprintf(stderr, "brindle: no canvas: %s\n", SDL_GetError());
        return 2;
    }
    app->renderer = SDL_CreateRenderer(app->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!app->renderer) {
        Debug::LogWarning(std::string("No WebGL renderer (") + SDL_GetError() + "); drawing in software");
        app->renderer = SDL_CreateRenderer(app->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!app->renderer) {
        std::fprintf(stderr, "brindle: cannot create a renderer: %s\n", SDL_GetError());
        return 2;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(app->renderer, &info);
    Debug::Log(std::string("Renderer: ") + (info.name ? info.name : "?"));

    Sdl::AppOptions sdlOptions;
    sdlOptions.assets = options.assets;
    sdlOptions.prefs = options.prefs;
    app->host.emplace(sdlOptions);
    Services services = Services::Get();
    app->prefs.emplace(services.prefs);
    services.prefs = &*app->prefs;
    app->prefsInstalled.emplace(services);

    app->runtime.emplace(options.assets);
    app->drawing.emplace(app->renderer, *app->runtime);
    app->graphics.emplace(&*app->drawing);
    app->events.emplace(*app->runtime);
    app->input.emplace();
    {
        int w, h;
        SDL_GetRendererOutputSize(app->renderer, &w, &h);
        Display::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    }
    std::string scene = options.scene;
    if (scene.empty()) {
        auto list = app->runtime->SceneList();
        if (list.empty()) {
            Debug::LogError("No scene list at " + (std::filesystem::path(options.assets) / "scenes/index.json").string());
            return 1;
        }
        scene = list.front();
    }
    if (!app->runtime->LoadSceneNow(scene)) return 1;

    // A hidden page may be discarded without notice: what must not be lost is saved when the
    // page is hidden (the browser's visibility change, which SDL reports as entering the background).
    SDL_AddEventWatch(
        [](void* data, SDL_Event* ev) -> int {
            if (ev->type == SDL_APP_WILLENTERBACKGROUND || ev->type == SDL_APP_DIDENTERBACKGROUND ||
                (ev->type == SDL_WINDOWEVENT && ev->window.event == SDL_WINDOWEVENT_HIDDEN))
                static_cast<App*>(data)->runtime->EnterBackground();
            return 0;
        },
        app);

    app->last = emscripten_get_now();
    emscripten_set_main_loop_arg(Frame, app, 0, false);  // 0: the browser's animation frame
    return 0;
}

}  // namespace Platform::Web

// The page's queries (tests/web drives the page through them and through real input events).
extern "C" {

// {"frames":N,"scene":"...","errors":N,"lastError":"...","firstFrameMs":T,"renderer":"..."}
EMSCRIPTEN_KEEPALIVE const char* brindle_state() {
    static std::string out;
    using Platform::Web::g_app;
    if (!g_app || !g_app->runtime) return "{}";
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(g_app->renderer, &info);
    out = "{\"frames\":" + std::to_string(g_app->frames) + ",\"scene\":\"" +
          Platform::Web::JsonEscape(g_app->runtime->ActiveSceneName()) + "\",\"errors\":" +
          std::to_string(g_app->log.errors) + ",\"lastError\":\"" + Platform::Web::JsonEscape(g_app->log.lastError) +
          "\",\"firstFrameMs\":" + std::to_string(g_app->firstFrameMs) + ",\"renderer\":\"" +
          Platform::Web::JsonEscape(info.name ? info.name : "") + "\"}";
    return out.c_str();
}

// Where to touch the object at this scene path, in the page's CSS pixels from the top left:
// "[x,y]", or "" when there is no such active object with a UI rectangle or a 2D collider.
EMSCRIPTEN_KEEPALIVE const char* brindle_locate(const char* path) {
    static std::string out;
    using namespace Platform;
    using Platform::Web::g_app;
    out.clear();
    if (!g_app || !g_app->runtime || !path) return "";
    SceneObject* o = g_app->runtime->FindObject(path);
    if (!o || !o->ActiveInHierarchy()) return "";
    std::optional<Vector2> p;
    if (auto* rect = o->GetComponent<RectTransform>()) {
        p = rect->ScreenRect().Center();
    } else if (auto* box = o->GetComponent<BoxCollider2D>()) {
        if (Camera* camera = Camera::Main()) p = camera->WorldToScreen(o->TransformPoint(Vector3(box->offset)));
    }
    if (!p) return "";
    // Drawable pixels with y up, to CSS pixels with y down.
    float sx = g_app->window_.x / g_app->output.x, sy = g_app->window_.y / g_app->output.y;
    out = "[" + std::to_string(p->x * sx) + "," + std::to_string((g_app->output.y - p->y) * sy) + "]";
    return out.c_str();
}

// The text shown by the object at this scene path (its own Text or its first child's), or "".
EMSCRIPTEN_KEEPALIVE const char* brindle_text(const char* path) {
    using namespace Platform;
    using Platform::Web::g_app;
    if (!g_app || !g_app->runtime || !path) return "";
    SceneObject* o = g_app->runtime->FindObject(path);
    if (!o) return "";
    const Text* t = o->GetComponent<Text>();
    if (!t) t = o->GetComponentInChildren<Text>(true);
    return t ? t->text.c_str() : "";
}

}  // extern "C"
