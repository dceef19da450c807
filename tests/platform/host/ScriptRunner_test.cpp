/*
 * Plays short JSON-lines scripts against a small scene and checks what the scene, the log and the
 * runner's failure text say afterwards. The fixture takes the app's part: for each frame it opens
 * the input, lets the runner act on it, steps the scene and hands the result back to the runner,
 * which judges expectations there. Frames last a fixed 0.1 s, so the length of waits and holds can
 * be worked out by hand. Malformed lines are refused at loading, so their test needs no scene.
 */
#include "platform/host/ScriptRunner.h"
#include "platform/ui/InputField.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/system/Services.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "support/SceneFixture.h"

using namespace Platform;
using TestSupport::SceneFixture;

namespace {

// Counts the presses that reach it through the event system.
class Tapped : public Component {
public:
    int presses = 0, releases = 0;
    bool HandlesPointer() const override { return true; }
    void OnPress(Vector2) override {
        ++presses;
        // The expect_log and expect_no_log lines of the scripts look for this text.
        Debug::Log("box pressed");
    }
    void OnRelease(Vector2) override { ++releases; }
};

// Moves its UI element 50 canvas units right in every frame that "Horizontal" is held right.
class DriftRight : public Component {
public:
    void OnFrame() override {
        // At 0.1 s a frame this comes to 500 units for each second of holding, the figure the hold
        // tests rest on.
        if (Runtime::Current()->Input().Axis("Horizontal") > 0) GetComponent<RectTransform>()->anchoredPosition.x += 50;
    }
};
}  // namespace
// The scene text below names both types under "type", so they have to be registered before it is
// loaded. The anonymous namespace is closed around the macros and opened again after them.
BRINDLE_COMPONENT(Tapped)
BRINDLE_COMPONENT(DriftRight)

namespace {

class Script : public ::testing::Test {
protected:
    // Runs before each test on a new fixture, so press counts and positions start from the scene
    // text. A failed load ends the test before its body runs.
    void SetUp() override {
        Display::SetScreenSize({1280, 720});
        ASSERT_TRUE(f.Load(R"({"objects": [
            {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
            {"name": "Box", "position": [2, 1], "components": [{"type": "BoxCollider2D"}, {"type": "Tapped"}]},
            {"name": "Hidden", "active": false},
            {"name": "Label", "components": [{"type": "Text", "text": "Tap the number fifty-four"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Mover", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                    "sizeDelta": [10, 10]}, {"type": "DriftRight"}]},
                {"name": "Goal", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                    "sizeDelta": [200, 200], "anchoredPosition": [700, 0]}]},
                {"name": "Field", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                    "sizeDelta": [300, 80], "anchoredPosition": [-200, -100]}, {"type": "Image"}, {"type": "InputField"}]}]}
        ]})", "Scripted"));
    }
    // Runs the frame loop as the app does until the script ends (or a frame limit).
    int Run(const std::string& script, int maxFrames = 200) {
        std::string error;
        // The name given here heads the runner's failure texts, as in "test.jsonl:2: ...".
        EXPECT_TRUE(runner.Load(script, "test.jsonl", error)) << error;
        int frames = 0;
        // 200 frames are 20 s of frame time; the limit keeps a script that never finishes from
        // hanging the test.
        while (!runner.Finished() && frames < maxFrames) {
            f.runtime.Input().BeginFrame();
            // Has to stand between BeginFrame and the step, so that what the script presses or
            // types is in this frame's input when the components run.
            runner.BeforeStep(f.runtime, f.runtime.Input());
            f.Step();
            ++frames;
            // The callback stands in for taking a screenshot: it records the path and reports
            // success, and no picture is written.
            runner.AfterFrame(f.runtime, [&](const std::string& path) {
                shots.push_back(path);
                return true;
            });
        }
        return frames;
    }
    // The event system is built on f.runtime, so f must be declared before it. Members are
    // destroyed in reverse order, which keeps the runtime alive until the event system is gone.
    SceneFixture f{0.1};
    EventSystem events{f.runtime};
    // Carries one script's progress and failure; a test that needs a second script makes a runner
    // of its own.
    ScriptRunner runner;
    std::vector<std::string> shots;
};

TEST_F(Script, TapsGoThroughTheRealPointerPathAndExpectationsPass) {
    Run(R"(# a comment line
{"expect_scene": "Scripted"}
{"tap": "/Box"}
{"expect_log": "box pressed"}
{"expect_active": {"object": "/Hidden", "value": false}}
{"screenshot": "shot.png"}
{"wait_frames": 3}
{"expect_no_errors": true}
{"quit": true}
)");
    EXPECT_TRUE(runner.Finished());
    EXPECT_FALSE(runner.Failed()) << runner.Failure();
    auto* box = f.Get<Tapped>("/Box");
    EXPECT_EQ(box->presses, 1);
    EXPECT_EQ(box->releases, 1);
    EXPECT_EQ(shots, (std::vector<std::string>{"shot.png"}));
    // The quit action does not only end the script, it also asks the runtime to quit. A script
    // that fails before its quit line must not do so, as a later test checks.
    EXPECT_TRUE(f.runtime.QuitRequested());
}

