// brindle: the game. Command line, backend, frame loop.
#include "core/AppController.h"
#include <CLI/CLI.hpp>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "capture/PhotoRenderer.h"
#include "capture/PhotoRendererHost.h"
#include "capture/RecordVideoDriver.h"
#include "capture/RecordingWriter.h"
#include "locale/LocaleManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/base/Ascii.h"
#include "platform/render/Gizmos.h"
#include "platform/base/Image.h"
#include "platform/scene/Runtime.h"
#include "app/FastPng.h"
#include "platform/system/JavaBridge.h"
#include "platform/system/Services.h"
#include "platform/sdl/SdlApp.h"
#include "tv/AndroidTvHelper.h"
#include "tv/AndroidTvStandIn.h"

#ifdef __ANDROID__
#include "platform/sdl/SdlAndroidJava.h"
#endif

namespace {
// The keys, under the options of --help (and in the man page made from it).
constexpr const char* kKeys = R"(Keys:
  Escape                 back, as the back key of a phone; a controller's B does the same
  F11, Alt+Enter         full screen on and off (remembered)
  Ctrl+Q                 quit
  With --tv:
  arrows, WASD           move the cursor; so do a controller's D-pad and left stick
  Enter, Space           press what lies under the cursor; so does a controller's A
)";

// Tries two folders derived from the binary's real location and accepts one only if it holds
// scenes/index.json, the same file CheckAssets looks for. The last fallback is returned untested,
// so main still has to run CheckAssets on the result.
std::string DefaultAssets(const char* argv0) {
    // Next to the binary (a build tree), else where the package installs them relative to it
    // (/usr/games/brindle: /usr/share/games/brindle), else the working directory's assets folder.
    std::error_code ec;
    // The overload taking an error_code sets ec instead of throwing, so a system without /proc
    // simply falls through to the relative folder.
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path dir = exe.parent_path();
        // For /usr/games/brindle, dir is /usr/games, so the candidates are /usr/games/assets and
        // /usr/share/games/brindle. An error while looking at a candidate counts as not found.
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
    // With ec passed in, an unreadable or missing path gives false here rather than an exception,
    // and the cause is worked out below.
    if (fs::is_regular_file(index, ec)) return {};
    // A relative root such as the default "assets" is shown as a full path, so the message tells
    // which working directory it was resolved against.
    const std::string shown = fs::absolute(root, ec).string();
    if (!fs::is_directory(root, ec))
        return "no asset folder at '" + shown + "'; point --assets DIR at the game's assets folder";
    return "'" + shown + "' is not the game's asset folder (it has no scenes/index.json); point --assets DIR at it";
}

// --scene must name a scene file of the asset root; the message lists the scenes there.
std::string CheckScene(const std::string& root, const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::path(root) / "scenes";
    std::vector<std::string> scenes;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json" && it->path().stem() != "index")
            scenes.push_back(it->path().stem());
    if (std::find(scenes.begin(), scenes.end(), name) != scenes.end()) return {};
    std::sort(scenes.begin(), scenes.end());
    std::string list;
    for (const std::string& scene : scenes) list += (list.empty() ? "" : ", ") + scene;
    return "unknown scene '" + name + "' for --scene; the scenes are: " + list;
}

