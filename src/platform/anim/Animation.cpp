// Index of this file:
// [SECTION] Eases, pointer escapes and raw keys
// [SECTION] Parser: the document, states and transitions
// [SECTION] Parser: clips and tracks
// [SECTION] Parser: keys and curves
// [SECTION] Loading and looking up

#include "platform/anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/system/ResourceStore.h"
#include "platform/scene/Runtime.h"
#include "platform/system/Services.h"
#include "platform/base/Math.h"
#include "platform/base/TextResource.h"

namespace Platform {

using json = nlohmann::json;

// [SECTION] Eases, pointer escapes and raw keys

namespace {

// How a value moves from one key to the next; BuildCurve turns each case into tangents or a held
// key.
enum class Ease { Linear, EaseIn, EaseOut, EaseInOut, Step };

// Matching is exact and case-sensitive; an unknown name gives nullopt, which the callers report as
// an error at the "ease" member.
std::optional<Ease> ParseEase(const std::string& s) {
    if (s == "linear") return Ease::Linear;
    if (s == "easeIn") return Ease::EaseIn;
    if (s == "easeOut") return Ease::EaseOut;
    if (s == "easeInOut") return Ease::EaseInOut;
    if (s == "step") return Ease::Step;
    return std::nullopt;
}

// Escapes a member name for use in a JSON Pointer, so a state called "a/b~c" appears as "a~1b~0c".
// Going character by character in one pass keeps the '~' of an inserted "~1" from being escaped
// again.
std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// One key as read, before BuildCurve splits the track into channels. Four values are enough for
// the widest property, a tint with alpha. A set ease overrides the track's ease for the segment
// that starts at this key.
struct RawKey {
    float time;
    float values[4];
    std::optional<Ease> ease;
};

}  // namespace

// [SECTION] Parser: the document, states and transitions

class AnimatorControllerParser {
public:
    // The error list is held by reference, so it must outlive the parser; entries are appended and
    // existing ones stay.
    AnimatorControllerParser(std::string file, std::vector<AnimLoadError>& errors)
        : file_(std::move(file)), errors_(errors) {}

