// Canvases, rect transforms, the raycaster and event system, and the widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Collider2D.h"
#include "platform/render/RenderModel.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLanguage.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UITree.h"
#include "support/SceneFixture.h"

using namespace Platform;
using TestSupport::SceneFixture;

namespace {

// Shared by the recorders in a test, so the order of entries across objects is kept too. It
// outlives a single test, which is why UITest::SetUp empties it.
std::vector<std::string> g_pointerLog;

// Takes pointer events and writes them down with its object's name.
class PointerRecorder : public Component {
public:
    // Returning true makes the recorder's object a candidate for presses. An object with only an
    // Image is passed over, as the Label and Icon tests show.
    bool HandlesPointer() const override { return true; }
    // An entry is the event's kind, a colon and the object's name, such as "press:Front". The
    // position is left out, so tests check who got an event and in what order, not where.
    void OnPress(Vector2) override { g_pointerLog.push_back("press:" + Owner()->name); }
    void OnRelease(Vector2) override { g_pointerLog.push_back("release:" + Owner()->name); }
    void OnDrag(Vector2) override { g_pointerLog.push_back("drag:" + Owner()->name); }
};

}  // namespace

// Scene text asks for the recorder by the string given here, "TestPointerRecorder", not by the
// class name. Change one and the scenes' "type" entries must change with it.
BRINDLE_COMPONENT_NAMED(PointerRecorder, "TestPointerRecorder")

namespace {

// Base fixture for the scene-driven UI tests: a fixed screen of 1920 x 1080 for the length of a
// test, a scene fixture and an event system on its runtime. Tests either call events directly or
// fill in the runtime's input and step a frame.
class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pointerLog.clear();
        // The screen size is static state that outlasts the test, so the old value is saved before
        // it is overwritten and TearDown puts it back.
        previous_ = Display::ScreenSize();
        Display::SetScreenSize({1920, 1080});
    }
    void TearDown() override { Display::SetScreenSize(previous_); }

    SceneFixture f;
    // Built from f.runtime, so it must stay declared after f: members are constructed in the order
    // of declaration and destroyed in reverse.
    EventSystem events{f.runtime};
    Vector2 previous_;
};

// A canvas at 1920 x 1080 (scale 1), so canvas units are screen pixels.
std::string CanvasScene(const std::string& children, const std::string& roots = "") {
    // Children and roots are pasted in as raw JSON, several of them parted by commas that the
    // caller supplies. The comma before roots is added only when there are some, since a trailing
    // comma would not be valid JSON. Children are then found under "/Canvas/", roots under "/".
    return R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "orthographicSize": 5}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           children + "]}" + (roots.empty() ? "" : "," + roots) + "]}";
}

// Builds one element with a RectTransform and an Image. The extra text must be whole component
// objects, children whole scene objects. With no anchors given, the position is an offset from the
// canvas centre: {50, 0} with size {200, 200} covers x 910 to 1110.
std::string Box(const std::string& name, Vector2 pos, Vector2 size, const std::string& extra = "",
                const std::string& children = "") {
    // Two tests edit this text afterwards: one inserts a property right after the opening brace,
    // the other searches for the Image component exactly as spelled here. A change of spacing or
    // of the first character breaks them.
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "anchoredPosition": [)" +
           std::to_string(pos.x) + "," + std::to_string(pos.y) + R"(], "sizeDelta": [)" + std::to_string(size.x) +
           "," + std::to_string(size.y) + "]}, {\"type\": \"Image\"}" + (extra.empty() ? "" : "," + extra) +
           "], \"children\": [" + children + "]}";
}

