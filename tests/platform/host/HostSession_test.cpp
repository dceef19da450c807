// The host session as a port drives it: a recording port and drawing, a tiny game in a temp
// folder, and a probe component that writes the scene's side of the run into the same transcript.
#include "platform/host/HostSession.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/render/Graphics.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Runtime.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/Services.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

// Every call of the port, the drawing and the probe, in order.
std::vector<std::string> g_calls;
// What the probe saw of the run.
std::optional<std::string> g_languageAtStart;
bool g_drawingInstalledAtStart = false;

class HostSessionProbe : public Component {
  public:
    void OnSceneStart() override {
        g_calls.push_back("scene start");
        PreferenceStore* prefs = Services::Get().prefs;
        g_languageAtStart = prefs ? prefs->GetString("LANGUAGE") : std::nullopt;
        g_drawingInstalledAtStart = GraphicsDevice::Current() != nullptr;
    }
    void OnFrame() override {
        InputState& input = Runtime::Current()->Input();
        g_calls.push_back(input.ButtonDown("Submit") ? "frame (submit down)" : "frame");
        input.textInputWanted = true;  // as a focused text field does each frame
    }
    void OnEnterBackground() override { g_calls.push_back("background"); }
    void OnQuit() override { g_calls.push_back("quit"); }
    void OnDestroy() override { g_calls.push_back("destroy"); }
};

class RecordingDrawing : public GraphicsDevice {
  public:
    ~RecordingDrawing() override {
        g_calls.push_back("drawing destroyed");
        runtimeAliveAtDestruction = Runtime::Current() != nullptr;
        installedAtDestruction = GraphicsDevice::Current() == this;
    }
    bool RenderCamera(const Camera&, RenderTexture&) override { return false; }
    std::optional<Image> ReadPixels(RenderTexture&) override { return std::nullopt; }
    std::vector<uint8_t> EncodePNG(const Image&) override { return {}; }
    void Release(RenderTexture&) override {}
    RenderStats LastFrameStats() const override { return {}; }

    static inline bool runtimeAliveAtDestruction = false;
    static inline bool installedAtDestruction = true;
};

class RecordingPort : public HostPort {
  public:
    int closeOnPoll = -1;  // the poll (1-based) that brings a close request
    bool screenshotsWork = true;

    std::unique_ptr<GraphicsDevice> OpenGraphics(const Runtime&) override {
        g_calls.push_back("open graphics");
        return std::make_unique<RecordingDrawing>();
    }
    void OpenInput() override { g_calls.push_back("open input"); }
    Vector2 OutputSize() override {
        g_calls.push_back("size");
        return {320, 240};
    }
    void PollInput(Runtime& runtime) override {
        g_calls.push_back("poll");
        runtime.Input().buttonsDown["Submit"] = true;
        if (++polls_ == closeOnPoll) runtime.Quit();
    }
    // Not recorded: the clock may be read anywhere before Step.
    double RealDelta() override { return 1.0 / 60.0; }
    void UpdateTextInput(const InputState& input) override {
        g_calls.push_back(input.textInputWanted ? "text input on" : "text input off");
    }
    void Draw() override { g_calls.push_back("draw"); }
    std::optional<Image> ReadFrame() override { return Image(4, 4); }
    bool SaveScreenshot(const std::string& path) override {
        g_calls.push_back("screenshot " + path);
        return screenshotsWork;
    }

  private:
    int polls_ = 0;
};

}  // namespace
BRINDLE_COMPONENT(HostSessionProbe)

namespace {

const char* kProbeScene = R"({"objects": [{"name": "Probe", "components": [{"type": "HostSessionProbe"}]}]})";

class HostSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_calls.clear();
        g_languageAtStart.reset();
        g_drawingInstalledAtStart = false;
        RecordingDrawing::runtimeAliveAtDestruction = false;
        RecordingDrawing::installedAtDestruction = true;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                ("brindle-host-session-" + std::to_string(::getpid()) + "-" + test->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "scenes");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Writes `files` (path under the asset root -> text) into a fresh asset root; returns it.
    std::string Game(const std::map<std::string, std::string>& files) {
        fs::remove_all(root_);
        fs::create_directories(root_ / "scenes");
        for (const auto& [path, text] : files) std::ofstream(root_ / path, std::ios::binary) << text;
        return root_.string();
    }
    std::string ProbeGame() {
        return Game({{"scenes/index.json", R"({"scenes": ["First"]})"}, {"scenes/First.json", kProbeScene}});
    }

