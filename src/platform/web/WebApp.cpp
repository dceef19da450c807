#include "platform/web/WebApp.h"

#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/host/HostSession.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider2D.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlHostPort.h"
#include "platform/sdl/SdlServices.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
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

// The page's side of the session: the canvas's drawable, SDL's events in the page, the drawing
// through a target texture the size of the canvas.
class WebPort : public Sdl::SdlHostPort {
  public:
    WebPort(SDL_Window* window, SDL_Renderer* renderer) : SdlHostPort(window, renderer) {}

    void PollInput(Runtime& runtime) override {
        output_ = Drawable();
        css_ = WindowSize();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) input_->Handle(ev, runtime.Input(), css_, output_);
        input_->FinishFrame(runtime.Input());
    }
    // The frame clock starts now.
    void StartClock() { last_ = emscripten_get_now(); }
    double RealDelta() override {
        const double now = emscripten_get_now();
        const double real = (now - last_) / 1000.0;  // the runtime clamps a long pause (a hidden tab)
        last_ = now;
        return real;
    }
    void Draw() override {
        if (!target_ || w_ != targetW_ || h_ != targetH_) {
            if (target_) SDL_DestroyTexture(target_);
            target_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w_, h_);
            targetW_ = w_;
            targetH_ = h_;
        }
        SDL_SetRenderTarget(renderer_, target_);
        drawing_->DrawFrame(w_, h_);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    }

    // The drawing, told which fonts the page fetches after the start (Module.brindleLaterFiles),
    // so that texts drawn before they come leave them out without a warning.
    std::unique_ptr<GraphicsDevice> OpenGraphics(const Runtime& runtime) override {
        auto drawing = SdlHostPort::OpenGraphics(runtime);
        std::vector<std::string> later;
        const int count = EM_ASM_INT({ return (Module.brindleLaterFiles || []).length; });
        for (int i = 0; i < count; ++i) {
            char path[512] = {};
            EM_ASM({ stringToUTF8(String(Module.brindleLaterFiles[$0]), $1, $2); }, i, path, sizeof path);
            later.emplace_back(path);
        }
        if (drawing_) drawing_->Texts().ExpectFonts(std::move(later));
        return drawing;
    }
    // Fonts that arrived with a language's package are found by the next texts.
    void ForgetFonts() {
        if (drawing_) drawing_->Texts().ForgetFonts();
    }

    Vector2 Css() const { return css_; }        // the canvas in CSS pixels, at the last frame
    Vector2 Output() const { return output_; }  // its drawable pixels, at the last frame

  private:
    SDL_Texture* target_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    double last_ = 0;  // ms, the page clock
    Vector2 css_{1, 1};
    Vector2 output_{1, 1};
};

// The device's services as the SDL backend has them, except that a language's data comes from the
// page: PrepareLanguage asks the page for the language's package (Module.brindleLoadLanguage) and
// answers when the page calls brindle_language_ready.
class WebSystemServices : public SystemServices {
  public:
    explicit WebSystemServices(SystemServices& sdl) : sdl_(sdl) {}
    std::string DeviceLanguage() const override { return sdl_.DeviceLanguage(); }
    bool OpenURL(const std::string& url) override { return sdl_.OpenURL(url); }
    bool FileExists(const std::string& path) const override { return sdl_.FileExists(path); }
    std::optional<std::string> ReadText(const std::string& path) const override {
        return sdl_.ReadText(path);
    }
    bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) override {
        return sdl_.WriteBytes(path, bytes);
    }
    std::string InvalidFileNameChars() const override { return sdl_.InvalidFileNameChars(); }
    std::string InvalidPathChars() const override { return sdl_.InvalidPathChars(); }
    bool HasWindows() const override { return sdl_.HasWindows(); }
    void PrepareLanguage(const std::string& code, std::function<void(bool ok)> done) override;

    // The page's answer to request `id`; an unknown id (answered already) is ignored.
    void Answer(int id, bool ok);
    // Whether the page's package of this language holds a font.
    static bool HasFont(const std::string& code);

    // Set by the app: called after a package with a font is in, before its waiter hears of it.
    std::function<void()> onFontArrived;

  private:
    struct Request {
        std::string code;
        std::function<void(bool)> done;
    };
    SystemServices& sdl_;
    std::map<int, Request> requests_;
    int next_ = 1;
};