// The display size is passed in, so a bare Canvas without a scene or the fixture's screen is
// enough. The ratios to 1920 x 1080 are blended by match: for 2340 x 1080 they are 1.21875 and 1,
// so match 0 gives 1.21875, match 1 gives 1 and match 0.5 gives their geometric mean, about 1.104.
TEST(CanvasScale, FollowsTheWindowBetweenWidthAndHeight) {
    struct Case {
        Vector2 display;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1.0f},
        {{960, 540}, 0.5f, 0.5f},
        {{960, 540}, 0.0f, 0.5f},
        {{2340, 1080}, 1.0f, 1.0f},                         // matches height: wider phones add width
        {{2340, 1080}, 0.0f, 2340 / 1920.0f},               // matches width
        {{2340, 1080}, 0.5f, std::sqrt(2340 / 1920.0f)},    // geometric mean
    };
    Canvas c;
    for (const Case& k : cases) {
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.ScaleFactorFor(k.display), k.scale, 1e-4f) << k.display.x << "x" << k.display.y << " m=" << k.match;
    }
}

// Rects are x, y, width, height with y growing upwards. The cases cover stretched anchors with a
// negative sizeDelta, a pivot in a corner, and a scale that is passed on to a child.
TEST_F(UITest, RectTransformsPlaceElementsByAnchorsPivotAndPosition) {
    ASSERT_TRUE(f.Load(CanvasScene(R"(
        {"name": "Stretch", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [-100, -60]}],
         "children": [
            {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
                "pivot": [1, 0], "sizeDelta": [200, 100], "anchoredPosition": [-10, 20]}]}
         ]},
        {"name": "Scaled", "scale": [0.5, 0.5, 1], "components": [{"type": "RectTransform", "anchorMin": [0.5, 0.5],
            "anchorMax": [0.5, 0.5], "pivot": [0, 0], "sizeDelta": [400, 200]}],
         "children": [
            {"name": "Child", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                "sizeDelta": [100, 100]}]}
         ]}
    )")));
    // With anchors at opposite corners sizeDelta is added to the parent's size: 1920 - 100 = 1820
    // and 1080 - 60 = 1020, centred, which leaves margins of 50 and 30.
    EXPECT_EQ(f.Get<RectTransform>("/Canvas/Stretch")->CanvasRect(), (Rect{50, 30, 1820, 1020}));
    // The parent's lower-right corner is at (1870, 30). The offset (-10, 20) moves the pivot to
    // (1860, 50), and as the pivot is the element's own lower-right corner, the rect reaches 200
    // to the left and 100 up from there.
    EXPECT_EQ(f.Get<RectTransform>("/Canvas/Stretch/Corner")->CanvasRect(), (Rect{1860 - 200, 50, 200, 100}));
    // Scaled about its pivot (its lower-left corner at the canvas centre), children with it.
    EXPECT_EQ(f.Get<RectTransform>("/Canvas/Scaled")->CanvasRect(), (Rect{960, 540, 200, 100}));
    // Before scaling, the child is centred on the parent's upper-right corner (400, 200), so it
    // starts at (350, 150) with size 100. The parent's scale of 0.5 halves this to an offset of
    // (175, 75) and a size of 50.
    EXPECT_EQ(f.Get<RectTransform>("/Canvas/Scaled/Child")->CanvasRect(), (Rect{960 + 175, 540 + 75, 50, 50}));
    // RectSize is the size before any scale, so it stays 100 where CanvasRect gives 50.
    EXPECT_EQ(f.Get<RectTransform>("/Canvas/Scaled/Child")->RectSize(), (Vector2{100, 100}));
}

// Half the screen size in both directions gives scale 0.5, while the canvas keeps its 1920 x 1080
// units. A cursor at canvas point (300, 200) is therefore at pixel (150, 100).
TEST_F(UITest, CanvasPointsTimesTheScaleFactorAreScreenPixels) {
    Display::SetScreenSize({960, 540});
    ASSERT_TRUE(f.Load(CanvasScene(R"({"name": "Cursor", "components": [{"type": "RectTransform",
        "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [10, 10], "anchoredPosition": [300, 200]}]})")));
    Canvas* canvas = f.Get<Canvas>("/Canvas");
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    EXPECT_EQ(canvas->Size(), (Vector2{1920, 1080}));
    Rect r = f.Get<RectTransform>("/Canvas/Cursor")->ScreenRect();
    EXPECT_FLOAT_EQ(r.Center().x, 150);
    EXPECT_FLOAT_EQ(r.Center().y, 100);
}