    // Goes on after most errors, so that one call can report many problems, but hands out the
    // controller only if there were none. The order is fixed: state names, then their contents,
    // then any-state transitions and the default state, then the binding flags.
    std::shared_ptr<const AnimatorController> Run(std::string_view text) {
        // The last argument turns exceptions off, so bad syntax comes back as a discarded value
        // and is tested below.
        json doc = json::parse(text.begin(), text.end(), nullptr, false);
        if (doc.is_discarded()) {
            Error("", "not valid JSON");
            return nullptr;
        }
        if (!doc.is_object()) {
            Error("", "expected an object");
            return nullptr;
        }
        auto c = std::shared_ptr<AnimatorController>(new AnimatorController());
        c->name_ = file_;
        CheckMembers(doc, "", {"defaultState", "states", "anyState"});
        if (!doc.contains("states") || !doc["states"].is_object() || doc["states"].empty()) {
            Error("/states", "expected an object with at least one state");
            return nullptr;
        }
        // States first, so transitions can name any of them.
        for (auto it = doc["states"].begin(); it != doc["states"].end(); ++it) {
            AnimState s;
            s.name = it.key();
            // A JSON object iterates in sorted key order here, so state indices follow the names
            // and not their order in the file.
            c->states_.push_back(std::move(s));
        }
        // No state is added from here on, so the references into states_ stay valid while
        // ParseState adds bindings to the same controller.
        for (size_t i = 0; i < c->states_.size(); ++i) {
            const std::string& name = c->states_[i].name;
            ParseState(*c, doc["states"][name], "/states/" + Escape(name), c->states_[i]);
        }
        if (doc.contains("anyState")) {
            const json& any = doc["anyState"];
            if (!any.is_array()) {
                Error("/anyState", "expected an array of transitions");
            } else {
                for (size_t i = 0; i < any.size(); ++i) {
                    std::string ptr = "/anyState/" + std::to_string(i);
                    AnimTransition t;
                    if (ParseTransition(*c, any[i], ptr, t)) {
                        // TransitionFor matches this list by trigger alone and does not look at
                        // atEnd, so an at-end entry must not get in.
                        if (t.atEnd)
                            Error(ptr, "an any-state transition needs a trigger");
                        else
                            c->anyState_.push_back(std::move(t));
                    }
                }
            }
        }
        if (!doc.contains("defaultState") || !doc["defaultState"].is_string()) {
            Error("/defaultState", "expected the name of a state");
        } else {
            // The default state is kept as an index, like the targets of transitions.
            int d = c->FindState(doc["defaultState"].get<std::string>());
            if (d < 0)
                Error("/defaultState", "no state named '" + doc["defaultState"].get<std::string>() + "'");
            else
                c->defaultState_ = d;
        }
        // Which bindings each state writes, for the return to rest on leaving it.
        for (auto& s : c->states_) {
            // Has to wait until all clips are parsed, because each clip can add bindings and
            // earlier vectors would be too short. With three bindings and tracks on 0 and 2, a
            // state gets true, false, true.
            s.animates.assign(c->bindings_.size(), false);
            for (auto& t : s.clip.tracks) s.animates[static_cast<size_t>(t.binding)] = true;
        }
        // Any recorded error counts, even an unknown member in an otherwise usable controller.
        if (failed_) return nullptr;
        return c;
    }

private:
    // An empty pointer means the whole document. Setting failed_ here is what makes Run return
    // null, so errors found while parsing should go through this method.
    void Error(const std::string& ptr, const std::string& reason) {
        errors_.push_back({file_, ptr, reason});
        failed_ = true;
    }