void WebSystemServices::PrepareLanguage(const std::string& code, std::function<void(bool ok)> done) {
    const int id = next_++;
    requests_[id] = Request{code, std::move(done)};
    EM_ASM(
        {
            if (Module.brindleLoadLanguage)
                Module.brindleLoadLanguage(UTF8ToString($0), $1);
            else
                Module._brindle_language_ready($1, 1);  // a page without packages has everything
        },
        code.c_str(), id);
}

void WebSystemServices::Answer(int id, bool ok) {
    auto it = requests_.find(id);
    if (it == requests_.end()) return;
    Request request = std::move(it->second);
    requests_.erase(it);
    if (ok && HasFont(request.code) && onFontArrived) onFontArrived();
    if (request.done) request.done(ok);
}

bool WebSystemServices::HasFont(const std::string& code) {
    return EM_ASM_INT(
               {
                   return Module.brindleLanguageHasFont && Module.brindleLanguageHasFont(UTF8ToString($0))
                              ? 1
                              : 0;
               },
               code.c_str()) != 0;
}

// Everything the page keeps between frames, in the order it is built.
struct App {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::optional<Sdl::ServiceHost> host;
    std::optional<SyncedPreferenceStore> prefs;
    std::optional<WebSystemServices> system;
    ErrorCounter log;
    std::optional<HostSession> session;
    std::optional<WebPort> port;
    double firstFrameMs = -1;  // page clock at the end of the first drawn frame
    bool backAsked = false;    // the page's back (brindle_back) waits for the next frame's answer
    bool looping = false;      // the frame loop is installed
    // The page's answers to language requests while the loop runs: given at the next frame's
    // start, so that a switch they cause happens inside the frame order like any other.
    std::vector<std::pair<int, bool>> languageAnswers;
    bool fontsArrived = false;  // brindle_fonts_arrived while the loop runs: forgotten at the next frame

    // The running game, or null before it exists.
    Runtime* Game() { return session ? session->GetRuntime() : nullptr; }
};

App* g_app = nullptr;

void Frame(void* data) {
    App& app = *static_cast<App*>(data);
    if (app.fontsArrived) {
        app.fontsArrived = false;
        app.port->ForgetFonts();
    }
    for (auto answers = std::move(app.languageAnswers); auto [id, ok] : answers) app.system->Answer(id, ok);
    app.languageAnswers.clear();
    app.session->Frame(*app.port);  // a page has no quit: a scene that asks for one keeps running
    SDL_RenderPresent(app.renderer);
    if (app.session->Frames() == 1) app.firstFrameMs = emscripten_get_now();
    // The page's back was this frame's back key: the page learns whether the game had a use for it.
    if (app.backAsked) {
        app.backAsked = false;
        Runtime* game = app.Game();
        const int unused = game && game->Input().backKeyUnused ? 1 : 0;
        EM_ASM(
            {
                if (Module.brindleBackAnswered) Module.brindleBackAnswered(!!$0);
            },
            unused);
    }
}

// Tells the page that the game cannot start, and why (the page shows it).
int StartFailed(int code, const std::string& reason) {
    EM_ASM(
        {
            if (Module.brindleStartFailed) Module.brindleStartFailed(UTF8ToString($0));
        },
        reason.c_str());
    return code;
}

