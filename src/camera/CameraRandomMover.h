#pragma once
// Makes the main menu's camera wander for ever between random points of a rectangle, at a
// constant speed, through the scene's camera controller (GameEvent_MoveCamera). Each leg is a
// linear, uneased move whose duration is its length over moveSpeed; the mover waits that many game
// seconds and starts the next leg, so the wander freezes with the game-time scale at 0 (an open
// dialog) and resumes with it. Idle until Init (the main menu's game mode calls it on scene start).
#include "platform/scene/Component.h"
#include "platform/base/Math.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Sequence.h"

namespace Platform {
class SceneObject;
}

namespace Brindle::Game {

class CameraRandomMover : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;

    // Starts the wandering.
    void Init();
    // Picks the next point: x uniform between topLeft's and topRight's world x, y uniform between
    // topLeft's and bottomLeft's world y (ends included, either order), z 0; starts the leg there.
    // Stops a leg of this mover still waiting, so exactly one leg runs at a time.
    void GoToRandomPosition();
    // A leg is running (waiting out its duration or about to start the next one).
    bool Wandering() const;

    // ---- editor-set ----
    Platform::Ref<Platform::SceneObject> topLeft;      // world x: left bound; world y: one vertical bound
    Platform::Ref<Platform::SceneObject> topRight;     // world x: right bound
    Platform::Ref<Platform::SceneObject> bottomLeft;   // world y: the other vertical bound
    Platform::Ref<Platform::SceneObject> bottomRight;  // not used
    float ortographicSize = 5;  // orthographic size requested on every leg
    float moveSpeed = 1;        // world units per second; must be above 0

private:
    // One leg: asks the camera controller for a constant-speed move to dest, waits its duration in
    // game seconds, then starts the next leg.
    Platform::Sequence GoToPosition(Platform::Vector3 dest);

    Platform::SequenceHandle _goToPosition;
};

}  // namespace Brindle::Game
