/*
 * Runs animation state machines on scene objects. SetController binds the controller's targets to
 * live objects and writes the default pose; after that, Advance moves the clock, takes at-end
 * transitions through Enter and calls Sample, which evaluates the tracks and passes the pose to
 * Write. Bindings hold the state shared by these steps: what was last written, where a blend began
 * and what the current sample wants. Position and rotation are applied as differences from the
 * last write, scale and colour as factors on a rest value. SetTrigger and Play change state
 * through Enter without writing the new pose, so that appears at the next Advance.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "platform/scene/AnimationDriver.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT_NAMED(Platform::Animator, "Animator")

namespace Platform {

namespace {
// Holds plain pointers to the logs now alive. The constructor and destructor of AnimatorTriggerLog
// keep the list in step. As a function-local static, it is built on first use.
std::vector<AnimatorTriggerLog*>& TriggerLogs() {
    static std::vector<AnimatorTriggerLog*> logs;
    return logs;
}
// Gives CurrentStateName something lasting to refer to when there is no state, since it returns a
// reference.
const std::string& EmptyString() {
    static const std::string empty;
    return empty;
}
// The address of a component's declared field of type T with the given name (Fields.h), or null.
template <class T>
class FieldFinder : public FieldVisitor {
public:
    explicit FieldFinder(const char* name) : name_(name) {}
    T* found = nullptr;

    void Visit(const char* n, float& v) override { Match(n, v); }
    void Visit(const char* n, int& v) override { Match(n, v); }
    void Visit(const char* n, bool& v) override { Match(n, v); }
    void Visit(const char* n, std::string& v) override { Match(n, v); }
    void Visit(const char* n, Vector2& v) override { Match(n, v); }
    void Visit(const char* n, Vector3& v) override { Match(n, v); }
    void Visit(const char* n, Quaternion& v) override { Match(n, v); }
    void Visit(const char* n, Color& v) override { Match(n, v); }
    void Visit(const char* n, Curve& v) override { Match(n, v); }
    void Visit(const char* n, Gradient& v) override { Match(n, v); }
    void Visit(const char* n, AssetPath& v) override { Match(n, v); }
    void Visit(const char* n, TemplateRef& v) override { Match(n, v); }
    void VisitRef(const char*, const RefAccess&) override {}
    bool BeginStruct(const char*) override { return false; }
    void EndStruct() override {}
    // Counts open arrays so that Match can ignore a field of the right name inside an array
    // element.
    size_t BeginArray(const char*, size_t currentSize) override {
        ++depth_;
        return currentSize;  // leaves the vector as it is
    }
    void EndArray() override { --depth_; }

private:
    template <class U>
    void Match(const char* n, U& v) {
        // Overloads whose type is not T compile to an empty body. Among the rest the first match
        // wins, and the null check on n must come before strcmp.
        if constexpr (std::is_same_v<T, U>)
            if (!found && depth_ == 0 && n && std::strcmp(n, name_) == 0) found = &v;
    }
    const char* name_;
    int depth_ = 0;
};

// Searches the components in order and returns the first that has the field, with the field's
// address. That address lies inside the component, so callers keep a Ref to the component beside
// it and check the Ref before each use.
template <class T>
std::pair<Component*, T*> FindField(SceneObject* o, const char* name) {
    for (auto& c : o->Components()) {
        FieldFinder<T> finder(name);
        c->Fields(finder);
        if (finder.found) return {c.get(), finder.found};
    }
    return {nullptr, nullptr};
}

// Eases a blend weight so that it starts and ends flat: 0.25 becomes 0.0625 * 2.5 = 0.15625, and
// 0.5 stays 0.5. Input outside 0 to 1 is clamped, so a blend that runs past its duration gives
// exactly 1.
float Smooth(float w) {
    w = Mathf::Clamp01(w);
    return w * w * (3 - 2 * w);
}
}  // namespace

void Animator::Fields(FieldVisitor& v) {
    v("controller", controller);
    v("unscaledTime", unscaledTime);
    v("speed", speed);
}

void Animator::OnCreate() {
    // A controller given through SetController before creation is kept; the path is not loaded
    // over it.
    if (controller.empty() || controller_) return;
    std::vector<AnimLoadError> errors;
    auto c = AnimatorController::Load(controller.path, errors);
    // Every animator of a broken controller meets the same errors: each is written once.
    for (auto& e : errors) Debug::LogErrorOnce(e.Message());
    if (!c) {
        Debug::LogErrorOnce("Animator: the controller '" + controller.path +
                            "' did not load; the animators that use it stay still");
        return;
    }
    SetController(std::move(c));
}

// OnEnable can run more than once, so joined_ keeps the animator from joining the driver a second
// time.
void Animator::OnEnable() {
    if (joined_) return;
    joined_ = true;
    AdvanceDriver<Animator>::Join(this);
}

// The order matters: Unbind reads the binding kinds from the old controller, so it has to run
// before controller_ is replaced. A null argument leaves the animator at rest with no state.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    Unbind();
    controller_ = std::move(c);
    state_ = -1;
    stateTime_ = 0;
    blending_ = false;
    if (!controller_) return;
    Bind();
    state_ = controller_->DefaultState();
    // The default state's pose at once, so that the first frame drawn already shows it.
    if (state_ >= 0) Sample(controller_->States()[static_cast<size_t>(state_)], 0);
}

void Animator::Bind() {
    // Entry i here belongs to entry i of the controller's Bindings(). Tracks and
    // AnimState::animates use the same index, so entries are left empty instead of being removed
    // when a target is missing.
    bindings_.assign(controller_->Bindings().size(), Binding{});
    SceneObject* self = Owner();
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const AnimBinding& spec = controller_->Bindings()[i];
        Binding& b = bindings_[i];
        SceneObject* o = self ? (spec.target.empty() ? self : self->Find(spec.target)) : nullptr;
        if (!o) {
            if (self)
                Debug::LogError("Animator on '" + self->Path() + "': no object '" + spec.target + "' under it for '" +
                                controller_->Name() + "'; that track is skipped");
            continue;
        }
        b.object = Ref<SceneObject>(o);
        // Taken after Unbind has put the previous controller's scale back. Otherwise an animated
        // scale would become the new rest scale.
        b.restScale = o->LocalScale();
        if (spec.kind == AnimBindingKind::Color) {
            Component* target = nullptr;
            std::tie(target, b.colorField) = FindField<Color>(o, "color");
            if (!target) {
                Debug::LogError("Animator on '" + self->Path() + "': '" + o->Path() +
                                "' has nothing to tint (no component with a 'color' field) "
                                "for '" + controller_->Name() + "'; that track is skipped");
                // A null object is what makes Write skip a binding, so clearing it here switches
                // the track off.
                b.object = Ref<SceneObject>();
                continue;
            }
            b.component = Ref<Component>(target);
        } else if (spec.kind == AnimBindingKind::Position) {
            // UI elements are placed by their rect transform's anchored position.
            auto [rect, field] = FindField<Vector2>(o, "anchoredPosition");
            // Without such a component the binding keeps positionField null, and Write moves the
            // object's local position instead.
            if (rect) {
                b.component = Ref<Component>(rect);
                b.positionField = field;
            }
        }
    }
}

// Returns the written properties to rest while the bindings still know what was added, then
// forgets them.
void Animator::Unbind() {
    if (!controller_) return;
    for (size_t i = 0; i < bindings_.size(); ++i) WriteRest(bindings_[i], controller_->Bindings()[i].kind);
    bindings_.clear();
}

// The field pointer is followed only after the Ref shows that its component still exists. On
// false, out is left untouched.
bool Animator::GetColorOf(const Binding& b, Color& out) {
    if (!b.component.Get()) return false;
    assert(b.colorField);
    out = *b.colorField;
    return true;
}

void Animator::SetColorOf(const Binding& b, Color c) {
    if (!b.component.Get()) return;
    assert(b.colorField);
    *b.colorField = c;
}

const std::string& Animator::CurrentStateName() const {
    if (!controller_ || state_ < 0) return EmptyString();
    return controller_->States()[static_cast<size_t>(state_)].name;
}

void Animator::SetTrigger(std::string_view trigger) {
    AnimatorTriggerEvent e;
    // Paths and names are copied into the event only if a log is listening, so ordinary triggers
    // avoid that work.
    bool reporting = !TriggerLogs().empty();
    if (reporting) {
        e.animator = Ref<Animator>(this);
        e.objectPath = Owner() ? Owner()->Path() : std::string();
        e.trigger = std::string(trigger);
        // Has to be read before Enter changes state_, or the event would show the new state on
        // both sides.
        e.fromState = CurrentStateName();
    }
    if (controller_) {
        if (const AnimTransition* t = controller_->TransitionFor(state_, trigger)) {
            Enter(t->to, t->blend);
            e.taken = true;
        }
    }
    if (reporting) {
        e.toState = CurrentStateName();
        AnimatorTriggerLog::Report(e);
    }
}

bool Animator::Play(std::string_view state) {
    if (!controller_) return false;
    int s = controller_->FindState(state);
    if (s < 0) return false;
    Enter(s, 0);
    return true;
}

// Switches the state and restarts its clock. With a blend, properties the new state does not
// animate are eased to rest by Sample; with a cut they are put back here at once. Callers must
// pass a valid state index.
void Animator::Enter(int state, float blend) {
    const auto& specs = controller_->Bindings();
    const AnimState& next = controller_->States()[static_cast<size_t>(state)];
    if (blend > 0) {
        // From wherever the pose is now, including a blend still under way.
        for (auto& b : bindings_) {
            // Copies the last written values, not the old clip's values, so interrupting a blend
            // halfway continues from the pose on screen.
            b.fromOffset = b.offset;
            b.fromScale = b.scale;
            b.fromAngle = b.angle;
            b.fromTint = b.tint;
        }
        blending_ = true;
        blendTime_ = 0;
        blendDuration_ = blend;
    } else {
        blending_ = false;
        for (size_t i = 0; i < bindings_.size(); ++i)
            if (bindings_[i].live && !next.animates[i]) WriteRest(bindings_[i], specs[i].kind);
    }
    state_ = state;
    stateTime_ = 0;
}

void Animator::Advance(float delta) {
    if (!controller_ || state_ < 0) return;
    float dt = delta * speed;
    // A negative, infinite or NaN step counts as 0: the clock stands still but the pose is still
    // written. The negated comparison is what catches NaN.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    stateTime_ += dt;
    if (blending_) blendTime_ += dt;
    // At-end transitions, carrying the time past the end into the next state. Bounded, so that
    // clips of no length leading to each other cannot spin.
    for (int guard = 0; guard < 8; ++guard) {
        const AnimState& s = controller_->States()[static_cast<size_t>(state_)];
        if (s.atEnd < 0 || stateTime_ < s.clip.duration) break;
        // With a 0.6 s clip and a clock at 0.65, about 0.05 s is left over and the next state
        // starts there, so chained clips keep time whatever the frame length.
        float over = stateTime_ - s.clip.duration;
        const AnimTransition& t = s.transitions[static_cast<size_t>(s.atEnd)];
        Enter(t.to, t.blend);
        // Enter has just set both clocks to 0, so the leftover time must be stored after the call.
        stateTime_ = over;
        if (blending_) blendTime_ = over;
    }
    const AnimState& s = controller_->States()[static_cast<size_t>(state_)];
    float d = s.clip.duration;
    // A looping clip without an at-end transition wraps its clock, so it never loses precision.
    if (s.clip.loop && s.atEnd < 0 && d > 0 && stateTime_ >= d) stateTime_ = std::fmod(stateTime_, d);
    // The time within the clip: at clock 4.5 a looping 4 s clip is sampled at 0.5, while one that
    // does not loop is held at 4. A clip with no length is sampled at 0, which also keeps fmod
    // from dividing by zero.
    float t = d <= 0 ? 0 : (s.clip.loop ? std::fmod(stateTime_, d) : std::min(stateTime_, d));
    Sample(s, t);
}

// Works in two passes: the tracks first fill the p values of their bindings, then each binding is
// written once. This lets a tint track and an alpha track on one target combine before the colour
// is set.
void Animator::Sample(const AnimState& state, float time) {
    const auto& specs = controller_->Bindings();
    for (auto& b : bindings_) {
        // Starts from the rest values, so a binding without a track in this state has rest as its
        // blend target.
        b.pOffset = {};
        b.pScale = {1, 1};
        b.pAngle = 0;
        b.pTint = Color::White();
    }
    for (const AnimTrack& track : state.clip.tracks) {
        Binding& b = bindings_[static_cast<size_t>(track.binding)];
        auto ch = [&](int i) {
            const float v = track.channels[static_cast<size_t>(i)].Evaluate(time);
            // Rounds to the nearest multiple: with a quantum of 0.5, 1.3 gives round(2.6) * 0.5 =
            // 1.5.
            return track.quantum > 0 ? std::round(v / track.quantum) * track.quantum : v;
        };
        switch (track.property) {
            case AnimProperty::Position:
                b.pOffset = {ch(0), ch(1), track.channelCount > 2 ? ch(2) : 0};
                break;
            case AnimProperty::Scale:
                b.pScale = track.channelCount > 1 ? Vector2{ch(0), ch(1)} : Vector2{ch(0), ch(0)};
                break;
            case AnimProperty::Rotation: b.pAngle = ch(0); break;
            case AnimProperty::Tint:
                // Multiplies into the alpha already there, as the alpha case does, so track order
                // does not matter: a tint alpha of 0.8 and an alpha of 0.5 give 0.4 either way.
                b.pTint = Color(ch(0), ch(1), ch(2), ch(3) * b.pTint.a);
                break;
            case AnimProperty::Alpha: b.pTint.a *= ch(0); break;
            case AnimProperty::Active: b.pActive = ch(0) >= 0.5f; break;
        }
    }
    float w = blending_ ? (blendDuration_ > 0 ? Smooth(blendTime_ / blendDuration_) : 1) : 1;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        Binding& b = bindings_[i];
        AnimBindingKind kind = specs[i].kind;
        if (kind == AnimBindingKind::Active) {
            SceneObject* o = b.object.Get();
            // Activation is not blended; it switches at once, even during a blend. SetActive is
            // called only on a change, and a state without an activation track leaves the object
            // as it is.
            if (state.animates[i] && o && o->ActiveSelf() != b.pActive) o->SetActive(b.pActive);
            continue;
        }
        // Bindings this state does not animate are written only during a blend, and only if an
        // earlier clip left a value on them to ease away.
        if (!state.animates[i] && !(blending_ && b.live)) continue;
        if (blending_)
            Write(b, kind, Vector3::LerpUnclamped(b.fromOffset, b.pOffset, w),
                  b.fromScale + (b.pScale - b.fromScale) * w, Mathf::LerpUnclamped(b.fromAngle, b.pAngle, w),
                  Color::Lerp(b.fromTint, b.pTint, w));
        else
            Write(b, kind, b.pOffset, b.pScale, b.pAngle, b.pTint);
    }
    // Runs after the write above, which used weight 1 and so brought the unanimated bindings to
    // rest. Clearing live then stops later code from writing them again.
    if (blending_ && blendTime_ >= blendDuration_) {
        blending_ = false;
        for (size_t i = 0; i < bindings_.size(); ++i)
            if (!state.animates[i]) bindings_[i].live = false;
    }
}

// Applies one property and remembers it as the last value written. The next write depends on that
// memory, so pose changes must go through here.
void Animator::Write(Binding& b, AnimBindingKind kind, Vector3 offset, Vector2 scale, float angle, Color tint) {
    SceneObject* o = b.object.Get();
    if (!o) return;
    b.live = true;
    switch (kind) {
        case AnimBindingKind::Position:
            if (b.positionField && b.component.Get())
                *b.positionField += (offset - b.offset).xy();
            else
                o->SetLocalPosition(o->LocalPosition() + (offset - b.offset));
            b.offset = offset;
            break;
        case AnimBindingKind::Scale:
            // Computed from the rest scale each time, so factors do not pile up: a rest of 2 with
            // 1.03 gives 2.06. It replaces a scale set by other code, and z keeps its rest value.
            o->SetLocalScale({b.restScale.x * scale.x, b.restScale.y * scale.y, b.restScale.z});
            b.scale = scale;
            break;
        case AnimBindingKind::Rotation:
            // An unchanged angle leaves the rotation untouched. Otherwise only the difference is
            // turned, and normalizing keeps rounding errors from building up over many small
            // turns.
            if (angle != b.angle)
                o->SetLocalRotation((Quaternion::Euler(0, 0, angle - b.angle) * o->LocalRotation()).Normalized());
            b.angle = angle;
            break;
        case AnimBindingKind::Color: {
            Color current;
            if (!GetColorOf(b, current)) return;
            // Something else set the colour since we last wrote it: that is the new rest colour.
            if (!b.haveRest || !(current == b.lastWritten)) {
                b.restColor = current;
                b.haveRest = true;
            }
            // Multiplies the rest colour, not the current one; otherwise a steady tint of 0.5
            // would halve the colour again on each write.
            Color c = b.restColor * tint;
            SetColorOf(b, c);
            // The next write compares the field with this exact colour to tell whether other code
            // has changed it.
            b.lastWritten = c;
            b.tint = tint;
            break;
        }
        case AnimBindingKind::Active: break;
    }
}

void Animator::WriteRest(Binding& b, AnimBindingKind kind) {
    if (kind == AnimBindingKind::Active) return;
    // (A colour set by someone else since the last write counts as the rest colour and stays.)
    if (b.live) Write(b, kind, {}, {1, 1}, 0, Color::White());
    // Reset even if Write returned early because the target is gone. live has to be cleared after
    // Write, which sets it.
    b.offset = {};
    b.scale = {1, 1};
    b.angle = 0;
    b.tint = Color::White();
    b.live = false;
}

// ---- trigger log ----
AnimatorTriggerLog::AnimatorTriggerLog() { TriggerLogs().push_back(this); }
AnimatorTriggerLog::~AnimatorTriggerLog() { std::erase(TriggerLogs(), this); }

// Each live log gets its own copy of the event, so clearing one does not affect another.
void AnimatorTriggerLog::Report(const AnimatorTriggerEvent& e) {
    for (AnimatorTriggerLog* log : TriggerLogs()) log->events_.push_back(e);
}

std::vector<std::string> AnimatorTriggerLog::Triggers(std::string_view objectPath) const {
    std::vector<std::string> out;
    for (auto& e : events_)
        if (objectPath.empty() || e.objectPath == objectPath) out.push_back(e.trigger);
    return out;
}

size_t AnimatorTriggerLog::Count(std::string_view trigger) const {
    // Counts calls on any animator, including triggers that no transition took.
    return static_cast<size_t>(std::count_if(events_.begin(), events_.end(), [&](auto& e) { return e.trigger == trigger; }));
}

}  // namespace Platform
