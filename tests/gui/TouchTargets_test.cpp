// Every touch target of the shipped scenes, as laid out on the narrowest (4:3) and the widest
// (19.5:9) landscape screen: each panel and dialog opened the way a user opens it, each play
// scene with its exit question, and every thing a finger can press measured on the screen. A
// target is at least 9 mm each way on a 6-inch phone held sideways (57 CSS px of its 412), so at
// least 57/412 of the screen's height in width and in height; buttons of a panel lie inside its
// card (but for its close button, which sits on the card's corner).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "core/AppController.h"
#include "core/GUI_Loading.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider2D.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "scenes/NumberEntity.h"
#include "scenes/NumbersController.h"

namespace {

using Platform::Rect;
using Platform::SceneObject;
using Platform::Vector2;
using Platform::Vector3;

constexpr float kSmallestTarget = 57.0f / 412.0f;         // of the screen's height
const Vector2 kScreens[] = {{1440, 1080}, {2340, 1080}};  // 4:3, 19.5:9

struct Target {
    std::string path;
    Rect rect;  // screen pixels
};

// The buttons and sliders under `root` that take presses now.
std::vector<Target> UiTargets(SceneObject* root) {
    std::vector<Target> out;
    std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
        if (!o->ActiveSelf()) return;
        auto* button = o->GetComponent<Platform::Button>();
        auto* slider = o->GetComponent<Platform::Slider>();
        if (((button && button->Enabled()) || (slider && slider->Enabled())))
            if (auto* rt = o->GetComponent<Platform::RectTransform>())
                out.push_back({o->Path(), rt->ScreenRect()});
        for (const auto& child : o->Children()) walk(child.get());
    };
    if (root && root->ActiveInHierarchy()) walk(root);
    return out;
}

// The enabled box colliders of the scene on the main camera's screen (the box's corners, with its
// object's scale and rotation).
std::vector<Target> WorldTargets(const Platform::Scene& scene, Vector2 screen) {
    std::vector<Target> out;
    auto* camera = Platform::Camera::Main();
    if (!camera) return out;
    for (auto* box : scene.FindComponents<Platform::BoxCollider2D>()) {
        if (!box->IsActiveAndEnabled()) continue;
        SceneObject* o = box->Owner();
        Vector2 mn{1e9f, 1e9f}, mx{-1e9f, -1e9f};
        for (float sx : {-0.5f, 0.5f})
            for (float sy : {-0.5f, 0.5f}) {
                Vector3 world = o->TransformPoint(
                    {box->offset.x + sx * box->size.x, box->offset.y + sy * box->size.y, 0});
                Vector2 s = camera->WorldToScreen(world, screen);
                mn = {std::min(mn.x, s.x), std::min(mn.y, s.y)};
                mx = {std::max(mx.x, s.x), std::max(mx.y, s.y)};
            }
        out.push_back({o->Path(), Rect::MinMax(mn, mx)});
    }
    return out;
}

class TouchTargets : public GuiTest::GuiFixture {
  protected:
    void SetUp() override {
        GUI_Loading::instance = nullptr;
        Brindle::Game::AppController::Instance = nullptr;
        f.system.hasWindows = true;  // the information panel's quit button is shown too
    }
    void TearDown() override { Platform::Display::SetScreenSize({1920, 1080}); }