// --lang must name a column of the locale table: the codes, or an empty list when the table is
// missing (the game then shows keys, and any code is as good as another).
std::string CheckLanguage(const std::string& root, const std::string& code) {
    std::ifstream in(std::filesystem::path(root) / "locales" / "locales.tsv", std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> codes = LocaleManager::LanguageCodesOf(text);
    if (codes.empty()) return {};
    const std::string lower = Platform::AsciiLower(code);
    std::string list;
    for (const std::string& c : codes) {
        if (c == lower) return {};
        list += (list.empty() ? "" : ", ") + c;
    }
    return "unknown language '" + code + "' for --lang; the valid codes are: " + list;
}

// --record: the scene plays itself for `seconds`, stepped at exactly 1/fps per frame, and every
// frame with its sound goes to the writer.
struct Recording {
    RecordingWriter writer;
    // Filled by the start and frame callbacks and by the final flush. Any text here makes
    // FinishRecording report a failed recording.
    std::string error;
    // Set by the start callback, so it stays false when the run ends before that; frames are
    // refused until it is true.
    bool begun = false;
};

// Whether the recording can start (the exit code when not: 2 for a usage error, 1 for the rest).
int SetUpRecording(Platform::Sdl::AppOptions& options, Recording& rec, const std::string& folder, int fps) {
    if (!RecordVideoDriver::IsPlayScene(options.scene)) {
        std::fprintf(stderr, "brindle: --record needs --scene with a play scene (SCENE_ANIMALS, SCENE_COLORS, SCENE_NUMBERS)\n");
        return 2;
    }
    if (std::string error; !RecordingWriter::CheckFolder(folder, error)) {
        std::fprintf(stderr, "brindle: %s\n", error.c_str());
        return 1;
    }
    RecordingWriter::Settings settings;
    std::string error;
    const std::filesystem::path ffmpeg = RecordingWriter::FindEncoder(settings.ffmpeg, error);
    if (ffmpeg.empty()) {
        std::fprintf(stderr, "brindle: %s\n", error.c_str());
        return 1;
    }
    settings.ffmpeg = ffmpeg.string();
    double seconds = options.seconds > 0 ? options.seconds : 60.0;
    settings.folder = folder;
    settings.fps = fps;
    settings.totalFrames = static_cast<int>(std::lround(seconds * fps));
    settings.progress = isatty(STDERR_FILENO) != 0;
    settings.encode = App::EncodePngFast;
    options.seconds = -1;
    options.frames = settings.totalFrames;
    options.fixedDt = 1.0 / fps;
    options.audioPulledByApp = true;
    auto previousStart = options.onStart;
    options.onStart = [&rec, settings, previousStart](Platform::Runtime& runtime) {
        if (previousStart) previousStart(runtime);
        RecordVideoDriver::Install(runtime);
        Platform::AudioMixer* mixer = Platform::Services::Get().audio;
        rec.begun = mixer && rec.writer.Begin(settings, mixer->SampleRate(), mixer->Channels(), rec.error);
        if (!mixer) rec.error = "no audio mixer";
    };
    options.onFrame = [&rec](const Platform::Image& frame) {
        Platform::AudioMixer* mixer = Platform::Services::Get().audio;
        return rec.begun && mixer && rec.writer.AddFrame(frame, *mixer, rec.error);
    };
    return 0;
}

// After the run (which ended with `code`): a take that failed or stopped before its last frame
// keeps what was written whole and says so; a complete one is made into the video.
int FinishRecording(Recording& rec, int fps, int totalFrames, int code) {
    const std::string folder = rec.writer.AudioPath().parent_path().string();
    if (rec.begun) rec.writer.Complete(rec.error);
    double frameSeconds = rec.writer.Elapsed();
    int frames = rec.writer.FramesWritten();
    if (!rec.begun || !rec.error.empty()) {
        const std::string kept = rec.begun ? "; what was written whole is kept in " + folder : "";
        std::fprintf(stderr, "brindle: recording failed: %s%s\n",
                     rec.error.empty() ? "the run stopped" : rec.error.c_str(), kept.c_str());
        return 1;
    }
    if (code != 0 || frames < totalFrames) {
        std::fprintf(stderr,
                     "brindle: recording stopped after %d of %d frames; the frames and audio.wav are kept in "
                     "%s, no video was made\n",
                     frames, totalFrames, folder.c_str());
        return 1;
    }
    double video = static_cast<double>(frames) / fps;
    std::fprintf(stderr, "record: %d frames (%.1f s of video at %d fps) in %.1f s: %.2f s of video per second of wall clock\n",
                 frames, video, fps, frameSeconds, frameSeconds > 0 ? video / frameSeconds : 0.0);
    std::string error;
    bool encoded = rec.writer.Finish(error);
    std::fprintf(stderr, "record: frames %s to %s\n", rec.writer.FramePath(0).string().c_str(),
                 rec.writer.FramePath(std::max(0, frames - 1)).filename().string().c_str());
    std::fprintf(stderr, "record: audio  %s\n", rec.writer.AudioPath().string().c_str());
    if (!encoded) {
        std::fprintf(stderr, "brindle: no video: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "record: video  %s (encoded in %.1f s)\n", rec.writer.VideoPath().string().c_str(),
                 rec.writer.Elapsed() - frameSeconds);
    return 0;
}

// What the command line asks for: the app's options and the settings main applies around them.
struct CommandLine {
    Platform::Sdl::AppOptions options;
    double fixedDt = 0;
    bool probeDisplay = false;
    int maxFps = -1;
    bool television = false;
    std::string spriteCache;
    CLI::Option* spriteCacheOption = nullptr;
    std::string audioCache;
    CLI::Option* audioCacheOption = nullptr;
    std::string rendererCache;
    CLI::Option* rendererCacheOption = nullptr;
    std::string recordFolder;
    int recordFps = 30;
    std::string photoFolder;
    std::string frameHashes;
    bool gizmos = false;
    // What each option's value must be, by option ("--seconds": "a number above 0 ..."), for
    // the usage errors.
    std::vector<std::pair<std::string, std::string>> takes;
};

using Fits = std::function<bool(const std::string&)>;

// A finite number above `low`, at most `high`.
Fits NumberAbove(double low, double high) {
    return [low, high](const std::string& text) {
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(text.c_str(), &end);
        return !text.empty() && *end == '\0' && errno == 0 && std::isfinite(value) && value > low &&
               value <= high;
    };
}

// A whole number from `low` to `high`.
Fits WholeNumber(long low, long high) {
    return [low, high](const std::string& text) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text.c_str(), &end, 10);
        return !text.empty() && *end == '\0' && errno == 0 && value >= low && value <= high;
    };
}

