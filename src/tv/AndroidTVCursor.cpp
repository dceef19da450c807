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
    for (auto& child : Owner()->Children())
        if (Platform::Canvas* c = child->GetComponentInChildren<Platform::Canvas>(true)) {
            myCanvas = c;
            break;
        }
    if (!myCanvas) Platform::Debug::LogError("AndroidTVCursor: no canvas among the cursor's children");
    if (!cursor) Platform::Debug::LogError("AndroidTVCursor: no cursor image (field \"cursor\")");
    StartSequence(MyUpdate());
}

Platform::Sequence AndroidTVCursor::MyUpdate() {
    const Platform::WaitRealtime wait(StepWait);  // one wait, reused by every step
    for (;;) {
        Step();
        co_await wait;
    }
}

void AndroidTVCursor::Step() {
    AndroidTvHelper* h = helper.Get();
    Platform::RectTransform* image = cursor.Get();
    Platform::Canvas* canvas = myCanvas.Get();
    if (!h || !image || !canvas) return;
    const Vector2 size = canvas->Size();
    canvasRect = {0, 0, size.x, size.y};
    PlaceOnOpenedDialog(*canvas, *image);

    const AndroidTvHelper::DpadMove move = h->CheckMove();
    if (move != AndroidTvHelper::DpadMove::None) {
        const float d = cursorSpeed * Platform::Time::DeltaTime();
        Vector2 p = image->anchoredPosition;
        switch (move) {
            case AndroidTvHelper::DpadMove::Up: p.y += d; break;
            case AndroidTvHelper::DpadMove::Down: p.y -= d; break;
            case AndroidTvHelper::DpadMove::Left: p.x -= d; break;
            case AndroidTvHelper::DpadMove::Right: p.x += d; break;
            case AndroidTvHelper::DpadMove::None: break;
        }
        p.y = std::clamp(p.y, 0.0f, canvasRect.height);
        p.x = std::clamp(p.x, 0.0f, canvasRect.width);
        image->anchoredPosition = p;
    } else if (h->IsClick()) {
        DetectWorldClick();
    }
}

void AndroidTVCursor::PlaceOnOpenedDialog(const Platform::Canvas& canvas, Platform::RectTransform& image) {
    const auto* game = Brindle::Game::G::Get();
    const Brindle::GUI::GUIController* gui = game ? game->gui() : nullptr;
    const Platform::Button* button = nullptr;
    if (gui && gui->ConfirmationOpen())
        button = gui->confirmation_buttonYes.Get();
    else if (gui && gui->AlertOpen())
        button = gui->alert_button.Get();
    Platform::SceneObject* target = button ? button->Owner() : nullptr;
    if (target == dialogButton_.Get()) return;  // still open (or still none): left where it is
    dialogButton_ = target;
    const Platform::RectTransform* rect = target ? target->GetComponent<Platform::RectTransform>() : nullptr;
    if (!rect) return;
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

Platform::Sequence AndroidTVCursor::StartClickRelease(Platform::Ref<Platform::SceneObject> puh, PointerEventData pData) {
    co_await Platform::WaitRealtime(ReleaseDelay);
    if (Platform::SceneObject* target = puh.Get())
        if (Platform::EventSystem* events = Platform::EventSystem::Current()) events->SendRelease(target, pData.position);
}

Platform::Sequence AndroidTVCursor::cSquash() {
    if (Platform::RectTransform* image = cursor.Get())
        image->Owner()->SetLocalScale({SquashScale, SquashScale, 1});
    co_await Platform::WaitRealtime(SquashSeconds);
    if (Platform::RectTransform* image = cursor.Get()) image->Owner()->SetLocalScale({1, 1, 1});
}