TEST_F(UITest, RaycastFindsUIFrontToBackThenColliders) {
    // Hidden is a Box made inactive by inserting a property after its opening brace. It covers the
    // tested point, so only its inactive state keeps it out of the hits; Elsewhere, x 1610 to
    // 1710, is out by position alone.
    ASSERT_TRUE(f.Load(CanvasScene(Box("Back", {0, 0}, {400, 400}) + "," + Box("Front", {50, 0}, {200, 200}) + "," +
                                       Box("Hidden", {0, 0}, {400, 400}).replace(1, 0, "\"active\": false, ") + "," +
                                       Box("Elsewhere", {700, 0}, {100, 100}),
                                   R"({"name": "Thing", "components": [{"type": "BoxCollider2D", "size": [2, 2]}]})")));
    std::vector<RaycastResult> hits;
    // The point x 1010 lies in both Back (760 to 1160) and Front (910 to 1110). Front is the later
    // sibling, is drawn over Back and so comes first; the collider follows all UI.
    events.RaycastAll({960 + 50, 540}, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object->name, "Front");
    EXPECT_EQ(hits[1].object->name, "Back");
    EXPECT_EQ(hits[2].object->name, "Thing");
    EXPECT_FALSE(hits[2].isUI);
    // The same vector is passed again without clearing it, so RaycastAll has to replace earlier
    // results rather than add to them.
    events.RaycastAll({5, 5}, hits);
    EXPECT_TRUE(hits.empty());
}