    // Frames until the session's last one, as a port's loop does; a runaway run stops at 50.
    static void RunFrames(HostSession& session, HostPort& port) {
        for (int guard = 0; guard < 50 && session.ExitCode() == 0; ++guard)
            if (session.Frame(port)) return;
    }

    // The services the test itself runs with; a session must hand them back when it ends.
    MemoryPreferenceStore outerPrefs_;
    ScopedServices outer_{[this] {
        Services s;
        s.prefs = &outerPrefs_;
        return s;
    }()};
    MemoryPreferenceStore prefs_;
    LogCapture log_;
    fs::path root_;
};

// The whole life of a run as a port sees it: the drawing installed before the first scene starts,
// each frame's input before the scene's frame and the text input and drawing after it, the
// background, OnQuit before the scenes unload, and the drawing destroyed (and no longer installed)
// while the runtime still exists; the test's own services come back afterwards.
TEST_F(HostSessionTest, RunsTheStartTheFramesTheEndAndTheTeardownInOrder) {
    HostOptions options;
    options.assets = ProbeGame();
    options.frames = 2;
    options.fixedDt = 1.0 / 60.0;
    Services services;
    services.prefs = &prefs_;
    RecordingPort port;
    {
        HostSession session(options, services);
        EXPECT_EQ(Services::Get().prefs, &prefs_);
        ASSERT_TRUE(session.LoadScript());
        ASSERT_EQ(session.Start(port), 0);
        RunFrames(session, port);
        EXPECT_EQ(session.Frames(), 2);
        session.EnterBackground();
        session.End();
        EXPECT_EQ(session.ExitCode(), 0);
    }
    const std::vector<std::string> expected = {"open graphics",
                                               "open input",
                                               "size",
                                               "scene start",  // Start
                                               "size",
                                               "poll",
                                               "frame (submit down)",
                                               "text input on",
                                               "draw",  // frame 1
                                               "size",
                                               "poll",
                                               "frame (submit down)",
                                               "text input on",
                                               "draw",  // frame 2
                                               "background",
                                               "quit",
                                               "destroy",
                                               "drawing destroyed"};
    EXPECT_EQ(g_calls, expected);
    EXPECT_TRUE(g_drawingInstalledAtStart);
    EXPECT_TRUE(RecordingDrawing::runtimeAliveAtDestruction);
    EXPECT_FALSE(RecordingDrawing::installedAtDestruction);
    EXPECT_EQ(Runtime::Current(), nullptr);
    EXPECT_EQ(GraphicsDevice::Current(), nullptr);
    EXPECT_EQ(Services::Get().prefs, &outerPrefs_);
    EXPECT_EQ(log_.Count(LogLevel::Error), 0u) << ::testing::PrintToString(log_.Texts(LogLevel::Error));
}

// Each way a run ends: on the frame it ends, with its exit code and the screenshot of the last
// frame only.
TEST_F(HostSessionTest, EndsOnTheRightFrameWithTheRightExitCode) {
    struct Case {
        const char* name;
        int frames;
        double seconds;
        double fixedDt;
        int closeOnPoll;
        int refuseFrame;  // the frame (1-based) options.onFrame refuses; 0: none
        const char* screenshot;
        bool screenshotsWork;
        long endFrame;
        int exitCode;
    };
    const Case cases[] = {
        {"frame limit", 3, -1, 1.0 / 60, -1, 0, "", true, 3, 0},
        {"seconds of the frame clock", -1, 0.25, 0.05, -1, 0, "", true, 5, 0},
        {"close request from the port", -1, -1, 1.0 / 60, 2, 0, "", true, 2, 0},
        {"frame refused by the frame tool", -1, -1, 1.0 / 60, -1, 2, "", true, 2, 1},
        {"screenshot of the last frame", 3, -1, 1.0 / 60, -1, 0, "shot.png", true, 3, 0},
        {"screenshot that fails", 3, -1, 1.0 / 60, -1, 0, "shot.png", false, 3, 1},
    };
    const std::string assets = ProbeGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        HostOptions options;
        options.assets = assets;
        options.frames = c.frames;
        options.seconds = c.seconds;
        options.fixedDt = c.fixedDt;
        options.screenshot = c.screenshot;
        int seen = 0;
        if (c.refuseFrame > 0) options.onFrame = [&](const Image&) { return ++seen != c.refuseFrame; };
        RecordingPort port;
        port.closeOnPoll = c.closeOnPoll;
        port.screenshotsWork = c.screenshotsWork;
        HostSession session(options, Services{});
        ASSERT_EQ(session.Start(port), 0);
        RunFrames(session, port);
        EXPECT_EQ(session.Frames(), c.endFrame);
        EXPECT_EQ(session.ExitCode(), c.exitCode);
        std::vector<std::string> shots;
        for (const std::string& call : g_calls)
            if (call.rfind("screenshot ", 0) == 0) shots.push_back(call);
        EXPECT_EQ(shots, *c.screenshot ? std::vector<std::string>{"screenshot shot.png"}
                                       : std::vector<std::string>{});
        // The screenshot comes after the last frame is drawn.
        if (!shots.empty()) {
            ASSERT_GE(g_calls.size(), 2u);
            EXPECT_EQ(g_calls.back(), "screenshot shot.png");
            EXPECT_EQ(g_calls[g_calls.size() - 2], "draw");
        }
        session.End();
    }
}

