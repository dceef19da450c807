/*
 * Parses a script of JSON lines into a queue of actions and plays them against the running game,
 * frame by frame. Load comes first: it refuses malformed steps, so the later code reads their
 * fields without testing types again. In a frame, BeforeStep injects the current action's input;
 * AfterFrame then decides whether that action is done and hands over to Advance. Advance runs
 * checks and screenshots back to back in one frame and stops at the first action that needs
 * frames. The two halves share current_, begun_ and phase_, and the first failure sets finished_,
 * after which both return at once.
 */
#include "platform/host/ScriptRunner.h"

#include <sstream>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/system/Services.h"
#include "platform/render/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace Platform {

using json = nlohmann::json;

namespace {
// The order decides which action wins when a step carries two of these keys: {"tap": "/A", "wait":
// 1} is a wait. A name added here also needs a branch in RunInstant, Advance or AfterFrame;
// without one, Advance would begin it and AfterFrame would never find it done.
const char* kActions[] = {"wait", "wait_frames", "tap", "tap_at", "press", "hold", "type", "screenshot", "expect_scene",
                          "expect_text", "expect_active", "expect_playing", "expect_log", "expect_no_log",
                          "expect_played", "expect_no_errors", "quit", "expect_over"};

// Looks for known names in the step instead of taking its first key, so modifiers such as "when",
// "seconds" and "until_over" may stand anywhere in the object. Empty means no known action, which
// Load reports as an error.
std::string ActionName(const json& step) {
    for (const char* a : kActions)
        if (step.contains(a)) return a;
    return "";
}

// Validates one action's shape; empty when fine.
std::string CheckShape(const std::string& name, const json& s) {
    // Indexing a const json by a missing key is undefined, so `name` must be a key of `s`; Load
    // passes what ActionName found in the same step.
    const json& v = s[name];
    if (name == "wait" && !(v.is_number() && v.get<double>() >= 0)) return "\"wait\" takes seconds (a number >= 0)";
    // A whole number written as 3.0 is refused here, since the JSON parser reads it as floating
    // point.
    if (name == "wait_frames" && !(v.is_number_integer() && v.get<int>() >= 0)) return "\"wait_frames\" takes a count";
    if ((name == "tap" || name == "screenshot" || name == "expect_scene" || name == "expect_log" ||
         name == "expect_no_log" || name == "expect_played") &&
        !v.is_string())
        return "\"" + name + "\" takes a string";
    if (name == "tap_at" && !(v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()))
        return "\"tap_at\" takes [x, y]";
    if (name == "press" && !v.is_string()) return "\"press\" takes a button name";
    if (name == "type" && !v.is_string()) return "\"type\" takes the text to type";
    // "seconds" is required even with "until_over", where it becomes the time limit.
    if (name == "hold" && !(v.is_string() && s.contains("seconds") && s["seconds"].is_number()))
        return "\"hold\" takes a name and \"seconds\"";
    // Shared by "until_over" and "expect_over" because both go to IsOver, which reads the two
    // paths as strings without looking again.
    auto overShape = [](const json& o) {
        return o.is_object() && o.contains("object") && o["object"].is_string() && o.contains("target") &&
               o["target"].is_string();
    };
    if (name == "hold" && s.contains("until_over") && !overShape(s["until_over"]))
        return "\"until_over\" takes {\"object\": path, \"target\": path}";
    if (name == "expect_over" && !overShape(v)) return "\"expect_over\" takes {\"object\": path, \"target\": path}";
    if (name == "expect_text" && !(v.is_object() && v.contains("object") && v["object"].is_string() &&
                                   ((v.contains("equals") && v["equals"].is_string()) ||
                                    (v.contains("contains") && v["contains"].is_string()))))
        return "\"expect_text\" takes {\"object\": path, \"equals\" or \"contains\": text}";
    if (name == "expect_active" && !(v.is_object() && v.contains("object") && v["object"].is_string() &&
                                     v.contains("value") && v["value"].is_boolean()))
        return "\"expect_active\" takes {\"object\": path, \"value\": bool}";
    if (name == "expect_playing" && !(v.is_object() && v.contains("object") && v["object"].is_string() &&
                                      (!v.contains("clip") || v["clip"].is_string())))
        return "\"expect_playing\" takes {\"object\": path} and optionally \"clip\": name";
    // Actions without a rule above, "quit" and "expect_no_errors", pass with any value: only the
    // presence of the key counts.
    return "";
}

// Where a UI element's pivot lies on the screen.
Vector2 PivotOnScreen(const RectTransform& rt) {
    // The pivot is a fraction of the rectangle: with x 100, width 200 and pivot.x 0.5 the point
    // lies at 100 + 200 * 0.5 = 200.
    Rect r = rt.ScreenRect();
    return {r.x + r.width * rt.pivot.x, r.y + r.height * rt.pivot.y};
}

// The object's own Text wins; its children are searched only when it has none.
const Text* FindText(const SceneObject* o) {
    if (auto* t = o->GetComponent<Text>()) return t;
    return o->GetComponentInChildren<Text>(true);
}

bool IsTextCondition(const json& c) {
    return c.is_object() && c.contains("object") && c["object"].is_string() &&
           ((c.contains("equals") && c["equals"].is_string()) || (c.contains("contains") && c["contains"].is_string()));
}

// "when": one text condition or a list of them.
std::string CheckWhen(const json& s) {
    if (!s.contains("when")) return "";
    const json& w = s["when"];
    // An empty list is refused because WhenHolds would find no failing condition in it and run the
    // action unconditionally.
    bool ok = IsTextCondition(w) || (w.is_array() && !w.empty());
    if (w.is_array())
        for (const json& c : w) ok = ok && IsTextCondition(c);
    return ok ? "" : "\"when\" takes {\"object\": path, \"equals\" or \"contains\": text} or a list of them";
}

// Whether the object's text meets the condition; a missing object or text never does.
bool TextHolds(Runtime& runtime, const json& c) {
    SceneObject* o = runtime.FindObject(c["object"].get<std::string>());
    const Text* t = o ? FindText(o) : nullptr;
    if (!t) return false;
    // With both "equals" and "contains" given, both must hold.
    if (c.contains("equals") && t->text != c["equals"].get<std::string>()) return false;
    if (c.contains("contains") && t->text.find(c["contains"].get<std::string>()) == std::string::npos) return false;
    return true;
}

// A list is an "and" that stops at the first condition not met; a step without "when" runs
// unconditionally.
bool WhenHolds(Runtime& runtime, const json& step) {
    if (!step.contains("when")) return true;
    const json& w = step["when"];
    if (!w.is_array()) return TextHolds(runtime, w);
    for (const json& c : w)
        if (!TextHolds(runtime, c)) return false;
    return true;
}

// The actions checked at once. Each returns empty when what it expects holds, else what differed.
std::string CheckScene(Runtime& runtime, const json& v) {
    std::string active = runtime.ActiveSceneName();
    if (active != v.get<std::string>())
        return "expected scene '" + v.get<std::string>() + "', the active scene is '" + active + "'";
    return "";
}

// Applies the same tests as TextHolds but words each way of failing. A change to how text is
// matched belongs in both, or "when" and "expect_text" would disagree about the same text.
std::string CheckText(Runtime& runtime, const json& v) {
    std::string path = v["object"].get<std::string>();
    SceneObject* o = runtime.FindObject(path);
    if (!o) return "no object at '" + path + "'";
    const Text* t = FindText(o);
    if (!t) return "'" + path + "' has no text";
    if (v.contains("equals") && t->text != v["equals"].get<std::string>())
        return "text of '" + path + "' is \"" + t->text + "\", expected \"" + v["equals"].get<std::string>() +
               "\"";
    if (v.contains("contains") && t->text.find(v["contains"].get<std::string>()) == std::string::npos)
        return "text of '" + path + "' is \"" + t->text + "\", expected it to contain \"" +
               v["contains"].get<std::string>() + "\"";
    return "";
}

std::string CheckActive(Runtime& runtime, const json& v) {
    std::string path = v["object"].get<std::string>();
    SceneObject* o = runtime.FindObject(path);
    // A missing object counts as inactive, so {"value": false} passes for it; only the failure
    // message tells "missing" from "inactive".
    bool active = o && o->ActiveInHierarchy();
    if (active != v["value"].get<bool>())
        return "'" + path + "' is " + (o ? (active ? "active" : "inactive") : "missing") + ", expected " +
               (v["value"].get<bool>() ? "active" : "inactive");
    return "";
}

std::string CheckPlaying(Runtime& runtime, const json& v) {
    std::string path = v["object"].get<std::string>();
    SceneObject* o = runtime.FindObject(path);
    const AudioSource* source = o ? o->GetComponent<AudioSource>() : nullptr;
    // A null source covers two cases, no object and no audio source on it; `o` tells them apart
    // for the message.
    if (!source) return o ? "'" + path + "' has no audio source" : "no object at '" + path + "'";
    // Read before the playing test so that the "is not playing" message can name the clip too.
    const std::string clip = source->Clip() ? source->Clip()->Name() : std::string("no clip");
    if (!source->IsPlaying()) return "'" + path + "' is not playing (" + clip + ")";
    if (v.contains("clip") && clip != v["clip"].get<std::string>())
        return "'" + path + "' plays " + clip + ", expected " + v["clip"].get<std::string>();
    return "";
}

std::string CheckLog(const LogCapture& log, const json& v) {
    if (!log.Contains(v.get<std::string>())) return "no log line contains \"" + v.get<std::string>() + "\"";
    return "";
}

std::string CheckNoLog(const LogCapture& log, const json& v) {
    // Goes through the lines itself so that the failure can quote the offending one.
    for (const LogLine& line : log.Lines())
        if (line.text.find(v.get<std::string>()) != std::string::npos)
            return "a log line contains \"" + v.get<std::string>() + "\": " + line.text;
    return "";
}

std::string CheckPlayed(const json& v) {
    const std::string clip = v.get<std::string>();
    std::string started;
    bool found = false;
    // Without a mixer the loop is skipped and the check fails, listing "none". With one, the loop
    // goes on after a match, because `started` gathers the names for the message.
    if (AudioMixer* mixer = Services::Get().audio)
        for (const auto& c : mixer->RecentlyStarted()) {
            found = found || c->Name() == clip;
            started += (started.empty() ? "" : ", ") + c->Name();
        }
    if (!found)
        return "no clip \"" + clip + "\" was started (the latest: " + (started.empty() ? "none" : started) +
               ")";
    return "";
}

std::string CheckNoErrors(const LogCapture& log) {
    auto errors = log.Texts(LogLevel::Error);
    // Only the first error is quoted, as later ones often follow from it; the count tells how many
    // there are.
    if (!errors.empty())
        return std::to_string(errors.size()) + " error line(s), the first: " + errors.front();
    return "";
}

// Runs the action `name` (argument `v`) if it is a screenshot or one of the checks above: empty
// when it held, else what went wrong; nullopt when `name` is another kind of action.
std::optional<std::string> RunInstant(Runtime& runtime, const LogCapture& log, const std::string& name,
                                      const json& v,
                                      const std::function<bool(const std::string&)>& screenshot) {
    if (name == "screenshot")
        return screenshot(v.get<std::string>()) ? "" : "screenshot '" + v.get<std::string>() + "' failed";
    if (name == "expect_scene") return CheckScene(runtime, v);
    if (name == "expect_text") return CheckText(runtime, v);
    if (name == "expect_active") return CheckActive(runtime, v);
    if (name == "expect_playing") return CheckPlaying(runtime, v);
    if (name == "expect_log") return CheckLog(log, v);
    if (name == "expect_no_log") return CheckNoLog(log, v);
    if (name == "expect_played") return CheckPlayed(v);
    if (name == "expect_no_errors") return CheckNoErrors(log);
    // Advance takes nullopt as its cue to try "expect_over", "quit" and then the actions that need
    // frames. A new instant check left out of this list would therefore be begun as one of those.
    return std::nullopt;
}

// Logs where the object of a passed expect_over was, for probes of the screenshots.
void LogWhereOver(Runtime& runtime, const json& v) {
    // Neither pointer is tested: this may be called only right after IsOver returned true for the
    // same `v`, which proves that the object and its RectTransform exist.
    SceneObject* o = runtime.FindObject(v["object"].get<std::string>());
    const Vector2 p = PivotOnScreen(*o->GetComponent<RectTransform>());
    std::ostringstream line;
    line << "script: '" << v["object"].get<std::string>() << "' at screen point (" << p.x << ", " << p.y
         << ") over '" << v["target"].get<std::string>() << "'";
    Debug::Log(line.str());
}
}  // namespace

