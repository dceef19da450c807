#pragma once
// How a play scene plays itself for a recording: one rule per play scene drives the scene through
// its own events and entity operations, with nobody touching the screen.
//
// A rule is a plain object (no component, never stored in scene data). Its driver creates it,
// calls InitData once the scene's controller and entities exist, then runs the sequence Play()
// returns on a component that lives as long as the scene. InitData takes a snapshot of the
// entities: later changes to the scene do not update it. All waits are game seconds.
#include "platform/scene/Sequence.h"

class RecordVideo_SceneRules {
public:
    virtual ~RecordVideo_SceneRules() = default;

    // Gathers what the rule needs from the current scene.
    virtual void InitData() = 0;
    // A new sequence that plays the scene; the caller runs it on a component of its choice. The
    // sequence refers to this rule, which must outlive it.
    virtual Platform::Sequence Play() = 0;
};
