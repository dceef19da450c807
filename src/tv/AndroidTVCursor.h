#pragma once
// The remote's cursor: a component on the root of its own object, whose first child canvas
// covers the screen and holds the cursor image, anchored at the canvas's lower-left corner. Made
// by AndroidTvHelper::Init on a television; it survives every scene switch and serves every
// scene for the rest of the run.
//
// MyUpdate reads the remote every frame and steps once StepWait of real time has passed since
// the last step (every frame at frame rates under 100), so speed and presses do not depend on the
// frame rate:
//   1. each frame, a direction held (the helper's CheckMove) adds cursorSpeed x the frame's game
//      delta to the move waiting for the step (nothing while game time stands still, as under a
//      dialog); a select press (IsClick) in a frame with no direction held is remembered until the
//      step, one in a frame with a direction held is not acted on;
//   2. the step presses what lies under the cursor if a press was remembered (DetectWorldClick),
//      game time or not, then moves the cursor by the waiting move, clamped to the canvas.
// The cursor starts at the canvas's centre. Where the hand, drawn below its fingertip, would reach
// under the canvas's lower edge it is drawn upside down, above its fingertip.
//
// A dialog stops game time and with it the cursor, so when a dialog opens the cursor is put on its
// first button ("yes", or the alert's close): select answers it there, and the back key answers
// "no". It is put there once per opening; nothing else moves it while game time stands still.
//
// A press goes to the first hit under the cursor, front to back, that takes a press (the hit
// object or its nearest ancestor with a pointer handler, as a touch would find it); hits behind
// it get nothing. If that object also takes releases it gets one 0.3 s of real time later at
// the same screen point, wherever the cursor is then and whatever scene is loaded; each pending
// release goes to its own object. No drags, enters or exits. The cursor image squashes briefly
// on every select press.
//
// Scene-data fields ("type": "AndroidTVCursor"):
//   "cursor"       the cursor image's RectTransform (anchored at the canvas's lower-left corner)
//   "cursorSpeed"  canvas units per game second
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/base/Math.h"
#include "platform/base/Rect.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Sequence.h"

namespace Platform {
class Canvas;
class RectTransform;
}  // namespace Platform

class AndroidTvHelper;

// What a press carries, and its release after it.
struct PointerEventData {
    Platform::Vector2 position;  // screen pixels, origin lower-left
};

class AndroidTVCursor : public Platform::Component {
public:
    static constexpr float StepWait = 0.01f;      // real seconds between steps
    static constexpr float ReleaseDelay = 0.3f;   // real seconds from press to release
    static constexpr float SquashScale = 0.85f;   // the cursor image's scale right after a press
    static constexpr float SquashSeconds = 0.1f;  // real seconds

    void Fields(Platform::FieldVisitor& v) override;

    // Makes the cursor's object survive scene switches, keeps the helper, finds the first canvas
    // among the children and starts MyUpdate.
    void Init(AndroidTvHelper* _helper);
    Platform::Sequence MyUpdate();
    // Presses the object under the cursor.
    void DetectWorldClick();
    Platform::Sequence StartClickRelease(Platform::Ref<Platform::SceneObject> puh, PointerEventData pData);

    // The cursor's point on the screen (pixels): its anchored position through the canvas.
    Platform::Vector2 ScreenPoint() const;

    Platform::Ref<Platform::RectTransform> cursor;
    float cursorSpeed = 0;
    Platform::Ref<AndroidTvHelper> helper;
    Platform::Ref<Platform::Canvas> myCanvas;
    Platform::Rect canvasRect;  // the canvas in its own units, read every step (the window may resize)
    float horizontalSizeFactor = 1;
    float verticalSizeFactor = 1;

  private:
    // One frame's reading of the remote; steps when StepWait of real time has passed.
    void Frame();
    void Step();
    // Upside down near the lower edge; `squash` is the press's momentary scale.
    void ApplyScale(float squash);
    // Puts the cursor on the first button of a dialog that opened since the last step.
    void PlaceOnOpenedDialog(const Platform::Canvas& canvas, Platform::RectTransform& image);
    Platform::Sequence cSquash();
    Platform::SequenceHandle squash_;
    Platform::Ref<Platform::SceneObject> dialogButton_;  // the button it was put on, while open
    float sinceStep_ = StepWait;     // real seconds since the last step (the first frame steps)
    Platform::Vector2 pendingMove_;  // canvas units, gathered since the last step
    bool pendingPress_ = false;      // a select press since the last step
    bool upsideDown_ = false;
    float squashScale_ = 1;
};
