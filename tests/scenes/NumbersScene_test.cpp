// The shipped Numbers scene: its start-up through the game mode, and what its data gives a child
// (ten complete number figures that share one set of show values, a count of a sensible length
// that glides with an ease-out, every place a play target clear of the others, of the presented
// number, of the animal and of the exit button at every aspect).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Collider2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "core/GameController.h"
#include "gui/GUIController.h"
#include "scenes/AnimalsEntity.h"
#include "scenes/NumberEntity.h"
#include "scenes/NumberShowValues.h"
#include "scenes/NumbersController.h"
#include "support/SceneFixture.h"

using Platform::Rect;
using Platform::Vector2;
using Platform::Vector3;
using TestSupport::SceneFixture;

namespace {

// One record for each music request the probe hears. The gathered count is read when the event
// arrives, so two otherwise equal requests can be told apart: 0 was asked before the controller
// had gathered its numbers, 10 after.
struct NumbersMusicAsked {
    Enviroment enviroment;
    float time;
    size_t gathered;  // numbers the controller had gathered when it was asked
};
// These live outside the fixture because the scene loader creates the probe from its JSON entry,
// so the tests hold no pointer to it. They outlive a single test and therefore have to be emptied
// before each load.
std::vector<NumbersMusicAsked> g_numbersMusic;
std::vector<double> g_resets;
int g_animalPerformances = 0;

// Listens in OnCreate, so requests made while the scene is still loading are recorded too; the
// start-up test relies on this, since it reads the records without a single step.
class NumbersSceneProbe : public Platform::Component {
public:
    void OnCreate() override {
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MusicTransition>::Bind(this, &NumbersSceneProbe::OnMusic));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_NumbersResetVisibility>::Bind(this, &NumbersSceneProbe::OnReset));
        EventManager::AddListener(
            EventManager::EventDelegate<GameEvent_StartAnimalPerformance>::Bind(this, &NumbersSceneProbe::OnAnimal));
    }
    void OnAnimal(GameEvent_StartAnimalPerformance&) { ++g_animalPerformances; }
    void OnMusic(GameEvent_MusicTransition& e) {
        // The controller is looked up afresh for each event, because a request can come before it
        // has done its own setup. A controller that cannot be found is recorded as 0 gathered.
        auto* c = Owner()->GetScene()->FindComponent<NumbersController>(true);
        g_numbersMusic.push_back({e.enviroment, e.time, c ? c->numbers.size() : 0});
    }
    // Stores game time rather than wall-clock time, so the length of a count can be compared with
    // the show values however fast the test machine runs.
    void OnReset(GameEvent_NumbersResetVisibility&) { g_resets.push_back(Platform::Time::GameTime()); }
};

}  // namespace
// Makes the type name known to the scene loader; without it the entry that SetUp adds to the JSON
// would name an unknown component.
BRINDLE_COMPONENT(NumbersSceneProbe)