// `s` as a JSON string, quotes included.
std::string JsonString(std::string_view s) {
    return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// SDL and the canvas with its renderer; an exit code when there is none.
int OpenCanvas(App& app) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "brindle: SDL did not start: %s\n", SDL_GetError());
        return 2;
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // a mouse is not a finger; fingers come as touch events
    // The page's keys stay the page's (reload, tab switching); the canvas takes only what it uses.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    // The page's style sizes the canvas to the window; SDL follows it and the device pixel ratio.
    app.window =
        SDL_CreateWindow("Brindle", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         cssW > 0 ? static_cast<int>(cssW) : 960, cssH > 0 ? static_cast<int>(cssH) : 540,
                         SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!app.window) {
        std::fprintf(stderr, "brindle: no canvas: %s\n", SDL_GetError());
        return 2;
    }
    app.renderer = SDL_CreateRenderer(app.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!app.renderer) {
        Debug::LogWarning(std::string("No WebGL renderer (") + SDL_GetError() + "); drawing in software");
        app.renderer = SDL_CreateRenderer(app.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!app.renderer) {
        std::fprintf(stderr, "brindle: cannot create a renderer: %s\n", SDL_GetError());
        return 2;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(app.renderer, &info);
    Debug::Log(std::string("Renderer: ") + (info.name ? info.name : "?"));
    return 0;
}

// Starts the game's session and the frame loop; an exit code (told to the page) when it cannot.
int StartSession(App& app) {
    if (app.session->Start(*app.port) != 0) return StartFailed(1, app.log.lastError);

    // A hidden page may be discarded without notice: what must not be lost is saved when the
    // page is hidden (the browser's visibility change, which SDL reports as entering the background).
    SDL_AddEventWatch(
        [](void* data, SDL_Event* ev) -> int {
            if (ev->type == SDL_APP_WILLENTERBACKGROUND || ev->type == SDL_APP_DIDENTERBACKGROUND ||
                (ev->type == SDL_WINDOWEVENT && ev->window.event == SDL_WINDOWEVENT_HIDDEN))
                static_cast<App*>(data)->session->EnterBackground();
            return 0;
        },
        &app);

    app.port->StartClock();
    app.looping = true;
    emscripten_set_main_loop_arg(Frame, &app, 0, false);  // 0: the browser's animation frame
    return 0;
}

}  // namespace

int StartWebApp(const WebOptions& options) {
    auto* app = new App();  // lives as long as the page
    g_app = app;
    if (int code = OpenCanvas(*app); code != 0) return StartFailed(code, SDL_GetError());

    Sdl::AppOptions sdlOptions;
    sdlOptions.assets = options.assets;
    sdlOptions.prefs = options.prefs;
    app->host.emplace(sdlOptions);
    Services services = Services::Get();
    app->prefs.emplace(services.prefs);
    services.prefs = &*app->prefs;
    app->system.emplace(*services.system);
    services.system = &*app->system;
    app->system->onFontArrived = [app] { app->port->ForgetFonts(); };
    HostOptions hostOptions;
    hostOptions.assets = options.assets;
    hostOptions.scene = options.scene;
    app->session.emplace(hostOptions, services);
    app->port.emplace(app->window, app->renderer);  // the session has installed the services
    // The sounds the page fetches after the start (Module.brindleLaterSounds, paths in the page's
    // file system): a source that asks for one before it has come waits for it (AudioSource).
    {
        const std::string root = options.assets + "/";
        std::vector<std::string> later;
        const int count = EM_ASM_INT({ return (Module.brindleLaterSounds || []).length; });
        for (int i = 0; i < count; ++i) {
            char path[512] = {};
            EM_ASM({ stringToUTF8(String(Module.brindleLaterSounds[$0]), $1, $2); }, i, path, sizeof path);
            if (std::string_view(path).substr(0, root.size()) == root) later.emplace_back(path + root.size());
        }
        ResourceStore::ExpectClipFiles(std::move(later));
    }

    const std::string language = options.language ? options.language() : std::string();
    if (!language.empty() && WebSystemServices::HasFont(language)) {
        // The first texts need the font: the game starts when the package is in.
        app->system->PrepareLanguage(language, [app](bool ok) {
            if (!ok) Debug::LogWarning("The language's package did not come; the game starts without it");
            StartSession(*app);
        });
        return 0;
    }
    if (!language.empty()) app->system->PrepareLanguage(language, nullptr);
    return StartSession(*app);
}

}  // namespace Platform::Web

// The page's queries (tests/web drives the page through them and through real input events).
extern "C" {

// The browser's back, as the back key (like a press of Escape, or Android's Back) in the next
// frame. After that frame the page's Module.brindleBackAnswered(unused) is called: unused is true
// when the game had nothing to close or answer and would let the page go (its main menu).
EMSCRIPTEN_KEEPALIVE void brindle_back() {
    using Platform::Web::g_app;
    if (!g_app || !g_app->Game()) return;
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    ev.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&ev);
    ev.type = ev.key.type = SDL_KEYUP;
    ev.key.state = SDL_RELEASED;
    SDL_PushEvent(&ev);
    g_app->backAsked = true;
}

