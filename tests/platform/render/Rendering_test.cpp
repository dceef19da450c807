// Cameras, the aspect rule and the draw list (no backend: pure geometry).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/render/SpriteRenderer.h"
#include "support/SceneFixture.h"

using namespace Platform;
using TestSupport::SceneFixture;

namespace {

class ScreenSizeScope {
public:
    explicit ScreenSizeScope(Vector2 size) : previous_(Display::ScreenSize()) { Display::SetScreenSize(size); }
    ~ScreenSizeScope() { Display::SetScreenSize(previous_); }

private:
    Vector2 previous_;
};

void ExpectNear(Vector2 a, Vector2 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

struct AspectCase {
    const char* name;
    Vector2 screen;
    Rect display;
};

TEST(DisplayArea, WindowsInsideTheAspectRangeAreUsedWholeOthersGetBars) {
    const AspectCase cases[] = {
        {"16:9 TV", {1920, 1080}, {0, 0, 1920, 1080}},
        {"19.5:9 phone", {2340, 1080}, {0, 0, 2340, 1080}},
        {"4:3 tablet", {1024, 768}, {0, 0, 1024, 768}},
        {"square: letterbox above and below", {800, 800}, {0, 100, 800, 600}},
        {"32:9: pillarbox left and right", {3200, 900}, {(3200 - 1950) / 2.0f, 0, 1950, 900}},
        {"empty window", {0, 0}, {0, 0, 0, 0}},
    };
    for (const AspectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rect r = Display::DisplayRect(c.screen);
        EXPECT_NEAR(r.x, c.display.x, 0.01f);
        EXPECT_NEAR(r.y, c.display.y, 0.01f);
        EXPECT_NEAR(r.width, c.display.width, 0.01f);
        EXPECT_NEAR(r.height, c.display.height, 0.01f);
    }
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Load(R"({"objects": [
            {"name": "Cam", "tag": "MainCamera", "position": [2, 1, -10],
             "components": [{"type": "Camera", "orthographicSize": 5}]},
            {"name": "Other", "components": [{"type": "Camera"}]}
        ]})"));
        cam = f.Get<Camera>("/Cam");
    }
    SceneFixture f;
    Camera* cam = nullptr;
};

TEST_F(CameraTest, MainCameraIsTheOneTaggedMainCamera) { EXPECT_EQ(Camera::Main(), cam); }

TEST_F(CameraTest, TheDesignRectangleAlwaysFitsWhateverTheAspect) {
    // 16:9: exactly the design rectangle; wider shows more width; narrower grows the height so
    // the full design width (2 * 5 * 16/9) stays visible.
    ExpectNear(cam->VisibleWorldSize({1920, 1080}), {10 * 16 / 9.0f, 10});
    ExpectNear(cam->VisibleWorldSize({2340, 1080}), {10 * 2340 / 1080.0f, 10});
    Vector2 tablet = cam->VisibleWorldSize({1024, 768});
    EXPECT_NEAR(tablet.x, 10 * 16 / 9.0f, 1e-3f);
    EXPECT_NEAR(tablet.y, tablet.x * 768 / 1024.0f, 1e-3f);
}

TEST_F(CameraTest, WorldToScreenPutsTheCameraAtTheCentreWithYUp) {
    Vector2 screen{1280, 720};
    ExpectNear(cam->WorldToScreen({2, 1, 0}, screen), {640, 360});
    // 5 world units = half of 720 px.
    ExpectNear(cam->WorldToScreen({2, 6, 0}, screen), {640, 720});
    ExpectNear(cam->WorldToScreen({4.5f, 1, 0}, screen), {640 + 2.5f * 72, 360});
}

TEST_F(CameraTest, ScreenToWorldInvertsWorldToScreenAtEveryAspectAndRotation) {
    const Vector2 screens[] = {{1280, 720}, {1024, 768}, {800, 800}, {3200, 900}};
    const float angles[] = {0, 30, 90, 200};
    for (Vector2 s : screens)
        for (float a : angles) {
            cam->Owner()->SetLocalRotation(Quaternion::Euler(0, 0, a));
            Vector3 world{-3.5f, 2.25f, 0};
            Vector3 back = cam->ScreenToWorld(cam->WorldToScreen(world, s), s);
            EXPECT_NEAR(back.x, world.x, 1e-3f) << s.x << "x" << s.y << " at " << a;
            EXPECT_NEAR(back.y, world.y, 1e-3f) << s.x << "x" << s.y << " at " << a;
        }
}