namespace {

std::string ReadFile(const std::filesystem::path& p) {
    // A path that cannot be opened gives an empty string and no error here. For the scene file
    // that surfaces in SetUp, where parsing empty text as JSON throws.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The language codes of the locale table's header.
std::vector<std::string> LanguageCodes() {
    std::istringstream in(ReadFile(std::filesystem::path(BRINDLE_ASSETS) / "locales/locales.tsv"));
    std::string header, cell;
    std::getline(in, header);
    std::vector<std::string> codes;
    std::stringstream ls(header);
    // The first cell titles the key column and is dropped by being overwritten in the loop below.
    // A header of key, en, de thus yields the two codes en and de.
    std::getline(ls, cell, '\t');  // "key"
    while (std::getline(ls, cell, '\t')) codes.push_back(cell);
    return codes;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: spans 0 to
// 10 and 10 to 20 give 10 < 10, which is false.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

class NumbersScene : public ::testing::Test {
  protected:
    void SetUp() override {
        // The records are cleared ahead of the load because start-up events arrive during it;
        // clearing them afterwards would throw away the two music requests that the start-up test
        // counts.
        g_numbersMusic.clear();
        g_resets.clear();
        g_animalPerformances = 0;
        Platform::Time::SetTimeScale(1);
        Platform::Display::SetScreenSize({1920, 1080});
        NumberShowValues::ForgetShared();
        auto scene = nlohmann::json::parse(
            ReadFile(std::filesystem::path(BRINDLE_ASSETS) / "scenes/SCENE_NUMBERS.json"));
        // The probe goes into the parsed copy in memory, so the scene file on disk keeps its
        // content. An object without a name reads as an empty one and is passed over.
        for (auto& o : scene["objects"])
            if (o.value("name", "") == "EventManager")
                o["components"].push_back({{"type", "NumbersSceneProbe"}});
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // controller and the camera without checking them again.
        ASSERT_TRUE(f.Load(scene.dump(), "SCENE_NUMBERS"));
        controller = f.runtime.ActiveScene()->FindComponent<NumbersController>();
        ASSERT_NE(controller, nullptr);
        camera = Platform::Camera::Main();
        ASSERT_NE(camera, nullptr);
    }
    static Platform::SpriteRenderer* Picture(const NumberEntity* n) {
        return n->Owner()->GetComponentInChildren<Platform::SpriteRenderer>(true);
    }
    // The screen rectangle of a picture of `size` centred at `world`, scaled by `scale`.
    Rect ScreenBox(Vector3 world, Vector2 size, float scale, Vector2 screen) const {
        // Half the scaled size goes to each side of the centre: a picture 2 by 3 units at scale
        // 1.68 reaches 1.68 sideways and 2.52 up and down.
        const Vector2 lo = camera->WorldToScreen(world - Vector3{size.x, size.y, 0} * (scale / 2), screen);
        const Vector2 hi = camera->WorldToScreen(world + Vector3{size.x, size.y, 0} * (scale / 2), screen);
        return Rect::MinMax(lo, hi);
    }

    // A tap at a screen point: the pointer goes down in one frame and up in the next.
    void TapAtScreen(Vector2 screen) {
        // The tap is given as plain input, leaving the runtime to decide what lies under the
        // point. The one-frame flags are not reset by hand here; BeginFrame after each step
        // separates the press from the release.
        Platform::PointerState& p = f.runtime.Input().pointer;
        p.position = screen;
        p.down = p.wentDown = true;
        f.Step();
        f.runtime.Input().BeginFrame();
        p.down = false;
        p.wentUp = true;
        f.Step();
        f.runtime.Input().BeginFrame();
    }
    void Tap(const std::string& uiElement) {
        auto* rect = f.Get<Platform::RectTransform>(uiElement);
        ASSERT_NE(rect, nullptr) << uiElement;
        Platform::EventSystem* events = Platform::EventSystem::Current();
        ASSERT_NE(events, nullptr);
        // The press as the frame's input (which the controller reads) and to the element.
        const Vector2 at = rect->ScreenRect().Center();
        Platform::PointerState& p = f.runtime.Input().pointer;
        p.position = at;
        p.wentDown = true;
        events->Press(at);
        f.Step();
        f.runtime.Input().BeginFrame();
        events->Release(at);
        f.Step();
    }

    // Each step is a sixtieth of a second, so Step(90) is 1.5 seconds of play. The two pointers
    // below refer to objects of the loaded scene and do not own them.
    SceneFixture f{1.0 / 60.0};
    NumbersController* controller = nullptr;
    Platform::Camera* camera = nullptr;
};

TEST_F(NumbersScene, PressesWhileADialogStandsDoNotHurryTheCount) {
    f.Step(90);  // the first number is being presented
    ASSERT_TRUE(controller->numbers.at(0)->Owner()->ActiveSelf());
    // The second number's object becoming active is the sign that the count has moved on. It is a
    // lambda so that the state is read at the time of the check.
    auto hurried = [&] { return controller->numbers.at(1)->Owner()->ActiveSelf(); };
    // The callback ignores the answer, so whichever button is pressed, this test adds no action of
    // its own.
    Brindle::Game::G::Get()->gui()->ShowConfirmation("sure_to_Exit_text", "yes", "no", [](bool) {});
    f.Step(30);
    ASSERT_TRUE(f.Find("/Canvas/Dialogs/Confirmation")->ActiveInHierarchy());
    for (const char* at : {"/Canvas/Dialogs/Confirmation/No", "/Canvas/Dialogs/Confirmation/Yes"})
        TapAtScreen(f.Get<Platform::RectTransform>(at)->ScreenRect().Center());
    TapAtScreen(camera->WorldToScreen(controller->numbers.at(0)->Owner()->Position(),
                                      Platform::Display::ScreenSize()));
    // By now 126 frames, or 2.1 seconds, have passed. The length test requires a turn of at least
    // 2.4 seconds after a one-second lead, so the second number is not yet due by itself and its
    // appearance would mean a press got through.
    EXPECT_FALSE(controller->ClickedToSkipNumber);
    EXPECT_FALSE(hurried()) << "a press while the dialog stands";
}

// A press on the cow would start an animal performance that nothing in this scene ends, leaving
// the cow blocked for good after one touch. Tapped before the first number stands in front of it.
TEST_F(NumbersScene, TheCowTakesNoPressesAndATapOnItStillHurriesTheCount) {
    // Half a second falls within the one-second lead that the length test counts before the first
    // number.
    f.Step(30);
    const Vector2 cow =
        camera->WorldToScreen(f.Find("/Numbers/Cow")->Position(), Platform::Display::ScreenSize());
    for (int i = 0; i < 3; ++i) {
        TapAtScreen(cow);
        f.Step(20);
    }
    // Three rounds of 2 + 20 frames after the first 30 make 96 frames, or 1.6 seconds. Unhurried,
    // the second number would still be more than a second away, so its being active can be put
    // down to the taps.
    EXPECT_TRUE(controller->numbers.at(1)->Owner()->ActiveSelf()) << "the taps hurried the count";
    EXPECT_EQ(g_animalPerformances, 0);
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 0u) << f.ErrorText();
}

// No step is made here: all that is checked has already happened while the scene loaded.
TEST_F(NumbersScene, StartUpAsksForTheMainMixTwiceAndHidesEveryNumber) {
    ASSERT_EQ(g_numbersMusic.size(), 2u);
    for (auto& m : g_numbersMusic) {
        EXPECT_EQ(m.enviroment, Enviroment::Main);
        EXPECT_FLOAT_EQ(m.time, 1.0f);
    }
    EXPECT_EQ(g_numbersMusic[0].gathered, 0u) << "the game mode asks before the controller's Init";
    EXPECT_EQ(g_numbersMusic[1].gathered, 10u) << "the controller asks after gathering";
    EXPECT_TRUE(controller->Initialized());
    for (auto& n : controller->numbers) EXPECT_FALSE(n->Owner()->ActiveSelf());
    ASSERT_TRUE(controller->animal);
    EXPECT_NE(controller->animal->GetAnimator(), nullptr) << "the animal was initialized";
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 0u) << f.ErrorText();
}

TEST_F(NumbersScene, TheSceneHasItsOwnLoopingMusic) {
    auto* sound = f.Find("/GameController/SoundManager/Music");
    ASSERT_NE(sound, nullptr);
    auto* music = sound->GetComponent<Platform::AudioSource>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->ClipPath().path, "Audio/Music/music_numbers");
    // The path shows which clip is named, and the clip itself shows that the name led to something
    // that loads.
    EXPECT_NE(music->Clip(), nullptr);
    EXPECT_TRUE(music->Loop());
    EXPECT_EQ(music->Output(), Platform::MixerGroup::Music);
}

