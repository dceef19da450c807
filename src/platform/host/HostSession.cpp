/*
 * Drives a run against a HostPort: Start builds the runtime and what depends on it, then each
 * Frame takes input, steps, draws and gives the script and onFrame their turn. Failures meet in
 * exitCode_, and LastFrame ends the loop once it is not 0. Frame uses runtime_ unchecked, so Start
 * has to come first. frameLock_ covers the step and the drawing, which is what EnterBackground
 * waits for.
 */
#include "platform/host/HostSession.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/render/RenderModel.h"

namespace Platform {

bool HostPort::SaveScreenshot(const std::string& path) {
    Debug::LogError("Screenshot to '" + path + "' failed");
    return false;
}

HostSession::HostSession(HostOptions options, const Services& services) : options_(std::move(options)) {
    // --lang: the language answers the stored choice for this run and is never written through.
    Services installed = services;
    if (!options_.lang.empty()) {
        // The overlay takes the caller's store before the pointer below is turned to the overlay
        // itself. It is a member declared ahead of services_, so it outlives the installed
        // services that point to it.
        languageOverlay_.emplace(installed.prefs,
                                 std::map<std::string, std::string>{{"LANGUAGE", options_.lang}});
        installed.prefs = &*languageOverlay_;
    }
    services_.emplace(installed);
}

HostSession::~HostSession() = default;

bool HostSession::LoadScript() {
    if (options_.script.empty()) return true;
    std::ifstream in(options_.script, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    script_.emplace();
    // A file that opens but is empty leaves the stream good and goes to the parser; only a failed
    // stream with no text counts as unreadable.
    if (!in && text.empty())
        error = options_.script + ": cannot read the script";
    else
        script_->Load(text, options_.script, error);
    if (!error.empty()) {
        std::fprintf(stderr, "brindle: %s\n", error.c_str());
        return false;
    }
    Debug::SetEcho(true);  // the script's log capture must not hide the log
    return true;
}

int HostSession::Start(HostPort& port) {
    runtime_.emplace(options_.assets);
    // Clock and seed are set before the port, onStart or the first scene can draw a random number.
    // The test asks whether fixedDt is present, so a step of 0 seeds as well.
    runtime_->SetFixedDelta(options_.fixedDt);
    // A run on the fixed clock plays the same every time: the same random numbers too.
    if (options_.fixedDt) Random::InitState(kFixedRunSeed);
    drawing_ = port.OpenGraphics(*runtime_);
    graphics_.emplace(drawing_.get());
    events_.emplace(*runtime_);
    port.OpenInput();
    Display::SetScreenSize(port.OutputSize());
    std::string scene = options_.scene;
    if (scene.empty()) {
        auto list = runtime_->SceneList();
        if (list.empty()) {
            Debug::LogError("No scene list at " +
                            (std::filesystem::path(options_.assets) / "scenes/index.json").string());
            exitCode_ = 1;
        } else {
            scene = list.front();
        }
    }
    if (options_.onStart) options_.onStart(*runtime_);
    // A missing scene list does not return early: onStart has still run, and only the load is
    // skipped.
    if (exitCode_ == 0 && !runtime_->LoadSceneNow(scene)) exitCode_ = 1;
    return exitCode_;
}

bool HostSession::Frame(HostPort& port) {
    Runtime& runtime = *runtime_;
    Display::SetScreenSize(port.OutputSize());
    runtime.Input().BeginFrame();
    port.PollInput(runtime);
    // The script acts after the port's events and before Step, so its input counts in this same
    // frame.
    if (script_) script_->BeforeStep(runtime, runtime.Input());
    const double real = port.RealDelta();
    {
        std::lock_guard<std::recursive_mutex> hold(frameLock_);
        runtime.Step(real);
        port.UpdateTextInput(runtime.Input());
        port.Draw();
    }
    ++frames_;
    AfterDraw(port);
    // Asked after the count and AfterDraw, so a script failure ends the run on this frame, and a
    // limit of 0 frames still draws one.
    const bool last = LastFrame();
    if (last && !options_.screenshot.empty() && !port.SaveScreenshot(options_.screenshot)) exitCode_ = 1;
    return last;
}

// The script's turn and the onFrame tool, on the frame just drawn.
void HostSession::AfterDraw(HostPort& port) {
    if (script_) {
        script_->AfterFrame(*runtime_, [&](const std::string& path) {
            // A failure to make the directory is not reported here; it shows when the screenshot
            // cannot be written.
            std::error_code ec;
            auto parent = std::filesystem::path(path).parent_path();
            if (!parent.empty()) std::filesystem::create_directories(parent, ec);
            return port.SaveScreenshot(path);
        });
        if (script_->Failed()) {
            std::fprintf(stderr, "brindle: script failed: %s\n", script_->Failure().c_str());
            exitCode_ = 1;
        }
    }
    if (options_.onFrame && exitCode_ == 0) {
        std::optional<Image> pixels = port.ReadFrame();
        if (!pixels || !options_.onFrame(*pixels)) exitCode_ = 1;
    }
}

bool HostSession::LastFrame() {
    return exitCode_ != 0 || runtime_->QuitRequested() || (script_ && script_->Finished()) ||
           (options_.frames >= 0 && frames_ >= options_.frames) ||
           (options_.seconds >= 0 && runtime_->Clock().realTime + 1e-9 >= options_.seconds);
}

void HostSession::EnterBackground() {
    // The mutex is recursive, so a call from inside Step or Draw on the same thread does not
    // deadlock.
    std::lock_guard<std::recursive_mutex> hold(frameLock_);
    if (runtime_) runtime_->EnterBackground();
}

void HostSession::End() {
    if (!runtime_) return;
    runtime_->Quit();
    runtime_->UnloadAll();
}

}  // namespace Platform