// Records what `option` takes and, with `fits`, refuses a value that does not fit: either is a
// usage error that says "OPTION takes WHAT".
CLI::Option* Takes(CommandLine& line, CLI::Option* option, const std::string& what, Fits fits = nullptr) {
    line.takes.emplace_back(option->get_name(), what);
    if (fits)
        option->check(CLI::Validator(
            [fits](std::string& value) { return fits(value) ? std::string() : "does not fit"; }, ""));
    return option;
}

// The one line of a command line that does not parse: the option and what it takes.
std::string UsageError(const CLI::ParseError& error, const CommandLine& line) {
    const std::string what = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        // "The following argument was not expected: --frob" (and any after it).
        std::string first = what.substr(what.find(": ") + 2);
        first = first.substr(0, first.find(' '));
        return (first.rfind('-', 0) == 0 ? "unknown option '" : "unexpected argument '") + first +
               "'; brindle --help lists the options";
    }
    for (const auto& [name, takes] : line.takes)
        if (what.rfind(name + ":", 0) == 0 || what.find(" " + name + " ") != std::string::npos ||
            what.find(" " + name + ":") != std::string::npos)
            return name + " takes " + takes;
    return what;
}

// The options of a run of the game: display, scene, stopping, assets, caches, language.
void AddGameOptions(CLI::App& app, CommandLine& line) {
    Platform::Sdl::AppOptions& options = line.options;
    app.add_flag("--headless", options.headless, "Run without a display, on SDL's dummy video and audio drivers");
    Takes(
        line,
        app.add_option("--scene", options.scene, "Scene to start in (default: the first scene of the game)"),
        "the name of a scene");
    Takes(line, app.add_option("--frames", options.frames, "Stop after N frames"),
          "a whole number, 0 or more", WholeNumber(0, INT_MAX));
    Takes(line,
          app.add_option("--seconds", options.seconds, "Stop after S seconds of frame time (at most 3600)"),
          "a number above 0, at most 3600 (an hour)", NumberAbove(0, 3600));
    Takes(line, app.add_option("--screenshot", options.screenshot, "Write the last frame to this PNG file"),
          "a file name");
    Takes(line, app.add_option("--assets", options.assets, "Asset root folder (default: next to the binary)"),
          "a folder");
    Takes(line,
          app.add_option("--prefs", options.prefs,
                         "Folder of the preference file (default: the user's preference folder)"),
          "a folder");
    Takes(line,
          app.add_option("--fixed-dt", line.fixedDt, "Advance both clocks by exactly S seconds per frame"),
          "a number of seconds above 0", NumberAbove(0, HUGE_VAL));
    Takes(line, app.add_option("--width", options.width, "Window width in pixels"),
          "a whole number from 64 to 16384", WholeNumber(64, 16384));
    Takes(line, app.add_option("--height", options.height, "Window height in pixels"),
          "a whole number from 64 to 16384", WholeNumber(64, 16384));
    Takes(line,
          app.add_option("--script", options.script, "Drive the run with a JSON-lines automation script"),
          "an existing file", [](const std::string& path) {
              std::error_code ec;
              return std::filesystem::is_regular_file(path, ec);
          });
    Takes(line,
          app.add_option("--lang", options.lang,
                         "Language code for this run, not stored (en, es, de, pt-br, ...)"),
          "a language code");
    Takes(line,
          app.add_option(
              "--max-fps", line.maxFps,
              "At most N frames a second; 0: unpaced (default: the display's rate, 60 when unknown)"),
          "a whole number from 0 to 1000", WholeNumber(0, 1000));
    line.spriteCacheOption =
        Takes(line,
              app.add_option("--sprite-cache", line.spriteCache,
                             "Folder for rasterized pictures kept between runs; \"\" for none "
                             "(default: ~/.cache/brindle/sprites)"),
              "a folder, or \"\" for none");
    line.audioCacheOption = Takes(line,
                                  app.add_option("--audio-cache", line.audioCache,
                                                 "Folder for decoded sounds kept between runs; \"\" for none "
                                                 "(default: ~/.cache/brindle/audio)"),
                                  "a folder, or \"\" for none");
    line.rendererCacheOption =
        Takes(line,
              app.add_option("--renderer-cache", line.rendererCache,
                             "Folder where the renderer's probe (is OpenGL drawn on the CPU here?) is kept "
                             "between runs; \"\" for none (default: ~/.cache/brindle/renderer)"),
              "a folder, or \"\" for none");
    app.add_flag("--stats", options.stats,
                 "At exit, print frame-time p50/p99/max, CPU time per frame and the start-up phases");
    app.add_flag("--fullscreen", options.fullscreen,
                 "Start in desktop full screen (F11 or Alt+Enter toggles it; the choice is remembered)");
    app.add_flag("--tv", line.television,
                 "Run as on a television: the television check answers yes and the remote's cursor appears");
    app.add_flag("--store-review", Brindle::Game::AppController::storeReview,
                 "Ask now and then for a review, as a build sold through an app store does");
}

