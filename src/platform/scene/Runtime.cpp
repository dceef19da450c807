/*
 * Runs the frame and the lifetimes of scenes, objects and components. Step advances the clock,
 * lets systems deliver input, runs component starts and OnFrame, resumes sequences and advances
 * the systems; only then does it delete what was marked for destruction and switch scenes. New
 * objects come in through Adopt or ReplaceScenes, which register their components and call
 * OnCreate, then OnEnable, with OnSceneStart following later. Component lists walked during these
 * callbacks hold Refs, so a component deleted midway reads as null.
 */
#include "platform/scene/Runtime.h"

#include <algorithm>
#include <cassert>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"
#include "platform/scene/SceneData.h"

namespace Platform {

namespace {
// Starts out null, and the Time accessors dereference it directly, so they need a live Runtime.
Runtime*& CurrentRuntime() {
    static Runtime* current = nullptr;
    return current;
}

// Pre-order walk of a subtree.
template <class F>
void ForEachObject(SceneObject* o, F&& f) {
    // f must not add or remove siblings of o, because the caller's loop is iterating over that
    // list.
    f(o);
    for (auto& c : o->Children()) ForEachObject(c.get(), f);
}
// Post-order (children first).
template <class F>
void ForEachObjectChildrenFirst(SceneObject* o, F&& f) {
    for (auto& c : o->Children()) ForEachObjectChildrenFirst(c.get(), f);
    f(o);
}
}  // namespace

// ---- Time accessors ----
float Time::DeltaTime() { return Runtime::Current()->Clock().deltaTime; }
float Time::UnscaledDeltaTime() { return Runtime::Current()->Clock().unscaledDelta; }
double Time::GameTime() { return Runtime::Current()->Clock().gameTime; }
double Time::RealTime() { return Runtime::Current()->Clock().realTime; }
float Time::TimeScale() { return Runtime::Current()->Clock().timeScale; }
// Negative scales become 0: game time can be stopped here but not turned backwards.
void Time::SetTimeScale(float scale) { Runtime::Current()->Clock().timeScale = std::max(0.0f, scale); }
uint64_t Time::FrameCount() { return Runtime::Current()->Clock().frameCount; }

// ---- Runtime ----
Runtime::Runtime(std::filesystem::path assetRoot)
    : assetRoot_(std::move(assetRoot)),
      rootFiles_(assetRoot_),
      persistent_(std::make_unique<Scene>("Persistent")),
      templates_(std::make_unique<TemplateStore>(*this)) {
    // A Runtime created while another exists gives Current back when it goes, so nested ones must
    // be destroyed in reverse order of creation.
    previous_ = CurrentRuntime();
    CurrentRuntime() = this;
    frameList_.reserve(256);
    pendingFrame_.reserve(64);
}

Runtime::~Runtime() {
    // Unloading runs OnDisable, OnDestroy and StopAll, so it happens while the sequences, the
    // templates and Current are still in place.
    UnloadAll();
    sequences_.StopEverything();
    templates_.reset();
    CurrentRuntime() = previous_;
}

Runtime* Runtime::Current() { return CurrentRuntime(); }

void Runtime::AddSystem(FrameSystem* system) { systems_.push_back(system); }
void Runtime::RemoveSystem(FrameSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void Runtime::Step(double realDelta) {
    // A fixed delta is used as it is; a real one is held to 0..1/3 s. After a 2 s stall at time
    // scale 0.5, real is 0.333 and deltaTime 0.167.
    double real = fixedDelta_ ? *fixedDelta_ : std::clamp(realDelta, 0.0, 1.0 / 3.0);
    time_.unscaledDelta = static_cast<float>(real);
    time_.deltaTime = static_cast<float>(real * time_.timeScale);
    time_.gameTime += real * time_.timeScale;
    time_.realTime += real;
    ++time_.frameCount;
    sequences_.SetClock(time_.frameCount, time_.gameTime, time_.realTime);

    auto systems = systems_;  // a system may remove itself
    // A system removed during this step stays in the copy and is still called, so it must outlive
    // the step; one added now waits for the next.
    for (FrameSystem* s : systems) s->DeliverPointer();
    RunFrameCalls();
    sequences_.Resume();
    for (FrameSystem* s : systems) s->Advance(time_.deltaTime, time_.unscaledDelta);
    // Deletion waits until here so that objects destroyed during the frame stay valid for the
    // calls above. The switch follows, once this step's component walk and system calls are over.
    FlushDestroyed();
    PerformSwitch();
}

void Runtime::StartPending() {
    // OnSceneStart of components copied in since the last frame, in creation order. Starts may
    // create more; those wait for the next frame.
    if (pendingStart_.empty()) return;
    std::vector<Ref<Component>> starting;
    // Takes the whole batch, so that additions made by OnSceneStart land in the emptied member and
    // do not grow the list being walked.
    starting.swap(pendingStart_);
    for (auto& ref : starting) {
        Component* c = ref.Get();
        // Activity is not checked: a component on an inactive object gets its OnSceneStart too.
        if (!c || c->started_ || c->IsDestroyPending()) continue;
        c->started_ = true;
        c->OnSceneStart();
    }
}

void Runtime::RunFrameCalls() {
    StartPending();
    // While this is set, new components are registered in pendingFrame_, so frameList_ does not
    // grow under the loop.
    walking_ = true;
    bool sawDead = false;
    for (size_t i = 0; i < frameList_.size(); ++i) {
        Component* c = frameList_[i].Get();
        if (!c) {
            sawDead = true;
            continue;
        }
        // Components created by an OnSceneStart above are already in frameList_, since walking_
        // was still false then, but their own start is pending. The started_ check keeps OnFrame
        // from coming first.
        if (c->IsDestroyPending() || !c->started_ || !c->IsActiveAndEnabled()) continue;
        c->OnFrame();
    }
    walking_ = false;
    // Dead entries are dropped after the walk, as erasing inside it would shift the indices. The
    // remaining order is kept.
    if (sawDead)
        frameList_.erase(std::remove_if(frameList_.begin(), frameList_.end(), [](const Ref<Component>& r) { return !r; }),
                         frameList_.end());
    if (!pendingFrame_.empty()) {
        frameList_.insert(frameList_.end(), pendingFrame_.begin(), pendingFrame_.end());
        pendingFrame_.clear();
    }
}

// Lists the components of a subtree that are not registered yet, parents before children, and
// appends them to created. A second pass over the same subtree adds nothing.
void Runtime::Register(SceneObject* root, std::vector<Component*>& created) {
    ForEachObject(root, [&](SceneObject* o) {
        // Instantiate reads this flag on a parent to decide whether a copy placed under it is
        // adopted at once.
        o->live_ = true;
        for (auto& c : o->Components()) {
            if (c->registered_) continue;
            c->registered_ = true;
            (walking_ ? pendingFrame_ : frameList_).push_back(Ref<Component>(c.get()));
            created.push_back(c.get());
        }
    });
}

// OnCreate for each new component, then OnEnable for the active ones; leaves the survivors.
void Runtime::CreateCalls(std::vector<Component*>& created) {
    // The clips the new components will load in their OnCreate decode side by side first.
    if (ResourceStore* store = Services::Get().resources) {
        std::vector<std::string> clips;
        for (Component* c : created) c->AppendClipsToPreload(clips);
        // A single clip has nothing to decode alongside, so it is left to the component's own
        // load.
        if (clips.size() > 1) store->PreloadAudioClips(clips);
    }
    // The raw pointers become Refs before the first callback, because an OnCreate may lead to the
    // deletion of a later component.
    std::vector<Ref<Component>> refs(created.begin(), created.end());
    // Every OnCreate of the batch runs before the first OnEnable, so an OnEnable may rely on its
    // neighbours having been created.
    for (auto& r : refs)
        if (Component* c = r.Get()) c->OnCreate();
    for (auto& r : refs)
        if (Component* c = r.Get())
            if (!c->IsDestroyPending() && c->IsActiveAndEnabled() && !c->wasActive_) {
                // wasActive_ remembers whether OnEnable has been called without a matching
                // OnDisable. If an activation change during the OnCreate calls already enabled the
                // component, the check above keeps OnEnable from running twice.
                c->wasActive_ = true;
                c->OnEnable();
            }
    // Rebuilt from the Refs so that the caller's raw pointers name only components still alive.
    created.clear();
    for (auto& r : refs)
        if (Component* c = r.Get()) created.push_back(c);
}

// Takes in a subtree that is already attached. OnCreate and OnEnable have run when this returns,
// while OnSceneStart waits for the next StartPending.
void Runtime::Adopt(SceneObject* root) {
    if (!root) return;
    std::vector<Component*> created;
    Register(root, created);
    CreateCalls(created);
    for (Component* c : created) pendingStart_.push_back(Ref<Component>(c));
}

// The same path for one component added to an object; one that is already registered is left
// alone, so it gets no second OnCreate.
void Runtime::AdoptComponent(Component* component) {
    if (component->registered_) return;
    component->registered_ = true;
    (walking_ ? pendingFrame_ : frameList_).push_back(Ref<Component>(component));
    std::vector<Component*> created{component};
    CreateCalls(created);
    for (Component* c : created) pendingStart_.push_back(Ref<Component>(c));
}

void Runtime::NotifyActivationChanged(SceneObject* root) {
    // OnEnable/OnDisable for every component whose active-and-enabled state changed.
    std::vector<Ref<Component>> changed;
    ForEachObject(root, [&](SceneObject* o) {
        for (auto& c : o->Components())
            if (c->registered_ && !c->IsDestroyPending() && c->IsActiveAndEnabled() != c->wasActive_)
                changed.push_back(Ref<Component>(c.get()));
    });
    // The callbacks run only after the walk, since they may change the tree. The state is checked
    // again for each component, because an earlier callback may have deleted it or switched it
    // back.
    for (auto& r : changed) OnComponentEnabledChanged(r.Get());
}

void Runtime::OnComponentEnabledChanged(Component* c) {
    if (!c || !c->registered_ || c->IsDestroyPending()) return;
    bool now = c->IsActiveAndEnabled();
    if (now == c->wasActive_) return;
    // Stored before the callback, so a nested call from inside it compares against the new state.
    c->wasActive_ = now;
    if (now)
        c->OnEnable();
    else
        c->OnDisable();
}

SceneObject* Runtime::Instantiate(const SceneObject& original, SceneObject* parent) {
    std::unique_ptr<SceneObject> copy = CloneTree(original);
    // The raw pointer outlives the move below. The parent or the scene owns the copy, and the
    // caller only borrows it.
    SceneObject* raw = copy.get();
    if (parent) {
        // The copy is attached before it is adopted, so its OnCreate already sees its parent.
        // Under a parent that is not live it gets no lifecycle calls until a later Register
        // reaches it.
        parent->children_.push_back(std::move(copy));
        raw->parent_ = parent;
        if (parent->live_) Adopt(raw);
    } else {
        // Without a parent the copy becomes a root of the active scene, or of the persistent one
        // when no scene is loaded.
        Scene* scene = ActiveScene();
        if (!scene) scene = persistent_.get();
        scene->AddRoot(std::move(copy));
        Adopt(raw);
    }
    return raw;
}

SceneObject* Runtime::Instantiate(const TemplateRef& objectTemplate, SceneObject* parent) {
    if (!objectTemplate.prototype) {
        Debug::LogError("Instantiate: the template '" + objectTemplate.name + "' is empty");
        return nullptr;
    }
    return Instantiate(*objectTemplate.prototype, parent);
}

TemplateRef Runtime::LoadTemplate(const std::string& name) {
    std::vector<SceneDataError> errors;
    const SceneObject* proto = templates_->Load(name, errors);
    for (auto& e : errors) Debug::LogError(e.Message());
    // The name is kept even when the prototype is null, so that Instantiate can say which template
    // was empty.
    return TemplateRef{name, proto};
}

void Runtime::Destroy(SceneObject* object) {
    if (!object || object->IsDestroyPending()) return;
    // The whole subtree is marked at once, which ends its OnFrame calls, but only the top object
    // is queued because deleting it takes the children along. A child queued earlier in its own
    // right reads as null if its parent goes first.
    ForEachObject(object, [](SceneObject* o) {
        o->destroyPending_ = true;
        for (auto& c : o->Components()) c->destroyPending_ = true;
    });
    destroyObjects_.push_back(Ref<SceneObject>(object));
}

void Runtime::Destroy(Component* component) {
    if (!component || component->IsDestroyPending()) return;
    component->destroyPending_ = true;
    destroyComponents_.push_back(Ref<Component>(component));
}

void Runtime::FlushDestroyed() {
    // OnDestroy may destroy more: repeat until nothing is pending.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<Ref<SceneObject>> objects;
        std::vector<Ref<Component>> components;
        // Swapping lets destroys requested by the callbacks gather in the emptied members for the
        // next round.
        objects.swap(destroyObjects_);
        components.swap(destroyComponents_);
        for (auto& r : objects)
            if (SceneObject* o = r.Get()) DestroyNow(o);
        // Objects went first, so a component whose owner has just been deleted reads as null here.
        for (auto& r : components)
            if (Component* c = r.Get()) DestroyComponentNow(c);
    }
}

void Runtime::DestroyNow(SceneObject* object) {
    std::vector<Ref<Component>> comps;
    // Collecting children first means their OnDisable and OnDestroy run before their parent's. The
    // marks are set here as well because UnloadScenes comes straight to this method without
    // Destroy.
    ForEachObjectChildrenFirst(object, [&](SceneObject* o) {
        o->destroyPending_ = true;
        for (auto& c : o->Components()) {
            c->destroyPending_ = true;
            comps.push_back(Ref<Component>(c.get()));
        }
    });
    // Three separate passes: every OnDisable comes before the first OnDestroy, and sequences are
    // stopped last, so those started by either callback are stopped too.
    for (auto& r : comps)
        if (Component* c = r.Get())
            if (c->wasActive_) {
                c->wasActive_ = false;
                c->OnDisable();
            }
    for (auto& r : comps)
        if (Component* c = r.Get())
            if (c->registered_) c->OnDestroy();
    for (auto& r : comps)
        if (Component* c = r.Get()) sequences_.StopAll(c);
    // The object may have been moved meanwhile; detach it from wherever it is now.
    std::unique_ptr<SceneObject> owned;
    if (SceneObject* p = object->Parent())
        owned = p->DetachChild(object);
    else if (Scene* s = object->GetScene())
        owned = s->DetachRoot(object);
    // Memory is released only here, after the callbacks. Refs to the object, its children and
    // their components read as null from now on.
    owned.reset();
}

void Runtime::DestroyComponentNow(Component* c) {
    if (c->wasActive_) {
        c->wasActive_ = false;
        c->OnDisable();
    }
    if (c->registered_) c->OnDestroy();
    sequences_.StopAll(c);
    SceneObject* o = c->Owner();
    auto& list = o->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            // This deletes c and invalidates the iterator, so the loop has to end.
            list.erase(it);
            break;
        }
}

