// Every label of the shipped menu, its panels and dialogs and a play scene's leave question, in
// every language of the locale table, laid out by the real text code at the narrowest (4:3) and
// the widest (19.5:9) landscape screen. A label fits its box; a button's label and a title stay
// on one line (unless the text itself breaks it) and a button's label keeps its padding: clear
// of the button's edge and of the button's icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/AppController.h"
#include "core/GUI_Loading.h"
#include "core/GameController.h"
#include "core/LinkSettings.h"
#include "core/UserSettings.h"
#include "gui/GUIController.h"
#include "gui/ParentGate.h"
#include "locale/LocaleManager.h"
#include "platform/base/Time.h"
#include "platform/render/RenderModel.h"
#include "platform/sdl/RenderFixture.h"
#include "platform/sdl/SdlText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

using namespace Platform;

namespace {

const Vector2 kScreens[] = {{1440, 1080}, {2340, 1080}};  // 4:3, 19.5:9

// Padding a button's label keeps, as fractions of the button's height: from the left and right
// edges (the plates' rounded ends; at most a tenth of the button's width), from the top and the
// foot (the plates' outline), and from an icon beside it.
constexpr float kSidePadding = 0.2f, kSidePaddingOfWidth = 0.1f, kEndPadding = 0.035f, kIconGap = 0.1f;
// A short label that fits one line at this fraction of its size is never wrapped.
constexpr float kOneLineFloor = 0.75f;

class PanelLabels : public TestSupport::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        LocaleManager::RestoreInitialState();
        Brindle::Game::UserSettings::ForgetShared();
        Brindle::Game::LinkSettings::ForgetShared();
        Brindle::GUI::ParentGate::ResetMistakes();
        Time::SetTimeScale(1);
        f.system.hasWindows = true;  // the information panel's quit button is shown too
    }
    void TearDown() override {
        LocaleManager::RestoreInitialState();
        Brindle::Game::UserSettings::ForgetShared();
        Brindle::Game::LinkSettings::ForgetShared();
        RenderFixture::TearDown();
    }

    bool Load(const char* scene) {
        GUI_Loading::instance = nullptr;
        Brindle::Game::AppController::Instance = nullptr;
        if (!f.runtime.LoadSceneNow(scene)) return false;
        f.Step(2);
        return true;
    }
    bool Click(const std::string& path) {
        auto* button = f.Get<Button>(path);
        if (!button) {
            problems.push_back("no button " + path);
            return false;
        }
        button->Click();
        f.Step(30);
        return true;
    }
    void AnswerGate() {
        auto* game = Brindle::Game::G::Get();
        Brindle::GUI::ParentGate* gate = game && game->gui() ? game->gui()->parent_gate.Get() : nullptr;
        if (!gate || !gate->IsOpen()) {
            problems.push_back("the gate for grown-ups is not open");
            return;
        }
        for (char digit : gate->Current().Digits())
            if (Button* key = gate->gate_keys[static_cast<size_t>(digit - '0')].Get()) key->Click();
        f.Step(30);
    }

    // Lays out every shown label under `root` and notes what is wrong with it.
    void Check(const std::string& where, const std::string& root) {
        SceneObject* top = f.Find(root);
        if (!top || !top->ActiveInHierarchy()) {
            problems.push_back(where + ": " + root + " is not shown");
            return;
        }
        for (Text* text : top->GetComponentsInChildren<Text>()) {
            if (text->text.empty() || !text->IsActiveAndEnabled()) continue;
            RectTransform* rt = text->Rect();
            Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
            if (!canvas) continue;
            std::vector<DrawQuad> quads;
            text->AppendUIQuads(*canvas, quads);
            if (quads.empty() || !quads.back().text) continue;
            const TextBlock block = *quads.back().text;
            const std::string name = where + ": " + text->Owner()->Path() + " \"" + text->text + "\"";
            if (!seen.insert(name + std::to_string(block.box.x) + "x" + std::to_string(block.box.y)).second)
                continue;
            const Sdl::TextRenderer::Rendered* r = drawing->Texts().Render(block);
            if (!r) {
                problems.push_back(name + ": nothing drawn");
                continue;
            }
            const float s = r->drawScale, cw = r->contentWidth * s, ch = r->contentHeight * s;
            const int lines = r->lines, laidOutSize = r->pixelSize;
            drawing->Texts().EndFrame();
            if (cw > block.box.x + 1 || ch > block.box.y + 1)
                problems.push_back(name + ": " + std::to_string(int(cw)) + " x " + std::to_string(int(ch)) +
                                   " px overflows its box of " + std::to_string(int(block.box.x)) + " x " +
                                   std::to_string(int(block.box.y)));
            SceneObject* buttonObject = nullptr;
            for (SceneObject* o = text->Owner(); o && !buttonObject; o = o->Parent())
                if (o->GetComponent<Button>()) buttonObject = o;
            const int written = 1 + static_cast<int>(std::count(text->text.begin(), text->text.end(), '\n'));
            if ((buttonObject || text->Owner()->name == "Title") && lines > written) {
                // A short label shrinks a little before it wraps: it may wrap only when it does
                // not fit one line even at three quarters of its size, and then never leaves a
                // mark or a word on a line of its own that belongs with the next.
                TextBlock oneLine = block;
                oneLine.wrap = false;
                oneLine.bestFit = false;
                oneLine.pixelSize = std::max(block.minPixelSize, kOneLineFloor * block.pixelSize);
                const Sdl::TextRenderer::Rendered* single = drawing->Texts().Render(oneLine);
                if (single && single->contentWidth * single->drawScale <= block.box.x + 0.5f)
                    problems.push_back(name + ": wraps onto " + std::to_string(lines) +
                                       " lines though it fits one at " +
                                       std::to_string(int(oneLine.pixelSize)) + " px");
                for (const std::string& line :
                     drawing->Texts().LayoutLines(block.font, text->text, laidOutSize, block.box.x / s))
                    if (line == "\u2713") problems.push_back(name + ": its mark stands on a line of its own");
                drawing->Texts().EndFrame();
            }
            if (!buttonObject) continue;
            // Where the text is drawn in its box (as the renderer places it).
            const Rect box = rt->ScreenRect();
            const int column = static_cast<int>(block.alignment) % 3,
                      row = static_cast<int>(block.alignment) / 3;
            const float x0 = box.x + (column == 0   ? 0
                                      : column == 1 ? (box.width - cw) * 0.5f
                                                    : box.width - cw);
            const float top0 = box.yMax() - (row == 0   ? 0
                                             : row == 1 ? (box.height - ch) * 0.5f
                                                        : box.height - ch);
            const Rect drawn{x0, top0 - ch, cw, ch};
            const Rect plate = buttonObject->GetComponent<RectTransform>()->ScreenRect();
            const float side = std::min(kSidePadding * plate.height, kSidePaddingOfWidth * plate.width);
            const float end = kEndPadding * plate.height;
            // Across, the text itself keeps clear of the edges; up and down its box does (the
            // text's lines fit the box, checked above, and a line's height includes the font's
            // leading, which has no ink).
            if (drawn.x < plate.x + side - 0.5f || drawn.xMax() > plate.xMax() - side + 0.5f)
                problems.push_back(name + ": touches its button's border (text " +
                                   std::to_string(int(drawn.width)) + " px wide in a " +
                                   std::to_string(int(plate.width)) + " px button, " +
                                   std::to_string(int(drawn.x - plate.x)) + " px from its left, " +
                                   std::to_string(int(plate.xMax() - drawn.xMax())) + " px from its right, " +
                                   std::to_string(int(side)) + " px wanted)");
            if (box.y < plate.y + end - 0.5f || box.yMax() > plate.yMax() - end + 0.5f)
                problems.push_back(name + ": its box reaches within " + std::to_string(int(end)) +
                                   " px of its button's top or foot");
            for (const auto& child : buttonObject->Children()) {
                auto* icon = child->GetComponent<UIImage>();
                if (!icon || !child->ActiveInHierarchy() || child.get() == text->Owner()) continue;
                const Rect pr = child->GetComponent<RectTransform>()->ScreenRect();
                const float gap = kIconGap * plate.height;
                // Beside means level with the letters, not with the line's leading: a font with a
                // tall line box (the Han fonts) would otherwise meet the picture above its label.
                const float inkHeight = std::min(drawn.height, lines * laidOutSize * s);
                const float inkY = drawn.y + (drawn.height - inkHeight) * 0.5f;
                const bool beside = pr.y < inkY + inkHeight && inkY < pr.yMax();
                if (beside && drawn.x < pr.xMax() + gap && pr.x < drawn.xMax() + gap)
                    problems.push_back(
                        name + ": touches its icon " + child->name + " (" +
                        std::to_string(int(std::max(drawn.x - pr.xMax(), pr.x - drawn.xMax()))) +
                        " px apart, " + std::to_string(int(gap)) + " px wanted)");
            }
        }
    }

    std::vector<std::string> problems;
    std::set<std::string> seen;
};

