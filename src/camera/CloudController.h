#pragma once
// Drifts a fixed set of clouds across the scene, toward smaller x, from a start line to an end
// line, recycling every cloud that reaches the end. The clouds are the children that
// cloudContainer has on creation; they are never instantiated or destroyed afterwards, and each is
// always in exactly one of cloudPool (idle, in start order) and activeClouds (drifting).
//
// On creation the pool is shuffled and every cloud is started and spread evenly between the end
// line and the start line. Each frame, in game time (so they stand still while the game-time scale
// is 0): the active clouds move, those at or past the end line go back to the pool, and when the
// spawn timer has run out the pool's first cloud (if any) starts at the start line and a new pause
// in [minSpawnTime, maxSpawnTime] is drawn.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {
class SceneObject;
}

class CloudController : public Platform::Component {
public:
    using Cloud = Platform::Ref<Platform::SceneObject>;

    void Fields(Platform::FieldVisitor& v) override;
    void OnCreate() override;
    void OnFrame() override;

    // ---- editor-set ----
    Cloud cloudContainer;       // its children at creation are the clouds
    Cloud startPositionTop;     // world y: one bound of a cloud's start height
    Cloud startPositionBottom;  // world x and z: every cloud's start x and z; world y: the other bound
    Cloud EndPosition;          // a cloud whose x reaches this world x or less is finished
    float cloudSpeed = 1;       // world units per second, toward smaller x
    float minSpawnTime = 1, maxSpawnTime = 2;  // bounds of the pause between two starts, seconds

    // ---- state ----
    std::vector<Cloud> cloudPool;       // idle clouds, in the order they will start
    std::vector<Cloud> activeClouds;    // drifting clouds
    std::vector<Cloud> toRemoveClouds;  // found finished during the current frame
    float restingTimeSpawn = 0;         // game seconds until the next start

private:
    // Takes t out of the pool into the active list and places it on the start line at a random height.
    void StartCloud(Cloud t);
    void UpdateCloudsMovement();
    // Moves the clouds marked this frame from the active list to the end of the pool, in marking order.
    void EndClouds();
    void UpdateCloudSpawn();

    bool _ready = false;  // the three line transforms are set
};
