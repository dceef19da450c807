// The main menu's world as authored: whatever the aspect and wherever the wander takes the camera,
// the sky and the ground fill the view, clouds come in and leave out of sight, the glide ease goes
// from 0 to 1 easing in and out, and the touch area lies behind the menu's canvases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera/CameraController.h"
#include "camera/CameraRandomMover.h"
#include "camera/CloudController.h"
#include "camera/ScreenFlowerTouchSpawner.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "support/SceneFixture.h"

using namespace Brindle::Game;
using Platform::Vector2;
using Platform::Vector3;
using TestSupport::SceneFixture;

namespace {

// An axis-aligned rectangle in world units, y pointing up. Sprites and camera views both use it,
// so whether one covers the other can be checked edge by edge.
struct Box {
    float left, right, bottom, top;
};

// Takes the object's position as the middle of the sprite and uses the lossy scale, so scaling on
// parents counts too: size 4 at scale 3 placed at x = 1 gives -5 to 7. Rotation is not read, and
// the object must carry a SpriteRenderer.
Box SpriteBox(const Platform::SceneObject* o) {
    auto* s = o->GetComponent<Platform::SpriteRenderer>();
    Vector3 p = o->Position(), k = o->LossyScale();
    float hw = s->size.x * k.x / 2, hh = s->size.y * k.y / 2;
    return {p.x - hw, p.x + hw, p.y - hh, p.y + hh};
}

class MainMenuWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests measure the numbers authored in the template; nothing in this fixture
        // overrides them.
        ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Bus", "components": [{"type": "EventManager"}]},
                                           {"template": "MainMenuWorld"}]})"));
        cameraObject = f.Find("/MainMenuWorld/Main Camera");
        ASSERT_NE(cameraObject, nullptr);
        camera = cameraObject->GetComponent<Platform::Camera>();
        mover = cameraObject->GetComponent<CameraRandomMover>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use these pointers
        // without checking them again.
        ASSERT_TRUE(camera && mover && cameraObject->GetComponent<CameraController>());
        // Three markers are enough for the wander rectangle: the two top ones give its x range,
        // the two left ones its y range.
        ASSERT_TRUE(mover->topLeft && mover->topRight && mover->bottomLeft);
    }
    // The views at the wander rectangle's corners, on the narrowest, a middle and the widest
    // display aspect, at the leg size the wander settles on.
    std::vector<Box> Views() const {
        // Ends up with 12 boxes: 3 screens, 2 x positions and 2 y positions. For one view size,
        // whatever covers the views at all four corners as a single rectangle also covers every
        // view between them.
        std::vector<Box> out;
        float xs[] = {mover->topLeft->Position().x, mover->topRight->Position().x};
        float ys[] = {mover->topLeft->Position().y, mover->bottomLeft->Position().y};
        // A separate camera, so that the loaded one keeps its own size. It takes the larger of the
        // wander's size and the camera's present size.
        Platform::Camera probe;
        probe.orthographicSize = std::max(mover->ortographicSize, camera->orthographicSize);
        probe.designAspect = camera->designAspect;
        // The aspects are about 1.33, 1.78 and 2.17.
        for (Vector2 screen : {Vector2{1440, 1080}, Vector2{1920, 1080}, Vector2{2340, 1080}}) {
            Vector2 size = probe.VisibleWorldSize(screen);
            for (float x : xs)
                for (float y : ys) out.push_back({x - size.x / 2, x + size.x / 2, y - size.y / 2, y + size.y / 2});
        }
        return out;
    }
    SceneFixture f;
    Platform::SceneObject* cameraObject = nullptr;
    Platform::Camera* camera = nullptr;
    CameraRandomMover* mover = nullptr;
};

TEST_F(MainMenuWorld, TheWanderShowsNewThingsAtAConstantCalmSpeed) {
    // The absolute value keeps the check independent of which marker lies further right.
    float width = std::abs(mover->topRight->Position().x - mover->topLeft->Position().x);
    EXPECT_GE(width, 4.0f) << "the wander reaches past one screen's worth of the world";
    EXPECT_GT(mover->moveSpeed, 0);
    EXPECT_LE(mover->moveSpeed, 1.5f) << "a slow drift, not a pan a child must follow";
    EXPECT_EQ(cameraObject->tag, "MainCamera");
}