    // Makes a misspelt member an error instead of silently ignoring it. It does not stop the
    // caller, which goes on reading the members it knows; j must already be known to be an object.
    void CheckMembers(const json& j, const std::string& ptr, std::initializer_list<const char*> allowed) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; });
            if (!ok) Error(ptr + "/" + Escape(it.key()), "unknown member '" + it.key() + "'");
        }
    }

    // Returns nothing because problems reach Run through failed_. A state without a clip or
    // without transitions is accepted and keeps its defaults.
    void ParseState(AnimatorController& c, const json& j, const std::string& ptr, AnimState& s) {
        if (!j.is_object()) {
            Error(ptr, "expected an object");
            return;
        }
        CheckMembers(j, ptr, {"clip", "transitions"});
        if (j.contains("clip")) ParseClip(c, j["clip"], ptr + "/clip", s.clip);
        if (j.contains("transitions")) {
            const json& list = j["transitions"];
            if (!list.is_array()) {
                Error(ptr + "/transitions", "expected an array");
                return;
            }
            for (size_t i = 0; i < list.size(); ++i) {
                AnimTransition t;
                std::string tp = ptr + "/transitions/" + std::to_string(i);
                if (!ParseTransition(c, list[i], tp, t)) continue;
                if (t.atEnd) {
                    if (s.atEnd >= 0) {
                        Error(tp, "a state has at most one at-end transition");
                        continue;
                    }
                    // Taken before the push, so it is the index this transition is about to get:
                    // after two trigger transitions it is 2. A value of 0 or more also marks the
                    // slot as taken for the check above.
                    s.atEnd = static_cast<int>(s.transitions.size());
                }
                s.transitions.push_back(std::move(t));
            }
        }
    }

    // Checks all members before returning, so one bad transition can give several errors. False
    // means the caller must drop t; an unknown member alone still returns true, though the load
    // fails.
    bool ParseTransition(AnimatorController& c, const json& j, const std::string& ptr, AnimTransition& t) {
        if (!j.is_object()) {
            Error(ptr, "expected an object");
            return false;
        }
        CheckMembers(j, ptr, {"trigger", "atEnd", "to", "blend"});
        bool ok = true;
        if (j.contains("trigger")) {
            if (!j["trigger"].is_string() || j["trigger"].get<std::string>().empty()) {
                Error(ptr + "/trigger", "expected a trigger name");
                ok = false;
            } else {
                t.trigger = j["trigger"].get<std::string>();
            }
        }
        if (j.contains("atEnd")) {
            if (!j["atEnd"].is_boolean()) {
                Error(ptr + "/atEnd", "expected true or false");
                ok = false;
            } else {
                t.atEnd = j["atEnd"].get<bool>();
            }
        }
        // Compares "at end" with "has a trigger": equal means both or neither were given. A
        // trigger rejected above stays empty, so without atEnd it is reported here as well.
        if (t.atEnd == !t.trigger.empty()) {
            Error(ptr, "a transition has either a trigger or \"atEnd\": true");
            ok = false;
        }
        if (!j.contains("to") || !j["to"].is_string()) {
            Error(ptr + "/to", "expected the name of a state");
            ok = false;
        } else {
            // Works for states that come later, or for the state itself, because Run has
            // registered all names by now.
            t.to = c.FindState(j["to"].get<std::string>());
            if (t.to < 0) {
                Error(ptr + "/to", "no state named '" + j["to"].get<std::string>() + "'");
                ok = false;
            }
        }
        if (j.contains("blend")) {
            if (!j["blend"].is_number() || j["blend"].get<float>() < 0) {
                Error(ptr + "/blend", "expected seconds, 0 or more");
                ok = false;
            } else {
                t.blend = j["blend"].get<float>();
            }
        }
        return ok;
    }

    // [SECTION] Parser: clips and tracks

    void ParseClip(AnimatorController& c, const json& j, const std::string& ptr, AnimClip& clip) {
        if (!j.is_object()) {
            Error(ptr, "expected an object");
            return;
        }
        CheckMembers(j, ptr, {"duration", "loop", "tracks"});
        // Kept optional so that an explicit duration of 0 can be told from a missing one.
        std::optional<float> duration;
        if (j.contains("duration")) {
            // Finiteness is checked after conversion, since a number such as 1e39 fits a double
            // but not a float.
            if (!j["duration"].is_number() || !(j["duration"].get<float>() >= 0) ||
                !std::isfinite(j["duration"].get<float>()))
                Error(ptr + "/duration", "expected seconds, 0 or more");
            else
                duration = j["duration"].get<float>();
        }
        if (j.contains("loop")) {
            if (!j["loop"].is_boolean())
                Error(ptr + "/loop", "expected true or false");
            else
                clip.loop = j["loop"].get<bool>();
        }
        float lastKey = 0;
        if (j.contains("tracks")) {
            const json& list = j["tracks"];
            if (!list.is_array()) {
                Error(ptr + "/tracks", "expected an array");
            } else {
                // Keyed by property and not by binding, so a tint track and an alpha track on one
                // target may coexist although they share a colour binding.
                std::set<std::pair<std::string, int>> seen;
                for (size_t i = 0; i < list.size(); ++i) {
                    std::string tp = ptr + "/tracks/" + std::to_string(i);
                    AnimTrack track;
                    std::string target;
                    if (!ParseTrack(list[i], tp, track, target)) continue;
                    if (!seen.insert({target, static_cast<int>(track.property)}).second) {
                        Error(tp, "a second track for the same property and target");
                        continue;
                    }
                    // Done only for an accepted track, so a rejected or duplicate one leaves no
                    // unused binding behind.
                    track.binding = BindingFor(c, target, track.property);
                    for (int ch = 0; ch < track.channelCount; ++ch)
                        lastKey = std::max(lastKey, track.channels[static_cast<size_t>(ch)].EndTime());
                    clip.tracks.push_back(std::move(track));
                }
            }
        }
        // A given duration wins even when keys lie beyond it. With keys up to 1.5 and no duration
        // the clip lasts 1.5; with neither tracks nor duration it lasts 0.
        clip.duration = duration ? *duration : lastKey;
    }

    // Tint and alpha map to the same kind, because both write the colour of the target.
    static AnimBindingKind KindOf(AnimProperty p) {
        switch (p) {
            case AnimProperty::Position: return AnimBindingKind::Position;
            case AnimProperty::Scale: return AnimBindingKind::Scale;
            case AnimProperty::Rotation: return AnimBindingKind::Rotation;
            case AnimProperty::Tint:
            case AnimProperty::Alpha: return AnimBindingKind::Color;
            case AnimProperty::Active: return AnimBindingKind::Active;
        }
        return AnimBindingKind::Position;
    }

    // Finds or adds the binding for a target and kind. The list is shared by all states and only
    // grows, so an index stays valid and means the same thing in each state. If position on "arm"
    // got 0, another state's position track on "arm" gets 0 too, while tint and alpha there share
    // the next index.
    static int BindingFor(AnimatorController& c, const std::string& target, AnimProperty p) {
        AnimBindingKind kind = KindOf(p);
        for (size_t i = 0; i < c.bindings_.size(); ++i)
            if (c.bindings_[i].target == target && c.bindings_[i].kind == kind) return static_cast<int>(i);
        c.bindings_.push_back({target, kind});
        return static_cast<int>(c.bindings_.size() - 1);
    }

    // Stops at the first error that spoils the track and returns false, unlike ParseTransition.
    // The binding is left to ParseClip. Without a "target" member, target stays empty.
    bool ParseTrack(const json& j, const std::string& ptr, AnimTrack& track, std::string& target) {
        if (!j.is_object()) {
            Error(ptr, "expected an object");
            return false;
        }
        CheckMembers(j, ptr, {"target", "property", "ease", "keys", "quantum"});
        if (j.contains("target")) {
            if (!j["target"].is_string()) {
                Error(ptr + "/target", "expected a relative path");
                return false;
            }
            target = j["target"].get<std::string>();
            if (!target.empty() && target.front() == '/') {
                Error(ptr + "/target", "the path is relative to the animator's object; drop the leading '/'");
                return false;
            }
        }
        static const std::map<std::string, AnimProperty> kProperties = {
            {"position", AnimProperty::Position}, {"scale", AnimProperty::Scale}, {"rotation", AnimProperty::Rotation},
            {"tint", AnimProperty::Tint},         {"alpha", AnimProperty::Alpha}, {"active", AnimProperty::Active}};
        // The count test also guarantees that the at() below finds its entry.
        if (!j.contains("property") || !j["property"].is_string() || !kProperties.count(j["property"].get<std::string>())) {
            Error(ptr + "/property", "expected one of position, scale, rotation, tint, alpha, active");
            return false;
        }
        track.property = kProperties.at(j["property"].get<std::string>());
        Ease trackEase = Ease::Linear;
        if (j.contains("ease")) {
            auto e = j["ease"].is_string() ? ParseEase(j["ease"].get<std::string>()) : std::nullopt;
            if (!e) {
                Error(ptr + "/ease", "expected linear, easeIn, easeOut, easeInOut or step");
                return false;
            }
            trackEase = *e;
        }
        // On or off has no values in between, so any ease given for an active track is still
        // checked for spelling but then replaced.
        if (track.property == AnimProperty::Active) trackEase = Ease::Step;
        if (j.contains("quantum")) {
            if (!j["quantum"].is_number() || !(j["quantum"].get<double>() > 0) ||
                track.property == AnimProperty::Active) {
                Error(ptr + "/quantum", "expected a step above 0 (not on an active track)");
                return false;
            }
            track.quantum = j["quantum"].get<float>();
        }
        if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
            Error(ptr + "/keys", "expected an array of at least one key");
            return false;
        }
        std::vector<RawKey> keys;
        // Stays -1 until the first key sets it. A position track with keys [0, 1, 2] and [1, 3, 4,
        // 0] has widths 2 and 3 and is refused, as the track has a single channel count.
        int width = -1;
        const json& list = j["keys"];
        for (size_t i = 0; i < list.size(); ++i) {
            std::string kp = ptr + "/keys/" + std::to_string(i);
            RawKey k{};
            int n = 0;
            if (!ParseKey(list[i], kp, track.property, k, n)) return false;
            if (width >= 0 && n != width) {
                Error(kp, "every key of a track has the same number of values");
                return false;
            }
            width = n;
            // Equal times are allowed and give a jump at that moment; BuildCurve relies on this
            // order for non-negative segment lengths.
            if (!keys.empty() && k.time < keys.back().time) {
                Error(kp, "keys must be in ascending time");
                return false;
            }
            // A key's own ease would otherwise take precedence over the track's forced step.
            if (track.property == AnimProperty::Active) k.ease = Ease::Step;
            keys.push_back(k);
        }
        track.channelCount = width;
        // The channels share key times and eases but get separate curves. The width is at most 4,
        // as limited by ParseValues.
        for (int ch = 0; ch < width; ++ch) track.channels[static_cast<size_t>(ch)] = BuildCurve(keys, ch, trackEase);
        return true;
    }

    // [SECTION] Parser: keys and curves

    // Reads the values of one key into k.values; n is how many there are.
    bool ParseValues(const json& v, const std::string& ptr, AnimProperty p, RawKey& k, int& n) {
        // Booleans are turned into 1 or 0 here for all properties; the loop below then refuses
        // them for properties other than active.
        auto number = [](const json& x, float& out) {
            if (x.is_boolean()) {
                out = x.get<bool>() ? 1.0f : 0.0f;
                return true;
            }
            if (!x.is_number()) return false;
            out = x.get<float>();
            return std::isfinite(out);
        };
        // A bare value is treated as a list of one, so 0.5 and [0.5] read the same. The pointers
        // refer into v and are used only during this call.
        std::vector<const json*> items;
        if (v.is_array())
            for (auto& x : v) items.push_back(&x);
        else
            items.push_back(&v);
        if (p == AnimProperty::Tint && items.size() == 1 && items[0]->is_string()) {
            Color c;
            if (!ParseHexColor(items[0]->get<std::string>(), c)) {
                Error(ptr, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
                return false;
            }
            // A hex colour fills four channels, so it can be mixed with [r, g, b, a] keys in one
            // track.
            k.values[0] = c.r, k.values[1] = c.g, k.values[2] = c.b, k.values[3] = c.a;
            n = 4;
            return true;
        }
        // Bounds on the number of values; rotation, alpha and active keep the default of exactly
        // one.
        size_t lo = 1, hi = 1;
        const char* expect = "";
        switch (p) {
            case AnimProperty::Position: lo = 2, hi = 3, expect = "[x, y] or [x, y, z]"; break;
            case AnimProperty::Scale: lo = 1, hi = 2, expect = "a factor or [sx, sy]"; break;
            case AnimProperty::Rotation: expect = "degrees"; break;
            case AnimProperty::Tint: lo = 3, hi = 4, expect = "a colour \"#RRGGBB\" or [r, g, b(, a)]"; break;
            case AnimProperty::Alpha: expect = "an alpha"; break;
            case AnimProperty::Active: expect = "true or false"; break;
        }
        // The upper bound, never above 4, also keeps the writes to k.values inside the array.
        bool ok = items.size() >= lo && items.size() <= hi;
        for (size_t i = 0; ok && i < items.size(); ++i) {
            ok = number(*items[i], k.values[i]);
            if (p != AnimProperty::Active && items[i]->is_boolean()) ok = false;
            // An active key may be written as a number, but only as 0 or 1.
            if (p == AnimProperty::Active && !items[i]->is_boolean() && k.values[i] != 0 && k.values[i] != 1) ok = false;
        }
        if (!ok) {
            Error(ptr, std::string("expected ") + expect);
            return false;
        }
        n = static_cast<int>(items.size());
        // A missing alpha means opaque. Filling it in makes the width 4, so keys with and without
        // alpha can share a track.
        if (p == AnimProperty::Tint && n == 3) {
            k.values[3] = 1;
            n = 4;
        }
        return true;
    }

    // Accepts two forms: [0.5, 10, 20] is time 0.5 with values 10 and 20, and {"t": 0.5, "v": [10,
    // 20]} says the same. Only the object form can carry its own ease.
    bool ParseKey(const json& j, const std::string& ptr, AnimProperty p, RawKey& k, int& n) {
        if (j.is_array()) {
            if (j.size() < 2 || !j[0].is_number()) {
                Error(ptr, "expected [time, value...]");
                return false;
            }
            k.time = j[0].get<float>();
            json rest = json::array();
            for (size_t i = 1; i < j.size(); ++i) rest.push_back(j[i]);
            if (!std::isfinite(k.time)) {
                Error(ptr, "the time is not a number");
                return false;
            }
            // A single remaining item is unwrapped, so [0.5, [10, 20]] reads like [0.5, 10, 20].
            return ParseValues(rest.size() == 1 ? rest[0] : rest, ptr, p, k, n);
        }
        if (j.is_object()) {
            CheckMembers(j, ptr, {"t", "v", "ease"});
            if (!j.contains("t") || !j["t"].is_number() || !std::isfinite(j["t"].get<float>())) {
                Error(ptr + "/t", "expected a time in seconds");
                return false;
            }
            k.time = j["t"].get<float>();
            if (!j.contains("v")) {
                Error(ptr + "/v", "expected the key's value");
                return false;
            }
            if (j.contains("ease")) {
                // Stays unset when the member is absent, which lets BuildCurve fall back to the
                // track's ease.
                k.ease = j["ease"].is_string() ? ParseEase(j["ease"].get<std::string>()) : std::nullopt;
                if (!k.ease) {
                    Error(ptr + "/ease", "expected linear, easeIn, easeOut, easeInOut or step");
                    return false;
                }
            }
            return ParseValues(j["v"], ptr + "/v", p, k, n);
        }
        Error(ptr, "expected [time, value...] or {\"t\": time, \"v\": value}");
        return false;
    }

    // One channel of a track as a Hermite curve: each segment's tangents come from its ease; a
    // step segment becomes a held key plus a key at the same time with the next value.
    static Curve BuildCurve(const std::vector<RawKey>& keys, int ch, Ease trackEase) {
        std::vector<Keyframe> out;
        size_t c = static_cast<size_t>(ch);
        // Needs at least one key, which ParseTrack ensures. With exactly one, the loop does not
        // run and this is the whole curve.
        out.push_back({keys[0].time, keys[0].values[c], 0, 0});
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            const RawKey& a = keys[i];
            const RawKey& b = keys[i + 1];
            // The ease belongs to the key where the segment starts, so one on the last key has no
            // effect.
            Ease e = a.ease ? *a.ease : trackEase;
            float dt = b.time - a.time;
            // Two keys at the same time have no slope; using 0 avoids a division by zero.
            float slope = dt > 0 ? (b.values[c] - a.values[c]) / dt : 0;
            // Refers into the vector, so the tangent must be set before the next push_back, which
            // may move the elements.
            Keyframe& start = out.back();
            if (e == Ease::Step) {
                start.outTangent = 0;
                // A step from 2 at time 0 to 5 at time 1 becomes the keys (0, 2), (1, 2) and (1,
                // 5): flat, then a jump.
                out.push_back({b.time, a.values[c], 0, 0});
                out.push_back({b.time, b.values[c], 0, 0});
                continue;
            }
            float outT = 0, inT = 0;
            // Going from 0 to 10 in 2 seconds has slope 5, so linear uses 5 and 5, a straight
            // line. Ease-out uses 10 and 0, starting fast and ending at rest, and ease-in uses 0
            // and 10. Ease-in-out keeps 0 at both ends, and step was handled above.
            switch (e) {
                case Ease::Linear: outT = slope, inT = slope; break;
                case Ease::EaseOut: outT = 2 * slope, inT = 0; break;
                case Ease::EaseIn: outT = 0, inT = 2 * slope; break;
                case Ease::EaseInOut:
                case Ease::Step: break;
            }
            start.outTangent = outT;
            out.push_back({b.time, b.values[c], inT, 0});
        }
        return Curve(std::move(out));
    }

    std::string file_;
    std::vector<AnimLoadError>& errors_;
    // Kept apart from errors_, which may already hold entries from other files when parsing
    // starts.
    bool failed_ = false;
};

