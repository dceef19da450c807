// Drifting clouds: the spread on creation, recycling at the end line, the spawn timer with and
// without idle clouds, and standing still while game time is stopped.
#include "camera/CloudController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/base/Random.h"
#include "platform/scene/SceneObject.h"
#include "support/SceneFixture.h"

using Platform::SceneObject;
using TestSupport::SceneFixture;

namespace {

// Clouds drift from startX down to endX. With the defaults they begin at x = 0, 1, 2 and 3 and
// move 0.25 a frame, and the 100 s pause keeps the spawn timer quiet after its first start.
struct CloudSetup {
    int clouds = 4;
    float startX = 4, endX = 0;
    float bottomY = 1, topY = 3, startZ = 2;
    float speed = 1;
    float minSpawn = 100, maxSpawn = 100;
};

// Fixed notation with six decimals keeps the JSON valid, but a value below about 0.0000005 would
// be written as zero.
std::string F(float v) { return std::to_string(v); }

// Top supplies just the upper y and End just the x of the end line. Their other coordinates (77,
// 55, 66, 44) and the clouds' own -50, -50, 9 are far from the expected values, so reading the
// wrong one makes a position check fail.
std::string CloudScene(const CloudSetup& s) {
    std::string clouds;
    // The comma goes before each cloud except the first, so zero clouds still give a valid empty
    // array.
    for (int i = 0; i < s.clouds; ++i)
        clouds += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) + R"(", "position": [-50, -50, 9]})";
    return R"({"objects": [
        {"name": "Clouds", "components": [{"type": "CloudController", "cloudContainer": "@/Sky",
            "startPositionTop": "@/Top", "startPositionBottom": "@/Bottom", "EndPosition": "@/End",
            "cloudSpeed": )" + F(s.speed) + R"(, "minSpawnTime": )" + F(s.minSpawn) + R"(, "maxSpawnTime": )" +
           F(s.maxSpawn) + R"(}]},
        {"name": "Top", "position": [77, )" + F(s.topY) + R"(, 55]},
        {"name": "Bottom", "position": [)" + F(s.startX) + "," + F(s.bottomY) + "," + F(s.startZ) + R"(]},
        {"name": "End", "position": [)" + F(s.endX) + R"(, 66, 44]},
        {"name": "Sky", "children": [)" + clouds + R"(]}
    ]})";
}

// Frame times that are exact in binary, so positions reach the end line exactly.
class Clouds : public ::testing::Test {
protected:
    // A fixed seed makes the drawn heights and pauses the same on every run.
    void SetUp() override { Platform::Random::InitState(7); }
    // Keeps the setup because ExpectEachCloudOnce compares against its cloud count. No Init call
    // is needed: the controller spreads its clouds while the scene loads.
    void Start(const CloudSetup& s) {
        setup = s;
        ASSERT_TRUE(f.Load(CloudScene(s)));
        c = f.Get<CloudController>("/Clouds");
    }
    float X(const CloudController::Cloud& cloud) const { return cloud->Position().x; }
    // The list holds Cloud handles, so the pointer is wrapped in one to compare. The const_cast
    // serves that wrapping alone; the object is not changed.
    bool InPool(const SceneObject* o) const {
        return std::find(c->cloudPool.begin(), c->cloudPool.end(), CloudController::Cloud(const_cast<SceneObject*>(o))) !=
               c->cloudPool.end();
    }
    // Every cloud of the container is in exactly one of the two lists.
    void ExpectEachCloudOnce() const {
        // A multiset keeps duplicates visible. If one of four clouds were listed twice and another
        // lost, the size would still be 4, but the counts per child would be 2 and 0.
        std::multiset<const SceneObject*> seen;
        for (auto& r : c->cloudPool) seen.insert(r.Get());
        for (auto& r : c->activeClouds) seen.insert(r.Get());
        ASSERT_EQ(seen.size(), static_cast<size_t>(setup.clouds));
        for (auto& child : f.Find("/Sky")->Children()) EXPECT_EQ(seen.count(child.get()), 1u) << child->name;
    }

    SceneFixture f{0.25};
    CloudSetup setup;
    CloudController* c = nullptr;
};

