/*
 * Cycles clouds between an idle queue and a drifting list, changing only their x on the way.
 * OnCreate fills the queue, sends every cloud off and sets _ready, without which OnFrame does
 * nothing. Each frame moves clouds before it spawns, so one that finishes can start again in the
 * same frame. Clouds join the queue at its end and leave from its front, so the longest idle goes
 * next.
 */
#include "camera/CloudController.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"

BRINDLE_COMPONENT(CloudController)

void CloudController::Fields(Platform::FieldVisitor& v) {
    v("cloudContainer", cloudContainer);
    v("startPositionTop", startPositionTop);
    v("startPositionBottom", startPositionBottom);
    v("EndPosition", EndPosition);
    v("cloudSpeed", cloudSpeed);
    v("minSpawnTime", minSpawnTime);
    v("maxSpawnTime", maxSpawnTime);
}

void CloudController::OnCreate() {
    cloudPool.clear();
    activeClouds.clear();
    toRemoveClouds.clear();
    // cloudContainer is not required: without it the pool stays empty and the frame code has
    // nothing to move or start.
    _ready = startPositionTop && startPositionBottom && EndPosition;
    if (!_ready) {
        Platform::Debug::LogError("CloudController: startPositionTop, startPositionBottom and EndPosition must be set on '" +
                                  Owner()->name + "'");
        return;
    }
    if (cloudContainer)
        for (auto& child : cloudContainer->Children()) cloudPool.emplace_back(child.get());
    const size_t n = cloudPool.size();
    // Every list can hold every cloud, so moving clouds between them never allocates.
    activeClouds.reserve(n);
    toRemoveClouds.reserve(n);

    // Shuffle: each cloud in turn is taken out and put back at a random index in [0, n - 2].
    for (size_t idx = 0; idx < n; ++idx) {
        Cloud c = cloudPool[idx];
        cloudPool.erase(cloudPool.begin() + static_cast<std::ptrdiff_t>(idx));
        int m = static_cast<int>(cloudPool.size());
        int r = Platform::Random::Range(0, m - 1);  // upper end excluded; 0 when m - 1 <= 0
        cloudPool.insert(cloudPool.begin() + r, c);
    }

    // Spread: all clouds drift at once, the first on the end line, each next one (start - end) / n
    // further toward the start.
    const float endX = EndPosition->Position().x;
    // With 4 clouds, start x 10 and end x -10, step is 5 and the clouds stand at -10, -5, 0 and 5.
    // The guard on n avoids dividing by zero.
    const float step = n ? (startPositionBottom->Position().x - endX) / static_cast<float>(n) : 0;
    for (size_t i = 0; i < n; ++i) {
        Cloud c = cloudPool.front();
        // Must precede the x change below, because StartCloud puts the cloud on the start line. It
        // also removes the cloud from the pool, which makes front() the next one.
        StartCloud(c);
        Platform::Vector3 p = c->Position();
        p.x = endX + static_cast<float>(i) * step;
        c->SetPosition(p);
    }
}

// t is taken by value because callers pass cloudPool.front(), an element that the erase below
// removes.
void CloudController::StartCloud(Cloud t) {
    auto it = std::find(cloudPool.begin(), cloudPool.end(), t);
    if (it != cloudPool.end()) cloudPool.erase(it);
    activeClouds.push_back(t);
    Platform::Vector3 bottom = startPositionBottom->Position();
    float y = Platform::Random::Range(bottom.y, startPositionTop->Position().y);
    t->SetPosition({bottom.x, y, bottom.z});
}

void CloudController::OnFrame() {
    if (!_ready) return;
    UpdateCloudsMovement();
    UpdateCloudSpawn();
}

void CloudController::UpdateCloudsMovement() {
    const float dx = cloudSpeed * Platform::Time::DeltaTime();
    const float endX = EndPosition->Position().x;
    for (const Cloud& c : activeClouds) {
        Platform::Vector3 p = c->Position();
        p.x -= dx;
        c->SetPosition(p);
        // Only marked here: erasing from activeClouds inside this loop would invalidate its
        // iterators.
        if (p.x <= endX) toRemoveClouds.push_back(c);
    }
    if (!toRemoveClouds.empty()) EndClouds();
}

void CloudController::EndClouds() {
    for (const Cloud& c : toRemoveClouds) {
        auto it = std::find(activeClouds.begin(), activeClouds.end(), c);
        if (it != activeClouds.end()) activeClouds.erase(it);
        cloudPool.push_back(c);
    }
    toRemoveClouds.clear();
}

// The pause is redrawn even when the pool is empty, so a cloud that comes back later waits out the
// rest of it. The timer begins at 0, so the first frame already tries a start.
void CloudController::UpdateCloudSpawn() {
    if (restingTimeSpawn <= 0) {
        if (!cloudPool.empty()) StartCloud(cloudPool.front());
        restingTimeSpawn = Platform::Random::Range(minSpawnTime, maxSpawnTime);
    }
    restingTimeSpawn -= Platform::Time::DeltaTime();
}
