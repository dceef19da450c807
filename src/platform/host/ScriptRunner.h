#pragma once
// Scripted runs of the game for end-to-end tests: a JSON-lines script, one action per line,
// driving the real frame loop through the same input path as a real touch.
//
//   {"wait": 0.5}                              real seconds of the frame clock
//   {"wait_frames": 3}
//   {"tap": "/Canvas/PlayAnimals"}            press, next frame release, at the centre of that UI
//                                             element or scene collider
//   {"tap_at": [640, 360]}                    the same at a screen point (pixels, origin lower-left)
//   {"press": "Submit"}                       a virtual button down for one frame
//   {"hold": "Right", "seconds": 1}           Left/Right/Up/Down (the axes) or a button, held
//     "until_over": {"object": p, "target": q}  ... only until p is over q (as expect_over); not
//                                             getting there within the seconds fails
//   {"type": "cow 1"}                         text typed in one frame, as a keyboard delivers it
//                                             (to the focused text field)
//   {"screenshot": "out/menu.png"}            the frame just drawn
//   {"expect_scene": "SCENE_MAIN"}
//   {"expect_text": {"object": "/Path", "equals": "..."}}    the object's (or first child's) Text;
//                                             "contains" instead of "equals" checks a part
//   {"expect_active": {"object": "/Path", "value": true}}   active in the hierarchy
//   {"expect_playing": {"object": "/Path", "clip": "Audio/Voices/es/number_3"}}   its audio source
//                                             plays now ("clip", optional: the loaded clip's name,
//                                             the path it was found under)
//   {"expect_log": "substring"}               some log line so far contains it
//   {"expect_no_log": "substring"}            no log line so far contains it
//   {"expect_played": "Audio/Voices/es/red"}  the clip loaded from that resource path is among the
//                                             latest the mixer started (AudioMixer::RecentlyStarted)
//   {"expect_no_errors": true}                no error line so far
//   {"expect_over": {"object": "/Cursor/Canvas/Hand", "target": "/Canvas/Button"}}   the UI
//                                             element's pivot lies, on the screen, inside the
//                                             target's UI rectangle or 2D collider; logs
//                                             "script: '<object>' at screen point (x, y) over ..."
//   {"quit": true}
// Any action may carry "when": {"object": "/Path", "equals" or "contains": "..."} (or a list of
// such conditions, all of which must hold): it runs only when the text meets them at its turn,
// and is skipped otherwise (a missing object never meets one). Scripts use it to answer what they
// only learn while running, such as which button shows the number a question asks for.
// Blank lines and lines starting with # are skipped. A failed expectation (or an action that
// cannot run, such as a tap on a missing object) stops the script with the line number and what
// differed; the binary then exits non-zero.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/Input.h"
#include "platform/base/Log.h"
#include "platform/base/Math.h"

namespace Platform {

class Runtime;

class ScriptRunner {
public:
    // Parses the script; false with `error` set (naming the line) when it is malformed.
    bool Load(const std::string& text, const std::string& fileName, std::string& error);

    // Frame step 1, after the backend's events: this frame's injected input.
    void BeforeStep(Runtime& runtime, InputState& input);
    // After the frame was drawn: screenshots, expectations, and the next actions.
    void AfterFrame(Runtime& runtime, const std::function<bool(const std::string& path)>& screenshot);

    bool Finished() const { return finished_; }
    bool Failed() const { return failed_; }
    const std::string& Failure() const { return failure_; }
    const LogCapture& Log() const { return log_; }

private:
    struct Action {
        int line = 0;
        nlohmann::json step;
    };
    void Fail(const Action& a, const std::string& what);
    // Runs instant actions; returns when one needs frames or the script has ended.
    void Advance(Runtime& runtime, const std::function<bool(const std::string&)>& screenshot);
    std::optional<Vector2> TargetPoint(Runtime& runtime, const Action& a);
    // Whether over["object"] lies over over["target"]; nullopt (and the script failed) when
    // either cannot be found.
    std::optional<bool> IsOver(Runtime& runtime, const Action& a, const nlohmann::json& over);

    std::string file_;
    std::vector<Action> actions_;
    size_t current_ = 0;
    bool begun_ = false;     // the current action needs frames and has begun
    int phase_ = 0;          // progress within a tap or press
    double startTime_ = 0;   // real time when the current action began
    uint64_t startFrame_ = 0;
    Vector2 point_;
    bool finished_ = false;
    bool failed_ = false;
    std::string failure_;
    LogCapture log_;
};

}  // namespace Platform