TEST_F(Clouds, OnCreationEveryCloudDriftsSpreadEvenlyFromTheEndLineTowardTheStart) {
    for (int n : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(std::to_string(n) + " clouds");
        CloudSetup s;
        s.clouds = n;
        s.startX = 10;
        s.endX = -6;
        Start(s);
        EXPECT_TRUE(c->cloudPool.empty());
        ASSERT_EQ(c->activeClouds.size(), static_cast<size_t>(n));
        EXPECT_FLOAT_EQ(c->restingTimeSpawn, 0);
        for (int i = 0; i < n; ++i) {
            SceneObject* cloud = c->activeClouds[i].Get();
            // The gap is the whole distance over n, so the first cloud sits on the end line and
            // the start line stays free. Five clouds stand 3.2 apart: -6, -2.8, 0.4, 3.6 and 6.8.
            EXPECT_NEAR(cloud->Position().x, -6 + i * 16.0f / n, 1e-5) << "cloud " << i << " in start order";
            EXPECT_GE(cloud->Position().y, 1);
            EXPECT_LE(cloud->Position().y, 3);
            EXPECT_FLOAT_EQ(cloud->Position().z, 2) << "the start line's z";
        }
        ExpectEachCloudOnce();
    }
}

TEST_F(Clouds, TheCloudOnTheEndLineIsFinishedOnTheFirstFrameAndStartsAgainAtOnce) {
    Start({});
    // The pointer is taken before the step because recycling moves this cloud from the front of
    // the list to the back.
    SceneObject* first = c->activeClouds[0].Get();
    ASSERT_FLOAT_EQ(first->Position().x, 0);
    f.Step();
    // Finished by the movement, back to the pool, then started by the spawn timer (0 at first).
    EXPECT_TRUE(c->cloudPool.empty());
    EXPECT_EQ(c->activeClouds.back().Get(), first) << "started last";
    EXPECT_FLOAT_EQ(first->Position().x, 4) << "on the start line, not moved this frame";
    EXPECT_FLOAT_EQ(first->Position().z, 2);
    // The new pause is drawn and then shortened by the same frame's 0.25 s, so the timer never
    // shows the full 100 after a frame.
    EXPECT_FLOAT_EQ(c->restingTimeSpawn, 100 - 0.25f) << "a new pause, less this frame";
    // The others moved one frame's drift.
    EXPECT_FLOAT_EQ(X(c->activeClouds[0]), 1 - 0.25f);
    ExpectEachCloudOnce();
}

TEST_F(Clouds, ACloudIsRecycledInTheFrameItsXFirstReachesTheEndLineAndWaitsThere) {
    CloudSetup s;
    s.clouds = 2;  // at x 0 and 2
    Start(s);
    SceneObject* second = c->activeClouds[1].Get();
    ASSERT_FLOAT_EQ(second->Position().x, 2);
    f.Step(7);  // 2 - 7 x 0.25 = 0.25
    EXPECT_FLOAT_EQ(second->Position().x, 0.25f);
    EXPECT_FALSE(InPool(second));
    f.Step();  // exactly on the line: finished
    EXPECT_FLOAT_EQ(second->Position().x, 0);
    EXPECT_TRUE(InPool(second));
    EXPECT_EQ(c->activeClouds.size(), 1u);
    // After these 28 frames the timer still stands at 93. The other cloud, restarted at x = 4 in
    // frame 1, reaches the line in frame 17 and waits in the pool too.
    f.Step(20);  // no start before the 100 s pause is over: it stays where it stopped
    EXPECT_FLOAT_EQ(second->Position().x, 0);
    EXPECT_TRUE(InPool(second));
    ExpectEachCloudOnce();
}

TEST_F(Clouds, WhenThePauseRunsOutWithEveryCloudDriftingNoneStartsAndANewPauseIsDrawn) {
    CloudSetup s;
    s.clouds = 3;
    // Six frames move a cloud by 0.015 in all, while the nearest one short of the line is 1.33
    // away. The cloud that begins on the line is the one start, in frame 1.
    s.speed = 0.01f;  // no cloud reaches the end line again during the test
    s.minSpawn = s.maxSpawn = 0.5f;
    Start(s);
    // The timer after each frame: it runs out every second frame, from the third on with no idle cloud.
    const float expected[] = {0.25f, 0, 0.25f, 0, 0.25f, 0};
    for (float timer : expected) {
        f.Step();
        EXPECT_FLOAT_EQ(c->restingTimeSpawn, timer) << "frame " << f.runtime.Clock().frameCount;
        EXPECT_EQ(c->activeClouds.size(), 3u);
        EXPECT_TRUE(c->cloudPool.empty());
    }
    ExpectEachCloudOnce();
}

