#pragma once
// Animation state machines as data: an AnimatorController is a set of states, each with a clip
// of keyframed tracks and a list of transitions, loaded from JSON under assets/anim/ and run by
// the Animator component (Animator.h). Controllers are immutable once loaded and shared by every
// animator that names the same file.
//
// File format (assets/anim/<name>.json):
//
//   { "defaultState": "Idle",
//     "states": {
//       "Idle": { "clip": { "loop": true, "tracks": [
//                   { "property": "scale", "ease": "easeInOut", "keys": [[0, 1], [2, 1.03], [4, 1]] } ] },
//                 "transitions": [ { "trigger": "Start", "to": "Hop", "blend": 0.1 } ] },
//       "Hop":  { "clip": { "duration": 0.6, "tracks": [
//                   { "target": "Body", "property": "position",
//                     "keys": [ {"t": 0, "v": [0, 0], "ease": "easeOut"}, {"t": 0.3, "v": [0, 0.5], "ease": "easeIn"},
//                               [0.6, 0, 0] ] } ] },
//                 "transitions": [ { "atEnd": true, "to": "Idle" } ] } },
//     "anyState": [ { "trigger": "End", "to": "Idle" } ] }
//
// defaultState  the state an animator starts in (required, must name a state).
// states        name -> { "clip": {...}, "transitions": [...] }; both members optional (a state
//               without a clip holds no pose of its own).
// clip          "tracks": [...]; "duration" in seconds (default: the latest key time of its
//               tracks); "loop" (default false): a looping clip wraps around, a clip that does
//               not loop holds its last pose. Clip time runs in the animator's clock (game
//               seconds, or real seconds for an animator set to unscaled time).
// track         "target": a path relative to the animator's object ("" or absent: the object
//               itself; "Body/Head": a descendant). "property" and its key values:
//                 "position"  [x, y] or [x, y, z]: an offset in the parent's units, added to
//                             wherever the object is (code may move it meanwhile); on a UI
//                             element (a component with a Vector2 field "anchoredPosition"),
//                             to that anchored position, in canvas units
//                 "scale"     s (uniform) or [sx, sy]: a factor on the rest scale (the object's
//                             local scale when the controller was bound)
//                 "rotation"  degrees about the view axis, added to the object's rotation
//                 "tint"      "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)]: multiplies the rest colour
//                 "alpha"     a: multiplies the rest alpha
//                 "active"    true/false or 1/0: sets the target's activation (always a step);
//                             meant for descendants: an animator that switches its own object
//                             off stops with it, as it only advances while active
//               "tint" and "alpha" act on the first of the target's components that declares
//               a Color field "color" (SpriteRenderer, UI images and texts). The rest colour is the colour the target had when the track
//               first wrote it, and again whenever something else changed it since.
//               "keys": [time, value...] arrays (values flattened: [0.5, 0, 0.2] for a position)
//               or {"t": time, "v": value, "ease": segment ease} objects, in ascending time.
//               "ease": how each segment between two keys is shaped, unless its first key says
//               otherwise: "linear" (default), "easeIn", "easeOut" (fast start, flat arrival),
//               "easeInOut" (flat at both keys), "step" (holds the value until the next key).
//               "quantum": a step the track's values are rounded to as they are sampled (in the
//               property's units: degrees, a scale factor), for slow idle motion: a sway that
//               turns a picture's edge by a pixel a step looks the same as one that creeps a
//               tenth of a pixel a frame, and leaves the frames in between unchanged (undrawn).
// transitions   tried in order: { "trigger": name, "to": state } is taken when that trigger is
//               set while this state is current; { "atEnd": true, "to": state } when the clip's
//               time reaches its duration (for a looping clip: the end of its first cycle).
//               "blend": seconds over which the pose moves from where it was to the new clip.
// anyState      trigger transitions tried after the current state's own; they may lead to the
//               current state, which restarts it.
//
// A trigger that no transition from the current state takes, or that the controller never names,
// is dropped without a log line. A property animated by the state being left and not by the new
// one returns to rest (offsets and added rotation removed, rest scale and colour restored);
// activation is left as the last key set it. Errors (malformed JSON, unknown members, unknown
// states, bad keys) name the file, the JSON pointer and the reason; a file with an error does not
// load.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Curve.h"
#include "platform/base/Math.h"

namespace Platform {

enum class AnimProperty { Position, Scale, Rotation, Tint, Alpha, Active };

// What a track writes: one property group on one target. Tint and alpha share a Color binding.
enum class AnimBindingKind { Position, Scale, Rotation, Color, Active };

struct AnimBinding {
    std::string target;  // relative path; empty for the animator's own object
    AnimBindingKind kind;
};

struct AnimTrack {
    AnimProperty property;
    int binding = 0;               // index into AnimatorController::Bindings()
    int channelCount = 1;          // values per key
    std::array<Curve, 4> channels;  // one curve per value
    float quantum = 0;             // values rounded to multiples of it when sampled; 0: as they come
};

struct AnimClip {
    float duration = 0;
    bool loop = false;
    std::vector<AnimTrack> tracks;
};

struct AnimTransition {
    std::string trigger;  // empty for an at-end transition
    bool atEnd = false;
    int to = 0;           // state index
    float blend = 0;      // seconds
};

struct AnimState {
    std::string name;
    AnimClip clip;
    std::vector<AnimTransition> transitions;
    std::vector<bool> animates;  // per binding: does this state's clip write it?
    int atEnd = -1;              // index of its at-end transition, or -1
};

struct AnimLoadError {
    std::string file;
    std::string pointer;
    std::string reason;
    std::string Message() const { return file + ": " + (pointer.empty() ? "/" : pointer) + ": " + reason; }
};

class AnimatorController {
public:
    // Parses a controller; null (with errors) when anything is wrong. fileName names the source in
    // error messages.
    static std::shared_ptr<const AnimatorController> Parse(std::string_view json, const std::string& fileName,
                                                           std::vector<AnimLoadError>& errors);
    // Loads "anim/animal" (".json" added when missing) through the resource store of
    // Services::Get(), else from the current Runtime's asset root. Parsed once per path and text.
    // Null when missing or broken; then the errors say why.
    static std::shared_ptr<const AnimatorController> Load(const std::string& path, std::vector<AnimLoadError>& errors);

    const std::string& Name() const { return name_; }
    const std::vector<AnimState>& States() const { return states_; }
    const std::vector<AnimTransition>& AnyState() const { return anyState_; }
    const std::vector<AnimBinding>& Bindings() const { return bindings_; }
    int DefaultState() const { return defaultState_; }
    // -1 when there is no such state.
    int FindState(std::string_view name) const;
    // The transition a trigger takes from `state` (its own first, then any-state), or null.
    const AnimTransition* TransitionFor(int state, std::string_view trigger) const;

private:
    std::string name_;
    std::vector<AnimState> states_;
    std::vector<AnimTransition> anyState_;
    std::vector<AnimBinding> bindings_;
    int defaultState_ = 0;
    friend class AnimatorControllerParser;
};

}  // namespace Platform
