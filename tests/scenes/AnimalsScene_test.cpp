// The shipped Animals scene: its start-up through the game mode, and what its data gives a child
// (enough animals, each touchable over its whole body, with its own name, performance, cry and
// laugh, all on screen at every aspect and framed whole when zoomed in).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/base/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Collider2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "scenes/AnimalsController.h"
#include "scenes/AnimalsEntity.h"
#include "support/SceneFixture.h"

using Platform::Vector2;
using Platform::Vector3;
using TestSupport::SceneFixture;

namespace {

struct MusicAsked {
    Enviroment enviroment;
    float time;
    size_t gathered;  // animals the controller had gathered when it was asked
};
std::vector<MusicAsked> g_music;

class AnimalsSceneMusicProbe : public Platform::Component {
public:
    void OnCreate() override {
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MusicTransition>::Bind(this, &AnimalsSceneMusicProbe::On));
    }
    void On(GameEvent_MusicTransition& e) {
        auto* c = Owner()->GetScene()->FindComponent<AnimalsController>(true);
        g_music.push_back({e.enviroment, e.time, c ? c->animals.size() : 0});
    }
};

}  // namespace
BRINDLE_COMPONENT(AnimalsSceneMusicProbe)

namespace {


std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// key -> its cells, from the shipped locale table.
std::map<std::string, std::vector<std::string>> LocaleRows(size_t& columns) {
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream in(ReadFile(std::filesystem::path(BRINDLE_ASSETS) / "locales/locales.tsv"));
    std::string line;
    columns = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::stringstream ls(line);
        std::string cell;
        while (std::getline(ls, cell, '\t')) cells.push_back(cell);
        if (cells.empty()) continue;
        if (columns == 0) columns = cells.size();
        rows[cells[0]] = std::vector<std::string>(cells.begin() + 1, cells.end());
    }
    return rows;
}

// The world rectangle a sprite covers (axis-aligned, at rest).
struct Box {
    float minX, minY, maxX, maxY;
    bool Overlaps(const Box& o) const { return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY; }
};

class AnimalsScene : public ::testing::Test {
protected:
    void SetUp() override {
        g_music.clear();
        // The shipped scene with a probe on its bus object, so it hears the start-up.
        auto scene = nlohmann::json::parse(ReadFile(std::filesystem::path(BRINDLE_ASSETS) / "scenes/SCENE_ANIMALS.json"));
        for (auto& o : scene["objects"])
            if (o.value("name", "") == "EventManager") o["components"].push_back({{"type", "AnimalsSceneMusicProbe"}});
        ASSERT_TRUE(f.Load(scene.dump(), "SCENE_ANIMALS"));
        controller = f.runtime.ActiveScene()->FindComponent<AnimalsController>();
        ASSERT_NE(controller, nullptr);
        camera = Platform::Camera::Main();
        ASSERT_NE(camera, nullptr);
    }
    std::vector<AnimalsEntity*> Animals() const {
        std::vector<AnimalsEntity*> out;
        for (auto& r : controller->animals) out.push_back(r.Get());
        return out;
    }
    static Platform::SpriteRenderer* Picture(AnimalsEntity* a) { return a->Owner()->GetComponentInChildren<Platform::SpriteRenderer>(); }
    static Box BodyBox(AnimalsEntity* a) {
        Vector3 p = Picture(a)->Owner()->Position();
        Vector2 s = Picture(a)->size;
        return {p.x - s.x / 2, p.y - s.y / 2, p.x + s.x / 2, p.y + s.y / 2};
    }

    SceneFixture f{1.0 / 60.0};
    AnimalsController* controller = nullptr;
    Platform::Camera* camera = nullptr;
};

TEST_F(AnimalsScene, StartUpAsksForTheMainMixTwiceFirstFromTheModeThenFromTheController) {
    ASSERT_EQ(g_music.size(), 2u);
    for (auto& m : g_music) {
        EXPECT_EQ(m.enviroment, Enviroment::Main);
        EXPECT_FLOAT_EQ(m.time, 1.0f);
    }
    EXPECT_EQ(g_music[0].gathered, 0u) << "the game mode asks before the controller's Init";
    EXPECT_EQ(g_music[1].gathered, controller->animals.size()) << "the controller asks after gathering";
    EXPECT_TRUE(controller->Initialized());
}

TEST_F(AnimalsScene, TheSceneHasItsOwnLoopingMusicInTheMusicGroup) {
    auto* sound = f.Find("/GameController/SoundManager");
    ASSERT_NE(sound, nullptr);
    std::vector<Platform::AudioSource*> music;
    for (auto& child : sound->Children())
        if (child->name == "Music") music.push_back(child->GetComponent<Platform::AudioSource>());
    ASSERT_EQ(music.size(), 1u) << "the scene's music replaces the template's, it does not play beside it";
    ASSERT_NE(music[0], nullptr);
    EXPECT_EQ(music[0]->ClipPath().path, "Audio/Music/music_animals");
    EXPECT_TRUE(music[0]->Loop());
    EXPECT_EQ(music[0]->Output(), Platform::MixerGroup::Music);
}