// ---- scenes ----
const AssetFiles& Runtime::Assets() const {
    if (const AssetFiles* installed = Services::Get().assets) return *installed;
    return rootFiles_;
}

std::vector<std::string> Runtime::SceneList() const {
    std::vector<std::string> out;
    std::optional<std::string> text = Assets().Read("scenes/index.json");
    if (!text) return out;
    // The last argument turns off exceptions: malformed text gives a discarded value, which fails
    // is_object and leaves the list empty.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_object() && doc.contains("scenes") && doc["scenes"].is_array())
        for (auto& s : doc["scenes"])
            if (s.is_string()) out.push_back(s.get<std::string>());
    return out;
}

// The persistent scene is kept outside scenes_, so it is not returned as the active one.
Scene* Runtime::ActiveScene() const { return scenes_.empty() ? nullptr : scenes_.front().get(); }
std::string Runtime::ActiveSceneName() const { return scenes_.empty() ? std::string() : scenes_.front()->Name(); }

std::vector<Scene*> Runtime::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    // Coming last, the persistent scene loses to a loaded scene when FindObject finds the same
    // path in both.
    out.push_back(persistent_.get());
    return out;
}

SceneObject* Runtime::FindObject(std::string_view path) const {
    for (Scene* s : LoadedScenes())
        if (SceneObject* o = s->Find(path)) return o;
    return nullptr;
}

