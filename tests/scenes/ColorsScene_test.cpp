// The shipped Colors scene: its start-up through the game mode, what its data gives a child (ten
// colours a child names, each touchable, tinted, spoken in every language), its layout at every
// aspect, the stage with its performer and confetti, and one whole performance in English and in
// Spanish.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "camera/CameraController.h"
#include "core/EventManager.h"
#include "core/GUI_Loading.h"
#include "core/AppController.h"
#include "core/GameEvents.h"
#include "gui/GUI_Screens.h"
#include "locale/LocaleManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Collider2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Services.h"
#include "platform/base/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "scenes/AnimalsEntity.h"
#include "scenes/ColorDefinition.h"
#include "scenes/ColorEntity.h"
#include "scenes/ColorsController.h"
#include "support/SceneFixture.h"

using Platform::Color;
using Platform::Rect;
using Platform::Vector2;
using Platform::Vector3;
using TestSupport::SceneFixture;

namespace {

struct MusicAsked {
    Enviroment enviroment;
    float time;
    size_t gathered;  // colours the controller had gathered when it was asked
};
std::vector<MusicAsked> g_music;

class ColorsSceneMusicProbe : public Platform::Component {
public:
    void OnCreate() override {
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MusicTransition>::Bind(this, &ColorsSceneMusicProbe::On));
    }
    void On(GameEvent_MusicTransition& e) {
        auto* c = Owner()->GetScene()->FindComponent<ColorsController>(true);
        g_music.push_back({e.enviroment, e.time, c ? c->colorEntities.size() : 0});
    }
};

}  // namespace
BRINDLE_COMPONENT(ColorsSceneMusicProbe)

namespace {

const char* const kLanguages[] = {"en", "es", "de", "pt-br", "fr", "it", "pl", "tw",
                                  "ru", "zh", "ja", "vi", "cs", "tr", "uk", "ca"};

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// key -> its 16 cells, from the shipped locale table.
std::map<std::string, std::vector<std::string>> LocaleRows() {
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream in(ReadFile(std::filesystem::path(BRINDLE_ASSETS) / "locales/locales.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::stringstream ls(line);
        std::string cell;
        while (std::getline(ls, cell, '\t')) cells.push_back(cell);
        if (cells.size() > 1) rows[cells[0]] = std::vector<std::string>(cells.begin() + 1, cells.end());
    }
    return rows;
}

// Hue in degrees and saturation, HSV.
void HueSat(Color c, float& hue, float& sat) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    sat = mx > 0 ? d / mx : 0;
    hue = 0;
    if (d <= 0) return;
    if (mx == c.r)
        hue = 60 * std::fmod((c.g - c.b) / d + 6, 6.0f);
    else if (mx == c.g)
        hue = 60 * ((c.b - c.r) / d + 2);
    else
        hue = 60 * ((c.r - c.g) / d + 4);
}

// A world rectangle on the main camera's screen.
Rect OnScreen(Vector2 min, Vector2 max) {
    auto* cam = Platform::Camera::Main();
    Vector2 a = cam->WorldToScreen({min.x, min.y, 0}), b = cam->WorldToScreen({max.x, max.y, 0});
    return Rect::MinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}
Rect ColliderOnScreen(const ColorEntity* c) {
    auto* box = c->GetComponent<Platform::BoxCollider2D>();
    Vector3 p = c->Owner()->Position() + Vector3(box->offset.x, box->offset.y, 0);
    Vector2 h = box->size * 0.5f;
    return OnScreen({p.x - h.x, p.y - h.y}, {p.x + h.x, p.y + h.y});
}
Rect SpriteOnScreen(const Platform::SpriteRenderer* s) {
    Vector3 p = s->Owner()->Position();
    Vector2 h = s->size * 0.5f;
    return OnScreen({p.x - h.x, p.y - h.y}, {p.x + h.x, p.y + h.y});
}
bool Apart(const Rect& a, const Rect& b, float gap) {
    return a.xMax() + gap <= b.x || b.xMax() + gap <= a.x || a.yMax() + gap <= b.y || b.yMax() + gap <= a.y;
}
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.xMax() <= outer.xMax() + 0.5f &&
           inner.yMax() <= outer.yMax() + 0.5f;
}

const Vector2 kScreens[] = {{1920, 1080}, {2340, 1080}, {1440, 1080}};  // 16:9, 19.5:9, 4:3

