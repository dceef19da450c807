#pragma once
// One run of the game on a platform, the same for every backend: the services installed for the
// run, the runtime, the first scene, the frame in the order Runtime.h writes it, going to the
// background, the end (OnQuit, then every scene unloaded: where components save) and the teardown.
// A port writes its window, its input and its loop; it hands the session what only the window
// system can do through HostPort, and calls:
//
//   HostSession session(options, services);   // installs the services for its lifetime
//   session.LoadScript();                      // optional; false: exit code 1
//   session.Start(port);                       // runtime, drawing, input, first scene
//   while (...) { bool last = session.Frame(port); present; ... }
//   session.End();                             // OnQuit, scenes unloaded
//   // ~HostSession: drawing, runtime, services, in reverse order
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Image.h"
#include "platform/base/Math.h"
#include "platform/host/ScriptRunner.h"
#include "platform/render/Graphics.h"
#include "platform/scene/Runtime.h"
#include "platform/system/OverlayPreferenceStore.h"
#include "platform/system/Services.h"
#include "platform/ui/EventSystem.h"

namespace Platform {

// The seed of the process's random numbers in a run on the fixed clock (HostOptions::fixedDt).
inline constexpr uint64_t kFixedRunSeed = 1;

// What a run is asked to do; every field may stay at its default.
struct HostOptions {
    std::string assets;      // asset root
    std::string scene;       // empty: the first scene of the game
    int frames = -1;         // stop after this many frames (-1: no limit)
    double seconds = -1;     // stop after this many real seconds of the frame clock (-1: no limit)
    std::string screenshot;  // write the last frame here as PNG
    // Both clocks advance by exactly this many seconds a frame, and the process's random numbers
    // start from kFixedRunSeed, so the run is the same every time (tests, scripts, recordings).
    std::optional<double> fixedDt;
    std::string script;  // JSON-lines automation script (see ScriptRunner.h); empty: none
    std::string lang;    // language code for this run only (not stored); empty: the usual choice

    // Tools laid over the run (recording, the photo renderer); each may be empty.
    // Once the runtime exists, before the first scene loads.
    std::function<void(Runtime&)> onStart;
    // After each frame is drawn, with its pixels; false ends the run with exit code 1.
    std::function<bool(const Image&)> onFrame;
};

// The window system's side of a run, supplied by the port.
class HostPort {
  public:
    virtual ~HostPort() = default;

    // Once the runtime exists: the port's drawing, installed as the graphics device for the
    // session and destroyed before the runtime.
    virtual std::unique_ptr<GraphicsDevice> OpenGraphics(const Runtime& runtime) = 0;
    // After the drawing and the UI's event system exist: the port opens its input.
    virtual void OpenInput() = 0;
    // The drawable size in pixels, read at the start and at the start of every frame.
    virtual Vector2 OutputSize() = 0;
    // Frame step 1: this frame's events into runtime.Input() (already begun); a close request
    // calls runtime.Quit().
    virtual void PollInput(Runtime& runtime) = 0;
    // Real seconds since the previous frame (the runtime clamps them).
    virtual double RealDelta() = 0;
    // After Step: the platform's text input follows what the frame asked for.
    virtual void UpdateTextInput(const InputState& input) = 0;
    // Frame step 8: draws the frame into the back buffer; the port shows it after Frame returns.
    virtual void Draw() = 0;
    // The drawn frame's pixels; nothing on failure. A port without them (the page) fails
    // options.onFrame.
    virtual std::optional<Image> ReadFrame() { return std::nullopt; }
    // Writes the drawn frame (as it settles) to `path` as PNG; false, with an error line, on
    // failure. A port without screenshots (the page) fails every one.
    virtual bool SaveScreenshot(const std::string& path);
};

class HostSession {
  public:
    // Installs `services` for the session's lifetime; with options.lang, their preference store
    // answers that language and never stores it.
    HostSession(HostOptions options, const Services& services);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Reads and parses options.script (true without one); on failure prints why to stderr and
    // returns false: the run ends with exit code 1.
    bool LoadScript();
    // Makes the runtime, the port's drawing and input, and loads the first scene (options.scene,
    // else the first of the scene list). Returns the exit code so far: 0, or 1 when there is no
    // scene list or the scene does not load (logged).
    int Start(HostPort& port);
    // One frame: input, Step, drawing, then the script, options.onFrame and the screenshot of the
    // last frame. True when this was the run's last frame (an error, a quit, the script's end,
    // options.frames or options.seconds reached).
    bool Frame(HostPort& port);
    // The system may end the process without notice: components save what must not be lost.
    // Safe from another thread: it waits for the frame in progress.
    void EnterBackground();
    // OnQuit everywhere, then every scene unloaded (as at shutdown).
    void End();

    // Null before Start.
    Runtime* GetRuntime() { return runtime_ ? &*runtime_ : nullptr; }
    long Frames() const { return frames_; }
    int ExitCode() const { return exitCode_; }

  private:
    void AfterDraw(HostPort& port);
    bool LastFrame();

    HostOptions options_;
    std::optional<OverlayPreferenceStore> languageOverlay_;
    std::optional<ScopedServices> services_;
    std::optional<ScriptRunner> script_;
    std::optional<Runtime> runtime_;
    std::unique_ptr<GraphicsDevice> drawing_;
    std::optional<ScopedGraphicsDevice> graphics_;
    std::optional<EventSystem> events_;
    // Held across Step and drawing, so that EnterBackground from the system's thread waits for
    // the frame in progress.
    std::recursive_mutex frameLock_;
    long frames_ = 0;
    int exitCode_ = 0;
};

}  // namespace Platform