void Runtime::MarkPersistent(SceneObject* object) {
    if (!object) return;
    while (object->Parent()) object = object->Parent();  // the whole root survives, as it must
    Scene* scene = object->GetScene();
    if (!scene || scene == persistent_.get()) return;
    // Ownership moves to the scene that UnloadScenes(false) leaves alone, which is how the object
    // outlives a switch.
    persistent_->AddRoot(scene->DetachRoot(object));
}

bool Runtime::BuildScene(const std::string& name, const std::string& text, const std::string& fileName,
                         std::unique_ptr<Scene>& out) {
    std::vector<SceneDataError> errors;
    std::vector<std::unique_ptr<SceneObject>> roots;
    // The new trees are built before anything is unloaded. On failure out is left untouched and
    // the current scene carries on.
    if (!LoadObjectTrees(text, fileName, *templates_, roots, errors)) {
        // A scene refused for its size gets one line, naming the template chain that made it so.
        for (auto& e : errors)
            if (e.tooManyObjects) {
                Debug::LogError("Scene '" + name + "' did not load: " + e.Message());
                return false;
            }
        for (auto& e : errors) Debug::LogError(e.Message());
        Debug::LogError("Scene '" + name + "' did not load");
        return false;
    }
    out = std::make_unique<Scene>(name);
    for (auto& r : roots) out->AddRoot(std::move(r));
    return true;
}

