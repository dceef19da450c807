// The self-running presentation: the animal starts at once, the confetti waits stopped for three
// seconds, then bursts with the colourable systems taking the colour definitions in turn; an
// empty list of definitions leaves them their own colours with one warning, and the burst still
// goes off. Also the shipped scene that holds it.
#include "scenes/PresentationDirector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"
#include "platform/ui/Graphic.h"
#include "scenes/ColorDefinition.h"
#include "support/SceneFixture.h"

using Platform::Color;
using Platform::ParticleSystem;
using TestSupport::SceneFixture;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A particle system that would play on its own, with its own colour.
std::string System(const std::string& name, bool tagged, const std::string& color) {
    return R"({"name": ")" + name + R"(", )" + (tagged ? R"("tag": "Confetti_color_change", )" : "") +
           R"("components": [{"type": "ParticleSystem", "playOnAwake": true, "rateOverTime": 40, "startColor": ")" + color + R"("}]})";
}

// The director with the animal and a confetti parent holding five tagged systems (one inside an
// inactive group) and two untagged ones; `definitions` is the JSON list of colour assets.
std::string Scene(const std::string& definitions, bool withConfetti = true) {
    std::string confetti = withConfetti
                               ? System("A", true, "#010101") + "," + System("Gold", false, "#FFD700") + "," + System("B", true, "#020202") +
                                     "," + System("C", true, "#030303") + R"(, {"name": "Off", "active": false, "children": [)" +
                                     System("D", true, "#040404") + "]}," + System("E", true, "#050505") + "," +
                                     System("White", false, "#FFFFFF")
                               : "";
    return R"({"objects": [
        {"name": "Director", "components": [{"type": "PresentationDirector", "animalAnimator": "@/Animal/Body:Animator",
             "colorDefinitions": )" + definitions + R"(, "confetisParent": "@/Confetti"}]},
        {"name": "Animal", "children": [{"name": "Body", "components": [{"type": "Animator", "controller": "anim/animal_hop"}]}]},
        {"name": "Confetti", "children": [)" + confetti + R"(]}]})";
}

class Presentation : public ::testing::Test {
protected:
    void Load(const std::string& definitions, bool withConfetti = true) {
        ColorDefinition::ForgetShared();
        Platform::Time::SetTimeScale(1);
        ASSERT_TRUE(f.Load(Scene(definitions, withConfetti)));
        director = f.Get<PresentationDirector>("/Director");
        ASSERT_NE(director, nullptr);
        t0 = Platform::Time::GameTime();
    }
    void StepUntil(double seconds) {
        while (Platform::Time::GameTime() - t0 < seconds - kFrame / 2) f.Step();
    }
    ParticleSystem* System(const std::string& path) const { return f.Get<ParticleSystem>("/Confetti/" + path); }
    static const Platform::Gradient& GradientOf(const char* asset) { return ColorDefinition::Shared(asset)->colorGradient; }

    SceneFixture f{kFrame};
    Platform::AnimatorTriggerLog triggers;
    PresentationDirector* director = nullptr;
    double t0 = 0;
};

TEST_F(Presentation, TheAnimalStartsAtOnceAndTheConfettiWaitsThreeSecondsStopped) {
    Load(R"(["colors/red", "colors/blue"])");
    EXPECT_EQ(triggers.Triggers("/Animal/Body"), std::vector<std::string>{"Start"}) << "on scene start";
    ASSERT_EQ(director->confettisAll.size(), 7u);
    ASSERT_EQ(director->colorableConfettis.size(), 5u);
    EXPECT_EQ(director->colorableConfettis[3].Get(), System("Off/D")) << "depth-first, inactive ones included";
    StepUntil(3.0 - kFrame);
    for (auto& s : director->confettisAll) {
        EXPECT_FALSE(s->IsPlaying()) << s->Owner()->Path();
        EXPECT_EQ(s->ParticleCount(), 0) << s->Owner()->Path();
    }
    StepUntil(3.0 + kFrame);
    for (auto& s : director->confettisAll) EXPECT_TRUE(s->IsPlaying()) << s->Owner()->Path();
    EXPECT_EQ(triggers.Events().size(), 1u) << "nothing else is triggered";
    EXPECT_EQ(f.log.Lines().size(), 0u);
}

// Five colourable systems, two colours: red, blue, red, blue, red; the untagged keep theirs.
TEST_F(Presentation, TheColoursRepeatInOrderAndUntaggedSystemsKeepTheirOwn) {
    Load(R"(["colors/red", "colors/blue"])");
    StepUntil(3.0 + 0.5);
    const char* expected[] = {"colors/red", "colors/blue", "colors/red", "colors/blue", "colors/red"};
    for (size_t k = 0; k < director->colorableConfettis.size(); ++k) {
        ParticleSystem* s = director->colorableConfettis[k].Get();
        SCOPED_TRACE(s->Owner()->Path());
        EXPECT_EQ(s->startColorMode, Platform::ParticleColorMode::RandomInGradient);
        EXPECT_EQ(s->startColorGradient, GradientOf(expected[k]));
    }
    for (const auto& p : System("A")->Particles()) EXPECT_GT(p.startColor.r, 0.6f) << "red pieces";
    for (const auto& p : System("B")->Particles()) EXPECT_GT(p.startColor.b, 0.6f) << "blue pieces";
    for (auto [path, own] : {std::pair{"Gold", 0xFFD700u}, std::pair{"White", 0xFFFFFFu}}) {
        ParticleSystem* s = System(path);
        EXPECT_EQ(s->startColorMode, Platform::ParticleColorMode::Color) << path;
        ASSERT_GT(s->ParticleCount(), 0) << path;
        for (const auto& p : s->Particles()) EXPECT_EQ(p.startColor, Color::FromRGB(own)) << path;
    }
}

