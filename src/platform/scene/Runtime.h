#pragma once
// The running game: loaded scenes, the frame loop, time, sequences, destruction and scene
// switching. One Runtime exists at a time (the app's, or a test fixture's); Runtime::Current()
// returns it.
//
// One frame (Step), always in this order:
//   1. input: the backend has filled Input() before calling Step
//   2. pointer delivery (frame systems' DeliverPointer)
//   3. OnFrame of every active component, in creation order
//   4. sequences: next-frame waits, then expired game-time and real-time waits
//   5. frame systems' Advance (animation, particles, audio mixer)
//   6. flush of destroyed objects
//   7. a pending scene switch
// Rendering (8) is the backend's, after Step returns.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/system/AssetFiles.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Sequence.h"
#include "platform/base/Time.h"

namespace Platform {

// Engine modules that take part in the frame (pointer delivery, animation, particles, mixer).
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void DeliverPointer() {}                          // step 2
    virtual void Advance(float /*gameDelta*/, float /*realDelta*/) {}  // step 5
};

// A scene switch started "in the background": done on a later frame.
struct SceneLoadOperation {
    std::string sceneName;
    bool isDone = false;
    bool failed = false;
};

class Runtime {
public:
    explicit Runtime(std::filesystem::path assetRoot = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current();

    // ---- time ----
    TimeState& Clock() { return time_; }
    // Every frame advances both clocks by exactly this many seconds (tests, recording).
    void SetFixedDelta(std::optional<double> seconds) { fixedDelta_ = seconds; }
    std::optional<double> FixedDelta() const { return fixedDelta_; }

    // ---- frame ----
    InputState& Input() { return input_; }
    void Step(double realDelta);
    void AddSystem(FrameSystem* system);  // not owned
    void RemoveSystem(FrameSystem* system);
    // An engine module owned by this Runtime (T derives from FrameSystem and is default
    // constructible): made and added to the frame on first use, destroyed with the Runtime after
    // every scene has been unloaded. Lets components share one system per Runtime without anyone
    // registering it up front.
    template <class T>
    T& OwnedSystem() {
        auto& slot = ownedSystems_[std::type_index(typeid(T))];
        if (!slot) {
            slot = std::make_unique<T>();
            AddSystem(slot.get());
        }
        return static_cast<T&>(*slot);
    }
    SequenceScheduler& Sequences() { return sequences_; }

    // ---- scenes ----
    const std::filesystem::path& AssetRoot() const { return assetRoot_; }
    // The file layer scenes, templates and the scene list are read through: the installed one
    // (Services::assets), else the asset root's folder.
    const AssetFiles& Assets() const;
    // The game's scenes in build order (assets/scenes/index.json); the first is the start scene.
    std::vector<std::string> SceneList() const;
    // Loads a scene file now, replacing every loaded scene but the persistent objects. On error
    // (missing file, bad data) logs it, keeps the current scenes and returns false.
    bool LoadSceneNow(const std::string& name);
    // The same from JSON text (tests and tools); fileName names the source in error messages.
    bool LoadSceneFromText(const std::string& name, const std::string& json, const std::string& fileName);
    // Switch "at once": performed in step 7 of the current frame; the operation tells whether it
    // loaded (a scene that does not load leaves the current ones in place).
    std::shared_ptr<SceneLoadOperation> LoadScene(const std::string& name);
    // The switch asked for with LoadScene and not yet performed, if any.
    std::shared_ptr<SceneLoadOperation> PendingSwitch() const { return pendingSwitch_; }
    // Switch "in the background": completes on a later frame.
    std::shared_ptr<SceneLoadOperation> LoadSceneInBackground(const std::string& name);
    Scene* ActiveScene() const;
    std::string ActiveSceneName() const;
    // Active scenes first, the persistent objects' scene last.
    std::vector<Scene*> LoadedScenes() const;
    Scene& PersistentScene() { return *persistent_; }
    // Keeps a root object (and its subtree) alive across scene switches.
    void MarkPersistent(SceneObject* object);

    template <class T>
    T* FindComponentInAllScenes(bool includeInactive = false) const {
        for (Scene* s : LoadedScenes())
            if (T* t = s->FindComponent<T>(includeInactive)) return t;
        return nullptr;
    }
    // An object by scene-file path in any loaded scene ("/Canvas/ExitButton").
    SceneObject* FindObject(std::string_view path) const;

    // ---- objects ----
    // Copies a template under parent (or as a root of the active scene). The copy's components
    // get OnCreate now and OnSceneStart before their first frame. Null (and an error line) when
    // the template is empty.
    SceneObject* Instantiate(const TemplateRef& objectTemplate, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    template <class T>
    T* Instantiate(const Template<T>& objectTemplate, SceneObject* parent = nullptr) {
        SceneObject* o = Instantiate(static_cast<const TemplateRef&>(objectTemplate), parent);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Brings objects built in code to life: registers their components and calls OnCreate (and
    // OnSceneStart before their first frame).
    void Adopt(SceneObject* root);
    void AdoptComponent(Component* component);
    // Deferred: flagged now, destroyed in step 6.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Loads (once) and returns a template by name; errors are logged and give an empty ref.
    TemplateRef LoadTemplate(const std::string& name);

    // ---- quitting ----
    // Calls OnQuit everywhere (once) and asks the app to stop after this frame.
    void Quit();
    bool QuitRequested() const { return quitRequested_; }
    // Calls OnEnterBackground on every live component, in creation order. The backend calls it
    // the moment the system says the application leaves the foreground.
    void EnterBackground();
    // Destroys every scene now (OnDisable, OnDestroy), as at shutdown.
    void UnloadAll();

    // Used by the scene-data loader.
    class TemplateStore;
    TemplateStore& Templates() { return *templates_; }
    void OnComponentEnabledChanged(Component* c);
    void NotifyActivationChanged(SceneObject* root);

private:
    void Register(SceneObject* root, std::vector<Component*>& created);
    void RunFrameCalls();
    void StartPending();
    void FlushDestroyed();
    void DestroyNow(SceneObject* object);
    void DestroyComponentNow(Component* c);
    void PerformSwitch();
    void UnloadScenes(bool includePersistent);
    bool ReplaceScenes(std::unique_ptr<Scene> scene);
    bool BuildScene(const std::string& name, const std::string& text, const std::string& fileName,
                    std::unique_ptr<Scene>& out);
    void CreateCalls(std::vector<Component*>& created);

    std::filesystem::path assetRoot_;
    FolderAssetFiles rootFiles_;
    TimeState time_;
    std::optional<double> fixedDelta_;
    InputState input_;
    SequenceScheduler sequences_;
    std::vector<FrameSystem*> systems_;
    std::map<std::type_index, std::unique_ptr<FrameSystem>> ownedSystems_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<TemplateStore> templates_;

    std::vector<Ref<Component>> frameList_;       // creation order
    std::vector<Ref<Component>> pendingFrame_;    // created during a walk
    std::vector<Ref<Component>> pendingStart_;    // waiting for OnSceneStart
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    bool walking_ = false;
    bool quitRequested_ = false;
    bool quitCalled_ = false;

    std::shared_ptr<SceneLoadOperation> pendingSwitch_;
    std::shared_ptr<SceneLoadOperation> pendingBackground_;
    uint64_t backgroundReadyFrame_ = 0;
    Runtime* previous_ = nullptr;
};

}  // namespace Platform