// Stops at the first bad line. The steps read before it stay in actions_, so the result must be
// heeded before the script is driven.
bool ScriptRunner::Load(const std::string& text, const std::string& fileName, std::string& error) {
    file_ = fileName;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the one an editor shows.
        ++number;
        // getline splits at '\n' only. In a file with Windows line ends, the '\r' left on a blank
        // line would make it look like content and fail to parse.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        // The last argument turns exceptions off: malformed text comes back as a discarded value,
        // tested below.
        json step = json::parse(line, nullptr, false);
        std::string where = fileName + ":" + std::to_string(number) + ": ";
        if (step.is_discarded() || !step.is_object()) {
            error = where + "not a JSON object";
            return false;
        }
        std::string name = ActionName(step);
        if (name.empty()) {
            error = where + "no known action";
            return false;
        }
        std::string bad = CheckShape(name, step);
        if (bad.empty()) bad = CheckWhen(step);
        if (!bad.empty()) {
            error = where + bad;
            return false;
        }
        // The line number is stored with the step so that Fail can name it while the script runs.
        // The step is moved from, so nothing may read it after this.
        actions_.push_back({number, std::move(step)});
    }
    return true;
}

// Ends the script without throwing, so callers must return at once; a second call would overwrite
// the first reason. The stored text reads like "menu.txt:12: no object at '/Canvas/Play'".
void ScriptRunner::Fail(const Action& a, const std::string& what) {
    failed_ = true;
    finished_ = true;
    failure_ = file_ + ":" + std::to_string(a.line) + ": " + what;
}

