#pragma once
// The SDL backend's main loop: window (or SDL's dummy drivers when headless), input, the frame
// loop, rendering and the screenshot.
#include <optional>
#include <string>

namespace Platform::Sdl {

struct AppOptions {
    bool headless = false;
    std::string assets;      // asset root
    std::string prefs;       // preference folder (empty: the user's folder from SDL)
    std::string scene;       // empty: the first scene of the game
    int frames = -1;         // stop after this many frames (-1: no limit)
    double seconds = -1;     // stop after this many real seconds of the frame clock (-1: no limit)
    std::string screenshot;  // write the last frame here as PNG
    std::optional<double> fixedDt;
    int width = 1280;
    int height = 720;
    std::string script;      // JSON-lines automation script (see ScriptRunner.h); empty: none
    std::string lang;        // language code for this run only (not stored); empty: the usual choice
    bool fullscreen = false; // start in desktop full screen (else the stored choice decides)
};

// Whether a real display can be opened (SDL's video starts with a driver other than the dummy).
bool DisplayAvailable();

// Runs the game; returns the process exit code.
int RunApp(const AppOptions& options);

}  // namespace Platform::Sdl