class ColorsScene : public ::testing::Test {
protected:
    void SetUp() override {
        g_music.clear();
        ColorDefinition::ForgetShared();
        LocaleManager::RestoreInitialState();
        f.prefs.SetString("LANGUAGE", Language());  // as the first run stored it
        Platform::Time::SetTimeScale(1);
        Platform::Display::SetScreenSize({1920, 1080});
        GUI_Loading::instance = nullptr;
        Brindle::Game::AppController::Instance = nullptr;
        // The shipped scene with a probe on its bus object, so it hears the start-up.
        auto scene = nlohmann::json::parse(ReadFile(std::filesystem::path(BRINDLE_ASSETS) / "scenes/SCENE_COLORS.json"));
        for (auto& o : scene["objects"])
            if (o.value("name", "") == "EventManager") o["components"].push_back({{"type", "ColorsSceneMusicProbe"}});
        ASSERT_TRUE(f.Load(scene.dump(), "SCENE_COLORS"));
        controller = f.runtime.ActiveScene()->FindComponent<ColorsController>();
        ASSERT_NE(controller, nullptr);
        f.Step();
    }
    void TearDown() override {
        Platform::Display::SetScreenSize({1920, 1080});
        LocaleManager::RestoreInitialState();
    }
    virtual std::string Language() const { return "en"; }
    std::vector<ColorEntity*> Colours() const {
        std::vector<ColorEntity*> out;
        for (auto& r : controller->colorEntities) out.push_back(r.Get());
        return out;
    }
    ColorEntity* Named(const std::string& name) const { return f.Get<ColorEntity>("/Colors/" + name); }
    void StepFor(double seconds) {
        const double from = Platform::Time::GameTime();
        while (Platform::Time::GameTime() - from < seconds - 1.0 / 120) f.Step();
    }
    std::vector<std::string> Errors() const { return f.log.Texts(Platform::LogLevel::Error); }