// [SECTION] Loading and looking up

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view json, const std::string& fileName,
                                                                    std::vector<AnimLoadError>& errors) {
    // Whatever the JSON library throws is an error of this file, as its own checks are.
    try {
        return AnimatorControllerParser(fileName, errors).Run(StripByteOrderMark(json));
    } catch (const nlohmann::json::exception& e) {
        // The place in the document is not known here, so the pointer is empty and the library's
        // message is the reason.
        errors.push_back({fileName, "", e.what()});
        return nullptr;
    }
}

// Reads the text through the registered store or, without one, from the runtime's asset root, then
// parses it or reuses the cached controller. A null result comes with at least one entry in
// errors.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path,
                                                                   std::vector<AnimLoadError>& errors) {
    std::string file = path;
    // The length test comes first because size() - 5 would wrap around for a shorter path. "a/b"
    // becomes "a/b.json", and "a/b.json" stays as it is.
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) file += ".json";
    std::optional<std::string> text;
    if (ResourceStore* store = Services::Get().resources) {
        text = store->LoadText(file);
        // The path as given is the second try, which finds text that a store keeps under a name
        // without extension, as MemoryResourceStore does.
        if (!text) text = store->LoadText(path);
    } else if (Runtime* rt = Runtime::Current()) {
        text = FolderResourceStore(rt->AssetRoot()).LoadText(file);
    }
    if (!text) {
        errors.push_back({file, "", "animation controller not found"});
        return nullptr;
    }
    // Controllers are shared: one parse per path and contents (a changed file parses again).
    struct Cached {
        std::string text;
        std::shared_ptr<const AnimatorController> controller;
    };
    static std::map<std::string, Cached> cache;
    auto it = cache.find(file);
    // The text is read on each call and only the parse is saved. After a change the new controller
    // replaces the entry, while holders of the old one keep it alive through their shared pointer.
    if (it != cache.end() && it->second.text == *text) return it->second.controller;
    auto parsed = Parse(*text, file, errors);
    // Failures are not cached, so loading a broken file again reports its errors again.
    if (parsed) cache[file] = {*text, parsed};
    return parsed;
}

// Returns the index used by transitions and defaultState_, or -1 for an unknown name, which
// callers must test before indexing.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The state's own transitions come before the any-state ones, so a state can override a shared
// trigger; within a list the first match wins. With an index out of range, such as -1, only the
// any-state list is searched. The pointer refers into the controller and is valid only as long as
// it lives.
const AnimTransition* AnimatorController::TransitionFor(int state, std::string_view trigger) const {
    if (state >= 0 && state < static_cast<int>(states_.size()))
        for (const AnimTransition& t : states_[static_cast<size_t>(state)].transitions)
            if (!t.atEnd && t.trigger == trigger) return &t;
    for (const AnimTransition& t : anyState_)
        if (t.trigger == trigger) return &t;
    return nullptr;
}

}  // namespace Platform
