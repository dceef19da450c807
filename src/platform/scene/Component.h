#pragma once
// Components: the behaviour attached to scene objects. The platform calls, by when they run:
//   OnCreate      when the component's object tree has been created (scene load or template copy);
//                 for every component, active or not
//   OnSceneStart  after all objects of the scene exist, before the first frame (for a template
//                 copied in later: before that copy's first frame)
//   OnFrame       each frame while the component is enabled and its object active, in creation
//                 order; a component created during a frame first runs in the next one
//   OnDisable     when it stops being enabled and active (also just before it is destroyed)
//   OnDestroy     in the end-of-frame flush, children before parents
//   OnQuit        once, when the application quits, before anything is destroyed
//   OnEnterBackground  when the application is about to go to the background (a phone may kill it
//                 there without destroying anything: save what must not be lost)
//   OnDrawGizmos  while the debug overlay is on (Gizmos.h), once per drawn frame: outlines only
//   OnPress / OnRelease / OnDrag   pointer events delivered to this object, with the pointer's
//                 screen position; only when HandlesPointer() is true. A component that acts on
//                 OnRelease also says so with HandlesRelease(): deliveries that send a release only
//                 where one is wanted (a remote's cursor) ask it
#include <string>
#include <vector>

#include "platform/scene/Fields.h"
#include "platform/scene/Object.h"
#include "platform/scene/Sequence.h"

namespace Platform {

class SceneObject;

class Component : public Object {
public:
    ~Component() override;

    SceneObject* Owner() const { return owner_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // The registered type name ("GameController").
    const char* TypeName() const;

    // The editor-set fields, declared once (see Fields.h).
    virtual void Fields(FieldVisitor&) {}

    virtual void OnCreate() {}
    virtual void OnSceneStart() {}
    virtual void OnFrame() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnQuit() {}
    virtual void OnEnterBackground() {}
    virtual void OnDrawGizmos() {}
    virtual bool HandlesPointer() const { return false; }
    // Whether OnRelease does something (only asked when HandlesPointer() is true).
    virtual bool HandlesRelease() const { return false; }
    virtual void OnPress(Vector2 /*screen*/) {}
    virtual void OnRelease(Vector2 /*screen*/) {}
    virtual void OnDrag(Vector2 /*screen*/) {}
    // Appends the resource paths of the audio clips this component's OnCreate will load. The
    // runtime asks every component of a newly created batch, in creation order, just before their
    // OnCreate calls, and has the resource store decode the clips side by side first (when there
    // are two or more). Appends nothing by default.
    virtual void AppendClipsToPreload(std::vector<std::string>& /*paths*/) const {}

    // Sequences owned by this component; they end when it is destroyed.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

    template <class T>
    T* GetComponent() const;

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class Runtime;
    friend class SequenceScheduler;
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;     // OnSceneStart has run
    bool wasActive_ = false;   // last reported active-and-enabled state (for OnEnable/OnDisable)
    bool registered_ = false;  // brought to life in a scene (prototypes never are)
    uint32_t sequenceCount_ = 0;
};

}  // namespace Platform