// The options of the tools around the game: the display probe, recording, the photo renderer.
void AddToolOptions(CLI::App& app, CommandLine& line) {
    // For scripts that choose between a window and --headless; not an option for players.
    app.add_flag("--probe-display", line.probeDisplay, "Exit 0 when a display can be opened, 1 otherwise")
        ->group("");
    Takes(line,
          app.add_option(
              "--record", line.recordFolder,
              "Record the --scene playing itself for --seconds (default 60) into this new folder: PNG "
              "frames, audio.wav, video.mp4"),
          "a new or empty folder");
    Takes(line, app.add_option("--fps", line.recordFps, "Frames per second of a recording (30 or 60)"),
          "30 or 60", [](const std::string& fps) { return fps == "30" || fps == "60"; });
    Takes(line,
          app.add_option(
              "--photo", line.photoFolder,
              "Lay the photo renderer over the scene: a capture camera and a panel that saves its view "
              "as DIR/<typed name>.png"),
          "a folder");
    app.add_flag("--gizmos", line.gizmos, "Draw the debug outlines (the capture camera's bounds)");
    app.add_flag("--full-redraw", line.options.fullRedraw,
                 "Draw and present every frame whole, even when nothing changed (for comparisons)");
    Takes(line,
          app.add_option(
              "--frame-hashes", line.frameHashes,
              "Write a hash of each frame's pixels, as the window holds them, to this file, a line a frame"),
          "a file name");
}

// Whether the asset root, --scene and --lang fit; prints what is wrong when not.
bool CheckAssetsAndLanguage(const Platform::Sdl::AppOptions& options) {
    if (std::string problem = CheckAssets(options.assets); !problem.empty()) {
        std::fprintf(stderr, "brindle: %s\n", problem.c_str());
        return false;
    }
    if (!options.scene.empty()) {
        if (std::string problem = CheckScene(options.assets, options.scene); !problem.empty()) {
            std::fprintf(stderr, "brindle: %s\n", problem.c_str());
            return false;
        }
    }
    if (!options.lang.empty()) {
        if (std::string problem = CheckLanguage(options.assets, options.lang); !problem.empty()) {
            std::fprintf(stderr, "brindle: %s\n", problem.c_str());
            return false;
        }
    }
    return true;
}