// The first text is dropped because no field has the focus yet. The tap gives the focus to Field,
// and the two texts after it are appended in order: "cow", then "/2".
TEST_F(Script, TypedTextReachesTheFocusedFieldOnce) {
    Run(R"({"type": "lost"}
{"tap": "/Canvas/Field"}
{"type": "cow"}
{"type": "/2"}
{"wait_frames": 2}
{"quit": true}
)");
    EXPECT_FALSE(runner.Failed()) << runner.Failure();
    EXPECT_EQ(f.Get<InputField>("/Canvas/Field")->GetText(), "cow/2") << "typing before the focus goes nowhere";
}

TEST_F(Script, ExpectPlayingChecksTheSourceAndTheClipItFound) {
    AudioMixer mixer;  // nothing renders it: a started clip stays playing
    // The lambda copies the current services and changes the audio pointer alone. The mixer is
    // declared first so that it outlives withMixer, whose services point to it.
    ScopedServices withMixer{[&] {
        Services s = Services::Get();
        s.audio = &mixer;
        return s;
    }()};
    auto* source = f.Find("/Camera")->AddChild("Speaker")->AddComponent<AudioSource>();
    source->SetClip(AudioClip::Tone("Audio/Voices/es/number_3", 440, 0.5, 0.2f));
    source->Play();
    // Without "clip" a source that plays anything will do; with it the clip's name must match too.
    Run(R"({"expect_playing": {"object": "/Camera/Speaker", "clip": "Audio/Voices/es/number_3"}}
{"expect_playing": {"object": "/Camera/Speaker"}}
{"quit": true})");
    EXPECT_FALSE(runner.Failed()) << runner.Failure();
    struct Case {
        const char* line;
        const char* failure;
    } cases[] = {
        {R"({"expect_playing": {"object": "/Camera/Speaker", "clip": "Audio/Voices/en/number_3"}})",
         "x.jsonl:1: '/Camera/Speaker' plays Audio/Voices/es/number_3, expected Audio/Voices/en/number_3"},
        {R"({"expect_playing": {"object": "/Box"}})", "x.jsonl:1: '/Box' has no audio source"},
        {R"({"expect_playing": {"object": "/Nowhere"}})", "x.jsonl:1: no object at '/Nowhere'"},
    };
    for (const auto& c : cases) {
        ScriptRunner other;
        std::string error;
        ASSERT_TRUE(other.Load(c.line, "x.jsonl", error)) << error;
        // One AfterFrame with no step before it is enough for an expectation to be judged, and the
        // scene stays as it was from case to case.
        other.AfterFrame(f.runtime, [](const std::string&) { return true; });
        EXPECT_EQ(other.Failure(), c.failure);
    }
    // The clip stays set after Stop, so the failure can still name it.
    source->Stop();
    ScriptRunner stopped;
    std::string error;
    ASSERT_TRUE(stopped.Load(R"({"expect_playing": {"object": "/Camera/Speaker"}})", "x.jsonl", error));
    stopped.AfterFrame(f.runtime, [](const std::string&) { return true; });
    EXPECT_EQ(stopped.Failure(), "x.jsonl:1: '/Camera/Speaker' is not playing (Audio/Voices/es/number_3)");
}

TEST_F(Script, WaitCountsRealSecondsOfTheFrameClock) {
    int frames = Run(R"({"wait": 0.5})");
    EXPECT_EQ(frames, 6) << "the first frame, then 0.5 s of 0.1 s frames";
}

TEST_F(Script, AFailedExpectationStopsWithItsLineAndWhatDiffered) {
    Run("{\"wait_frames\": 1}\n{\"expect_scene\": \"SCENE_MAIN\"}\n{\"quit\": true}\n");
    EXPECT_TRUE(runner.Failed());
    EXPECT_EQ(runner.Failure(), "test.jsonl:2: expected scene 'SCENE_MAIN', the active scene is 'Scripted'");
    EXPECT_FALSE(f.runtime.QuitRequested());
}

// An object that exists but is inactive and a path that leads nowhere give different failures, so
// a mistyped path can be told from a hidden object.
TEST_F(Script, ATapOnAnInactiveOrMissingObjectFails) {
    Run(R"({"tap": "/Hidden"})");
    EXPECT_EQ(runner.Failure(), "test.jsonl:1: '/Hidden' is not active");
    ScriptRunner other;
    std::string error;
    ASSERT_TRUE(other.Load(R"({"tap": "/Nowhere"})", "b.jsonl", error));
    f.runtime.Input().BeginFrame();
    other.AfterFrame(f.runtime, [](const std::string&) { return true; });
    other.BeforeStep(f.runtime, f.runtime.Input());
    EXPECT_EQ(other.Failure(), "b.jsonl:1: no object at '/Nowhere'");
}