bool Runtime::ReplaceScenes(std::unique_ptr<Scene> scene) {
    UnloadScenes(false);
    // The clips only the scenes gone held go with them, before the new scene loads its own.
    if (ResourceStore* store = Services::Get().resources) store->ReleaseUnusedAudioClips();
    // A new scene starts with game time running, whatever the last one left the scale at (a
    // dialog open during the switch holds it at 0).
    time_.timeScale = 1;
    std::vector<Component*> created;
    Scene* raw = scene.get();
    // The scene is listed before any callback runs, so ActiveScene and FindObject already reach it
    // from OnCreate. Moving the unique_ptr leaves raw valid.
    scenes_.push_back(std::move(scene));
    // All roots are registered first, which makes the scene one batch for CreateCalls.
    for (auto& r : raw->Roots()) Register(r.get(), created);
    CreateCalls(created);
    // OnSceneStart: after every object of the scene exists, before the first frame.
    std::vector<Ref<Component>> refs(created.begin(), created.end());
    // These starts run directly and skip pendingStart_. Objects instantiated by one of them are
    // queued by Adopt and start in the next frame.
    for (auto& r : refs) {
        Component* c = r.Get();
        if (!c || c->started_ || c->IsDestroyPending()) continue;
        c->started_ = true;
        c->OnSceneStart();
    }
    FlushDestroyed();
    return true;
}