// Finds the screen point to press. On nullopt, Fail has already been called and the caller only
// has to return.
std::optional<Vector2> ScriptRunner::TargetPoint(Runtime& runtime, const Action& a) {
    if (a.step.contains("tap_at")) return Vector2{a.step["tap_at"][0].get<float>(), a.step["tap_at"][1].get<float>()};
    std::string path = a.step["tap"].get<std::string>();
    SceneObject* o = runtime.FindObject(path);
    if (!o) {
        Fail(a, "no object at '" + path + "'");
        return std::nullopt;
    }
    // Tested on its own because an inactive object can still have a rectangle, and the tap would
    // land where nothing is shown.
    if (!o->ActiveInHierarchy()) {
        Fail(a, "'" + path + "' is not active");
        return std::nullopt;
    }
    // The UI rectangle comes first: an object with both a rectangle and a collider is tapped at
    // the rectangle's centre.
    if (auto* rect = o->GetComponent<RectTransform>()) return rect->ScreenRect().Center();
    if (auto* box = o->GetComponent<BoxCollider2D>()) {
        Camera* camera = Camera::Main();
        if (!camera) {
            Fail(a, "no main camera to tap '" + path + "' through");
            return std::nullopt;
        }
        // The collider's offset is local to the object, so it goes to world space first and then
        // through the camera. The tap thus lands on the collider's centre even when that is away
        // from the object's origin.
        return camera->WorldToScreen(o->TransformPoint(Vector3(box->offset)));
    }
    Fail(a, "'" + path + "' has neither a UI rectangle nor a 2D collider");
    return std::nullopt;
}