// A voice counts once it was started, whether the audio device has finished it since or not: the
// device's clock is not the fixed frame clock.
TEST_F(Script, ExpectPlayedFindsAStartedClipAndNamesTheLatestOtherwise) {
    AudioMixer mixer;
    ScopedServices withMixer{[&] {
        Services s = Services::Get();
        s.audio = &mixer;
        return s;
    }()};
    auto* source = f.Find("/Box")->AddComponent<AudioSource>();
    source->SetClip(AudioClip::Tone("Audio/Voices/es/color_red", 440, 0.1, 0.1f));
    source->Play();
    source->Stop();
    Run("{\"expect_played\": \"Audio/Voices/es/color_red\"}\n{\"expect_played\": \"Audio/Voices/en/color_red\"}\n");
    EXPECT_EQ(runner.Failure(),
              "test.jsonl:2: no clip \"Audio/Voices/en/color_red\" was started (the latest: Audio/Voices/es/color_red)");
}

TEST_F(Script, AnActionRunsOnlyWhenItsTextConditionsHold) {
    // The label says "fifty-four", so the condition on "forty" skips the first tap. The second is
    // skipped because a list needs all its conditions, and one on a missing object does not hold
    // even for empty text. The third tap meets both of its conditions and gives the one press. A
    // skipped action does not fail the script, not even an expectation that would be wrong.
    Run(R"({"tap": "/Box", "when": {"object": "/Label", "contains": "forty"}}
{"tap": "/Box", "when": [{"object": "/Label", "contains": "fifty"}, {"object": "/Nowhere", "equals": ""}]}
{"expect_no_log": "box pressed"}
{"tap": "/Box", "when": [{"object": "/Label", "contains": "fifty"}, {"object": "/Label", "contains": "four"}]}
{"expect_log": "box pressed"}
{"expect_scene": "Elsewhere", "when": {"object": "/Label", "equals": "no"}}
{"quit": true}
)");
    EXPECT_FALSE(runner.Failed()) << runner.Failure();
    EXPECT_EQ(f.Get<Tapped>("/Box")->presses, 1);
}

TEST_F(Script, ExpectNoLogFailsOnTheLineThatHasIt) {
    // The text sought may be any part of a log line; the failure quotes the whole line.
    Run("{\"tap\": \"/Box\"}\n{\"expect_no_log\": \"pressed\"}\n");
    EXPECT_EQ(runner.Failure(), "test.jsonl:2: a log line contains \"pressed\": box pressed");
}

TEST_F(Script, AHoldCanLastUntilOneElementIsOverAnother) {
    // Mover gains 50 units a frame and reaches 600 after 12 frames, 1.2 s into a hold that may
    // last 5. The second hold has no "until_over", so its half second carries Mover on past Goal's
    // right edge and the last line fails.
    Run(R"({"hold": "Right", "seconds": 5, "until_over": {"object": "/Canvas/Mover", "target": "/Canvas/Goal"}}
{"expect_over": {"object": "/Canvas/Mover", "target": "/Canvas/Goal"}}
{"hold": "Right", "seconds": 0.5}
{"expect_over": {"object": "/Canvas/Mover", "target": "/Canvas/Goal"}}
)");
    EXPECT_TRUE(runner.Failed());
    // The first hold stopped at the goal's left edge (600), the second went on past it (800).
    EXPECT_GT(f.Get<RectTransform>("/Canvas/Mover")->anchoredPosition.x, 800);
    EXPECT_EQ(runner.Failure(), "test.jsonl:4: '/Canvas/Mover' is not over '/Canvas/Goal'");
    // The run also logs Mover's screen point; the match stops at the bracket, so the numbers do
    // not matter.
    EXPECT_TRUE(f.log.Contains("script: '/Canvas/Mover' at screen point ("));
}

TEST_F(Script, AHoldThatNeverGetsThereFails) {
    // 0.3 s is about three frames, some 150 of the 600 units needed. A hold that runs out before
    // its goal is a failure, not a normal end.
    Run(R"({"hold": "Right", "seconds": 0.3, "until_over": {"object": "/Canvas/Mover", "target": "/Canvas/Goal"}})");
    EXPECT_EQ(runner.Failure(), "test.jsonl:1: '/Canvas/Mover' never came over '/Canvas/Goal'");
}

TEST(ScriptParse, MalformedLinesAreReportedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"{\"wait\": 1}\n{oops", "s.jsonl:2: not a JSON object"},
        {"{\"dance\": true}", "s.jsonl:1: no known action"},
        {"\n\n{\"wait\": \"long\"}", "s.jsonl:3: \"wait\" takes seconds (a number >= 0)"},
        {"{\"hold\": \"Right\"}", "s.jsonl:1: \"hold\" takes a name and \"seconds\""},
        {"{\"expect_text\": {\"object\": \"/A\"}}",
         "s.jsonl:1: \"expect_text\" takes {\"object\": path, \"equals\" or \"contains\": text}"},
        {"{\"wait\": 1, \"when\": [{\"object\": \"/A\"}]}",
         "s.jsonl:1: \"when\" takes {\"object\": path, \"equals\" or \"contains\": text} or a list of them"},
    };
    for (auto c : cases) {
        ScriptRunner r;
        std::string error;
        EXPECT_FALSE(r.Load(c.text, "s.jsonl", error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