// With colourable confetti and no colour definitions the colour index would be taken modulo
// zero: instead the tagged systems keep their own colours, one warning says why, and the burst
// still goes off.
TEST_F(Presentation, AnEmptyListOfColoursKeepsTheirOwnColoursWarnsOnceAndStillBursts) {
    Load("[]");
    StepUntil(3.0 + 0.5);
    for (auto& s : director->confettisAll) {
        EXPECT_TRUE(s->IsPlaying()) << s->Owner()->Path();
        EXPECT_EQ(s->startColorMode, Platform::ParticleColorMode::Color) << s->Owner()->Path();
    }
    for (const auto& p : System("C")->Particles()) EXPECT_EQ(p.startColor, Color::FromRGB(0x030303));
    ASSERT_EQ(f.log.Count(Platform::LogLevel::Warning), 1u);
    EXPECT_NE(f.log.Texts(Platform::LogLevel::Warning)[0].find("no colour definitions are set"), std::string::npos);
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 0u);
    StepUntil(8.0);
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Warning), 1u) << "one line, not one per system or frame";
}

TEST_F(Presentation, WithoutConfettiOnlyTheAnimalStarts) {
    Load(R"(["colors/red"])", false);
    StepUntil(4.0);
    EXPECT_EQ(triggers.Triggers("/Animal/Body"), std::vector<std::string>{"Start"});
    EXPECT_TRUE(director->confettisAll.empty());
    EXPECT_EQ(f.log.Lines().size(), 0u);
}

// A definition that does not load leaves its systems their own colours (its asset's error names
// it); the others keep their turn.
TEST_F(Presentation, AMissingDefinitionLeavesItsSystemsTheirOwnColours) {
    Load(R"(["colors/red", "colors/no_such_colour"])");
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 1u) << f.ErrorText();
    StepUntil(3.0 + kFrame);
    EXPECT_EQ(System("A")->startColorGradient, GradientOf("colors/red"));
    EXPECT_EQ(System("B")->startColorMode, Platform::ParticleColorMode::Color);
    EXPECT_EQ(System("C")->startColorGradient, GradientOf("colors/red"));
    for (auto& s : director->confettisAll) EXPECT_TRUE(s->IsPlaying());
}

// The shipped scene: reachable by name, more colourable systems than colours so that the colours
// repeat, sparkles of their own, the game's name as its title, and no line in the log.
TEST(PresentationScene, TheShippedSceneBurstsInTurnsAfterThreeSeconds) {
    SceneFixture f{kFrame};
    ColorDefinition::ForgetShared();
    Platform::Time::SetTimeScale(1);
    Platform::AnimatorTriggerLog triggers;
    ASSERT_TRUE(f.runtime.LoadSceneNow("SCENE_PRESENTATION")) << f.ErrorText();
    auto* director = f.runtime.ActiveScene()->FindComponent<PresentationDirector>();
    ASSERT_NE(director, nullptr);
    ASSERT_GE(director->colorDefinitions.size(), 2u);
    EXPECT_GT(director->colorableConfettis.size(), director->colorDefinitions.size()) << "so the repeat shows";
    EXPECT_GT(director->confettisAll.size(), director->colorableConfettis.size()) << "sparkles of their own";
    ASSERT_TRUE(director->animalAnimator);
    ASSERT_TRUE(director->textAnimaror);
    EXPECT_EQ(triggers.Count("Start"), 1u);
    auto* title = director->textAnimaror->Owner()->GetComponentInChildren<Platform::Text>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Brindle");
    const double t0 = Platform::Time::GameTime();
    while (Platform::Time::GameTime() - t0 < 3.0 - 2 * kFrame) f.Step();
    for (auto& s : director->confettisAll) EXPECT_EQ(s->ParticleCount(), 0) << s->Owner()->Path();
    while (Platform::Time::GameTime() - t0 < 3.5) f.Step();
    for (size_t k = 0; k < director->colorableConfettis.size(); ++k)
        EXPECT_EQ(director->colorableConfettis[k]->startColorGradient,
                  director->colorDefinitions[k % director->colorDefinitions.size()]->colorGradient);
    for (auto& s : director->confettisAll) EXPECT_GT(s->ParticleCount(), 0) << s->Owner()->Path();
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 0u) << f.ErrorText();
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Warning), 0u);
}

}  // namespace