// True and false are measured answers; nullopt means that Fail has been called. Unlike
// TargetPoint, it does not ask whether either object is active.
std::optional<bool> ScriptRunner::IsOver(Runtime& runtime, const Action& a, const json& over) {
    const std::string path = over["object"].get<std::string>(), targetPath = over["target"].get<std::string>();
    SceneObject* o = runtime.FindObject(path);
    RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt) {
        Fail(a, o ? "'" + path + "' is no UI element" : "no object at '" + path + "'");
        return std::nullopt;
    }
    SceneObject* target = runtime.FindObject(targetPath);
    if (!target) {
        Fail(a, "no object at '" + targetPath + "'");
        return std::nullopt;
    }
    // Only this one point is tested: two rectangles may overlap and still give false when the
    // pivot lies outside the target.
    const Vector2 point = PivotOnScreen(*rt);
    if (auto* rect = target->GetComponent<RectTransform>()) return rect->ScreenRect().Contains(point);
    if (auto* box = target->GetComponent<BoxCollider2D>()) {
        Camera* camera = Camera::Main();
        if (!camera) {
            Fail(a, "no main camera to see '" + targetPath + "' through");
            return std::nullopt;
        }
        // The reverse of the way TargetPoint goes: the screen point is brought into the world,
        // where the collider is.
        return box->OverlapPoint(camera->ScreenToWorld(point).xy());
    }
    Fail(a, "'" + targetPath + "' has neither a UI rectangle nor a 2D collider");
    return std::nullopt;
}