    void Load(const char* scene) {
        GUI_Loading::instance = nullptr;
        Brindle::Game::AppController::Instance = nullptr;
        ASSERT_TRUE(f.runtime.LoadSceneNow(scene)) << f.ErrorText();
        f.Step(2);
    }
    // Every target big enough at every aspect; `card` (when given) holds every UI target.
    void ExpectBigEnough(const std::string& what, const std::function<std::vector<Target>()>& targets,
                         const char* card = nullptr) {
        for (Vector2 size : kScreens) {
            Platform::Display::SetScreenSize(size);
            SCOPED_TRACE(what + " at " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
            const float smallest = kSmallestTarget * size.y;
            std::vector<Target> found = targets();
            EXPECT_FALSE(found.empty());
            for (const Target& t : found) {
                EXPECT_GE(std::min(t.rect.width, t.rect.height), smallest)
                    << t.path << " is " << t.rect.width << " x " << t.rect.height << " px, below "
                    << smallest;
            }
            if (card) {
                auto* rt = f.Get<Platform::RectTransform>(card);
                ASSERT_NE(rt, nullptr) << card;
                const Rect c = rt->ScreenRect();
                // The card's outline and rounded corners: a band of 2% of its height inside its edge.
                const float inset = 0.02f * c.height;
                for (const Target& t : found) {
                    // A panel's close button sits on its card's top right corner, by design.
                    if (t.path.ends_with("/CloseButton")) continue;
                    EXPECT_GE(t.rect.x, c.x + inset) << t.path << " reaches past the left of " << card;
                    EXPECT_LE(t.rect.xMax(), c.xMax() - inset)
                        << t.path << " reaches past the right of " << card;
                    EXPECT_GE(t.rect.y, c.y + inset) << t.path << " reaches past the foot of " << card;
                    EXPECT_LE(t.rect.yMax(), c.yMax() - inset)
                        << t.path << " reaches past the top of " << card;
                }
            }
        }
    }
    std::vector<Target> Ui(const char* root) const { return UiTargets(f.Find(root)); }
};

TEST_F(TouchTargets, EveryButtonOfTheMenuItsPanelsAndDialogsIsBigEnough) {
    Load("SCENE_MAIN");
    ExpectBigEnough("menu", [&] { return Ui("/Canvas"); });
    Click("/Canvas/SettingsButton");
    ExpectBigEnough(
        "gate", [&] { return Ui("/Canvas/Dialogs/Gate"); }, "/Canvas/Dialogs/Gate/Card");
    AnswerGate(true);
    ExpectBigEnough(
        "settings", [&] { return Ui("/Canvas/Settings"); }, "/Canvas/Settings/Card");
    Click("/Canvas/Settings/LanguageButton");
    ExpectBigEnough(
        "language picker", [&] { return Ui("/Canvas/Language"); }, "/Canvas/Language/Card");
    Click("/Canvas/Language/CloseButton");
    Click("/Canvas/Settings/CloseButton");
    Click("/Canvas/InfoButton");
    ASSERT_TRUE(f.Find("/Canvas/Info/QuitButton")->ActiveInHierarchy());
    ExpectBigEnough(
        "information", [&] { return Ui("/Canvas/Info"); }, "/Canvas/Info/Card");
    Click("/Canvas/Info/CloseButton");
    Click("/Canvas/MoreScenesButton");
    ExpectBigEnough(
        "more scenes", [&] { return Ui("/Canvas/MoreScenes"); }, "/Canvas/MoreScenes/Card");
    Click("/Canvas/MoreScenes/CloseButton");
    Click("/Canvas/VideoButton");
    ExpectBigEnough(
        "question", [&] { return Ui("/Canvas/Dialogs/Confirmation"); }, "/Canvas/Dialogs/Confirmation/Card");
}

// The exit house and what the scene's figures offer a finger, then the leave question.
TEST_F(TouchTargets, EveryPlaySceneTargetAndTheLeaveQuestionIsBigEnough) {
    for (const char* scene : {"SCENE_ANIMALS", "SCENE_COLORS", "SCENE_NUMBERS"}) {
        SCOPED_TRACE(scene);
        Load(scene);
        if (std::string(scene) == "SCENE_NUMBERS") {
            // The numbers take presses once the count has put them in their places.
            auto* controller = f.runtime.ActiveScene()->FindComponent<NumbersController>();
            ASSERT_NE(controller, nullptr);
            auto placed = [&] {
                return std::all_of(controller->numbers.begin(), controller->numbers.end(),
                                   [](const auto& n) { return n.Get() && n.Get()->EndedAll(); });
            };
            for (int i = 0; i < 60 * 90 && !placed(); ++i) f.Step();
            ASSERT_TRUE(placed());
            f.Step(30);
        }
        ExpectBigEnough(std::string(scene) + " figures", [&] {
            std::vector<Target> all = WorldTargets(*f.runtime.ActiveScene(), Platform::Display::ScreenSize());
            for (Target& t : Ui("/Canvas")) all.push_back(t);
            return all;
        });
        Click("/Canvas/Exit");
        ExpectBigEnough(
            std::string(scene) + " leave question", [&] { return Ui("/Canvas/Dialogs/Confirmation"); },
            "/Canvas/Dialogs/Confirmation/Card");
        Click("/Canvas/Dialogs/Confirmation/No");
    }
}

}  // namespace