TEST_F(MainMenuWorld, SkyAndGroundFillEveryViewOfTheWander) {
    Box sky = SpriteBox(f.Find("/MainMenuWorld/Sky/Wash"));
    std::vector<Box> meadow;
    // Meadow pieces are picked by name prefix among the direct children of Land, so a piece with
    // another name, or nested deeper, is not measured.
    for (auto& child : f.Find("/MainMenuWorld/Land")->Children())
        if (child->name.rfind("Meadow", 0) == 0) meadow.push_back(SpriteBox(child.get()));
    // Has to stop the test here, since front() and back() below need at least one piece.
    ASSERT_FALSE(meadow.empty());
    // Sorting by left edge puts neighbours next to each other, which the overlap check relies on,
    // and makes front() the leftmost piece.
    std::sort(meadow.begin(), meadow.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
    // Strictly less, so pieces that merely touch fail: -10..0 followed by -1..9 passes, followed
    // by 0..9 does not. With no gap between neighbours, checking the two outer edges below is
    // enough for the full width.
    for (size_t i = 1; i < meadow.size(); ++i) EXPECT_LT(meadow[i].left, meadow[i - 1].right) << "meadow pieces overlap";
    for (const Box& v : Views()) {
        // Adds the view's edges to any failure message, as the same checks run for each of the 12
        // views.
        SCOPED_TRACE("view x " + std::to_string(v.left) + ".." + std::to_string(v.right) + ", y " +
                     std::to_string(v.bottom) + ".." + std::to_string(v.top));
        EXPECT_LE(sky.left, v.left);
        EXPECT_GE(sky.right, v.right);
        EXPECT_LE(sky.bottom, v.bottom);
        EXPECT_GE(sky.top, v.top);
        EXPECT_LE(meadow.front().left, v.left);
        EXPECT_GE(meadow.back().right, v.right);
        for (const Box& m : meadow) EXPECT_LE(m.bottom, v.bottom) << "the meadow reaches the bottom of the view";
    }
}

TEST_F(MainMenuWorld, CloudsStartAndFinishOutOfSight) {
    auto* clouds = f.Get<CloudController>("/MainMenuWorld/Clouds");
    ASSERT_NE(clouds, nullptr);
    // The test steps no frame before this, so the sky must already hold its clouds once the world
    // is loaded, with none waiting in the pool.
    EXPECT_GE(clouds->activeClouds.size(), 4u);
    EXPECT_TRUE(clouds->cloudPool.empty());
    EXPECT_GT(clouds->cloudSpeed, 0);
    EXPECT_LE(clouds->minSpawnTime, clouds->maxSpawnTime);
    // The widest cloud sets the margin at both ends, so narrower ones are covered as well.
    float widest = 0;
    for (auto& c : clouds->cloudContainer->Children()) {
        Box b = SpriteBox(c.get());
        widest = std::max(widest, b.right - b.left);
    }
    // Clouds travel from right to left; only the x of the two markers matters here.
    float startX = clouds->startPositionBottom->Position().x, endX = clouds->EndPosition->Position().x;
    for (const Box& v : Views()) {
        // The marker is where a cloud's middle goes, hence the half width: with a widest cloud of
        // 6 and a view ending at x = 12, the start must be at 15 or beyond.
        EXPECT_GE(startX - widest / 2, v.right) << "a cloud starts beyond the right edge";
        EXPECT_LE(endX + widest / 2, v.left) << "and is recycled beyond the left edge";
    }
}

TEST_F(MainMenuWorld, TheGlideEaseGoesFrom0To1EasingInAndOut) {
    const Platform::Curve& ease = cameraObject->GetComponent<CameraController>()->cameraMove_moveEase;
    EXPECT_NEAR(ease.Evaluate(0), 0, 1e-5);
    EXPECT_NEAR(ease.Evaluate(1), 1, 1e-5);
    // The midpoint has a looser tolerance than the ends: anything from 0.48 to 0.52 passes.
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 0.02f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f) << "eases in";
    EXPECT_GT(ease.Evaluate(0.9f), 0.9f) << "eases out";
    // Starting from 0 also rules out a dip below zero at the first sample. Flat stretches are
    // allowed, and since the curve ends at 1 without ever falling between samples, no sample can
    // overshoot 1 by more than the end's tolerance.
    float last = 0;
    for (int i = 1; i <= 100; ++i) {
        float v = ease.Evaluate(i / 100.0f);
        EXPECT_GE(v, last) << "never goes back";
        last = v;
    }
}

TEST_F(MainMenuWorld, TheTouchAreaCoversTheScreenBehindTheMenu) {
    auto* area = f.Find("/MainMenuWorld/TouchCanvas/TouchArea");
    ASSERT_NE(area, nullptr);
    auto* spawner = area->GetComponent<ScreenFlowerTouchSpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_TRUE(spawner->_currentParticles);
    EXPECT_TRUE(spawner->_audiosource);
    // Looping lets the sound last as long as the finger stays down, and not playing on awake keeps
    // the menu silent until the first press.
    EXPECT_TRUE(spawner->_audiosource->Loop());
    EXPECT_FALSE(spawner->_audiosource->PlayOnAwake());
    auto* rect = area->GetComponent<Platform::RectTransform>();
    // Anchors at opposite corners with no extra size stretch the area over its whole parent,
    // whatever the screen size.
    EXPECT_EQ(rect->anchorMin, Vector2(0, 0));
    EXPECT_EQ(rect->anchorMax, Vector2(1, 1));
    EXPECT_EQ(rect->sizeDelta, Vector2(0, 0));
    EXPECT_LT(f.Get<Platform::Canvas>("/MainMenuWorld/TouchCanvas")->sortingOrder, 0)
        << "menu canvases (sorting order 0 and up) take their presses first";
}

}  // namespace