void ScriptRunner::BeforeStep(Runtime& runtime, InputState& input) {
    // Nothing is injected until Advance has begun an action, and Advance runs at the end of a
    // frame. The script's first input therefore reaches the game in the frame after the first
    // AfterFrame.
    if (finished_ || !begun_ || current_ >= actions_.size()) return;
    const Action& a = actions_[current_];
    const std::string name = ActionName(a.step);
    if (name == "tap" || name == "tap_at") {
        // phase_ is only read here; AfterFrame moves it on, so the press and the release each get
        // one frame.
        if (phase_ == 0) {
            auto p = TargetPoint(runtime, a);
            if (!p) return;
            // Kept for the release, which must happen at the same place even if the target moves
            // or disappears in response to the press.
            point_ = *p;
            input.pointer.position = point_;
            input.pointer.down = true;
            input.pointer.wentDown = true;
            input.pointer.moved = true;
        } else {
            input.pointer.position = point_;
            input.pointer.down = false;
            input.pointer.wentUp = true;
        }
    } else if (name == "press") {
        std::string b = a.step["press"].get<std::string>();
        // Held is true in the first frame and false in the second, while the down flag is raised
        // in the first only.
        input.buttonsHeld[b] = phase_ == 0;
        if (phase_ == 0) input.buttonsDown[b] = true;
    } else if (name == "type") {
        // Appended, so text already delivered in this frame is kept; the second frame adds
        // nothing.
        if (phase_ == 0) input.textInput += a.step["type"].get<std::string>();
    } else if (name == "hold") {
        std::string what = a.step["hold"].get<std::string>();
        // The four direction names are case-sensitive and drive an axis; another name, "right"
        // included, is taken as a button. The value is written again in each frame of the hold.
        if (what == "Right") input.axes["Horizontal"] = 1;
        else if (what == "Left") input.axes["Horizontal"] = -1;
        else if (what == "Up") input.axes["Vertical"] = 1;
        else if (what == "Down") input.axes["Vertical"] = -1;
        else {
            // The down flag belongs to the first frame only. A name not yet in the map reads as
            // false and raises it; once the button is marked held, it is not raised again.
            if (!input.buttonsHeld[what]) input.buttonsDown[what] = true;
            input.buttonsHeld[what] = true;
        }
    }
}