bool Runtime::LoadSceneFromText(const std::string& name, const std::string& json, const std::string& fileName) {
    std::unique_ptr<Scene> scene;
    if (!BuildScene(name, json, fileName, scene)) return false;
    return ReplaceScenes(std::move(scene));
}

bool Runtime::LoadSceneNow(const std::string& name) {
    std::string fileName = "scenes/" + name + ".json";
    // A name must be a single file name: "menu" reads scenes/menu.json, while "a/b" is reported as
    // not found without a read.
    bool safeName = !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                    name.find("..") == std::string::npos;
    std::optional<std::string> text = safeName ? Assets().Read(fileName) : std::nullopt;
    if (!text) {
        Debug::LogError("Scene '" + name + "' not found (" + Assets().Describe(fileName) + ")");
        return false;
    }
    return LoadSceneFromText(name, *text, fileName);
}

// Only records the request; PerformSwitch loads the scene at the end of the step, so the caller's
// objects are not deleted under it. The result arrives through failed and isDone of the returned
// operation.
std::shared_ptr<SceneLoadOperation> Runtime::LoadScene(const std::string& name) {
    if (pendingSwitch_) pendingSwitch_->failed = true;  // superseded
    pendingSwitch_ = std::make_shared<SceneLoadOperation>();
    pendingSwitch_->sceneName = name;
    return pendingSwitch_;
}