// The page's answer to a language request (Module.brindleLoadLanguage): ok != 0 when the package's
// files are in the page's file system. While the frame loop runs the answer waits for the next
// frame's start; before it (a start that waits for its language) it is given at once.
EMSCRIPTEN_KEEPALIVE void brindle_language_ready(int request, int ok) {
    using Platform::Web::g_app;
    if (!g_app || !g_app->system) return;
    if (g_app->looping)
        g_app->languageAnswers.emplace_back(request, ok != 0);
    else
        g_app->system->Answer(request, ok != 0);
}

// The page has written font files that the game's texts may use (its later package): the next
// texts open the fonts again.
EMSCRIPTEN_KEEPALIVE void brindle_fonts_arrived() {
    using Platform::Web::g_app;
    // Its sounds too: the sources waiting for one load it at their next frame.
    Platform::ResourceStore::ClipsArrived();
    if (!g_app || !g_app->port) return;
    if (g_app->looping)
        g_app->fontsArrived = true;
    else
        g_app->port->ForgetFonts();
}

// Stops the frame loop (paused != 0) or starts it again; the game's clock skips the pause.
EMSCRIPTEN_KEEPALIVE void brindle_pause(int paused) {
    using Platform::Web::g_app;
    if (!g_app || !g_app->Game()) return;
    if (paused) {
        emscripten_pause_main_loop();
    } else {
        g_app->port->StartClock();
        emscripten_resume_main_loop();
    }
}

// {"frames":N,"scene":"...","errors":N,"lastError":"...","firstFrameMs":T,"renderer":"..."}
EMSCRIPTEN_KEEPALIVE const char* brindle_state() {
    static std::string out;
    using Platform::Web::g_app;
    using Platform::Web::JsonString;
    Platform::Runtime* runtime = g_app ? g_app->Game() : nullptr;
    if (!runtime) return "{}";
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(g_app->renderer, &info);
    out = "{\"frames\":" + std::to_string(g_app->session->Frames()) +
          ",\"scene\":" + JsonString(runtime->ActiveSceneName()) +
          ",\"errors\":" + std::to_string(g_app->log.errors) +
          ",\"lastError\":" + JsonString(g_app->log.lastError) +
          ",\"firstFrameMs\":" + std::to_string(g_app->firstFrameMs) +
          ",\"renderer\":" + JsonString(info.name ? info.name : "") + "}";
    return out.c_str();
}

// Where to touch the object at this scene path, in the page's CSS pixels from the top left:
// "[x,y]", or "" when there is no such active object with a UI rectangle or a 2D collider.
EMSCRIPTEN_KEEPALIVE const char* brindle_locate(const char* path) {
    static std::string out;
    using namespace Platform;
    using Platform::Web::g_app;
    out.clear();
    Runtime* runtime = g_app ? g_app->Game() : nullptr;
    if (!runtime || !path) return "";
    SceneObject* o = runtime->FindObject(path);
    if (!o || !o->ActiveInHierarchy()) return "";
    std::optional<Vector2> p;
    if (auto* rect = o->GetComponent<RectTransform>()) {
        p = rect->ScreenRect().Center();
    } else if (auto* box = o->GetComponent<BoxCollider2D>()) {
        if (Camera* camera = Camera::Main())
            p = camera->WorldToScreen(o->TransformPoint(Vector3(box->offset)));
    }
    if (!p) return "";
    // Drawable pixels with y up, to CSS pixels with y down.
    const Vector2 css = g_app->port->Css(), output = g_app->port->Output();
    float sx = css.x / output.x, sy = css.y / output.y;
    out = "[" + std::to_string(p->x * sx) + "," + std::to_string((output.y - p->y) * sy) + "]";
    return out.c_str();
}

// The text shown by the object at this scene path (its own Text or its first child's), or "".
EMSCRIPTEN_KEEPALIVE const char* brindle_text(const char* path) {
    using namespace Platform;
    using Platform::Web::g_app;
    Runtime* runtime = g_app ? g_app->Game() : nullptr;
    if (!runtime || !path) return "";
    SceneObject* o = runtime->FindObject(path);
    if (!o) return "";
    const Text* t = o->GetComponent<Text>();
    if (!t) t = o->GetComponentInChildren<Text>(true);
    return t ? t->text.c_str() : "";
}

}  // extern "C"