// A game that cannot start: exit code 1 with the reason in the log, and the same clean teardown
// as any run (End still safe, the drawing destroyed before the runtime, the services handed back).
TEST_F(HostSessionTest, AFirstSceneThatDoesNotLoadEndsWithExitCodeOneAndTearsDownCleanly) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::string scene;
        std::string logged;  // with {root} for the asset root
    };
    const Case cases[] = {
        {"no scene list",
         {{"scenes/First.json", kProbeScene}},
         "",
         "No scene list at {root}/scenes/index.json"},
        {"scene list without scenes", {{"scenes/index.json", R"({"scenes": []})"}}, "", "No scene list at "},
        {"scene list naming a missing scene",
         {{"scenes/index.json", R"({"scenes": ["Gone"]})"}},
         "",
         "Scene 'Gone' not found"},
        {"unknown scene asked for",
         {{"scenes/index.json", R"({"scenes": ["First"]})"}, {"scenes/First.json", kProbeScene}},
         "Nowhere",
         "Scene 'Nowhere' not found"},
        {"scene with broken data",
         {{"scenes/index.json", R"({"scenes": ["Broken"]})"}, {"scenes/Broken.json", "{\"objects\": ["}},
         "",
         "Scene 'Broken' did not load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        log_.Clear();
        RecordingDrawing::runtimeAliveAtDestruction = false;
        RecordingDrawing::installedAtDestruction = true;
        HostOptions options;
        options.assets = Game(c.files);
        options.scene = c.scene;
        Services services;
        services.prefs = &prefs_;
        RecordingPort port;
        {
            HostSession session(options, services);
            EXPECT_EQ(session.Start(port), 1);
            EXPECT_EQ(session.ExitCode(), 1);
            session.End();
        }
        std::string logged = c.logged;
        if (auto at = logged.find("{root}"); at != std::string::npos) logged.replace(at, 6, options.assets);
        EXPECT_TRUE(log_.Contains(logged)) << ::testing::PrintToString(log_.Texts(LogLevel::Error));
        EXPECT_EQ(g_calls.back(), "drawing destroyed");
        EXPECT_TRUE(RecordingDrawing::runtimeAliveAtDestruction);
        EXPECT_FALSE(RecordingDrawing::installedAtDestruction);
        EXPECT_EQ(Runtime::Current(), nullptr);
        EXPECT_EQ(GraphicsDevice::Current(), nullptr);
        EXPECT_EQ(Services::Get().prefs, &outerPrefs_);
    }
}

// A language for one run: the game sees it from its first scene on, a choice made during the run
// stays in memory, every other key reaches the device's store, and the store still holds the
// player's own choice afterwards.
TEST_F(HostSessionTest, ALanguageForTheRunIsAnsweredAndNeverStored) {
    prefs_.values = {{"LANGUAGE", "en"}, {"volume", "3"}};
    HostOptions options;
    options.assets = ProbeGame();
    options.lang = "de";
    options.frames = 1;
    Services services;
    services.prefs = &prefs_;
    RecordingPort port;
    {
        HostSession session(options, services);
        ASSERT_EQ(session.Start(port), 0);
        EXPECT_EQ(g_languageAtStart, "de");
        PreferenceStore* seen = Services::Get().prefs;
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(seen->SetString("LANGUAGE", "fr"));
        EXPECT_EQ(seen->GetString("LANGUAGE"), "fr");
        EXPECT_TRUE(seen->SetString("volume", "5"));
        EXPECT_EQ(seen->GetString("volume"), "5");
        RunFrames(session, port);
        session.End();
    }
    EXPECT_EQ(prefs_.values, (std::map<std::string, std::string>{{"LANGUAGE", "en"}, {"volume", "5"}}));
    EXPECT_EQ(prefs_.writes, 1);
    EXPECT_EQ(Services::Get().prefs, &outerPrefs_);
}

}  // namespace
