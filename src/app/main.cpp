// brindle: the game. Command line, backend, frame loop.
#include <CLI/CLI.hpp>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "locale/LocaleManager.h"
#include "platform/JavaBridge.h"
#include "platform/Services.h"
#include "platform/sdl/SdlApp.h"
#include "tv/AndroidTvHelper.h"
#include "tv/AndroidTvStandIn.h"

#ifdef __ANDROID__
#include "platform/sdl/SdlAndroidJava.h"
#endif

namespace {
std::string DefaultAssets(const char* argv0) {
    // Next to the binary (a build tree), else where the package installs them relative to it
    // (/usr/games/brindle: /usr/share/games/brindle), else the working directory's assets folder.
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path dir = exe.parent_path();
        for (const auto& candidate : {dir / "assets", dir.parent_path() / "share" / "games" / "brindle"})
            if (std::filesystem::is_regular_file(candidate / "scenes" / "index.json", ec)) return candidate.string();
    }
    (void)argv0;
    return "assets";
}

// The asset root must hold the scene list; anything else is a wrong --assets (or a binary moved
// away from its assets). Returns an empty string when it looks right, else the message.
std::string CheckAssets(const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path index = fs::path(root) / "scenes" / "index.json";
    if (fs::is_regular_file(index, ec)) return {};
    const std::string shown = fs::absolute(root, ec).string();
    if (!fs::is_directory(root, ec))
        return "no asset folder at '" + shown + "'; point --assets DIR at the game's assets folder";
    return "'" + shown + "' is not the game's asset folder (it has no scenes/index.json); point --assets DIR at it";
}

// --lang must name a column of the locale table: the codes, or an empty list when the table is
// missing (the game then shows keys, and any code is as good as another).
std::string CheckLanguage(const std::string& root, const std::string& code) {
    std::ifstream in(std::filesystem::path(root) / "locales" / "locales.tsv", std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> codes = LocaleManager::LanguageCodesOf(text);
    if (codes.empty()) return {};
    std::string lower;
    for (char c : code) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    std::string list;
    for (const std::string& c : codes) {
        if (c == lower) return {};
        list += (list.empty() ? "" : ", ") + c;
    }
    return "unknown language '" + code + "' for --lang; the valid codes are: " + list;
}
}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    CLI::App app{"Brindle: a learning game for young children"};
    Platform::Sdl::AppOptions options;
    options.assets = DefaultAssets(argv[0]);
    double fixedDt = 0;
    bool probeDisplay = false;
    int maxFps = -1;
    bool television = false;
    app.add_flag("--headless", options.headless, "Run without a display, on SDL's dummy video and audio drivers");
    app.add_option("--scene", options.scene, "Scene to start in (default: the first scene of the game)");
    app.add_option("--frames", options.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--seconds", options.seconds, "Stop after S seconds of frame time")->check(CLI::NonNegativeNumber);
    app.add_option("--screenshot", options.screenshot, "Write the last frame to this PNG file");
    app.add_option("--assets", options.assets, "Asset root folder (default: next to the binary)");
    app.add_option("--prefs", options.prefs, "Folder of the preference file (default: the user's preference folder)");
    app.add_option("--fixed-dt", fixedDt, "Advance both clocks by exactly S seconds per frame")
        ->check(CLI::PositiveNumber);
    app.add_option("--width", options.width, "Window width in pixels")->check(CLI::Range(64, 16384));
    app.add_option("--height", options.height, "Window height in pixels")->check(CLI::Range(64, 16384));
    app.add_option("--script", options.script, "Drive the run with a JSON-lines automation script")
        ->check(CLI::ExistingFile);
    app.add_option("--lang", options.lang, "Language code for this run, not stored (en, es, de, pt-br, ...)");
    app.add_option("--max-fps", maxFps,
                   "At most N frames a second; 0: unpaced (default: the display's rate, 60 when unknown)")
        ->check(CLI::Range(0, 1000));
    std::string spriteCache;
    auto* cacheOption = app.add_option("--sprite-cache", spriteCache,
                                       "Folder for rasterized pictures kept between runs; \"\" for none "
                                       "(default: ~/.cache/brindle/sprites)");
    app.add_flag("--stats", options.stats,
                 "At exit, print frame-time p50/p99/max, CPU time per frame and the start-up phases");
    app.add_flag("--fullscreen", options.fullscreen,
                 "Start in desktop full screen (F11 or Alt+Enter toggles it; the choice is remembered)");
    app.add_flag("--tv", television,
                 "Run as on a television: the television check answers yes and the remote's cursor appears");
    // For scripts that choose between a window and --headless; not an option for players.
    app.add_flag("--probe-display", probeDisplay, "Exit 0 when a display can be opened, 1 otherwise")->group("");
    CLI11_PARSE(app, argc, argv);

    if (probeDisplay) return Platform::Sdl::DisplayAvailable() ? 0 : 1;
    if (std::string problem = CheckAssets(options.assets); !problem.empty()) {
        std::fprintf(stderr, "brindle: %s\n", problem.c_str());
        return 2;
    }
    if (!options.lang.empty()) {
        if (std::string problem = CheckLanguage(options.assets, options.lang); !problem.empty()) {
            std::fprintf(stderr, "brindle: %s\n", problem.c_str());
            return 2;
        }
    }
    if (fixedDt > 0) options.fixedDt = fixedDt;
    if (maxFps >= 0) options.maxFps = maxFps;
    options.started = started;
    if (cacheOption->count() > 0) options.spriteCache = spriteCache;

    // The Java side of the television check. Android has the real one. The desktop has no Java:
    // without --tv the check finds none and the game runs as on a phone; with it a stand-in for
    // the Java side answers "television".
    Platform::NoJavaBridge noJava;
    Platform::ScriptedJavaBridge televisionStandIn;
    if (television) AndroidTvStandIn::Define(televisionStandIn, AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    Platform::Services services = Platform::Services::Get();
    services.java = television ? static_cast<Platform::JavaBridge*>(&televisionStandIn) : &noJava;
#ifdef __ANDROID__
    std::unique_ptr<Platform::JavaBridge> android = Platform::Sdl::MakeAndroidJavaBridge(AndroidTvHelper::PlayerActivityClass);
    if (android) services.java = android.get();
#endif
    Platform::ScopedServices javaServices(services);
    return Platform::Sdl::RunApp(options);
}