TEST_F(NumbersScene, TenCompleteNumbersInOrderSpeakingEveryLanguageAndSharingOneSetOfValues) {
    ASSERT_EQ(controller->numbers.size(), 10u);
    ASSERT_EQ(controller->numberEndPositions.size(), 10u);
    ASSERT_TRUE(controller->showValues);
    const auto codes = LanguageCodes();
    // Fixing the number of codes keeps the file check below from passing emptily: with an
    // unreadable table the list would be empty and that loop would check nothing.
    ASSERT_EQ(codes.size(), 16u);
    std::set<std::string> pictures;
    for (size_t i = 0; i < 10; ++i) {
        const NumberEntity* n = controller->numbers[i].Get();
        const std::string k = std::to_string(i + 1);
        SCOPED_TRACE(n->Owner()->Path());
        EXPECT_EQ(n->Owner()->name, "Number" + k) << "performance order is counting order";
        EXPECT_EQ(n->showValues, controller->showValues) << "one shared asset";
        ASSERT_NE(n->GetAnimator(), nullptr);
        EXPECT_EQ(n->GetAnimator()->controller.path, "anim/number");
        auto* picture = Picture(n);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->sprite.path, "art/numbers/number_" + k + ".svg");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BRINDLE_ASSETS) / picture->sprite.path));
        pictures.insert(picture->sprite.path);
        auto* collider = n->GetComponent<Platform::BoxCollider2D>();
        ASSERT_NE(collider, nullptr);
        // The touch area may fall short of the picture by at most 5% on each axis, so a figure 2
        // units wide needs a collider of at least 1.9.
        EXPECT_GE(collider->size.x, picture->size.x * 0.95f) << "touchable over the whole figure";
        EXPECT_GE(collider->size.y, picture->size.y * 0.95f);
        ASSERT_TRUE(n->audioVoice);
        auto* voice = n->audioVoice.Get();
        EXPECT_EQ(voice->ClipPath().path, "Audio/Voices/number_" + k);
        EXPECT_FALSE(voice->PlayOnAwake());
        EXPECT_EQ(voice->Output(), Platform::MixerGroup::Voices);
        EXPECT_NE(voice->Clip(), nullptr);
        // The clip check above covers a single loaded clip, so each language's recording is looked
        // for on disk: 16 codes for each of ten numbers, 160 files.
        for (const auto& code : codes)
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BRINDLE_ASSETS) / "Audio/Voices" / code /
                                                ("number_" + k + ".ogg")))
                << code;
        ASSERT_TRUE(controller->numberEndPositions[i]);
    }
    // The set drops duplicates, so a size of ten means that no two numbers share a picture.
    EXPECT_EQ(pictures.size(), 10u);
}

