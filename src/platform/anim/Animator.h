#pragma once
// The Animator component: runs an AnimatorController (Animation.h) on its object and the
// object's descendants.
//
// Scene data: { "type": "Animator", "controller": "anim/animal", "unscaledTime": false, "speed": 1 }
//
// - The controller is loaded and bound in OnCreate (targets resolved, rest scales taken) and its
//   default state's pose is written at once; a controller that is missing or broken writes its
//   errors to the log (each once per run) and the animator stays inert (its triggers are still
//   recorded). Without a controller it does nothing.
// - SetTrigger takes the matching transition at once (the new state's clock starts at 0); a
//   trigger that no transition takes is dropped without a log line. The state is kept while the
//   object is inactive.
// - Time: the animator advances in frame step 5 (AnimationDriver.h), after every OnFrame and
//   sequence of the frame, so a trigger set in a press or an OnFrame shows in the same frame's
//   render. It runs in game time (frozen while the time scale is 0) unless `unscaledTime` is set
//   (UI that must move while a dialog pauses the game); `speed` multiplies its clock.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {

class SceneObject;

class Animator : public Component {
public:
    void Fields(FieldVisitor& v) override;

    AssetPath controller;       // "anim/animal"
    bool unscaledTime = false;  // real seconds instead of game seconds
    float speed = 1;

    // Fires a named trigger (see above). Every call is reported to the live AnimatorTriggerLogs.
    void SetTrigger(std::string_view trigger);
    // The current state's name; empty without a controller.
    const std::string& CurrentStateName() const;
    bool IsInState(std::string_view state) const { return CurrentStateName() == state; }
    // Seconds since the current state was entered (in the animator's clock).
    float StateTime() const { return stateTime_; }
    // Jumps to a state by name, as a transition without blend would; false (and nothing changes)
    // when there is no such state.
    bool Play(std::string_view state);

    const AnimatorController* Controller() const { return controller_.get(); }
    // Runs a controller built in code (or loaded elsewhere) instead of `controller`: returns the
    // old one's properties to rest, binds the new one and enters its default state.
    void SetController(std::shared_ptr<const AnimatorController> c);

    // Advances the clock by `delta` seconds, takes at-end transitions and writes the pose. The
    // frame driver calls it; tests may call it directly.
    void Advance(float delta);
    bool UsesUnscaledTime() const { return unscaledTime; }

    void OnCreate() override;
    void OnEnable() override;

private:
    struct Binding {
        Ref<SceneObject> object;   // null when the target is missing
        // Color bindings: the component whose "color" field is colorField;
        // Position bindings on UI elements: the component whose "anchoredPosition" field is
        // positionField. The field pointers are used only while `component` is alive.
        Ref<Component> component;
        Color* colorField = nullptr;
        Vector2* positionField = nullptr;
        Vector3 restScale{1, 1, 1};
        Color restColor;
        Color lastWritten;
        bool haveRest = false;  // restColor is valid
        bool live = false;      // holds a non-rest value written by a clip
        // Last value written, blend start, and this frame's value.
        Vector3 offset{};
        Vector2 scale{1, 1};
        float angle = 0;
        Color tint = Color::White();  // tint with the alpha factor in .a
        Vector3 fromOffset{};
        Vector2 fromScale{1, 1};
        float fromAngle = 0;
        Color fromTint = Color::White();
        Vector3 pOffset{};
        Vector2 pScale{1, 1};
        float pAngle = 0;
        Color pTint = Color::White();
        bool pActive = true;
    };

    void Bind();
    void Unbind();
    void Enter(int state, float blend);
    void WriteRest(Binding& b, AnimBindingKind kind);
    void Write(Binding& b, AnimBindingKind kind, Vector3 offset, Vector2 scale, float angle, Color tint);
    void Sample(const AnimState& state, float time);
    static bool GetColorOf(const Binding& b, Color& out);
    static void SetColorOf(const Binding& b, Color c);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Binding> bindings_;
    int state_ = -1;
    float stateTime_ = 0;
    bool blending_ = false;
    float blendTime_ = 0;
    float blendDuration_ = 0;
    bool joined_ = false;
};

// One SetTrigger call, as the live AnimatorTriggerLogs see it.
struct AnimatorTriggerEvent {
    Ref<Animator> animator;
    std::string objectPath;  // the animator's object ("/Animals/Cow")
    std::string trigger;
    std::string fromState;  // empty without a controller
    std::string toState;    // the state after the call (== fromState when not taken)
    bool taken = false;     // a transition took it
};

// Records every trigger set on any animator while it exists (tests; RAII like LogCapture).
class AnimatorTriggerLog {
public:
    AnimatorTriggerLog();
    ~AnimatorTriggerLog();
    AnimatorTriggerLog(const AnimatorTriggerLog&) = delete;
    AnimatorTriggerLog& operator=(const AnimatorTriggerLog&) = delete;

    const std::vector<AnimatorTriggerEvent>& Events() const { return events_; }
    // The trigger names in order, all of them or those set on the object at `objectPath`.
    std::vector<std::string> Triggers(std::string_view objectPath = {}) const;
    size_t Count(std::string_view trigger) const;
    void Clear() { events_.clear(); }

    static void Report(const AnimatorTriggerEvent& e);

private:
    std::vector<AnimatorTriggerEvent> events_;
};

}  // namespace Platform
