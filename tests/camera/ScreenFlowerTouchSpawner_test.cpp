// The touch effect of the main menu, driven through the frame's pointer path: it starts under the
// finger on press, follows the drag in x and y, and on release stops emitting and stops its sound.
#include "camera/ScreenFlowerTouchSpawner.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/ParticleSystem.h"
#include "platform/system/ResourceStore.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "support/SceneFixture.h"

using Platform::Vector2;
using Platform::Vector3;
using TestSupport::SceneFixture;

namespace {

// The main menu's own effect template and sound, on a full-screen element behind a button.
const char* kScene = R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
    {"name": "TouchCanvas", "components": [{"type": "Canvas", "sortingOrder": -10}], "children": [
        {"name": "TouchArea", "position": [0, 0, -2], "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "color": "#FFFFFF00"},
            {"type": "AudioSource", "clip": "Audio/Sound/touch_sparkle", "loop": true, "playOnAwake": false},
            {"type": "ScreenFlowerTouchSpawner", "_particleBaseobject": "template:TouchFlowers",
             "_audiosource": "@/TouchCanvas/TouchArea:AudioSource"}]}]},
    {"name": "MenuCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Button", "components": [
            {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [200, 200]},
            {"type": "Image", "blocksPointer": true}]}]}
]})";

// Runs the scene on a fixed 1920 x 1080 screen so that pointer pixels convert to known world
// positions. The raw pointers below point into the scene owned by `f` and are fetched again for
// each test.
class TouchEffect : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size is shared by the whole process, so it is remembered here and put back in
        // TearDown for the tests that follow.
        previous_ = Platform::Display::ScreenSize();
        Platform::Display::SetScreenSize({1920, 1080});
        // The members are built before SetUp runs, so the mixer, the clips and the event system
        // are already in place when the scene loads.
        ASSERT_TRUE(f.Load(kScene));
        spawner = f.Get<ScreenFlowerTouchSpawner>("/TouchCanvas/TouchArea");
        sound = f.Get<Platform::AudioSource>("/TouchCanvas/TouchArea");
        ASSERT_NE(spawner, nullptr);
        // The spawner must have made its effect by the end of loading, without waiting for a
        // touch; everything below reads from that one instance.
        ASSERT_TRUE(spawner->_currentGO);
        effect = spawner->_currentTransform.Get();
        particles = spawner->_currentParticles.Get();
        ASSERT_NE(particles, nullptr);
        // Checking the child count first turns a template without children into a failed assertion
        // instead of a request for a child that is not there.
        sparkles = effect->ChildCount() ? effect->GetChild(0)->GetComponent<Platform::ParticleSystem>() : nullptr;
        ASSERT_NE(sparkles, nullptr) << "the template's child system";
    }
    void TearDown() override { Platform::Display::SetScreenSize(previous_); }

    // One frame with the pointer doing this; the event system delivers it in step 2.
    void Pointer(Vector2 at, bool down, bool wentDown, bool wentUp) {
        // `moved` compares with the position of the previous call, so it has to be worked out
        // before the position is overwritten.
        auto& p = f.runtime.Input().pointer;
        p.moved = at.x != p.position.x || at.y != p.position.y;
        p.position = at;
        p.down = down;
        p.wentDown = wentDown;
        p.wentUp = wentUp;
        f.Step();
        // Going down, going up and moving are events of one frame. Clearing them keeps a later
        // plain Step from delivering them again, while `down` stays as given, so a held finger
        // remains held.
        p.wentDown = p.wentUp = p.moved = false;
    }
    void Press(Vector2 at) { Pointer(at, true, true, false); }
    void Drag(Vector2 at) { Pointer(at, true, false, false); }
    void Release(Vector2 at) { Pointer(at, false, false, true); }
    // Compares world coordinates. The z of -2 is that of the TouchArea in the scene, which
    // following the finger must not change.
    void ExpectAt(float x, float y) {
        EXPECT_NEAR(effect->Position().x, x, 1e-3);
        EXPECT_NEAR(effect->Position().y, y, 1e-3);
        EXPECT_FLOAT_EQ(effect->Position().z, -2) << "the effect keeps its own z";
    }

    // A mixer to play on, and the sound as a tone (unit tests have no file decoder).
    Platform::MemoryResourceStore clips = [] {
        Platform::MemoryResourceStore m;
        // The key has to match the clip path that the scene gives its AudioSource.
        m.clips["Audio/Sound/touch_sparkle"] = Platform::AudioClip::Tone("touch_sparkle", 1046, 0.9, 0.4f, 48000);
        return m;
    }();
    Platform::AudioMixer mixer{48000, 2};
    SceneFixture f;
    // Copies the current services and replaces only audio and resources. It keeps pointers to
    // `mixer` and `clips`, so both must be declared above it: they are then built first and
    // destroyed last.
    Platform::ScopedServices withAudio{[this] {
        Platform::Services s = Platform::Services::Get();
        s.audio = &mixer;
        s.resources = &clips;
        return s;
    }()};
    // Works on the fixture's runtime, so it must come after `f`.
    Platform::EventSystem events{f.runtime};
    Vector2 previous_;
    ScreenFlowerTouchSpawner* spawner = nullptr;
    Platform::AudioSource* sound = nullptr;
    Platform::SceneObject* effect = nullptr;
    Platform::ParticleSystem* particles = nullptr;
    Platform::ParticleSystem* sparkles = nullptr;
};