// The load itself still runs inside PerformSwitch, just one frame later. Requested in frame 10, it
// is ready at 11, so the check at the end of frame 10 fails and the next one passes.
std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneInBackground(const std::string& name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = name;
    if (pendingBackground_) pendingBackground_->failed = true;  // superseded
    pendingBackground_ = op;
    // Requested during frame N: performed at the end of frame N + 1.
    backgroundReadyFrame_ = time_.frameCount + 1;
    return op;
}

void Runtime::PerformSwitch() {
    if (pendingSwitch_) {
        // Taken out of the member before loading, so a LoadScene call from the new scene's
        // callbacks makes a fresh request for the next frame and does not mark this one as
        // superseded.
        auto op = std::move(pendingSwitch_);
        pendingSwitch_.reset();
        op->failed = !LoadSceneNow(op->sceneName);
        op->isDone = true;
    }
    // When both requests are due in one frame, this one loads second and replaces the scene just
    // switched to.
    if (pendingBackground_ && time_.frameCount >= backgroundReadyFrame_) {
        auto op = std::move(pendingBackground_);
        pendingBackground_.reset();
        op->failed = !LoadSceneNow(op->sceneName);
        op->isDone = true;
    }
}

void Runtime::UnloadScenes(bool includePersistent) {
    // Last loaded first; within a scene, roots last to first.
    while (!scenes_.empty()) {
        // The roots are read afresh on each turn, since the callbacks in DestroyNow may change the
        // list.
        Scene* s = scenes_.back().get();
        while (!s->Roots().empty()) DestroyNow(s->Roots().back().get());
        scenes_.pop_back();
    }
    if (includePersistent)
        while (!persistent_->Roots().empty()) DestroyNow(persistent_->Roots().back().get());
    // Callbacks above may have queued more objects; they go now, before a caller loads the next
    // scene.
    FlushDestroyed();
}

void Runtime::UnloadAll() { UnloadScenes(true); }

void Runtime::EnterBackground() {
    // Works on a copy, because a callback may register components and grow the member list.
    // Disabled components and those not yet started are told as well.
    auto list = frameList_;
    list.insert(list.end(), pendingFrame_.begin(), pendingFrame_.end());
    for (auto& r : list)
        if (Component* c = r.Get())
            if (!c->IsDestroyPending()) c->OnEnterBackground();
}

void Runtime::Quit() {
    if (!quitCalled_) {
        // Set before the calls, so a Quit from inside an OnQuit does not send the round again.
        quitCalled_ = true;
        auto list = frameList_;
        list.insert(list.end(), pendingFrame_.begin(), pendingFrame_.end());
        for (auto& r : list)
            if (Component* c = r.Get())
                if (!c->IsDestroyPending()) c->OnQuit();
    }
    quitRequested_ = true;
}

}  // namespace Platform