// Puts the start time, and the settings that replace the app's defaults only when given, into the options.
void ApplyOverrides(CommandLine& line, std::chrono::steady_clock::time_point started) {
    Platform::Sdl::AppOptions& options = line.options;
    if (line.fixedDt > 0) options.fixedDt = line.fixedDt;
    if (line.maxFps >= 0) options.maxFps = line.maxFps;
    options.started = started;
    if (line.spriteCacheOption->count() > 0) options.spriteCache = line.spriteCache;
    if (line.audioCacheOption->count() > 0) options.audioCache = line.audioCache;
    if (line.rendererCacheOption->count() > 0) options.rendererCache = line.rendererCache;
}

// A 64-bit hash of a frame's size and pixels (FNV-1a over whole pixels, then mixed).
uint64_t HashPixels(const Platform::Image& image) {
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
    add(static_cast<uint64_t>(image.Width()));
    add(static_cast<uint64_t>(image.Height()));
    for (uint32_t p : image.Pixels()) add(p);
    h ^= h >> 31;
    return h * 0x94D049BB133111EBull;
}

// Runs the game with the tools asked for (gizmos, the photo renderer, a recording); the exit code.
int RunWithTools(CommandLine& line) {
    Platform::Sdl::AppOptions& options = line.options;
    Platform::Gizmos::SetEnabled(line.gizmos);
    if (!line.photoFolder.empty()) {
        const std::string& folder = line.photoFolder;
        PhotoRenderer::ImageBasePath = folder.back() == '/' ? folder : folder + "/";
        options.onStart = [](Platform::Runtime& runtime) { PhotoRendererHost::Install(runtime); };
    }
    auto recording = std::make_unique<Recording>();
    const bool record = !line.recordFolder.empty();
    if (record) {
        if (int code = SetUpRecording(options, *recording, line.recordFolder, line.recordFps); code != 0)
            return code;
    }
    std::ofstream hashes;
    if (!line.frameHashes.empty()) {
        hashes.open(line.frameHashes, std::ios::trunc);
        if (!hashes) {
            std::fprintf(stderr, "brindle: cannot write the frame hashes to '%s'\n",
                         line.frameHashes.c_str());
            return 1;
        }
        options.onFrame = [&hashes, next = options.onFrame](const Platform::Image& frame) {
            hashes << std::hex << HashPixels(frame) << '\n';
            return static_cast<bool>(hashes) && (!next || next(frame));
        };
    }
    int code = Platform::Sdl::RunApp(options);
    if (record) code = std::max(code, FinishRecording(*recording, line.recordFps, options.frames, code));
    return code;
}

// Runs the game with the Java side of the television check in place; the exit code.
int RunGame(CommandLine& line) {
    // Android has the real one. The desktop has no Java: without --tv the check finds none and the
    // game runs as on a phone; with it a stand-in for the Java side answers "television".
    Platform::NoJavaBridge noJava;
    Platform::ScriptedJavaBridge televisionStandIn;
    if (line.television)
        AndroidTvStandIn::Define(televisionStandIn, AndroidTvStandIn::UI_MODE_TYPE_TELEVISION);
    Platform::Services services = Platform::Services::Get();
    services.java = line.television ? static_cast<Platform::JavaBridge*>(&televisionStandIn) : &noJava;
#ifdef __ANDROID__
    std::unique_ptr<Platform::JavaBridge> android = Platform::Sdl::MakeAndroidJavaBridge(AndroidTvHelper::PlayerActivityClass);
    if (android) services.java = android.get();
#endif
    Platform::ScopedServices javaServices(services);
    return RunWithTools(line);
}
}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    CLI::App app{"Brindle: a learning game for young children"};
    app.set_version_flag("--version", std::string("brindle ") + BRINDLE_VERSION,
                         "Print the version and exit");
    app.footer(kKeys);
    CommandLine line;
    line.options.assets = DefaultAssets(argv[0]);
    AddGameOptions(app, line);
    AddToolOptions(app, line);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
        std::fprintf(stderr, "brindle: %s\n", UsageError(error, line).c_str());
        return 2;
    }

    if (line.probeDisplay) return Platform::Sdl::DisplayAvailable() ? 0 : 1;
    if (!CheckAssetsAndLanguage(line.options)) return 2;
    ApplyOverrides(line, started);
    return RunGame(line);
}