TEST_F(Clouds, PausesAreDrawnBetweenTheSpawnBounds) {
    CloudSetup s;
    s.clouds = 0;
    s.minSpawn = 1;
    s.maxSpawn = 3;
    Start(s);
    int draws = 0;
    for (int i = 0; i < 400; ++i) {
        float before = c->restingTimeSpawn;
        f.Step();
        // A timer at or below zero means this frame draws a new pause and takes its own 0.25 s off
        // it, so adding 0.25 gives back the drawn value.
        if (before <= 0) {
            ++draws;
            EXPECT_GE(c->restingTimeSpawn + 0.25f, 1);
            EXPECT_LE(c->restingTimeSpawn + 0.25f, 3);
        } else {
            EXPECT_FLOAT_EQ(c->restingTimeSpawn, before - 0.25f);
        }
    }
    // The longest pause, 3 s, lasts 12 frames, so 400 frames hold at least 33 draws.
    EXPECT_GT(draws, 20) << "with no clouds the timer still runs";
}

TEST_F(Clouds, StandStillWhileGameTimeIsStopped) {
    Start({});
    f.Step(2);
    Platform::Time::SetTimeScale(0);
    f.Step();  // the scale takes effect from the next frame's delta
    std::vector<float> xs;
    for (auto& cloud : c->activeClouds) xs.push_back(X(cloud));
    float timer = c->restingTimeSpawn;
    f.Step(100);
    // The positions are compared by index, so the list must still have the same length before the
    // loop reads it.
    ASSERT_EQ(c->activeClouds.size(), xs.size());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_FLOAT_EQ(X(c->activeClouds[i]), xs[i]);
    // The timer counts game time as well; otherwise clouds would pile up starts during a pause.
    EXPECT_FLOAT_EQ(c->restingTimeSpawn, timer);
    Platform::Time::SetTimeScale(1);
    f.Step();
    EXPECT_FLOAT_EQ(X(c->activeClouds[0]), xs[0] - 0.25f);
}

TEST_F(Clouds, OverALongRunTheSetNeverChangesAndTheListsNeverGrow) {
    CloudSetup s;
    s.clouds = 6;
    s.startX = 3;
    s.endX = -3;
    s.speed = 2;
    s.minSpawn = 0.25f;
    s.maxSpawn = 1.5f;
    Start(s);
    // The storage addresses are taken before the first frame, so the lists must already have room
    // for all six clouds. A list that had to grow later would normally move to another address.
    const auto* pool = c->cloudPool.data();
    const auto* active = c->activeClouds.data();
    const auto* marked = c->toRemoveClouds.data();
    int restarts = 0;
    for (int i = 0; i < 2000; ++i) {
        std::vector<float> before;
        for (auto& child : f.Find("/Sky")->Children()) before.push_back(child->Position().x);
        f.Step();
        ExpectEachCloudOnce();
        // Drift only lowers x, so a larger x than before the frame means the cloud was put back on
        // the start line.
        for (size_t k = 0; k < before.size(); ++k)
            if (f.Find("/Sky")->GetChild(k)->Position().x > before[k]) ++restarts;
        EXPECT_TRUE(c->toRemoveClouds.empty());
        for (auto& cloud : c->activeClouds) {
            // Strictly greater, because a cloud that reaches -3 leaves the active list within that
            // same frame. Exactly 3 is allowed for one that has just started.
            ASSERT_GT(X(cloud), -3) << "an active cloud is short of the end line";
            ASSERT_LE(X(cloud), 3);
        }
    }
    // A pause lasts at most 6 frames, so the timer runs out at least 333 times in 2000; the bound
    // of 200 leaves room for times when no cloud is idle.
    EXPECT_GT(restarts, 200) << "clouds came round again and again";
    // Moving clouds between the lists reuses their storage.
    EXPECT_EQ(c->cloudPool.data(), pool);
    EXPECT_EQ(c->activeClouds.data(), active);
    EXPECT_EQ(c->toRemoveClouds.data(), marked);
}

TEST_F(Clouds, MissingLinesAreLoggedAndNothingMoves) {
    ASSERT_TRUE(f.Load(R"({"objects": [
        {"name": "Clouds", "components": [{"type": "CloudController", "cloudContainer": "@/Sky"}]},
        {"name": "Sky", "children": [{"name": "C0", "position": [5, 5, 0]}]}]})"));
    auto* controller = f.Get<CloudController>("/Clouds");
    f.Step(10);
    EXPECT_EQ(f.Find("/Sky/C0")->Position(), Platform::Vector3(5, 5, 0));
    EXPECT_TRUE(controller->activeClouds.empty());
    // One error for the whole run: the ten frames after loading add no further lines.
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 1u);
    EXPECT_TRUE(f.log.Contains("CloudController"));
}

}  // namespace