    // One touch, in the scene as shipped: the colour bounces and hides with the others, the
    // camera goes to the stage, the caption shows the name in the run's language, the colour's
    // voice in that language plays, the confetti bursts in the colour; then everything returns
    // and the next touch works half a second after the colours show.
    void PlayRed(const std::string& caption, const std::string& voiceClip) {
        auto* cam = Platform::Camera::Main();
        auto* events = Platform::EventSystem::Current();
        ColorEntity* red = Named("Red");
        ColorEntity* blue = Named("Blue");
        ASSERT_NE(red, nullptr);
        ASSERT_NE(blue, nullptr);
        EXPECT_EQ(events->Press(cam->WorldToScreen(red->Owner()->Position())), red->Owner());
        const double t0 = Platform::Time::GameTime();
        const float w = controller->WaitStartForColorBounce, t = Brindle::Game::CameraController::cameraMove_duration,
                    p = controller->PerformanceDuration;
        while (Platform::Time::GameTime() - t0 < w + t + 0.3) f.Step();
        const Vector3 spot = controller->cameraPerformanceDestination->Position();
        EXPECT_NEAR(cam->Owner()->Position().x, spot.x, 0.01f);
        EXPECT_NEAR(cam->orthographicSize, controller->ColorDefaultCaeraSize, 0.01f);
        auto* label = f.Get<Platform::Text>("/Canvas/Caption/Label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, caption);
        EXPECT_TRUE(red->audioSourceVoice->IsPlaying());
        EXPECT_EQ(red->audioSourceVoice->Clip()->Name(), voiceClip);
        size_t pieces = 0;
        for (auto& s : controller->colorableConfettis) {
            EXPECT_EQ(s->startColorGradient, red->colorDefinition->colorGradient);
            for (const auto& piece : s->Particles()) {
                ++pieces;
                EXPECT_GT(piece.startColor.r, 0.65f);
                EXPECT_LT(piece.startColor.g, 0.5f);
            }
        }
        EXPECT_GT(pieces, 50u);
        for (ColorEntity* c : Colours()) EXPECT_TRUE(c->GetAnimator()->IsInState("Hidden")) << c->Owner()->Path();
        while (Platform::Time::GameTime() - t0 < w + 2 * t + p + 0.55) f.Step();
        EXPECT_NEAR(cam->Owner()->Position().x, 0, 0.01f);
        for (ColorEntity* c : Colours()) EXPECT_TRUE(c->GetAnimator()->IsInState("Idle")) << c->Owner()->Path();
        EXPECT_EQ(events->Press(cam->WorldToScreen(blue->Owner()->Position())), blue->Owner());
        EXPECT_TRUE(Errors().empty()) << f.ErrorText();
    }

    Platform::AudioMixer mixer;  // outlives the scene; nothing renders it, so voices stay playing
    SceneFixture f{1.0 / 60.0};
    Platform::ScopedServices withMixer{[this] {
        Platform::Services s = Platform::Services::Get();
        s.audio = &mixer;
        return s;
    }()};
    ColorsController* controller = nullptr;
};

TEST_F(ColorsScene, StartUpAsksForTheMainMixTwiceAndPlaysItsOwnLoopingMusic) {
    ASSERT_EQ(g_music.size(), 2u);
    for (auto& m : g_music) {
        EXPECT_EQ(m.enviroment, Enviroment::Main);
        EXPECT_FLOAT_EQ(m.time, 1.0f);
    }
    EXPECT_EQ(g_music[0].gathered, 0u) << "the game mode asks before the controller's Init";
    EXPECT_EQ(g_music[1].gathered, controller->colorEntities.size()) << "the controller asks after gathering";
    EXPECT_TRUE(controller->Initialized());
    auto* sound = f.Find("/GameController/SoundManager");
    ASSERT_NE(sound, nullptr);
    std::vector<Platform::AudioSource*> music;
    for (auto& child : sound->Children())
        if (child->name == "Music") music.push_back(child->GetComponent<Platform::AudioSource>());
    ASSERT_EQ(music.size(), 1u) << "the scene's music replaces the template's";
    EXPECT_EQ(music[0]->ClipPath().path, "Audio/Music/music_colors");
    EXPECT_NE(music[0]->Clip(), nullptr);
    EXPECT_TRUE(music[0]->Loop());
    EXPECT_TRUE(music[0]->PlayOnAwake());
    EXPECT_EQ(music[0]->Output(), Platform::MixerGroup::Music) << "so the Secondary mix lowers it";
    EXPECT_TRUE(Errors().empty()) << f.ErrorText();
}

// Ten colours a child of three to six names, each its own definition, tinted with the start of
// its gradient (a gradient of shades of that one colour), its name in every language and spoken
// in every language, hiding, showing and bouncing.
TEST_F(ColorsScene, EveryColourIsComplete) {
    auto colours = Colours();
    const std::set<std::string> wanted = {"color_red",    "color_orange", "color_yellow", "color_green", "color_blue",
                                          "color_purple", "color_pink",   "color_brown",  "color_black", "color_white"};
    std::set<std::string> names;
    std::set<const ColorDefinition*> definitions;
    const auto rows = LocaleRows();
    for (ColorEntity* c : colours) {
        SCOPED_TRACE(c->Owner()->Path());
        ASSERT_NE(c->colorDefinition, nullptr);
        definitions.insert(c->colorDefinition.get());
        names.insert(c->NameLiteral());
        // Named in all 16 languages and spoken in each.
        auto row = rows.find(c->NameLiteral());
        ASSERT_NE(row, rows.end());
        ASSERT_EQ(row->second.size(), 16u);
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_FALSE(row->second[i].empty()) << kLanguages[i];
            const auto clip = std::filesystem::path(BRINDLE_ASSETS) / "Audio/Voices" / kLanguages[i] / (c->NameLiteral() + ".ogg");
            EXPECT_TRUE(std::filesystem::is_regular_file(clip)) << clip;
        }
        EXPECT_EQ(c->colorDefinition->voice.path, "Audio/Voices/" + c->NameLiteral());
        auto* voice = c->audioSourceVoice.Get();
        ASSERT_NE(voice, nullptr);
        ASSERT_NE(voice->Clip(), nullptr);
        EXPECT_EQ(voice->Clip()->Name(), "Audio/Voices/en/" + c->NameLiteral());
        EXPECT_FALSE(voice->PlayOnAwake());
        EXPECT_EQ(voice->Output(), Platform::MixerGroup::Voices);
        // The paint takes the colour; the face, outline and string over it keep theirs.
        ASSERT_NE(c->paintable.Get(), nullptr);
        EXPECT_EQ(c->paintable->color, c->EngineColor());
        for (auto* s : c->Owner()->GetComponentsInChildren<Platform::SpriteRenderer>(true)) {
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BRINDLE_ASSETS) / s->sprite.path)) << s->sprite.path;
            if (s != c->paintable.Get()) {
                EXPECT_EQ(s->color, Color::White()) << s->Owner()->Path() << " stays as drawn";
                EXPECT_GT(s->sortingOrder, c->paintable->sortingOrder) << "the outline and face are drawn over the paint";
            }
        }
        // Shades of one colour: every key near the start's hue (or, for black and white, all grey).
        const auto& keys = c->colorDefinition->colorGradient.ColorKeys();
        ASSERT_GE(keys.size(), 2u);
        float hue0, sat0;
        HueSat(keys.front().color, hue0, sat0);
        for (const auto& k : keys) {
            float hue, sat;
            HueSat(k.color, hue, sat);
            if (sat0 < 0.1f) {
                EXPECT_LT(sat, 0.1f) << "a grey stays grey";
            } else {
                const float d = std::fabs(hue - hue0);
                EXPECT_LT(std::min(d, 360 - d), 25.0f) << "a shade of the same colour";
                EXPECT_GT(sat, 0.2f);
            }
        }
        // Its animations.
        Platform::Animator* animator = c->GetAnimator();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->Controller(), nullptr);
        for (const char* trigger : {"Bounce", "Hide", "Show"}) {
            bool taken = false;
            for (size_t s = 0; s < animator->Controller()->States().size(); ++s)
                taken = taken || animator->Controller()->TransitionFor(static_cast<int>(s), trigger);
            EXPECT_TRUE(taken) << trigger;
        }
    }
    EXPECT_EQ(names, wanted);
    EXPECT_EQ(definitions.size(), colours.size()) << "every colour its own definition";
    EXPECT_TRUE(Errors().empty()) << f.ErrorText();
}