TEST_F(CameraTest, ARotatedCameraTurnsTheWorldTheOtherWay) {
    // Turned 90 degrees counter-clockwise, a point to the camera's right shows below the centre.
    cam->Owner()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    ExpectNear(cam->WorldToScreen({2 + 2.5f, 1, 0}, {1280, 720}), {640, 360 - 2.5f * 72});
}

TEST_F(CameraTest, ConversionsOnTheScreenFollowTheLetterbox) {
    // Square window: the display area is 800 x 600 from y = 100, so the centre stays at 400, 400
    // and 5 world units are 300 px; the design width (17.8 units) fits 800 px.
    ScreenSizeScope scope({800, 800});
    Vector2 top = cam->WorldToScreen(Vector3{2, 1 + cam->VisibleWorldSize({800, 800}).y / 2, 0});
    ExpectNear(top, {400, 700});
    ExpectNear(cam->ScreenToWorld(Vector2{400, 400}).xy(), {2, 1});
}

TEST_F(CameraTest, AScreenCameraStandsOnWholePixelsAndATextureCameraWhereItIs) {
    // At 1280x720 a world unit is 72 pixels; the camera moved by a fifth of a pixel at a time
    // shows the world where a camera on the nearest whole pixel does, and ScreenToWorld still
    // inverts WorldToScreen.
    const Vector2 screen{1280, 720};
    const Vector3 point{3, 2, 0};
    for (int step = 0; step <= 10; ++step) {
        SCOPED_TRACE(step);
        const float x = 2 + step * 0.2f / 72;
        cam->Owner()->SetPosition({x, 1, -10});
        const float shift = std::round((x - 2) * 72);
        ExpectNear(cam->WorldToScreen(point, screen), {640 + 72 - shift, 360 + 72});
        ExpectNear(cam->ScreenToWorld(cam->WorldToScreen(point, screen), screen).xy(), point.xy());
    }
    // Drawing into a texture: no snapping, the exact fraction.
    cam->SetTargetTextureSize(1280, 720);
    cam->Owner()->SetPosition({2 + 0.4f / 72, 1, -10});
    ExpectNear(cam->WorldToScreen(point, screen), {640 + 72 - 0.4f, 360 + 72});
}

TEST_F(CameraTest, ACameraWithATargetTextureUsesTheWholeTexture) {
    RenderTexture target(100, 100);
    cam->targetTexture = &target;
    Rect r = cam->PixelRect(target.Size());
    EXPECT_EQ(r, (Rect{0, 0, 100, 100}));
    EXPECT_NE(Camera::Main(), nullptr);  // still tagged
    cam->targetTexture = nullptr;
}

TEST(DrawList, QuadsComeBackToFrontByOrderThenSceneOrderWithTintAndFlip) {
    SceneFixture f;
    ASSERT_TRUE(f.Load(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "Front", "components": [{"type": "SpriteRenderer", "color": "#FF0000", "sortingOrder": 5, "flipX": true}]},
        {"name": "BackA", "components": [{"type": "SpriteRenderer", "color": "#00FF00", "sortingOrder": 1}]},
        {"name": "BackB", "components": [{"type": "SpriteRenderer", "color": "#0000FF", "sortingOrder": 1, "sprite": "art/x.svg"}]},
        {"name": "Hidden", "active": false, "components": [{"type": "SpriteRenderer", "sortingOrder": 0}]}
    ]})"));
    std::vector<DrawQuad> quads;
    BuildDrawList(f.runtime, *Camera::Main(), {1280, 720}, quads);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].color, Color::FromRGB(0x00FF00));
    EXPECT_EQ(quads[1].color, Color::FromRGB(0x0000FF));
    ASSERT_NE(quads[1].sprite, nullptr);
    EXPECT_EQ(*quads[1].sprite, "art/x.svg");
    EXPECT_EQ(quads[2].color, Color::FromRGB(0xFF0000));
    EXPECT_TRUE(quads[2].flipX);
    // A unit sprite at the origin: 72 px square around the centre, top-left corner first.
    ExpectNear(quads[0].corners[0], {640 - 36, 360 + 36});
    ExpectNear(quads[0].corners[2], {640 + 36, 360 - 36});
}

}  // namespace