TEST_F(NumbersScene, AWholeCountLastsTwentyFiveToFortySecondsAndGlidesWithAnEaseOut) {
    const NumberShowValues& v = *controller->showValues;
    EXPECT_GT(v.NumbervoiceDelay, 0.3f) << "after the pop of its Start";
    EXPECT_LT(v.NumbervoiceDelay, v.PerformanceDuration);
    EXPECT_GE(v.PerformanceDuration - v.NumbervoiceDelay, 1.0f) << "time to speak the longest name";
    EXPECT_GT(v.RetireNumberDuration, 0.0f);
    // One second of lead, then ten turns of presenting and retiring. The bounds below therefore
    // allow 2.4 to 3.9 seconds a turn; changing either duration by 0.1 moves the whole count by a
    // second.
    const float whole = 1.0f + 10 * (v.PerformanceDuration + v.RetireNumberDuration);
    EXPECT_GE(whole, 25.0f);
    EXPECT_LE(whole, 40.0f);
    // Ease-out: from 0 to 1, never backwards, quick at first and flat at the arrival.
    const Platform::Curve& c = v.translateCurve;
    EXPECT_NEAR(c.Evaluate(0), 0.0f, 1e-5);
    EXPECT_NEAR(c.Evaluate(1), 1.0f, 1e-5);
    float last = 0;
    for (int i = 1; i <= 100; ++i) {
        const float y = c.Evaluate(i / 100.0f);
        EXPECT_GE(y, last - 1e-6f);
        last = y;
    }
    // Compares the rise over the first and last tenth. A straight line gives 0.1 against 2 * 0.1
    // and fails, while 1 - (1 - t)^2 gives 0.19 against 0.02 and passes.
    EXPECT_GT(c.Evaluate(0.1f) - c.Evaluate(0.0f), 2 * (c.Evaluate(1.0f) - c.Evaluate(0.9f)));

    // The real scene, untouched: the end event comes within that time, every number in place.
    while (g_resets.empty() && Platform::Time::GameTime() < 45) f.Step();
    // The loop above also ends at 45 seconds of game time, so an end event that never comes fails
    // here instead of hanging the test.
    ASSERT_EQ(g_resets.size(), 1u);
    EXPECT_NEAR(g_resets[0], whole, 0.5);
    // Leaves time for the last glide to finish before positions are compared. The cast drops a
    // part frame and the two extra frames make up for it: 0.5 seconds gives 32 steps.
    f.Step(static_cast<int>(v.RetireNumberDuration * 60) + 2);
    for (size_t i = 0; i < 10; ++i) {
        const Vector3 at = controller->numbers[i]->Owner()->Position();
        EXPECT_LT((at - controller->numberEndPositions[i]->Position()).Magnitude(), 0.05f) << i + 1;
        EXPECT_TRUE(controller->numbers[i]->EndedAll());
    }
    EXPECT_EQ(f.log.Count(Platform::LogLevel::Error), 0u) << f.ErrorText();
}