// Every colour is a play target at every aspect: at least 15% of the screen's height, 48 dp clear
// of every other colour (a dp being 1/360 of the screen's height), inside the 5% safe margins and
// clear of the exit button; the pictures do not overlap the exit button either.
TEST_F(ColorsScene, TheColoursArePlayTargetsAtEveryAspect) {
    auto colours = Colours();
    for (Vector2 size : kScreens) {
        Platform::Display::SetScreenSize(size);
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        const float dp = size.y / 360.0f;
        const Rect safe{size.x * 0.05f, size.y * 0.05f, size.x * 0.9f, size.y * 0.9f};
        auto* exit = f.Get<Platform::RectTransform>("/Canvas/Exit");
        ASSERT_NE(exit, nullptr);
        const Rect exitRect = exit->ScreenRect();
        for (size_t i = 0; i < colours.size(); ++i) {
            SCOPED_TRACE(colours[i]->Owner()->Path());
            const Rect r = ColliderOnScreen(colours[i]);
            EXPECT_GE(r.height, 0.15f * size.y);
            EXPECT_TRUE(Inside(r, safe));
            EXPECT_TRUE(Apart(r, exitRect, 8 * dp)) << "clear of the exit button";
            for (auto* s : colours[i]->Owner()->GetComponentsInChildren<Platform::SpriteRenderer>())
                EXPECT_TRUE(Apart(SpriteOnScreen(s), exitRect, 0)) << s->Owner()->Path() << " under the exit button";
            for (size_t j = i + 1; j < colours.size(); ++j)
                EXPECT_TRUE(Apart(r, ColliderOnScreen(colours[j]), 48 * dp)) << colours[j]->Owner()->Path();
        }
    }
}

