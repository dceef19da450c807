/*
 * Turns the remote's directions and select button into a moving cursor and simulated touches.
 * Frame gathers input into pendingMove_ and pendingPress_; Step takes both, first handling a newly
 * opened dialog, then the press, then the move. Helper, canvas and image are weakly held and
 * checked at each use, so a frame or step that lacks one does no work. Releases and the squash run
 * as sequences of their own beside the main loop.
 */
#include "tv/AndroidTVCursor.h"

#include <algorithm>
#include <vector>

#include "camera/CameraController.h"
#include "core/GameController.h"
#include "gui/GUIController.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "tv/AndroidTvHelper.h"

BRINDLE_COMPONENT(AndroidTVCursor)

using Platform::Vector2;

void AndroidTVCursor::Fields(Platform::FieldVisitor& v) {
    v("cursor", cursor);
    v("cursorSpeed", cursorSpeed);
}

void AndroidTVCursor::Init(AndroidTvHelper* _helper) {
    Platform::Runtime::Current()->MarkPersistent(Owner());
    helper = _helper;
    myCanvas = nullptr;
    // The search goes through the children in order, so a canvas on this object itself is not
    // taken.
    for (auto& child : Owner()->Children())
        if (Platform::Canvas* c = child->GetComponentInChildren<Platform::Canvas>(true)) {
            myCanvas = c;
            break;
        }
    if (!myCanvas) Platform::Debug::LogError("AndroidTVCursor: no canvas among the cursor's children");
    if (!cursor) Platform::Debug::LogError("AndroidTVCursor: no cursor image (field \"cursor\")");
    // Half the canvas size is its centre because the image is anchored at the lower-left corner:
    // 1920 x 1080 gives (960, 540).
    if (myCanvas && cursor) cursor->anchoredPosition = myCanvas->Size() * 0.5f;
    StartSequence(MyUpdate());
}

Platform::Sequence AndroidTVCursor::MyUpdate() {
    const Platform::NextFrame frame;  // one wait, reused by every frame
    for (;;) {
        Frame();
        co_await frame;
    }
}

void AndroidTVCursor::Frame() {
    AndroidTvHelper* h = helper.Get();
    if (!h) return;
    const AndroidTvHelper::DpadMove move = h->CheckMove();
    // At a cursorSpeed of 600 and a game delta of 0.016 s, d is 9.6 canvas units.
    const float d = cursorSpeed * Platform::Time::DeltaTime();
    switch (move) {
        case AndroidTvHelper::DpadMove::Up:
            pendingMove_.y += d;
            break;
        case AndroidTvHelper::DpadMove::Down:
            pendingMove_.y -= d;
            break;
        case AndroidTvHelper::DpadMove::Left:
            pendingMove_.x -= d;
            break;
        case AndroidTvHelper::DpadMove::Right:
            pendingMove_.x += d;
            break;
        case AndroidTvHelper::DpadMove::None:
            // The "or" keeps a press from an earlier frame of the same interval; a later frame
            // without one must not erase it.
            pendingPress_ = pendingPress_ || h->IsClick();
            break;
    }
    // Unscaled time, so steps and their presses go on while a dialog holds game time at zero.
    sinceStep_ += Platform::Time::UnscaledDeltaTime();
    if (sinceStep_ < StepWait) return;
    // Set to zero instead of reduced by StepWait: a frame of 0.05 s makes one step, not five. No
    // distance is lost, since that step applies the whole gathered move.
    sinceStep_ = 0;
    Step();
}

void AndroidTVCursor::Step() {
    Platform::RectTransform* image = cursor.Get();
    Platform::Canvas* canvas = myCanvas.Get();
    const bool press = pendingPress_;
    const Vector2 move = pendingMove_;
    // Cleared before the check below, so input gathered while the image or canvas is gone is
    // dropped and not replayed later.
    pendingPress_ = false;
    pendingMove_ = {};
    if (!image || !canvas) return;
    const Vector2 size = canvas->Size();
    canvasRect = {0, 0, size.x, size.y};
    // Needs canvasRect from this step for its clamp, and comes before the press so that a select
    // in the step that first sees a dialog lands on its button.
    PlaceOnOpenedDialog(*canvas, *image);

    // Pressing before moving hits what is under the cursor now, not what the waiting move is about
    // to reach.
    if (press) DetectWorldClick();
    Vector2 p = image->anchoredPosition + move;
    p.y = std::clamp(p.y, 0.0f, canvasRect.height);
    p.x = std::clamp(p.x, 0.0f, canvasRect.width);
    image->anchoredPosition = p;
    // The pivot's height times the image's height is how far the image reaches below its point.
    // With a pivot of 0.9 and a height of 100, the hand turns over below y = 90.
    upsideDown_ = p.y < image->pivot.y * image->sizeDelta.y;
    ApplyScale(squashScale_);
}