// At each aspect: every place keeps its number a play target (15% of the screen's height, inside
// the screen 5% clear of its edges), neighbours at least 48 dp apart (taking the smallest
// landscape phone, 360 dp high) and not overlapping; the presented number (at its largest, 1.68
// of its size), the animal and the exit button overlap no number in its place.
TEST_F(NumbersScene, EveryPlaceIsAPlayTargetClearOfTheOthersAtEveryAspect) {
    const Vector2 screens[] = {{2340, 1080}, {1920, 1080}, {2048, 1536}};
    const float presentedScale = 1.68f;
    for (Vector2 screen : screens) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        // The exit button's rectangle takes no screen size as an argument, so the display has to
        // be set to the same size that is handed to the camera.
        Platform::Display::SetScreenSize(screen);
        // Pixels per dp at this height: 1080 gives 3, so 48 dp is 144 pixels; 1536 gives about
        // 4.27, so it is about 205.
        const float dp = screen.y / 360.0f;
        std::vector<Rect> boxes;
        for (size_t i = 0; i < 10; ++i) {
            auto* picture = Picture(controller->numbers[i].Get());
            // Measured at the end position and at full size, not where the number is now, so the
            // layout can be checked without playing the count.
            Rect b = ScreenBox(controller->numberEndPositions[i]->Position(), picture->size, 1.0f, screen);
            EXPECT_GE(b.height, 0.15f * screen.y) << i + 1;
            EXPECT_GE(b.x, 0.05f * screen.x) << i + 1;
            EXPECT_LE(b.xMax(), 0.95f * screen.x) << i + 1;
            EXPECT_GE(b.y, 0.05f * screen.y) << i + 1;
            EXPECT_LE(b.yMax(), 0.95f * screen.y) << i + 1;
            boxes.push_back(b);
        }
        for (size_t i = 0; i < 10; ++i)
            for (size_t j = i + 1; j < 10; ++j) {
                EXPECT_FALSE(Overlap(boxes[i], boxes[j])) << i + 1 << " and " << j + 1;
                // The distance runs from centre to centre, not between edges; the overlap check
                // above is what keeps the pictures themselves apart.
                EXPECT_GE((boxes[i].Center() - boxes[j].Center()).Magnitude(), 48 * dp) << i + 1 << " and " << j + 1;
            }
        const NumberEntity* first = controller->numbers[0].Get();
        // The first number's picture sets the size of this box, enlarged about the point where the
        // performance starts.
        const Rect presented =
            ScreenBox(controller->performanceStartPosition->Position(), Picture(first)->size, presentedScale, screen);
        EXPECT_GE(presented.x, 0.05f * screen.x);
        auto* animalPicture = controller->animal->Owner()->GetComponentInChildren<Platform::SpriteRenderer>();
        ASSERT_NE(animalPicture, nullptr);
        const Rect animal = ScreenBox(animalPicture->Owner()->Position(), animalPicture->size, 1.0f, screen);
        auto* exit = f.Find("/Canvas/Exit");
        ASSERT_NE(exit, nullptr);
        const Rect exitRect = exit->GetComponent<Platform::RectTransform>()->ScreenRect();
        EXPECT_GE(exitRect.height, 48 * dp);
        EXPECT_FALSE(Overlap(presented, animal));
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_FALSE(Overlap(boxes[i], presented)) << i + 1;
            EXPECT_FALSE(Overlap(boxes[i], animal)) << i + 1;
            EXPECT_FALSE(Overlap(boxes[i], exitRect)) << i + 1;
        }
    }
}

}  // namespace
