/*
 * Checks the animator from controller JSON to the values it writes on scene objects. Most tests
 * parse a controller, give it to an Animator in a small scene, fire triggers, step the scene by
 * whole frames and compare scale, position, rotation, colour or activation with figures worked out
 * by hand. The expected numbers combine the object's value at rest with the clip's: scale and
 * colour are multiplied, position is added. Further tests work on the parser alone, its curves and
 * its error places, and on the controllers in the assets folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/anim/Animation.h"
#include "platform/scene/AnimationDriver.h"
#include "platform/anim/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/base/Time.h"
#include "support/SceneFixture.h"

using namespace Platform;

namespace {

// Frames of 1/8 s: exact in binary, so clip times add up without rounding.
constexpr double kDt = 0.125;

// The rest values enter the expected results: Cow stands at x 1, Head at y 1, and #FF8000 is red
// 1, green 128/255, blue 0.
const char* kScene = R"({"objects": [
  {"name": "Cow", "position": [1, 2, 0],
   "components": [{"type": "Animator"}, {"type": "SpriteRenderer", "color": "#FF8000"}],
   "children": [{"name": "Head", "position": [0, 1, 0], "components": [{"type": "SpriteRenderer"}],
                 "children": [{"name": "Hat"}]}]}
]})";

// Idle breathes (scale 1 -> 2 -> 1 over 2 s, looping); Start hops the head up 2 units over 1 s,
// then returns to Idle at the clip's end; Hide and Show work from any state.
const char* kController = R"({
  "defaultState": "Idle",
  "states": {
    "Idle": {"clip": {"loop": true, "tracks": [{"property": "scale", "keys": [[0, 1], [1, 2], [2, 1]]}]},
             "transitions": [{"trigger": "Start", "to": "Hop"}]},
    "Hop": {"clip": {"tracks": [{"target": "Head", "property": "position", "keys": [[0, 0, 0], [1, 0, 2]]},
                                {"target": "Head", "property": "rotation", "keys": [[0, 0], [1, 90]]}]},
            "transitions": [{"atEnd": true, "to": "Idle"}]},
    "Hidden": {"clip": {"tracks": [{"property": "alpha", "keys": [[0, 1], [1, 0]]},
                                   {"property": "tint", "keys": [[0, "#FFFFFF"], [1, [0, 1, 0]]]},
                                   {"target": "Head/Hat", "property": "active", "keys": [[0, true], [0.5, false]]}]}}
  },
  "anyState": [{"trigger": "Hide", "to": "Hidden"}, {"trigger": "Show", "to": "Idle"}]
})";

// Puts all parse errors into the failure message. The check is not fatal, so after a failure the
// caller goes on with a null controller.
std::shared_ptr<const AnimatorController> ParseOrFail(const std::string& text, const std::string& name = "test.json") {
    std::vector<AnimLoadError> errors;
    auto c = AnimatorController::Parse(text, name, errors);
    std::string all;
    for (auto& e : errors) all += e.Message() + "\n";
    EXPECT_TRUE(c) << all;
    return c;
}

// Holds a loaded Cow scene with kController running. The raw pointers belong to the scene in f and
// are valid as long as their objects live.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Load(kScene));
        cow = f.Find("/Cow");
        head = f.Find("/Cow/Head");
        animator = cow->GetComponent<Animator>();
        sprite = cow->GetComponent<SpriteRenderer>();
        // Set after the scene has loaded, so that the tracks' targets "Head" and "Head/Hat"
        // already exist when the controller arrives.
        animator->SetController(ParseOrFail(kController));
    }
    float ScaleX() const { return cow->LocalScale().x; }
    Vector3 HeadPos() const { return head->LocalPosition(); }

    // Step(n) runs n frames of kDt each, so eight frames make one second.
    TestSupport::SceneFixture f{kDt};
    SceneObject* cow = nullptr;
    SceneObject* head = nullptr;
    Animator* animator = nullptr;
    SpriteRenderer* sprite = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, StartsInTheDefaultStateAndPlaysItsClip) {
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    // Halfway between the keys [0, 1] and [1, 2], so the scale is 1.5.
    f.Step(4);  // 0.5 s
    EXPECT_FLOAT_EQ(ScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(cow->LocalScale().y, 1.5f);
    EXPECT_FLOAT_EQ(cow->LocalScale().z, 1.0f);  // z is never scaled
    // Sixteen frames in all: the time wraps to the clip's start, where the scale is 1.
    f.Step(12);  // 2.0 s: one cycle, wrapped
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    // Eighteen frames are 2.25 s, which is 0.25 s into the second cycle.
    f.Step(2);  // 2.25 s
    EXPECT_FLOAT_EQ(ScaleX(), 1.25f);
    EXPECT_EQ(f.log.Lines().size(), 0u);
}

TEST_F(AnimatorTest, TriggerTakesItsTransitionAtOnceAndTheLeftStateReturnsToRest) {
    f.Step(4);
    animator->SetTrigger("Start");
    EXPECT_EQ(animator->CurrentStateName(), "Hop");
    // Checked before any frame runs: the trigger itself changes the state and starts its time at
    // 0.
    EXPECT_EQ(animator->StateTime(), 0);
    f.Step(2);  // 0.25 s into the hop
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f) << "Idle's scale is back at rest";
    // Rest height 1 plus a quarter of the 2 unit hop; the rotation below is likewise a quarter of
    // 90 degrees.
    EXPECT_FLOAT_EQ(HeadPos().y, 1.5f);
    EXPECT_FLOAT_EQ(HeadPos().x, 0.0f);
    EXPECT_NEAR(head->LocalRotation().EulerAngles().z, 22.5f, 1e-3);
}

TEST_F(AnimatorTest, ClipEndTakesTheAtEndTransitionCarryingTheRemainder) {
    animator->SetTrigger("Start");
    f.Step(7);  // 0.875 s
    EXPECT_EQ(animator->CurrentStateName(), "Hop");
    f.Step(2);  // 1.125 s: the hop ended 0.125 s ago
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    // The time left over after the hop's 1 s goes into Idle instead of being lost, so the scale
    // below is already 1.125.
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.125f);
    EXPECT_FLOAT_EQ(HeadPos().y, 1.0f) << "the offset is removed on leaving the hop";
    EXPECT_NEAR(head->LocalRotation().EulerAngles().z, 0, 1e-3);
    EXPECT_FLOAT_EQ(ScaleX(), 1.125f);
}

TEST_F(AnimatorTest, UnknownOrUnmatchedTriggersAreDroppedSilently) {
    struct Case {
        const char* what;
        const char* trigger;
    } cases[] = {
        {"a name no transition uses", "Dance"},
        {"an empty name", ""},
        {"a trigger of another state (Start while hopping)", "Start"},
    };
    // The animator is put into Hop first, because "Start" has a transition from Idle but none from
    // Hop.
    animator->SetTrigger("Start");
    for (const auto& c : cases) {
        animator->SetTrigger(c.trigger);
        EXPECT_EQ(animator->CurrentStateName(), "Hop") << c.what;
    }
    // 1.125 s, past the end of the 1 s hop. Had the "Start" sent while hopping been stored, Idle
    // would take it now and hop again; the four further frames check for a delayed reaction.
    f.Step(9);  // the hop ends
    EXPECT_EQ(animator->CurrentStateName(), "Idle") << "a dropped trigger is not kept for later";
    f.Step(4);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(f.log.Lines().size(), 0u) << "no log line for an unknown trigger";
}

TEST_F(AnimatorTest, AnyStateTransitionsTintFadeAndSwitchActivation) {
    SceneObject* hat = f.Find("/Cow/Head/Hat");
    animator->SetTrigger("Start");
    // Leaves the hop with an offset of 0.5 on the head, so that the later check for height 1
    // proves its removal.
    f.Step(2);
    animator->SetTrigger("Hide");
    EXPECT_EQ(animator->CurrentStateName(), "Hidden");
    f.Step(4);  // 0.5 s: alpha 0.5, tint halfway from white to green, hat switched off
    // A copy of what the animator wrote, with the rest colour and the track values multiplied
    // channel by channel.
    Color c = sprite->color;
    EXPECT_NEAR(c.r, 0.5f * 1.0f, 1e-4);                   // rest 1.0 x tint 0.5
    EXPECT_NEAR(c.g, 128 / 255.0f * 1.0f, 1e-4);           // rest 0.5 x tint 1.0
    EXPECT_NEAR(c.b, 0.0f, 1e-4);
    EXPECT_NEAR(c.a, 0.5f, 1e-4);
    // The active track has its false key at 0.5 s, the very time reached after four frames.
    EXPECT_FALSE(hat->ActiveSelf());
    EXPECT_FLOAT_EQ(HeadPos().y, 1.0f) << "the hop's offset was removed";
    animator->SetTrigger("Show");
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    // Read without a frame in between: leaving the state restores the colour within SetTrigger.
    Color back = sprite->color;
    EXPECT_EQ(back, Color::FromRGB(0xFF8000)) << "the rest colour is restored at once";
    // Unlike scale, position and colour, activation is not undone when its state is left. A
    // controller that needs the object back must switch it on itself.
    EXPECT_FALSE(hat->ActiveSelf()) << "activation stays as the last key set it";
    animator->SetTrigger("Hide");
    EXPECT_EQ(animator->CurrentStateName(), "Hidden") << "any-state leads back to a state left before";
}

TEST_F(AnimatorTest, ColourSetByCodeBecomesTheRestColour) {
    animator->SetTrigger("Hide");
    f.Step(4);
    // At this moment the animator has written a faded mix of orange and the tint. The assigned
    // blue replaces that and is treated as a new rest value, not as a value already tinted.
    sprite->color = Color(0, 0, 1, 1);  // game code recolours the sprite mid-animation
    // At 0.625 s the tint has come to red 0.375, green 1, blue 0.375. Blue is then 1 x 0.375, and
    // alpha 1 x 0.375.
    f.Step(1);                          // 0.625 s: alpha 0.375
    EXPECT_NEAR(sprite->color.r, 0.0f, 1e-4) << "the new rest colour's red is 0";
    EXPECT_NEAR(sprite->color.b, 0.375f, 1e-4) << "blue x the tint's blue";
    EXPECT_NEAR(sprite->color.a, 0.375f, 1e-4);
    // Leaving the state gives back the blue set by code, not the orange from the scene.
    animator->SetTrigger("Show");
    EXPECT_EQ(sprite->color, Color(0, 0, 1, 1));
}

TEST_F(AnimatorTest, PositionOffsetComposesWithMovesByCode) {
    animator->SetTrigger("Start");
    f.Step(4);  // offset 1
    // The position set by code counts as including the offset in force, here 1, so the head's rest
    // height becomes 4.
    head->SetLocalPosition({5, 5, 0});  // code moves the head
    f.Step(2);  // offset 1.5: half a unit further
    EXPECT_FLOAT_EQ(HeadPos().x, 5.0f);
    EXPECT_FLOAT_EQ(HeadPos().y, 5.5f);
    // 1.25 s in all, past the hop's end. From 5.5 the offset of 1.5 is taken away, which leaves 4,
    // not the 5 that code had set.
    f.Step(4);  // the hop ends: its whole offset is taken away
    EXPECT_FLOAT_EQ(HeadPos().y, 4.0f);
}

TEST_F(AnimatorTest, GameTimeFreezesAtTimeScaleZeroUnlessUnscaled) {
    // With a scale of 0 the frames still run, but game time stands still and the state's time with
    // it.
    Time::SetTimeScale(0);
    f.Step(4);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);
    // From here on the animator takes the frame's unscaled time: four frames bring 0.5 s although
    // the time scale is still 0.
    animator->unscaledTime = true;
    f.Step(4);
    EXPECT_FLOAT_EQ(ScaleX(), 1.5f);
    // Put back to normal speed for whatever uses Time after this test.
    Time::SetTimeScale(1);
}

TEST_F(AnimatorTest, BlendMovesFromTheCurrentPoseToTheNewClip) {
    // A holds scale 2 and B has no scale track, so the blend must lead the scale back to rest
    // while it brings in B's position offset.
    auto c = ParseOrFail(R"({"defaultState": "A", "states": {
        "A": {"clip": {"tracks": [{"property": "scale", "keys": [[0, 2]]}]},
              "transitions": [{"trigger": "Go", "to": "B", "blend": 0.5}]},
        "B": {"clip": {"tracks": [{"property": "position", "keys": [[0, 4, 0]]}]}}}})");
    animator->SetController(c);
    f.Step(1);
    EXPECT_FLOAT_EQ(ScaleX(), 2.0f);
    animator->SetTrigger("Go");
    // Half weight gives a scale midway between 2 and the rest value 1, and half of B's offset of 4
    // added to the cow's x of 1.
    f.Step(2);  // 0.25 s of 0.5: smoothstep(0.5) = 0.5
    EXPECT_FLOAT_EQ(ScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(cow->LocalPosition().x, 1 + 2.0f);
    // Now the full 0.5 s has passed: A's scale is gone and B's offset is complete. The two frames
    // after that check that the pose stays so.
    f.Step(2);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(cow->LocalPosition().x, 1 + 4.0f);
    f.Step(2);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
}

TEST_F(AnimatorTest, ClipsOfNoLengthLeadingToEachOtherDoNotSpin) {
    // Neither state has a clip, so each is at its end on entry and hands over to the other.
    // Followed without a limit, this would never leave the frame.
    auto c = ParseOrFail(R"({"defaultState": "A", "states": {
        "A": {"transitions": [{"atEnd": true, "to": "B"}]},
        "B": {"transitions": [{"atEnd": true, "to": "A"}]}}})");
    animator->SetController(c);
    f.Step(3);  // returns
    // Which of the two states is reached is left open; what counts is that Step comes back.
    EXPECT_TRUE(animator->IsInState("A") || animator->IsInState("B"));
}

TEST_F(AnimatorTest, PlayJumpsToAStateByName) {
    // Play goes by the state's name and needs no trigger. For an unknown name it returns false and
    // leaves the current state as it is.
    EXPECT_TRUE(animator->Play("Hidden"));
    EXPECT_EQ(animator->CurrentStateName(), "Hidden");
    EXPECT_FALSE(animator->Play("Nowhere"));
    EXPECT_EQ(animator->CurrentStateName(), "Hidden");
}

TEST_F(AnimatorTest, TriggerLogRecordsEveryCallWithItsOutcome) {
    // Created before the triggers are sent, and not tied to one animator: each event names the
    // object it came from.
    AnimatorTriggerLog log;
    animator->SetTrigger("Start");
    animator->SetTrigger("Dance");
    // Fatal, because the lines below index the first two events.
    ASSERT_EQ(log.Events().size(), 2u);
    const auto& e = log.Events()[0];
    EXPECT_EQ(e.objectPath, "/Cow");
    EXPECT_EQ(e.trigger, "Start");
    EXPECT_EQ(e.fromState, "Idle");
    EXPECT_EQ(e.toState, "Hop");
    EXPECT_TRUE(e.taken);
    EXPECT_EQ(e.animator.Get(), animator);
    // A trigger that is not taken still makes an event, with the state the animator stays in, Hop,
    // as its toState.
    EXPECT_FALSE(log.Events()[1].taken);
    EXPECT_EQ(log.Events()[1].toState, "Hop");
    EXPECT_EQ(log.Triggers("/Cow"), (std::vector<std::string>{"Start", "Dance"}));
    EXPECT_TRUE(log.Triggers("/Elsewhere").empty());
    EXPECT_EQ(log.Count("Dance"), 1u);
    // An animator without a controller still reports its triggers.
    animator->SetController(nullptr);
    // With no controller there is no current state, so the event carries an empty fromState.
    animator->SetTrigger("End");
    EXPECT_EQ(log.Events().back().trigger, "End");
    EXPECT_EQ(log.Events().back().fromState, "");
    EXPECT_FALSE(log.Events().back().taken);
}

namespace {
// Stand-ins for UI elements: a graphic with a plain "color" field and a rect placed by its
// anchored position, and a label whose only field is its "color".
class FakeGraphic : public Component {
public:
    // Publishes the two members under the names the animator looks for. The visitor gets the
    // members themselves, so values written through it arrive here.
    void Fields(FieldVisitor& v) override {
        v("anchoredPosition", anchoredPosition);
        v("color", color);
    }
    Vector2 anchoredPosition{10, 20};
    Color color = Color(1, 1, 1, 1);
};
class FakeLabel : public Component {
public:
    // The member is called tint but is published as "color"; the name given to the visitor is the
    // one that counts.
    void Fields(FieldVisitor& v) override { v("color", tint); }
    Color tint = Color(0.5f, 0.5f, 0.5f, 1);
};
}  // namespace

TEST(AnimatorScene, TintsAndMovesUIStyleTargetsThroughTheirFields) {
    // Covers targets that have no SpriteRenderer: position, alpha and tint must reach the fields
    // the components publish.
    TestSupport::SceneFixture f{kDt};
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Caption", "components": [{"type": "Animator"}],
                                         "children": [{"name": "Label"}]}]})"));
    SceneObject* caption = f.Find("/Caption");
    auto* graphic = caption->AddComponent<FakeGraphic>();
    auto* label = f.Find("/Caption/Label")->AddComponent<FakeLabel>();
    // The two components were added by code after the load, so the object is handed to the runtime
    // before the animator gets its controller.
    f.runtime.Adopt(caption);
    Animator* a = caption->GetComponent<Animator>();
    a->SetController(ParseOrFail(R"({"defaultState": "S", "states": {"S": {"clip": {"tracks": [
        {"property": "position", "keys": [[0, 0, 0], [1, 0, -100]]},
        {"property": "alpha", "keys": [[0, 1], [1, 0]]},
        {"target": "Label", "property": "tint", "keys": [[0, "#FF0000"], [1, "#FF0000"]]}]}}}})"));
    // At 0.5 s the position offset is -50 and alpha is 0.5. The label's tint is red at both keys,
    // so its grey of 0.5 keeps the red channel and loses green and blue.
    f.Step(4);
    EXPECT_FLOAT_EQ(graphic->anchoredPosition.x, 10);
    EXPECT_FLOAT_EQ(graphic->anchoredPosition.y, -30) << "20 - 50";
    // An object with an anchoredPosition field is moved through that field; its transform must not
    // be moved as well.
    EXPECT_EQ(caption->LocalPosition(), Vector3()) << "a UI element's transform position is left alone";
    EXPECT_FLOAT_EQ(graphic->color.a, 0.5f);
    EXPECT_EQ(label->tint, Color(0.5f, 0, 0, 1));
    EXPECT_EQ(f.ErrorText(), "");
}

TEST(AnimatorScene, ControllerFromSceneDataBreathesAndMissingTargetsAreReported) {
    TestSupport::SceneFixture f{kDt};
    ASSERT_TRUE(f.Load(R"({"objects": [
      {"name": "Duck", "components": [{"type": "Animator", "controller": "anim/idle_breathe"}]},
      {"name": "Broken", "components": [{"type": "Animator", "controller": "anim/no_such_controller"}]}]})"));
    Animator* a = f.Get<Animator>("/Duck");
    // Fatal, since the steps below need the controller that the component loaded by the path in
    // its scene data.
    ASSERT_NE(a->Controller(), nullptr);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    f.Step(16);  // 2 s: the top of the breath
    EXPECT_NEAR(f.Find("/Duck")->LocalScale().x, 1.03f, 1e-4);
    EXPECT_TRUE(f.log.Contains("anim/no_such_controller"));
    // A controller that can't be loaded leaves the component in place without one; the scene load
    // itself still succeeds.
    EXPECT_EQ(f.Get<Animator>("/Broken")->Controller(), nullptr);

    auto c = ParseOrFail(R"({"defaultState": "S", "states": {"S": {"clip": {"tracks": [
        {"target": "Tail", "property": "rotation", "keys": [[0, 10]]},
        {"property": "scale", "keys": [[0, 3]]}]}}}})");
    // Empties the log of the messages from the load, so that the line found next comes from
    // SetController.
    f.log.Clear();
    a->SetController(c);
    // A missing target is reported when the controller is set, before any frame runs.
    EXPECT_TRUE(f.log.Contains("no object 'Tail'")) << f.ErrorText();
    f.Step(1);
    EXPECT_FLOAT_EQ(f.Find("/Duck")->LocalScale().x, 3.0f) << "the other tracks still run";
}

TEST(AnimatorScene, AnimatorsAdvanceInFrameStepFiveAfterEveryOnFrame) {
    // Shows what the driver does with its animators: an active one advances once per frame, an
    // inactive one is passed over and a destroyed one is dropped.
    TestSupport::SceneFixture f{kDt};
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "A", "components": [{"type": "Animator"}]}]})"));
    Animator* a = f.Get<Animator>("/A");
    a->SetController(ParseOrFail(R"({"defaultState": "S", "states": {"S": {"clip": {"tracks": [
        {"property": "position", "keys": [[0, 0, 0], [1, 1, 0]]}]}}}})"));
    // The driver is the runtime's own; stepping the runtime advances it once per frame.
    auto& driver = f.runtime.OwnedSystem<AdvanceDriver<Animator>>();
    EXPECT_EQ(driver.Size(), 1u);
    // 0.25 s along a track that moves one unit per second.
    f.Step(2);
    EXPECT_FLOAT_EQ(f.Find("/A")->LocalPosition().x, 0.25f);
    // Inactive objects don't advance.
    f.Find("/A")->SetActive(false);
    f.Step(2);
    // Still the time from before the switch-off; frames spent inactive are not made up later.
    EXPECT_FLOAT_EQ(a->StateTime(), 0.25f);
    f.Find("/A")->SetActive(true);
    f.Step(1);
    // One frame more than 0.25 s: after being switched on again the state goes on from where it
    // stood instead of starting over.
    EXPECT_FLOAT_EQ(a->StateTime(), 0.375f);
    // Destroyed animators leave the driver.
    f.runtime.Destroy(f.Find("/A"));
    // The driver's size is read after further frames, so the test asks for the removal by then,
    // not at the moment of the call.
    f.Step(2);
    EXPECT_EQ(driver.Size(), 0u);
}

TEST(AnimatorController, RejectsMalformedFilesNamingThePlace) {
    // Each file has one thing wrong, and the pointer gives the place that must be blamed, with
    // array elements counted from 0. Of two at-end transitions the second, index 1, is the
    // culprit; likewise for a key out of order or a property used twice.
    struct Case {
        const char* what;
        const char* json;
        const char* pointer;
    } cases[] = {
        {"not JSON", "{", "/"},
        {"no states", R"({"defaultState": "A", "states": {}})", "/states"},
        {"no default state", R"({"states": {"A": {}}})", "/defaultState"},
        {"unknown default state", R"({"defaultState": "B", "states": {"A": {}}})", "/defaultState"},
        {"unknown top-level member", R"({"defaultState": "A", "states": {"A": {}}, "speed": 2})", "/speed"},
        {"transition to an unknown state",
         R"({"defaultState": "A", "states": {"A": {"transitions": [{"trigger": "T", "to": "B"}]}}})",
         "/states/A/transitions/0/to"},
        {"transition with trigger and atEnd",
         R"({"defaultState": "A", "states": {"A": {"transitions": [{"trigger": "T", "atEnd": true, "to": "A"}]}}})",
         "/states/A/transitions/0"},
        {"transition with neither", R"({"defaultState": "A", "states": {"A": {"transitions": [{"to": "A"}]}}})",
         "/states/A/transitions/0"},
        {"two at-end transitions",
         R"({"defaultState": "A", "states": {"A": {"transitions": [{"atEnd": true, "to": "A"}, {"atEnd": true, "to": "A"}]}}})",
         "/states/A/transitions/1"},
        {"any-state at end", R"({"defaultState": "A", "states": {"A": {}}, "anyState": [{"atEnd": true, "to": "A"}]})",
         "/anyState/0"},
        {"negative blend",
         R"({"defaultState": "A", "states": {"A": {"transitions": [{"trigger": "T", "to": "A", "blend": -1}]}}})",
         "/states/A/transitions/0/blend"},
        {"unknown property",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "size", "keys": [[0, 1]]}]}}}})",
         "/states/A/clip/tracks/0/property"},
        {"absolute target",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"target": "/X", "property": "scale", "keys": [[0, 1]]}]}}}})",
         "/states/A/clip/tracks/0/target"},
        {"unknown ease",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "scale", "ease": "bouncy", "keys": [[0, 1]]}]}}}})",
         "/states/A/clip/tracks/0/ease"},
        {"no keys", R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "scale", "keys": []}]}}}})",
         "/states/A/clip/tracks/0/keys"},
        {"keys out of order",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "scale", "keys": [[1, 1], [0, 2]]}]}}}})",
         "/states/A/clip/tracks/0/keys/1"},
        {"keys of different widths",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "scale", "keys": [[0, 1], [1, 2, 2]]}]}}}})",
         "/states/A/clip/tracks/0/keys/1"},
        {"position with one value",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "position", "keys": [[0, 1]]}]}}}})",
         "/states/A/clip/tracks/0/keys/0"},
        {"bad colour",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "tint", "keys": [[0, "#12"]]}]}}}})",
         "/states/A/clip/tracks/0/keys/0"},
        {"active with 0.5",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "active", "keys": [[0, 0.5]]}]}}}})",
         "/states/A/clip/tracks/0/keys/0"},
        {"a key object without a value",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "scale", "keys": [{"t": 0}]}]}}}})",
         "/states/A/clip/tracks/0/keys/0/v"},
        {"the same property twice",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "scale", "keys": [[0, 1]]}, {"property": "scale", "keys": [[0, 2]]}]}}}})",
         "/states/A/clip/tracks/1"},
        {"negative duration",
         R"({"defaultState": "A", "states": {"A": {"clip": {"duration": -1}}}})", "/states/A/clip/duration"},
        {"a quantum of 0",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "scale", "quantum": 0, "keys": [[0, 1]]}]}}}})",
         "/states/A/clip/tracks/0/quantum"},
        {"a quantum that is no number",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "rotation", "quantum": "1", "keys": [[0, 1]]}]}}}})",
         "/states/A/clip/tracks/0/quantum"},
        {"a quantum on an active track",
         R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [{"property": "active", "quantum": 1, "keys": [[0, 1]]}]}}}})",
         "/states/A/clip/tracks/0/quantum"},
    };
    for (const auto& c : cases) {
        std::vector<AnimLoadError> errors;
        auto controller = AnimatorController::Parse(c.json, "anim/bad.json", errors);
        // Any error rejects the whole controller; there is no partial result.
        EXPECT_EQ(controller, nullptr) << c.what;
        ASSERT_FALSE(errors.empty()) << c.what;
        bool found = false;
        // The expected place may be among several errors in any position. For the file as a whole,
        // "/" and an empty pointer are both accepted.
        for (auto& e : errors) found = found || e.pointer == c.pointer || (std::string(c.pointer) == "/" && e.pointer.empty());
        EXPECT_TRUE(found) << c.what << ": first error " << errors[0].Message();
        // The name passed to Parse appears in the error, so a message can be traced to its file.
        EXPECT_EQ(errors[0].file, "anim/bad.json");
    }
}

TEST(AnimatorController, KeyFormsAndSegmentEasesBuildTheExpectedCurves) {
    std::vector<AnimLoadError> errors;
    // One bad key at the end of a track is enough to lose the controller. The same text with a
    // plain [3, 5] as last key follows and must parse.
    auto c = AnimatorController::Parse(R"({"defaultState": "A", "states": {"A": {"clip": {"duration": 3, "tracks": [
        {"property": "scale", "ease": "easeOut", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 1, "ease": "step"}, [2, 3], [3, [2, 4]]]},
        {"property": "tint", "keys": [[0, "#FF000080"], [1, 0, 0, 1]]}]}}}})", "t.json", errors);
    // Widths must agree: the last key of the scale track has two values, so this is an error.
    EXPECT_EQ(c, nullptr);
    auto ok = ParseOrFail(R"({"defaultState": "A", "states": {"A": {"clip": {"duration": 3, "tracks": [
        {"property": "scale", "ease": "easeOut", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 1, "ease": "step"}, [2, 3], [3, 5]]},
        {"property": "tint", "keys": [[0, "#FF000080"], [1, 0, 0, 1]]}]}}}})");
    ASSERT_TRUE(ok);
    const AnimClip& clip = ok->States()[0].clip;
    EXPECT_FLOAT_EQ(clip.duration, 3);
    // Scale keys with one value fill channel 0. An ease on a key governs the segment that starts
    // at that key; the other segments use the track's ease.
    const Curve& s = clip.tracks[0].channels[0];
    // Ease-out at half time gives 1 - 0.5 x 0.5 = 0.75 of the way from 0 to 1.
    EXPECT_NEAR(s.Evaluate(0.5f), 0.75f, 1e-5) << "ease-out segment";
    // Between the keys at 1 and 2 the step keeps the value 1; the jump to 3 comes at time 2.
    EXPECT_FLOAT_EQ(s.Evaluate(1.5f), 1) << "a step holds";
    EXPECT_FLOAT_EQ(s.Evaluate(2), 3);
    // From 3 to 5, again with 0.75 of the way done at half time: 3 + 2 x 0.75 = 4.5.
    EXPECT_NEAR(s.Evaluate(2.5f), 4.5f, 1e-5) << "the track's ease again after the step";
    const AnimTrack& tint = clip.tracks[1];
    // Red, green, blue and alpha, even though the second key gives three values. In [1, 0, 0, 1]
    // the first number is the time, so the colour is blue.
    EXPECT_EQ(tint.channelCount, 4);
    EXPECT_NEAR(tint.channels[3].Evaluate(0), 128 / 255.0f, 1e-5);
    EXPECT_FLOAT_EQ(tint.channels[3].Evaluate(1), 1) << "three values: opaque";
    // Blue rises from 0 in the first key to 1 in the second.
    EXPECT_FLOAT_EQ(tint.channels[2].Evaluate(0.5f), 0.5f);
    // The duration defaults to the latest key.
    auto d = ParseOrFail(R"({"defaultState": "A", "states": {"A": {"clip": {"tracks": [
        {"property": "alpha", "keys": [[0, 1], [0.7, 0]]}, {"property": "rotation", "keys": [[0, 0], [0.4, 9]]}]}}}})");
    // The latest key over all tracks counts: 0.7 from alpha, not 0.4 from rotation.
    EXPECT_FLOAT_EQ(d->States()[0].clip.duration, 0.7f);
}

// The content animations the game's scenes use: every file parses and offers its triggers.
TEST(AnimationContent, EveryShippedControllerLoadsWithItsTriggers) {
    struct Case {
        const char* path;
        std::vector<const char*> triggers;
    } cases[] = {
        {"anim/idle_breathe", {"Press"}},
        {"anim/press_squash", {"Press"}},
        {"anim/animal", {"Start", "End", "Press"}},
        {"anim/animal_hop", {"Start", "End", "Press"}},
        {"anim/animal_spin", {"Start", "End", "Press"}},
        {"anim/animal_wiggle", {"Start", "End", "Press"}},
        {"anim/animal_stretch", {"Start", "End", "Press"}},
        {"anim/animal_shake", {"Start", "End", "Press"}},
        {"anim/animal_sway", {"Start", "End", "Press"}},
        {"anim/animal_leap", {"Start", "End", "Press"}},
        {"anim/animal_puff", {"Start", "End", "Press"}},
        {"anim/animal_prance", {"Start", "End", "Press"}},
        {"anim/caption", {"In", "Out"}},
        {"anim/color", {"Bounce", "Hide", "Show", "Press"}},
        {"anim/title", {}},
        {"anim/number", {"Start", "ToIdle", "End", "Bounce"}},
        {"anim/showcase", {"Press"}},
        {"anim/loading_hop", {}},
    };
    TestSupport::SceneFixture f{kDt};
    // Collects the file names of the cases for the reverse check at the end.
    std::set<std::string> listed;
    for (const auto& c : cases) {
        listed.insert(std::string(c.path) + ".json");
        std::vector<AnimLoadError> errors;
        auto controller = AnimatorController::Load(c.path, errors);
        ASSERT_TRUE(controller) << c.path << ": " << (errors.empty() ? "" : errors[0].Message());
        // Fire each trigger from the default state and after it: each is taken somewhere.
        for (const char* t : c.triggers) {
            // A trigger need not work in the default state; one state that takes it is enough.
            // This catches a trigger that no state of the file answers to.
            bool takenSomewhere = false;
            for (size_t s = 0; s < controller->States().size(); ++s)
                takenSomewhere = takenSomewhere || controller->TransitionFor(static_cast<int>(s), t);
            EXPECT_TRUE(takenSomewhere) << c.path << " never takes " << t;
        }
    }
    // The other direction: a file in the folder that has no case above fails, so a new controller
    // must be entered there with its triggers.
    for (auto& entry : std::filesystem::directory_iterator(std::filesystem::path(BRINDLE_ASSETS) / "anim"))
        EXPECT_TRUE(listed.count("anim/" + entry.path().filename().string()))
            << entry.path() << " is not covered by this test";
}

// A track with a quantum writes its values rounded to multiples of it; the others as they come.
TEST(AnimatorScene, AQuantizedTrackMovesInWholeSteps) {
    TestSupport::SceneFixture f{kDt};
    ASSERT_TRUE(f.Load(kScene));
    SceneObject* cow = f.Find("/Cow");
    cow->GetComponent<Animator>()->SetController(ParseOrFail(R"({"defaultState": "A", "states": {"A": {"clip": {
        "tracks": [{"property": "rotation", "quantum": 10, "keys": [[0, 0], [1, 90]]},
                   {"property": "scale", "keys": [[0, 1], [1, 2]]}]}}}})"));
    // The frames add up from step to step, and the rotation runs at 11.25 degrees a frame. After 2
    // frames 22.5 becomes 20, and after 5 frames 56.25 becomes 60, so values go to the nearest
    // multiple and not always down. The scale has no quantum and keeps its exact values.
    struct Step {
        int frames;
        float angle, scale;
    } steps[] = {{1, 10, 1.125f}, {1, 20, 1.25f}, {1, 30, 1.375f}, {2, 60, 1.625f}, {3, 90, 2.0f}};
    for (const Step& s : steps) {
        f.Step(s.frames);
        EXPECT_NEAR(cow->LocalRotation().EulerAngles().z, s.angle, 1e-3) << "scale " << s.scale;
        EXPECT_FLOAT_EQ(cow->LocalScale().x, s.scale);
    }
}

TEST(AnimationContent, IdleBreathesAndPressSquashesAsTheMotionGuideSays) {
    TestSupport::SceneFixture f{kDt};
    std::vector<AnimLoadError> errors;
    auto c = AnimatorController::Load("anim/idle_breathe", errors);
    ASSERT_TRUE(c);
    // DefaultState gives an index into States, not a name.
    const AnimState& idle = c->States()[static_cast<size_t>(c->DefaultState())];
    // Fatal, because the checks below read the first track and its first channel.
    ASSERT_EQ(idle.clip.tracks.size(), 1u);
    const Curve& s = idle.clip.tracks[0].channels[0];
    EXPECT_TRUE(idle.clip.loop);
    EXPECT_FLOAT_EQ(s.Evaluate(0), 1.0f);
    EXPECT_FLOAT_EQ(s.Evaluate(2), 1.03f);
    EXPECT_FLOAT_EQ(s.Evaluate(4), 1.0f);
    EXPECT_NEAR(s.Evaluate(1), 1.015f, 1e-5) << "eased in and out: halfway at half time";
    // A straight line from 1 to 1.03 over 2 s would have gained 0.003 by 0.2 s; the eased curve
    // must still be below that.
    EXPECT_LT(s.Evaluate(0.2f) - 1.0f, 0.03f * 0.2f / 2) << "slow start (not linear)";

    const AnimTransition* press = c->TransitionFor(c->DefaultState(), "Press");
    ASSERT_TRUE(press);
    // The transition's target is a state index as well.
    const AnimState& squash = c->States()[static_cast<size_t>(press->to)];
    const Curve& q = squash.clip.tracks[0].channels[0];
    // The first key already has the squashed size, so there is no run-up from 1.
    EXPECT_FLOAT_EQ(q.Evaluate(0), 0.9f) << "answers within the frame";
    EXPECT_FLOAT_EQ(q.Evaluate(0.08f), 0.9f) << "held 80 ms";
    // A value of 0 or more means that a transition at the clip's end exists; which state it leads
    // to is not checked.
    EXPECT_GE(squash.atEnd, 0) << "returns to idle";
}

namespace {

// The first frame drawn must already show each animator's default pose (a caption box starts
// hidden, not empty on screen until the first advance).
TEST(AnimatorScene, TheDefaultStatesPoseIsWrittenWhenTheAnimatorIsCreated) {
    TestSupport::SceneFixture f{kDt};
    ASSERT_TRUE(f.Load(R"({"objects": [
      {"name": "Caption", "components": [{"type": "SpriteRenderer"}, {"type": "Animator", "controller": "anim/caption"}]}]})"))
        << f.ErrorText();
    // No frame has run yet.
    EXPECT_FLOAT_EQ(f.Find("/Caption")->LocalScale().x, 0.0f);
    // Read from the sprite in its scene state, so both scale and alpha of the default pose must be
    // written by the load.
    EXPECT_FLOAT_EQ(f.Get<SpriteRenderer>("/Caption")->color.a, 0.0f);

    SceneObject* box = f.Find("/Caption");
    // Gives the box a visible size by code, so that the 0.5 below can come from nothing but the
    // new controller.
    box->SetLocalScale({1, 1, 1});
    auto hidden = ParseOrFail(R"({"defaultState": "Off", "states": {"Off": {"clip": {"tracks": [
        {"property": "scale", "keys": [[0, 0.5]]}]}}}})");
    // Also without a frame afterwards: setting a controller writes its default pose at once, just
    // as loading one with the scene does.
    f.Get<Animator>("/Caption")->SetController(hidden);
    EXPECT_FLOAT_EQ(box->LocalScale().x, 0.5f);
}

// Ten animators of one broken controller: each distinct error line once, not once per animator.
TEST(AnimatorScene, ABrokenControllerLogsEachErrorOnce) {
    TestSupport::SceneFixture f{kDt};
    std::string objects;
    // Builds the list A0 to A9, with a comma before each object but the first to keep the JSON
    // valid.
    for (int i = 0; i < 10; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "A)" + std::to_string(i) +
                   R"(", "components": [{"type": "Animator", "controller": "anim/no_such_controller"}]})";
    ASSERT_TRUE(f.Load(R"({"objects": [)" + objects + "]}"));
    // Runs a few frames so that an error repeated per frame would show up too, not just one
    // repeated per animator.
    f.Step(3);
    const std::vector<std::string> errors = f.log.Texts(LogLevel::Error);
    EXPECT_FALSE(errors.empty());
    // A set drops repeated lines, so equal sizes mean that no line was logged twice.
    EXPECT_EQ(std::set<std::string>(errors.begin(), errors.end()).size(), errors.size()) << f.ErrorText();
    // Bounds the number of distinct lines as well, since ten messages differing by object name
    // would pass the check above.
    EXPECT_LE(errors.size(), 2u) << f.ErrorText();
}

}  // namespace