// Flip and squash share one local scale, so both are kept in members and a change of one does not
// undo the other. A squash of 0.85 while upside down gives (0.85, -0.85, 1).
void AndroidTVCursor::ApplyScale(float squash) {
    squashScale_ = squash;
    if (Platform::RectTransform* image = cursor.Get())
        image->Owner()->SetLocalScale({squash, upsideDown_ ? -squash : squash, 1});
}

void AndroidTVCursor::PlaceOnOpenedDialog(const Platform::Canvas& canvas, Platform::RectTransform& image) {
    const auto* game = Brindle::Game::G::Get();
    const Brindle::GUI::GUIController* gui = game ? game->gui() : nullptr;
    const Platform::Button* button = nullptr;
    // The confirmation is asked first, so its button wins if an alert is open as well.
    if (gui && gui->ConfirmationOpen())
        button = gui->confirmation_buttonYes.Get();
    else if (gui && gui->AlertOpen())
        button = gui->alert_button.Get();
    Platform::SceneObject* target = button ? button->Owner() : nullptr;
    if (target == dialogButton_.Get()) return;  // still open (or still none): left where it is
    // Also stores null when a dialog closes, so the next opening counts as new even if it shows
    // the same button.
    dialogButton_ = target;
    const Platform::RectTransform* rect = target ? target->GetComponent<Platform::RectTransform>() : nullptr;
    if (!rect) return;
    // The button's rectangle is in screen pixels while the image is placed in canvas units, so the
    // centre is converted before it is clamped.
    Vector2 p = canvas.ScreenToCanvas(rect->ScreenRect().Center());
    p.x = std::clamp(p.x, 0.0f, canvasRect.width);
    p.y = std::clamp(p.y, 0.0f, canvasRect.height);
    image.anchoredPosition = p;
}

Vector2 AndroidTVCursor::ScreenPoint() const {
    const Platform::RectTransform* image = cursor.Get();
    const Platform::Canvas* canvas = myCanvas.Get();
    if (!image || !canvas) return {};
    return canvas->CanvasToScreen(image->anchoredPosition);
}

void AndroidTVCursor::DetectWorldClick() {
    // Without this, a second press within SquashSeconds would have its squash cut short when the
    // first sequence sets the scale back to 1.
    StopSequence(squash_);  // a stale handle is ignored
    squash_ = StartSequence(cSquash());

    Platform::EventSystem* events = Platform::EventSystem::Current();
    if (!events) return;
    const PointerEventData pData{ScreenPoint()};
    std::vector<Platform::RaycastResult> hits;
    events->RaycastAll(pData.position, hits);
    for (const Platform::RaycastResult& hit : hits) {
        Platform::SceneObject* target = Platform::EventSystem::PointerHandlerFor(hit);
        if (!target) continue;
        const Platform::Ref<Platform::SceneObject> pressed(target);
        events->SendPress(target, pData.position);
        // The press may have destroyed or deactivated it: ask the object as it is now.
        if (Platform::SceneObject* still = pressed.Get(); still && Platform::EventSystem::TakesRelease(*still))
            StartSequence(StartClickRelease(pressed, pData));
        return;
    }
}

// Both parameters are taken by value because the sequence is still waiting after DetectWorldClick
// has returned and its locals are gone.
Platform::Sequence AndroidTVCursor::StartClickRelease(Platform::Ref<Platform::SceneObject> puh, PointerEventData pData) {
    // Real time, so the release still arrives when the press itself opened a dialog that stops
    // game time.
    co_await Platform::WaitRealtime(ReleaseDelay);
    if (Platform::SceneObject* target = puh.Get())
        if (Platform::EventSystem* events = Platform::EventSystem::Current()) events->SendRelease(target, pData.position);
}

Platform::Sequence AndroidTVCursor::cSquash() {
    ApplyScale(SquashScale);
    co_await Platform::WaitRealtime(SquashSeconds);
    ApplyScale(1);
}