void ScriptRunner::AfterFrame(Runtime& runtime, const std::function<bool(const std::string&)>& screenshot) {
    if (finished_) return;
    if (begun_ && current_ < actions_.size()) {
        const Action& a = actions_[current_];
        const std::string name = ActionName(a.step);
        const TimeState& clock = runtime.Clock();
        bool done = false;
        if (name == "wait") {
            // The tiny margin absorbs rounding in the sum, which could otherwise cost one more
            // frame. Begun at 2.0 with a wait of 0.5, it ends at the first frame whose clock reads
            // 2.5 or later.
            done = clock.realTime + 1e-9 >= startTime_ + a.step["wait"].get<double>();
        } else if (name == "wait_frames") {
            // Begun at frame 10 with a count of 3, it ends when the counter reaches 13. A count of
            // 0 still takes one frame, as this test first runs in the AfterFrame after the one
            // that began it.
            done = clock.frameCount >= startFrame_ + a.step["wait_frames"].get<uint64_t>();
        } else if (name == "tap" || name == "tap_at" || name == "press" || name == "type") {
            // phase_ must be read before it is set: the other way round, the action would end
            // after the press and its release would never be injected.
            done = phase_ == 1;  // pressed (typed) in the first frame, released in the second
            phase_ = 1;
        } else if (name == "hold") {
            // Here `done` means that the time is up; with "until_over" it serves as the deadline
            // below.
            done = clock.realTime + 1e-9 >= startTime_ + a.step["seconds"].get<double>();
            if (a.step.contains("until_over")) {
                std::optional<bool> over = IsOver(runtime, a, a.step["until_over"]);
                if (!over) return;
                // The position is judged before the deadline, so arriving in the very last frame
                // still passes.
                if (!*over && done)
                    return Fail(a, "'" + a.step["until_over"]["object"].get<std::string>() + "' never came over '" +
                                       a.step["until_over"]["target"].get<std::string>() + "'");
                done = *over;
            }
            // BeforeStep only ever sets a held axis or button, so it is let go here; otherwise it
            // could stay held through the following actions. The names must be split between axes
            // and buttons as BeforeStep splits them.
            if (done) {
                std::string what = a.step["hold"].get<std::string>();
                auto& input = runtime.Input();
                if (what == "Right" || what == "Left")
                    input.axes["Horizontal"] = 0;
                else if (what == "Up" || what == "Down")
                    input.axes["Vertical"] = 0;
                else
                    input.buttonsHeld[what] = false;
            }
        }
        if (failed_ || !done) return;
        ++current_;
        // Cleared before Advance, which sets it again only for an action that needs frames; left
        // set, BeforeStep would inject input for an action not yet begun.
        begun_ = false;
    }
    // Runs in the same frame, so an expectation written after a tap sees the frame in which the
    // tap was released.
    Advance(runtime, screenshot);
}

void ScriptRunner::Advance(Runtime& runtime, const std::function<bool(const std::string&)>& screenshot) {
    while (!finished_ && current_ < actions_.size()) {
        const Action& a = actions_[current_];
        const std::string name = ActionName(a.step);
        const json& v = a.step[name];
        // Asked once, when the action's turn comes; an action already under way is not stopped if
        // the text changes later.
        if (!WhenHolds(runtime, a.step)) {
            ++current_;
            continue;
        }
        // Two levels of answer: a value means that the action was an instant one, and an empty
        // string inside it means that it passed.
        if (std::optional<std::string> failure = RunInstant(runtime, log_, name, v, screenshot)) {
            if (!failure->empty()) return Fail(a, *failure);
        } else if (name == "expect_over") {
            std::optional<bool> over = IsOver(runtime, a, v);
            if (!over) return;
            if (!*over)
                return Fail(a, "'" + v["object"].get<std::string>() + "' is not over '" + v["target"].get<std::string>() + "'");
            LogWhereOver(runtime, v);
        } else if (name == "quit") {
            runtime.Quit();
            // Set without failed_, so the script counts as passed and the steps after "quit" are
            // not run.
            finished_ = true;
            return;
        } else {
            // Needs frames: it begins now, BeforeStep and AfterFrame drive it.
            begun_ = true;
            // Times are measured from the end of this frame, while the first input goes in with
            // the next one.
            phase_ = 0;
            startTime_ = runtime.Clock().realTime;
            startFrame_ = runtime.Clock().frameCount;
            return;
        }
        // Reached only by an instant action that passed; one that needs frames is moved past by
        // AfterFrame.
        ++current_;
    }
    // Also ends a script with no actions, at the first AfterFrame.
    if (current_ >= actions_.size()) finished_ = true;
}

}  // namespace Platform
