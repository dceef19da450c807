#pragma once
// The browser backend's main loop. The browser owns the loop: StartWebApp sets the game up and
// hands one frame function to the page's animation-frame callback, then returns; the game lives
// as long as the page. It reuses the SDL backend (SDL runs in the page on its browser drivers)
// for the renderer, input, text, audio and services, and the host session (HostSession.h) for the
// start and the frame; only the loop, the canvas size, the preference storage and the page's hooks
// are its own. See src/platform/PORTING.md.
#include <functional>
#include <string>

namespace Platform::Web {

struct WebOptions {
    std::string assets = "/assets";  // the preloaded asset bundle in the page's file system
    std::string prefs = "/prefs";    // the folder kept in the browser's storage (IndexedDB)
    std::string scene;               // empty: the first scene of the game
    // The code of the language the game will speak, asked once the services are in place (the
    // stored choice needs the preferences). Its package comes from the page: a package with a
    // font is awaited before the game starts; one with voices only arrives while the first
    // scene is already shown (the start screen waits for it). Empty or null: none is asked for.
    std::function<std::string()> language;
};

// Returns an exit code only when the game cannot start (no canvas, no renderer, no scene);
// otherwise 0 once the frame loop is installed, or once the start waits for the language's
// package (then a start that fails later is told to the page only).
int StartWebApp(const WebOptions& options);

}  // namespace Platform::Web