TEST_F(PanelLabels, EveryLabelFitsOneLineWhereItMustAndKeepsItsPaddingInEveryLanguage) {
    LocaleManager::LoadLocaleHeaders();
    const std::vector<std::string> codes = LocaleManager::LanguageCodes();
    ASSERT_GE(codes.size(), 2u);
    for (const std::string& code : codes) {
        LocaleManager::loadLocale(code);
        for (Vector2 screen : kScreens) {
            Display::SetScreenSize(screen);
            const std::string at =
                code + " " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
            ASSERT_TRUE(Load("SCENE_MAIN")) << f.ErrorText();  // labels translate on creation
            Check(at + " menu", "/Canvas");
            if (Click("/Canvas/SettingsButton")) Check(at + " gate", "/Canvas/Dialogs/Gate");
            AnswerGate();
            Check(at + " settings", "/Canvas/Settings");
            if (Click("/Canvas/Settings/LanguageButton")) Check(at + " language picker", "/Canvas/Language");
            Click("/Canvas/Language/CloseButton");
            Click("/Canvas/Settings/CloseButton");
            if (Click("/Canvas/InfoButton")) Check(at + " information", "/Canvas/Info");
            Click("/Canvas/Info/CloseButton");
            if (Click("/Canvas/MoreScenesButton")) Check(at + " more scenes", "/Canvas/MoreScenes");
            Click("/Canvas/MoreScenes/CloseButton");
            for (const char* prompt : {"/Canvas/VideoButton", "/Canvas/ShareButton"}) {
                if (Click(prompt)) Check(at + " " + prompt + " question", "/Canvas/Dialogs/Confirmation");
                Click("/Canvas/Dialogs/Confirmation/No");
            }
            // The review prompt, as the application controller words it.
            if (auto* game = Brindle::Game::G::Get(); game && game->gui()) {
                game->gui()->ShowConfirmation(LocaleManager::GetLiteral("message_review_brindle"),
                                              LocaleManager::GetLiteral("yes"),
                                              LocaleManager::GetLiteral("not_now"), [](bool) {});
                f.Step(30);
                Check(at + " review question", "/Canvas/Dialogs/Confirmation");
                Click("/Canvas/Dialogs/Confirmation/No");
            }
            ASSERT_TRUE(Load("SCENE_COLORS")) << f.ErrorText();
            if (Click("/Canvas/Exit")) Check(at + " leave question", "/Canvas/Dialogs/Confirmation");
        }
    }
    std::string all;
    for (const std::string& p : problems) all += "  " + p + "\n";
    EXPECT_TRUE(problems.empty()) << problems.size() << " labels that do not fit:\n" << all;
}

}  // namespace