TEST_F(AnimalsScene, EveryAnimalIsComplete) {
    auto animals = Animals();
    ASSERT_GE(animals.size(), 8u);
    size_t columns = 0;
    auto rows = LocaleRows(columns);
    ASSERT_EQ(columns, 17u) << "key and 16 languages";
    std::set<std::string> names, pictures, voices, laughs;
    for (AnimalsEntity* a : animals) {
        SCOPED_TRACE(a->Owner()->Path());
        EXPECT_FALSE(a->Bloqued());
        // Its name, translated everywhere.
        names.insert(a->nameLiteral);
        auto row = rows.find(a->nameLiteral);
        ASSERT_NE(row, rows.end()) << a->nameLiteral;
        ASSERT_EQ(row->second.size(), 16u);
        for (auto& cell : row->second) EXPECT_FALSE(cell.empty()) << a->nameLiteral;
        // A picture, touchable over most of it (the collider covers the body, not the empty corners).
        auto* picture = Picture(a);
        ASSERT_NE(picture, nullptr);
        pictures.insert(picture->sprite.path);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BRINDLE_ASSETS) / picture->sprite.path)) << picture->sprite.path;
        auto* collider = a->GetComponent<Platform::BoxCollider2D>();
        ASSERT_NE(collider, nullptr);
        EXPECT_GE(collider->size.x, 0.8f * picture->size.x);
        EXPECT_GE(collider->size.y, 0.8f * picture->size.y);
        EXPECT_LE(collider->size.x, picture->size.x);
        EXPECT_LE(collider->size.y, picture->size.y);
        // Its cry and laugh, waiting to be played.
        ASSERT_TRUE(a->audioVoice);
        ASSERT_TRUE(a->audioLaugh);
        EXPECT_NE(a->audioVoice.Get(), a->audioLaugh.Get());
        for (auto* source : {a->audioVoice.Get(), a->audioLaugh.Get()}) {
            EXPECT_FALSE(source->PlayOnAwake());
            EXPECT_FALSE(source->Loop());
            EXPECT_EQ(source->Output(), Platform::MixerGroup::Voices);
            EXPECT_NE(source->Clip(), nullptr) << source->ClipPath().path << " did not load";
        }
        voices.insert(a->audioVoice->ClipPath().path);
        laughs.insert(a->audioLaugh->ClipPath().path);
    }
    EXPECT_EQ(names.size(), animals.size()) << "every animal its own name";
    EXPECT_EQ(pictures.size(), animals.size()) << "every animal its own picture";
    EXPECT_EQ(voices.size(), animals.size()) << "every animal its own cry";
    EXPECT_EQ(laughs.size(), animals.size()) << "every animal its own laugh";
}

// Idle breathing, a "Start" that leads to a performance, "End" back to idle through a settle; the
// performances differ between animals.
TEST_F(AnimalsScene, EveryAnimalBreathesPerformsItsOwnWayAndReturnsToIdle) {
    std::set<std::string> performances;
    for (AnimalsEntity* a : Animals()) {
        SCOPED_TRACE(a->Owner()->Path());
        Platform::Animator* animator = a->GetAnimator();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->Controller(), nullptr) << animator->controller.path;
        EXPECT_TRUE(animator->IsInState("Idle"));
        performances.insert(animator->controller.path);
        a->StartPerformance();
        EXPECT_FALSE(animator->IsInState("Idle")) << "Start is taken";
        a->EndPerformance();
        f.Step(60);
        EXPECT_TRUE(animator->IsInState("Idle")) << "End leads back to idle";
    }
    EXPECT_GE(performances.size(), 6u);
}

// The default view shows every animal at every supported aspect, clear of the edges; animals do
// not overlap (a tap reaches the one under the finger); the landscape is wider than the widest
// screen; and the zoomed view frames the whole animal, with its performance's reach, above the
// name caption at the bottom.
TEST_F(AnimalsScene, TheLayoutFitsEveryAspectAndTheZoomFramesTheAnimal) {
    auto animals = Animals();
    const float design = camera->orthographicSize;
    const float designWidth = design * 2 * camera->designAspect;
    for (size_t i = 0; i < animals.size(); ++i) {
        SCOPED_TRACE(animals[i]->Owner()->Path());
        Box b = BodyBox(animals[i]);
        // Inside the design rectangle, 5% clear of its edges.
        EXPECT_GE(b.minX, -designWidth / 2 * 0.95f);
        EXPECT_LE(b.maxX, designWidth / 2 * 0.95f);
        EXPECT_GE(b.minY, -design * 0.95f);
        EXPECT_LE(b.maxY, design * 0.95f);
        // Large enough to aim at: at least 15% of the screen's height.
        EXPECT_GE(b.maxY - b.minY, 0.15f * 2 * design);
        for (size_t j = i + 1; j < animals.size(); ++j)
            EXPECT_FALSE(b.Overlaps(BodyBox(animals[j]))) << animals[j]->Owner()->Path();
        // Zoomed: centre at the animal plus the offset, half-height 2.5. The name caption takes
        // the bottom quarter of the screen; the animal stands above it and stays in view at the
        // top of its highest jump.
        const Vector3 at = animals[i]->Owner()->Position() + Vector3::Up() * controller->VerticalZoomOffset;
        const float half = AnimalsController::AnimalDefaultCaeraSize;
        const float reach = 0.65f;  // the highest jump of the performances
        EXPECT_GE(b.minY, at.y - half + 0.245f * 2 * half) << "feet above the name caption";
        EXPECT_LE(b.maxY + reach, at.y + half) << "head in view while it jumps";
        EXPECT_LE(b.maxX - b.minX, half * 2 * camera->designAspect);
    }
    // The landscape reaches past the widest screen's edges.
    float minX = 0, maxX = 0;
    for (auto* s : f.runtime.ActiveScene()->FindComponents<Platform::SpriteRenderer>()) {
        Vector3 p = s->Owner()->Position();
        minX = std::min(minX, p.x - s->size.x / 2);
        maxX = std::max(maxX, p.x + s->size.x / 2);
    }
    const float widest = design * 2 * Platform::Display::MaxAspect;
    EXPECT_GT(maxX - minX, widest);
    EXPECT_LT(minX, -widest / 2);
    EXPECT_GT(maxX, widest / 2);
    // The performance leaves time for the longest cry before the laugh.
    EXPECT_GE(controller->PerformanceDuration, 2.0f);
}

}  // namespace