TEST_F(TouchEffect, OneStoppedEffectIsMadeOnCreationUnderTheSpawner) {
    EXPECT_EQ(effect->Parent(), spawner->Owner());
    EXPECT_EQ(effect->LocalPosition(), Vector3(0, 0, 0));
    // The object and the transform the spawner remembers must be one and the same effect.
    EXPECT_EQ(spawner->_currentGO.Get(), effect);
    EXPECT_FALSE(particles->IsPlaying());
    EXPECT_FALSE(sparkles->IsPlaying());
    // Thirty frames without a touch would give away an effect or a sound that starts by itself.
    f.Step(30);
    EXPECT_EQ(particles->ParticleCount() + sparkles->ParticleCount(), 0);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 0u) << f.ErrorText();
}

TEST_F(TouchEffect, PressDragAndReleaseStartFollowAndStopTheEffectAndItsSound) {
    // At 1920 x 1080 the camera shows 17.78 x 10 world units around (0, 0).
    Press({1440, 810});
    // 1440 of 1920 is three quarters of the width: 0.75 * 17.7778 - 8.8889 = 4.4444. Likewise 810
    // of 1080 gives 0.75 * 10 - 5 = 2.5, with screen y counted from the bottom.
    ExpectAt(1440.0f / 1920 * 17.7778f - 8.8889f, 2.5f);
    EXPECT_TRUE(particles->IsEmitting());
    EXPECT_TRUE(sparkles->IsEmitting()) << "played with its children";
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_GT(particles->ParticleCount(), 0) << "the burst answers in the frame of the touch";

    for (int i = 1; i <= 10; ++i) {
        // Ten equal steps through the middle of the screen: the fifth lands on (960, 540), which
        // is world (0, 0), and the tenth on (480, 270), which is (-4.4444, -2.5).
        Drag({1440.0f - 96 * i, 810.0f - 54 * i});
        EXPECT_TRUE(particles->IsEmitting());
        EXPECT_TRUE(sound->IsPlaying());
        if (i == 5) ExpectAt(0, 0);
    }
    ExpectAt(-4.4444f, -2.5f);

    // Released where the last drag ended, so the position check after it shows that stopping
    // leaves the effect in place.
    Release({480, 270});
    EXPECT_FALSE(particles->IsEmitting());
    EXPECT_FALSE(sparkles->IsEmitting());
    EXPECT_FALSE(sound->IsPlaying());
    // Counted before any further frame, to tell a stop of emission from a clearing of the
    // particles already out.
    int live = particles->ParticleCount();
    EXPECT_GT(live, 0) << "emitted particles live out their lifetime";
    ExpectAt(-4.4444f, -2.5f);
    f.Step(120);  // longer than the longest lifetime
    EXPECT_EQ(particles->ParticleCount() + sparkles->ParticleCount(), 0);

    // A second touch plays again, wherever the main camera looks now.
    f.Find("/Cam")->SetPosition({10, -3, -10});
    Press({960, 540});
    // The middle of the screen now shows the camera's new position. A camera position remembered
    // from the first touch would give (0, 0) here.
    ExpectAt(10, -3);
    EXPECT_TRUE(particles->IsEmitting());
    EXPECT_TRUE(sound->IsPlaying());
    Release({960, 540});
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(TouchEffect, APressOnAButtonInFrontDoesNotStartTheEffect) {
    // The button is 200 x 200 and anchored to the top right corner, so it covers x 1720 to 1920
    // and y 880 to 1080, and this point lies inside. Its canvas sorts in front of the touch canvas
    // at -10.
    Press({1900, 1060});
    Release({1900, 1060});
    EXPECT_FALSE(particles->IsPlaying());
    EXPECT_FALSE(sound->IsPlaying());
    // A start would have moved the effect under the finger, so this also catches one that the
    // release had already stopped again.
    EXPECT_EQ(effect->LocalPosition(), Vector3(0, 0, 0));
}

TEST_F(TouchEffect, EndingWithoutAStartLeavesTheStoppedEffectStopped) {
    // Called directly, with no press before it: ending must neither start anything nor log an
    // error.
    spawner->EndShow();
    f.Step();
    EXPECT_FALSE(particles->IsPlaying());
    EXPECT_EQ(particles->ParticleCount(), 0);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 0u) << f.ErrorText();
}

}  // namespace