// The stage is out of sight at rest, even on the widest screen; in the performance pose it frames
// the animal whole, with the reach of its jumps, above the name caption, at every aspect.
TEST_F(ColorsScene, TheStageIsHiddenAtRestAndFramesThePerformerWhenZoomed) {
    auto* cam = Platform::Camera::Main();
    ASSERT_NE(cam, nullptr);
    ASSERT_TRUE(controller->cameraPerformanceDestination);
    AnimalsEntity* animal = controller->animalPerformance.Get();
    ASSERT_NE(animal, nullptr);
    auto* body = animal->Owner()->GetComponentInChildren<Platform::SpriteRenderer>();
    ASSERT_NE(body, nullptr);
    auto* theatre = f.Get<Platform::SpriteRenderer>("/Stage/Theatre");
    ASSERT_NE(theatre, nullptr);
    const Vector3 rest = cam->Owner()->Position();
    const float restSize = cam->orthographicSize;
    auto* caption = f.Get<Platform::RectTransform>("/Canvas/Caption");
    ASSERT_NE(caption, nullptr);
    for (Vector2 size : kScreens) {
        Platform::Display::SetScreenSize(size);
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        const Rect screen{0, 0, size.x, size.y};
        cam->Owner()->SetPosition(rest);
        cam->orthographicSize = restSize;
        EXPECT_TRUE(Apart(SpriteOnScreen(theatre), screen, 0)) << "the stage is out of sight at rest";
        EXPECT_TRUE(Apart(SpriteOnScreen(body), screen, 0)) << "so is the performer";
        Vector3 spot = controller->cameraPerformanceDestination->Position();
        cam->Owner()->SetPosition({spot.x, spot.y, rest.z});
        cam->orthographicSize = controller->ColorDefaultCaeraSize;
        Rect animalRect = SpriteOnScreen(body);
        const float reach = 0.65f * animalRect.height / body->size.y;  // the highest jump of the performances
        animalRect.height += reach;
        EXPECT_TRUE(Inside(animalRect, screen)) << "the animal and its jumps in view";
        EXPECT_GE(animalRect.y, caption->ScreenRect().yMax() - 0.25f * animalRect.height)
            << "the caption covers at most the animal's feet";
        EXPECT_GT(SpriteOnScreen(theatre).width, size.x * 0.7f) << "the stage fills the view";
    }
    cam->Owner()->SetPosition(rest);
    cam->orthographicSize = restSize;
}

// The performer is one of the Animals scene's animals; here it cannot be touched (a press would
// block it and play the button sound); its animation takes "Start" and "End".
TEST_F(ColorsScene, ThePerformerIsAnAnimalThatOnlyPerforms) {
    AnimalsEntity* animal = controller->animalPerformance.Get();
    ASSERT_NE(animal, nullptr);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BRINDLE_ASSETS) / "templates" / ("Animal_" + animal->Owner()->name + ".json")));
    auto* body = animal->Owner()->GetComponentInChildren<Platform::SpriteRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->sprite.path.rfind("art/animals/", 0), 0u) << body->sprite.path;
    auto* collider = animal->GetComponent<Platform::BoxCollider2D>();
    ASSERT_NE(collider, nullptr);
    EXPECT_FALSE(collider->Enabled());
    size_t colliders = 0;
    for (auto& c : animal->Owner()->Components()) colliders += dynamic_cast<Platform::BoxCollider2D*>(c.get()) ? 1 : 0;
    EXPECT_EQ(colliders, 1u) << "the template's own collider, switched off";
    ASSERT_NE(animal->GetAnimator(), nullptr);
    animal->StartPerformance();
    EXPECT_FALSE(animal->GetAnimator()->IsInState("Idle"));
    animal->EndPerformance();
    StepFor(1.5);
    EXPECT_TRUE(animal->GetAnimator()->IsInState("Idle"));
}

// The confetti: one parent, several colourable systems of different shapes, at least one that
// keeps its own colours; nothing plays on its own.
TEST_F(ColorsScene, TheConfettiHasColourableShapesAndSparklesOfItsOwn) {
    ASSERT_TRUE(controller->confettisParent);
    std::set<std::string> shapes;
    for (auto& s : controller->colorableConfettis) shapes.insert(s->sprite.path);
    EXPECT_GE(shapes.size(), 3u) << "pieces, ribbons and circles";
    EXPECT_GE(controller->colorableConfettis.size(), 3u);
    size_t own = 0;
    for (auto& s : controller->confettisAll) {
        SCOPED_TRACE(s->Owner()->Path());
        EXPECT_FALSE(s->playOnAwake);
        EXPECT_FALSE(s->sprite.empty());
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BRINDLE_ASSETS) / s->sprite.path)) << s->sprite.path;
        if (s->Owner()->tag != ColorsController::kColorableConfettiTag) {
            ++own;
            EXPECT_FALSE(s->startColorMode == Platform::ParticleColorMode::Color && s->startColor == Color::White())
                << "an untagged system has colours of its own";
        }
    }
    EXPECT_GE(own, 1u);
    EXPECT_GT(controller->confettisAll.size(), controller->colorableConfettis.size());
}

TEST_F(ColorsScene, OneTouchPerformsRedInEnglish) { PlayRed("Red", "Audio/Voices/en/color_red"); }

class ColorsSceneSpanish : public ColorsScene {
protected:
    std::string Language() const override { return "es"; }
};
TEST_F(ColorsSceneSpanish, OneTouchPerformsRedInSpanish) { PlayRed("Rojo", "Audio/Voices/es/color_red"); }

}  // namespace
