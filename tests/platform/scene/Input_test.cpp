// Virtual axes and buttons from keys and controllers.
#include <gtest/gtest.h>

#include "platform/scene/Input.h"

using namespace Platform;

namespace {

// Each row starts with a fresh VirtualInput and InputState, presses through a function pointer
// that a captureless lambda converts to, and calls Apply once before reading the axes. Right and
// up are +1, left and down are -1.
TEST(VirtualInput, KeysAndControllersDriveTheAxes) {
    struct Case {
        const char* name;
        void (*press)(VirtualInput&);
        float horizontal, vertical;
    };
    // Opposite keys add up to 0, but a key and a stick do not add: Left gives -1 and the stick 0.6
    // gives 0.5, and the result is -1 rather than -0.5. A stick value of 0.6 reading as 0.5 fits a
    // dead zone of 0.2 whose remainder is stretched to the full range: (0.6 - 0.2) / (1 - 0.2) =
    // 0.5.
    const Case cases[] = {
        {"nothing", [](VirtualInput&) {}, 0, 0},
        {"right arrow", [](VirtualInput& v) { v.SetKey(InputKey::Right, true); }, 1, 0},
        {"A key", [](VirtualInput& v) { v.SetKey(InputKey::A, true); }, -1, 0},
        {"W and down arrow cancel", [](VirtualInput& v) { v.SetKey(InputKey::W, true); v.SetKey(InputKey::Down, true); }, 0, 0},
        {"S key", [](VirtualInput& v) { v.SetKey(InputKey::S, true); }, 0, -1},
        {"D-pad up", [](VirtualInput& v) { v.SetPadButton(3, PadButton::DpadUp, true); }, 0, 1},
        {"D-pad left", [](VirtualInput& v) { v.SetPadButton(3, PadButton::DpadLeft, true); }, -1, 0},
        {"stick inside the dead zone", [](VirtualInput& v) { v.SetPadStick(1, {0.15f, -0.19f}); }, 0, 0},
        {"stick full right and half up", [](VirtualInput& v) { v.SetPadStick(1, {1.0f, 0.6f}); }, 1, 0.5f},
        {"a key beats a weaker stick", [](VirtualInput& v) { v.SetKey(InputKey::Left, true); v.SetPadStick(1, {0.6f, 0}); }, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualInput v;
        InputState s;
        c.press(v);
        v.Apply(s);
        EXPECT_NEAR(s.Axis("Horizontal"), c.horizontal, 1e-4f);
        EXPECT_NEAR(s.Axis("Vertical"), c.vertical, 1e-4f);
    }
}

TEST(VirtualInput, ButtonsGoDownOnceAndStayHeld) {
    struct Case {
        const char* button;
        void (*set)(VirtualInput&, bool);
    };
    // Space and the controller's A are listed under both Submit and Jump because one source may
    // feed several buttons.
    const Case cases[] = {
        {"Submit", [](VirtualInput& v, bool d) { v.SetKey(InputKey::Return, d); }},
        {"Submit", [](VirtualInput& v, bool d) { v.SetKey(InputKey::KeypadEnter, d); }},
        {"Submit", [](VirtualInput& v, bool d) { v.SetKey(InputKey::Space, d); }},
        {"Submit", [](VirtualInput& v, bool d) { v.SetPadButton(0, PadButton::A, d); }},
        {"Jump", [](VirtualInput& v, bool d) { v.SetKey(InputKey::Space, d); }},
        {"Jump", [](VirtualInput& v, bool d) { v.SetPadButton(0, PadButton::A, d); }},
        {"Fire1", [](VirtualInput& v, bool d) { v.SetKey(InputKey::LeftCtrl, d); }},
        {"Cancel", [](VirtualInput& v, bool d) { v.SetKey(InputKey::Escape, d); }},
        {"Cancel", [](VirtualInput& v, bool d) { v.SetKey(InputKey::Back, d); }},
        {"Cancel", [](VirtualInput& v, bool d) { v.SetPadButton(0, PadButton::B, d); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        VirtualInput v;
        InputState s;
        c.set(v, true);
        v.Apply(s);
        EXPECT_TRUE(s.ButtonDown(c.button));
        EXPECT_TRUE(s.Button(c.button));
        // BeginFrame drops the down edge, so the second Apply is the one that must not raise it
        // again from a key that is still held.
        s.BeginFrame();
        v.Apply(s);  // still held: no new edge
        EXPECT_FALSE(s.ButtonDown(c.button));
        EXPECT_TRUE(s.Button(c.button));
        s.BeginFrame();
        c.set(v, false);
        v.Apply(s);
        EXPECT_FALSE(s.Button(c.button));
        // Pressed and released within one frame still went down.
        s.BeginFrame();
        // When Apply runs the source is already up again, so the press has to be remembered from
        // the moment it was set; comparing only the held state between frames would lose a quick
        // tap.
        c.set(v, true);
        c.set(v, false);
        v.Apply(s);
        EXPECT_TRUE(s.ButtonDown(c.button));
        EXPECT_FALSE(s.Button(c.button));
    }
}

// The edge belongs to the button, not to the source: Return already holds Submit, so A adds
// nothing to it, while the same A gives Jump its first source.
TEST(VirtualInput, ASecondSourceOfAHeldButtonIsNoNewPress) {
    VirtualInput v;
    InputState s;
    v.SetKey(InputKey::Return, true);
    v.Apply(s);
    s.BeginFrame();
    v.SetPadButton(0, PadButton::A, true);
    v.Apply(s);
    EXPECT_FALSE(s.ButtonDown("Submit"));
    EXPECT_TRUE(s.ButtonDown("Jump"));  // A also jumps, and Jump was up
}

// No release arrives for the D-pad or B; RemovePad alone has to take away what pad 7 contributed,
// and the next Apply carries that into the state.
TEST(VirtualInput, AnUnpluggedControllerReleasesWhatItHeld) {
    VirtualInput v;
    InputState s;
    v.SetPadButton(7, PadButton::DpadRight, true);
    v.SetPadButton(7, PadButton::B, true);
    v.Apply(s);
    EXPECT_EQ(s.Axis("Horizontal"), 1);
    EXPECT_EQ(s.controllers, 1);
    s.BeginFrame();
    v.RemovePad(7);
    v.Apply(s);
    EXPECT_EQ(s.Axis("Horizontal"), 0);
    EXPECT_FALSE(s.Button("Cancel"));
    EXPECT_EQ(s.controllers, 0);
}

TEST(InputStateTest, BeginFrameClearsEdgesAndTypedTextButKeepsHeldState) {
    InputState s;
    s.pointer.down = s.pointer.wentDown = s.pointer.moved = true;
    s.textInput = "ab";
    s.editKeys.push_back(EditKey::Backspace);
    s.textInputWanted = true;
    EXPECT_TRUE(s.PrimaryButtonDown());
    s.BeginFrame();
    EXPECT_FALSE(s.PrimaryButtonDown());
    EXPECT_TRUE(s.pointer.down);
    EXPECT_TRUE(s.textInput.empty());
    EXPECT_TRUE(s.editKeys.empty());
    // The wish for text input lasts one frame, so whoever wants it has to set it again after each
    // BeginFrame.
    EXPECT_FALSE(s.textInputWanted);
}

}  // namespace

// B must reach Cancel alone: if it also fed a select button, one press would go back and confirm
// at once.
TEST(VirtualInput, TheControllersBIsTheBackKeyAndNoSelect) {
    VirtualInput v;
    InputState s;
    v.SetPadButton(0, PadButton::B, true);
    v.Apply(s);
    EXPECT_TRUE(s.ButtonDown("Cancel"));
    for (const char* select : {"Submit", "Fire1", "Jump"}) EXPECT_FALSE(s.Button(select)) << select;
}