// The higher sorting order comes first. Between equals the later object in the scene wins, so
// LowLater is ahead of Low. Far has a collider as well but lies away from the tested point.
TEST_F(UITest, ColliderHitsAreOrderedBySortingOrderThenSceneOrder) {
    ASSERT_TRUE(f.Load(CanvasScene("", R"(
        {"name": "Low", "components": [{"type": "SpriteRenderer", "sortingOrder": 1}, {"type": "BoxCollider2D"}]},
        {"name": "High", "components": [{"type": "SpriteRenderer", "sortingOrder": 9}, {"type": "BoxCollider2D"}]},
        {"name": "LowLater", "components": [{"type": "SpriteRenderer", "sortingOrder": 1}, {"type": "BoxCollider2D"}]},
        {"name": "Off", "components": [{"type": "BoxCollider2D"}]},
        {"name": "Far", "position": [4, 0], "components": [{"type": "BoxCollider2D"}]}
    )")));
    f.Find("/Off")->GetComponent<BoxCollider2D>()->SetEnabled(false);
    std::vector<RaycastResult> hits;
    events.RaycastAll({960, 540}, hits);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.object->name);
    EXPECT_EQ(names, (std::vector<std::string>{"High", "LowLater", "Low"}));
    // Switched back on, it takes part again.
    f.Find("/Off")->GetComponent<BoxCollider2D>()->SetEnabled(true);
    events.RaycastAll({960, 540}, hits);
    // Off joins the three earlier hits. Only the count is checked, so its place in the order,
    // having no SpriteRenderer, is left open here.
    EXPECT_EQ(hits.size(), 4u);
}

// Both boxes have a recorder and both contain the point, so any event passed on to Back would show
// in the log. The press picks the target, and the drag and release that follow go to the same
// object wherever the pointer is.
TEST_F(UITest, APressGoesToTheFrontMostHandlerAndNotBehindIt) {
    ASSERT_TRUE(f.Load(CanvasScene(Box("Back", {0, 0}, {400, 400}, R"({"type": "TestPointerRecorder"})") + "," +
                                   Box("Front", {0, 0}, {200, 200}, R"({"type": "TestPointerRecorder"})"))));
    events.Press({960, 540});
    events.Drag({970, 540});
    events.Release({2000, 2000});  // released far away: still to the pressed object
    EXPECT_EQ(g_pointerLog, (std::vector<std::string>{"press:Front", "drag:Front", "release:Front"}));
}

TEST_F(UITest, APressFallsThroughANonHandlingElementToAColliderBehindIt) {
    ASSERT_TRUE(f.Load(CanvasScene(Box("Label", {0, 0}, {400, 400}),
                                   R"({"name": "Animal", "components": [{"type": "BoxCollider2D", "size": [2, 2]},
                                                                        {"type": "TestPointerRecorder"}]})")));
    // Press returns the object that took the press. Label is hit first, but its Image neither
    // handles nor blocks the pointer, so the search goes on to the collider.
    EXPECT_EQ(events.Press({960, 540}), f.Find("/Animal"));
    events.Release({960, 540});
    EXPECT_EQ(g_pointerLog, (std::vector<std::string>{"press:Animal", "release:Animal"}));

    // A disabled collider takes nothing: the press finds no handler.
    g_pointerLog.clear();
    f.Find("/Animal")->GetComponent<BoxCollider2D>()->SetEnabled(false);
    EXPECT_EQ(events.Press({960, 540}), nullptr);
    EXPECT_TRUE(g_pointerLog.empty());
}

TEST_F(UITest, ABlockingImageStopsPressesFromReachingTheSceneBehind) {
    // Swaps the plain Image in the Box text for a blocking one. The position is looked up in a
    // second, identical Box string, and 17 is the length of the text being replaced, so both calls
    // must have the same arguments.
    ASSERT_TRUE(f.Load(CanvasScene(Box("Backdrop", {0, 0}, {1920, 1080}).replace(
                                       Box("Backdrop", {0, 0}, {1920, 1080}).find("{\"type\": \"Image\"}"), 17,
                                       R"({"type": "Image", "blocksPointer": true})"),
                                   R"({"name": "Animal", "components": [{"type": "BoxCollider2D", "size": [2, 2]},
                                                                        {"type": "TestPointerRecorder"}]})")));
    // The backdrop has no handler, yet Press returns it: blocking ends the search there. The empty
    // log shows that Animal got nothing.
    EXPECT_EQ(events.Press({960, 540}), f.Find("/Canvas/Backdrop"));
    EXPECT_TRUE(g_pointerLog.empty());
}

TEST_F(UITest, HitsOnAChildBubbleUpToTheHandlingParent) {
    // Icon is in front of Button at the centre and is hit first. It has no handler, so the press
    // climbs to its parent, and a release over the icon still counts as one over the button.
    ASSERT_TRUE(f.Load(CanvasScene(Box("Button", {0, 0}, {400, 200}, R"({"type": "Button"})",
                                       Box("Icon", {0, 0}, {50, 50})))));
    int clicks = 0;
    f.Get<Button>("/Canvas/Button")->onClick.AddListener([&] { ++clicks; });
    EXPECT_EQ(events.Press({960, 540}), f.Find("/Canvas/Button"));
    events.Release({960, 540});
    EXPECT_EQ(clicks, 1);
}

// Nothing is called on events here: the pointer state in the runtime's input has to become press,
// drag and release through Step alone. BeginFrame between the steps parts the frames, so wentDown
// from the first does not give a second press in the next.
TEST_F(UITest, PointerStateIsDeliveredInFrameStepTwo) {
    ASSERT_TRUE(f.Load(CanvasScene(Box("Target", {0, 0}, {400, 400}, R"({"type": "TestPointerRecorder"})"))));
    PointerState& p = f.runtime.Input().pointer;
    p.position = {960, 540};
    p.down = p.wentDown = true;
    f.Step();
    f.runtime.Input().BeginFrame();
    p.position = {980, 540};
    p.moved = true;
    f.Step();
    f.runtime.Input().BeginFrame();
    p.down = false;
    p.wentUp = true;
    f.Step();
    EXPECT_EQ(g_pointerLog, (std::vector<std::string>{"press:Target", "drag:Target", "release:Target"}));
}

// Follows one button through a full click, a release away from it, and being switched off. The
// click count is carried on through all three, so it must stay at 1 after the first.
TEST_F(UITest, ButtonsClickOnReleaseOverThemWhileInteractableAndShowTheirPressedLook) {
    ASSERT_TRUE(f.Load(CanvasScene(Box("Button", {0, 0}, {400, 200},
                                       R"({"type": "Button", "pressedColor": "#808080", "pressedScale": 0.5})"))));
    auto* button = f.Get<Button>("/Canvas/Button");
    auto* image = f.Get<UIImage>("/Canvas/Button");
    auto* rt = f.Get<RectTransform>("/Canvas/Button");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    events.Press({960, 540});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(image->stateTint, Color::FromRGB(0x808080));
    // The pressed look scales the element itself: 400 wide times pressedScale 0.5 is 200. The
    // release restores both the width and the white tint.
    EXPECT_FLOAT_EQ(rt->CanvasRect().width, 200);
    events.Release({960, 540});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image->stateTint, Color::White());
    EXPECT_FLOAT_EQ(rt->CanvasRect().width, 400);

    events.Press({960, 540});
    // The button covers x 760 to 1160 and y 440 to 640, so (100, 100) is outside. It still gets
    // the release, being the pressed object, but that makes no click.
    events.Release({100, 100});  // dragged off before letting go
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    events.Press({960, 540});
    events.Release({960, 540});
    EXPECT_EQ(clicks, 1);
    // The tint is checked only after a frame has run, as interactable was set directly and not
    // through a press or release.
    f.Step();
    EXPECT_EQ(image->stateTint, button->disabledColor);
}

// Deactivating the parent must take the button out of hit testing too, though the button itself is
// still active. The release without a press before it must do nothing; the single click at the end
// comes from the second pair alone.
TEST_F(UITest, HiddenPanelsTakeNoPresses) {
    ASSERT_TRUE(f.Load(CanvasScene(Box("Panel", {0, 0}, {600, 600}, "", Box("Button", {0, 0}, {200, 100}, R"({"type": "Button"})")))));
    int clicks = 0;
    f.Get<Button>("/Canvas/Panel/Button")->onClick.AddListener([&] { ++clicks; });
    f.Find("/Canvas/Panel")->SetActive(false);
    EXPECT_EQ(events.Press({960, 540}), nullptr);
    events.Release({960, 540});
    f.Find("/Canvas/Panel")->SetActive(true);
    events.Press({960, 540});
    events.Release({960, 540});
    EXPECT_EQ(clicks, 1);
}

// Adds a slider 1000 wide at the canvas centre with a Fill child, and records each value it
// reports. fillRect refers to the child by scene path and component type.
class SliderTest : public UITest {
protected:
    void SetUp() override {
        // Must come first: it sets the screen size that the pointer positions in these tests are
        // worked out from.
        UITest::SetUp();
        // A failed ASSERT leaves SetUp, and GoogleTest then skips the test body, so no test runs
        // with a null slider.
        ASSERT_TRUE(f.Load(CanvasScene(
            R"({"name": "Slider", "components": [{"type": "RectTransform", "sizeDelta": [1000, 40]},
                {"type": "Image"}, {"type": "Slider", "fillRect": "@/Canvas/Slider/Fill:RectTransform"}],
                "children": [{"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                    "anchorMax": [0, 1], "sizeDelta": [0, 0]}]}]})")));
        slider = f.Get<Slider>("/Canvas/Slider");
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
    Slider* slider = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, ValueChangedFiresOnlyOnAChange) {
    EXPECT_EQ(slider->Value(), 0);  // 0..1, starting at 0
    struct Step {
        float set;
        bool notifies;
        float result;
    };
    // Each row starts from the value the row before left, so the order matters. Clamping comes
    // before the comparison: 7 becomes 1 and notifies, then 3 also becomes 1 and does not.
    const Step steps[] = {
        {0.0f, false, 0.0f},   // the same value
        {0.25f, true, 0.25f},
        {0.25f, false, 0.25f},
        {7.0f, true, 1.0f},    // clamped
        {3.0f, false, 1.0f},   // clamps to the same value
        {-1.0f, true, 0.0f},
    };
    size_t expected = 0;
    for (const Step& s : steps) {
        slider->SetValue(s.set);
        if (s.notifies) ++expected;
        ASSERT_EQ(changes.size(), expected) << "after setting " << s.set;
        EXPECT_FLOAT_EQ(slider->Value(), s.result);
        if (s.notifies) {
            EXPECT_FLOAT_EQ(changes.back(), s.result);
        }
    }
    // Changes the value without calling listeners, yet the fill must still follow: its right
    // anchor goes to 0.75, three quarters of the slider's width.
    slider->SetValueWithoutNotify(0.75f);
    EXPECT_EQ(changes.size(), expected);
    EXPECT_FLOAT_EQ(f.Get<RectTransform>("/Canvas/Slider/Fill")->anchorMax.x, 0.75f);
}

TEST_F(SliderTest, PressAndDragSetTheValueFromThePointer) {
    // The slider spans x 460..1460.
    events.Press({460 + 250, 540});
    // The value is the pointer's share of the width: (710 - 460) / 1000 = 0.25. A press alone sets
    // it, without waiting for a drag.
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    events.Drag({460 + 250, 600});  // moved vertically only: no change
    events.Drag({460 + 900, 540});
    events.Drag({5000, 540});       // past the end: clamped
    events.Release({5000, 540});
    // Five events give three changes. The vertical drag keeps 0.25, and the release comes at the
    // already clamped value 1.
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.9f, 1.0f}));
}

TEST_F(SliderTest, WholeNumbersRoundTheValue) {
    // Raised first, since the default range of 0 to 1 would clamp both values to 1. Then 3.4 and
    // 3.2 both round to 3, so the second is no change.
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    slider->SetValue(3.4f);
    slider->SetValue(3.2f);
    EXPECT_EQ(changes, (std::vector<float>{3.0f}));
}

// Adds an input field limited to 5 characters, with a hint and a text label as children, and a
// blocking image to press outside the field. Texts reported at the end of an edit are collected in
// ended.
class InputFieldTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        ASSERT_TRUE(f.Load(CanvasScene(
            R"({"name": "Field", "components": [{"type": "RectTransform", "sizeDelta": [600, 100]}, {"type": "Image"},
                {"type": "InputField", "characterLimit": 5, "textComponent": "@/Canvas/Field/Text:Text",
                 "placeholder": "@/Canvas/Field/Hint"}],
              "children": [
                {"name": "Hint", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Type"}]},
                {"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
              {"name": "Elsewhere", "components": [{"type": "RectTransform", "anchoredPosition": [800, 0]}, {"type": "Image", "blocksPointer": true}]})")));
        field = f.Get<InputField>("/Canvas/Field");
        field->onEndEdit.AddListener([this](const std::string& t) { ended.push_back(t); });
    }
    // Plays one frame of keyboard input. Text and keys are filled in after BeginFrame so that they
    // belong to the frame that Step then runs, and both are overwritten, so nothing typed earlier
    // is repeated.
    void Type(const std::string& text, std::vector<EditKey> keys = {}) {
        f.runtime.Input().BeginFrame();
        f.runtime.Input().textInput = text;
        f.runtime.Input().editKeys = std::move(keys);
        f.Step();
    }
    InputField* field = nullptr;
    std::vector<std::string> ended;
};

TEST_F(InputFieldTest, TypingNeedsFocusAndKeepsToTheLimitInCharacters) {
    Type("ignored");
    EXPECT_EQ(field->GetText(), "");
    EXPECT_TRUE(f.Find("/Canvas/Field/Hint")->ActiveSelf());

    events.Press({960, 540});
    events.Release({960, 540});
    Type("Пр");
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(f.runtime.Input().textInputWanted);
    EXPECT_FALSE(f.Find("/Canvas/Field/Hint")->ActiveSelf());
    // "Пр" leaves room for three more, so "ивет!" is cut to "иве". Each Cyrillic letter takes two
    // bytes in UTF-8, so a limit counted in bytes would have stopped much sooner.
    Type("ивет!");  // five characters at most
    EXPECT_EQ(field->GetText(), "Приве");
    Type("", {EditKey::Backspace});
    EXPECT_EQ(field->GetText(), "Прив");  // one whole character removed
    std::string shown = f.Get<Text>("/Canvas/Field/Text")->text;
    // While the field has focus only the start of the label is compared, which leaves room for
    // something shown after the text. Once the edit is over, the label must equal the text
    // exactly.
    EXPECT_EQ(shown.rfind("Прив", 0), 0u);

    // A press elsewhere ends the edit.
    events.Press({960 + 800, 540});
    // Runs a frame after the press and also shows that text typed by then no longer reaches the
    // field.
    Type("x");
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(field->GetText(), "Прив");
    EXPECT_EQ(ended, (std::vector<std::string>{"Прив"}));
    EXPECT_EQ(f.Get<Text>("/Canvas/Field/Text")->text, "Прив");
}

TEST_F(InputFieldTest, ReturnEndsTheEditAndControlCharactersAreDropped) {
    field->Focus();
    // Text and Return arrive in the same frame, and the text must be taken in before the edit
    // ends. The tab and the delete character (0x7f) are dropped, which leaves "ab".
    Type("a\tb\x7f", {EditKey::Return});
    EXPECT_EQ(field->GetText(), "ab");
    // A further frame with no input: the edit must be over by now and must have been reported
    // once, not again.
    Type("");
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
}

// Top is listed first but has sorting order 5, so its blue quad comes last. Within Bottom the red
// parent precedes its green child, which is therefore drawn over it.
TEST_F(UITest, UIDrawsParentsBeforeChildrenAndCanvasesBySortingOrder) {
    ASSERT_TRUE(f.Load(R"({"objects": [
        {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
            {"name": "T", "components": [{"type": "RectTransform"}, {"type": "Image", "color": "#0000FF"}]}]},
        {"name": "Bottom", "components": [{"type": "Canvas"}], "children": [
            {"name": "P", "components": [{"type": "RectTransform"}, {"type": "Image", "color": "#FF0000"}], "children": [
                {"name": "C", "components": [{"type": "RectTransform"}, {"type": "Image", "color": "#00FF00"}]}]}]}
    ]})"));
    std::vector<DrawQuad> quads;
    BuildUIDrawList(f.runtime, quads);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].color, Color::FromRGB(0xFF0000));
    EXPECT_EQ(quads[1].color, Color::FromRGB(0x00FF00));
    EXPECT_EQ(quads[2].color, Color::FromRGB(0x0000FF));
}

// A label is drawn in the fonts of the language it names, else of the current text language,
// as that is when it is drawn.
TEST_F(UITest, ATextIsDrawnInItsOwnLanguageElseTheCurrentOne) {
    ASSERT_TRUE(f.Load(CanvasScene(R"({"name": "Own", "components": [{"type": "RectTransform"},
        {"type": "Text", "text": "简体中文", "language": "zh"}]},
        {"name": "Current", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "動物"}]})")));
    struct Case {
        const char* current;
        const char* own;      // the block of the label that names zh
        const char* unnamed;  // the block of the label that names none
    };
    // The scene is loaded once, before the loop, and only the draw list is rebuilt. The unnamed
    // label must therefore take up each new language when the list is built, while the one naming
    // zh keeps its own.
    for (const Case& c : {Case{"", "zh", ""}, Case{"ja", "zh", "ja"}, Case{"tw", "zh", "tw"}}) {
        SetTextLanguage(c.current);
        std::vector<DrawQuad> quads;
        BuildUIDrawList(f.runtime, quads);
        ASSERT_EQ(quads.size(), 2u);
        ASSERT_TRUE(quads[0].text && quads[1].text);
        EXPECT_EQ(quads[0].text->language, c.own) << c.current;
        EXPECT_EQ(quads[1].text->language, c.unnamed) << c.current;
    }
    // The text language is set outside the fixture's scene, so it is put back for the tests that
    // run later.
    SetTextLanguage("");
}

TEST_F(UITest, AnUnknownTextAlignmentIsAnError) {
    // The load itself still succeeds; the bad value is reported through the log and does not
    // reject the scene.
    ASSERT_TRUE(f.Load(CanvasScene(R"({"name": "L", "components": [{"type": "RectTransform"},
        {"type": "Text", "text": "x", "alignment": "Middle"}]})")));
    EXPECT_TRUE(f.log.Contains("unknown alignment 'Middle'"));
}

}  // namespace
