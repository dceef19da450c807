/*
 * Drives SoundManager through the events it listens to and checks what comes out: mixer levels and
 * snapshots, one-shot sources under SoundPool, cached clips, stored settings and log lines. Tests
 * of the manager load a small scene, raise events and advance time by fixed frames, so lifetimes
 * and fades can be counted in steps. The two SoundManagerContent tests at the end use no fixture;
 * they check that the files the game asks for are in the assets folder.
 */
#include "audio/SoundManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/AudioSourceController.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "core/UserSettings.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/system/ResourceStore.h"
#include "platform/scene/SceneObject.h"
#include "support/SceneFixture.h"

using namespace Brindle::Game;
using Platform::AudioClip;
using Platform::LogLevel;
using Platform::MixerGroup;

namespace {

// The error line up to the clip's name; a test appends the name and compares the whole line.
constexpr const char* kMissingLine = "SoundManager: Can't find audio clip -> Audio/Sound/";

// The SoundManager template under a bus, with clips and settings held in memory and a mixer of
// its own installed for the test. Frames are 0.05 s, so clip lengths land on frame boundaries.
class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() : services(MakeServices()) {}

    void SetUp() override {
        // The settings store is shared across the process, so it is forgotten before and after
        // each test; otherwise volumes set by one test would reach the next.
        UserSettings::ForgetShared();
        // The initial values are all 0, so a different volume seen in a test was put there by that
        // test.
        store.texts["settings/UserSettings"] =
            R"({"initValues": [{"key": 1, "value": 0}, {"key": 2, "value": 0}, {"key": 3, "value": 0}, {"key": 4, "value": 0}]})";
        // Tone's third argument is the length in seconds, which the removal tests turn into frame
        // counts.
        store.clips["Audio/Music/music_main"] = AudioClip::Tone("music_main", 262, 2.0, 0.3f);
        store.clips["Audio/Sound/sound_button"] = AudioClip::Tone("sound_button", 720, 0.25, 0.5f);
        store.clips["Audio/Sound/sound_open_panel"] = AudioClip::Tone("sound_open_panel", 523, 0.35, 0.5f);
    }
    void TearDown() override { UserSettings::ForgetShared(); }

    // Loads the scene and initializes the manager, as the GameController does on scene start.
    SoundManager* Start() {
        // Null means the scene did not load, so callers assert on the result before they go on. A
        // second call in the same test loads the scene anew, which stands for a scene switch.
        if (!f.Load(R"({"objects": [
                {"name": "Bus", "components": [{"type": "EventManager"}]},
                {"template": "SoundManager", "name": "SoundManager"}
            ]})"))
            return nullptr;
        SoundManager* sound = f.Get<SoundManager>("/SoundManager");
        sound->Init();
        return sound;
    }
    // Tests check results right after this call without a step in between, so they rely on the
    // event being handled before it returns.
    static void Raise(std::shared_ptr<GameEvent> e) { EventManager::TriggerEvent(e); }
    static void Play(const std::string& name) { Raise(std::make_shared<GameEvent_PlaySoundClip>(name)); }
    // Looked up by path at each call, so it finds the pool of the scene loaded at that moment.
    Platform::SceneObject* Pool() const { return f.Find("/SoundManager/SoundPool"); }
    std::shared_ptr<UserSettings> Settings() { return UserSettings::Shared(); }

    TestSupport::SceneFixture f{0.05};
    Platform::MemoryResourceStore store;
    Platform::AudioMixer mixer;
    // Declared after store and mixer on purpose: members are built in order and destroyed in
    // reverse, so the services holding their addresses start later and end sooner than they do.
    Platform::ScopedServices services;

private:
    Platform::Services MakeServices() {
        // Starts from a copy of the services in force once the scene fixture is built and replaces
        // just the resources and the audio.
        Platform::Services s = Platform::Services::Get();
        s.resources = &store;
        s.audio = &mixer;
        return s;
    }
};

TEST_F(SoundManagerTest, InitDeactivatesTheTemplateSetsBothVolumesFromTheSettingsAndTheMusicLoops) {
    // Set before Start because Init reads the stored volumes. The two values differ, so a mix-up
    // of the channels would fail the checks below.
    Settings()->SetValue(UserSettingsType::MusicVolume, -12);
    Settings()->SetValue(UserSettingsType::SoundAndVoiceVolume, -20);
    SoundManager* sound = Start();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->Initialized());
    EXPECT_TRUE(sound->_clipPool.empty());
    EXPECT_EQ(sound->settings, Settings()) << "the shared store, not a copy";
    EXPECT_FALSE(f.Find("/SoundManager/soundSourceBase")->ActiveSelf());
    EXPECT_EQ(mixer.GetFloat("MusicVolume"), -12.0f);
    EXPECT_EQ(mixer.GetFloat("SoundVolume"), -20.0f);
    auto* music = f.Get<Platform::AudioSource>("/SoundManager/Music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->Loop());
    EXPECT_EQ(music->Output(), MixerGroup::Music);
    // The single voice is the music; the deactivated template adds none.
    EXPECT_EQ(mixer.PlayingVoiceCount(), 1u);
    EXPECT_EQ(f.log.Count(LogLevel::Error), 0u) << f.ErrorText();
}

TEST_F(SoundManagerTest, TheSameEffectTwiceOverlapsOnTwoSourcesAndLoadsItsClipOnce) {
    ASSERT_NE(Start(), nullptr);
    // Counted from here so that clips loaded during Start do not matter.
    const int loadsBefore = store.clipLoads;
    Play("sound_button");
    // One frame is 0.05 s of the effect's 0.25 s, so the first source is still playing when the
    // second request comes.
    f.Step();
    Play("sound_button");
    ASSERT_EQ(Pool()->ChildCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        Platform::SceneObject* source = Pool()->GetChild(i);
        EXPECT_TRUE(source->ActiveSelf());
        auto* audio = source->GetComponent<Platform::AudioSource>();
        ASSERT_NE(audio, nullptr);
        EXPECT_TRUE(audio->IsPlaying()) << "source " << i;
        EXPECT_EQ(audio->Clip(), store.clips["Audio/Sound/sound_button"]);
        // The controller of each copy must point to the AudioSource beside it, not to the
        // template's.
        EXPECT_EQ(source->GetComponent<AudioSourceController>()->source.Get(), audio);
    }
    EXPECT_EQ(mixer.PlayingVoiceCount(), 3u) << "music and two effects";
    EXPECT_EQ(store.clipLoads - loadsBefore, 1) << "the second request comes from the pool";
    EXPECT_FALSE(f.Find("/SoundManager/soundSourceBase")->ActiveSelf()) << "the template itself never plays";
}

// One line for the missing path, not one at every press: it is still looked for each time, so a
// file that appears later plays.
TEST_F(SoundManagerTest, AMissingClipLogsTheExactLineOnceAndPlaysNothing) {
    SoundManager* sound = Start();
    ASSERT_NE(sound, nullptr);
    const int loadsBefore = store.clipLoads;
    Play("no_such_sound");
    Play("no_such_sound");
    Play("no_such_sound");
    auto errors = f.log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::string(kMissingLine) + "no_such_sound");
    // The store is asked three times while the log holds one line, so what is remembered is the
    // complaint and not the failed lookup.
    EXPECT_EQ(store.clipLoads - loadsBefore, 3) << "a missing clip is not remembered";
    EXPECT_TRUE(sound->_clipPool.empty());
    EXPECT_EQ(Pool()->ChildCount(), 0u);
}

// A dialog's question is spoken on its own one-shot source; the next question, or an empty key
// (the dialog answered), stops it, so two questions never talk over each other. A question with
// no clip is told once, not at every opening.
TEST_F(SoundManagerTest, OneQuestionIsSpokenAtATimeAndAnAnswerStopsIt) {
    ASSERT_NE(Start(), nullptr);
    // Added after Start, which is early enough because a voice is looked for when it is requested.
    store.clips["Audio/Voices/en/first_question"] = AudioClip::Tone("first_question", 300, 2.0, 0.5f);
    store.clips["Audio/Voices/en/second_question"] = AudioClip::Tone("second_question", 400, 2.0, 0.5f);
    auto speak = [](const std::string& key) { Raise(std::make_shared<GameEvent_SpeakPrompt>(key)); };
    // Fetches the source by index at each call, since the pool grows between the questions.
    auto source = [&](size_t i) { return Pool()->GetChild(i)->GetComponent<Platform::AudioSource>(); };
    // (The store's language lookup has no locale table here and says so; only this manager's own
    // lines count.)
    auto ownErrors = [&] {
        std::vector<std::string> out;
        for (auto& e : f.log.Texts(LogLevel::Error))
            if (e.starts_with("SoundManager:")) out.push_back(e);
        return out;
    };

    speak("first_question");
    ASSERT_EQ(Pool()->ChildCount(), 1u);
    EXPECT_TRUE(source(0)->IsPlaying());
    EXPECT_EQ(source(0)->Clip(), store.clips["Audio/Voices/en/first_question"]);
    f.Step();
    speak("second_question");
    // The stopped source is still counted: one frame of its 2.0 s has passed, so its removal is
    // not due yet.
    ASSERT_EQ(Pool()->ChildCount(), 2u);
    EXPECT_FALSE(source(0)->IsPlaying()) << "the first question stops when the second is asked";
    EXPECT_TRUE(source(1)->IsPlaying());
    speak("");
    EXPECT_FALSE(source(1)->IsPlaying()) << "an answer stops the voice";
    speak("");  // nothing is being spoken: nothing happens
    EXPECT_TRUE(ownErrors().empty());

    speak("unspoken_question");
    speak("unspoken_question");
    auto errors = ownErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Audio/Voices/unspoken_question"), std::string::npos) << errors[0];
    // These are the two sources of the earlier questions; a question without a clip creates none.
    EXPECT_EQ(Pool()->ChildCount(), 2u);
}

TEST_F(SoundManagerTest, AnEmptyNameIsIgnoredSilently) {
    ASSERT_NE(Start(), nullptr);
    const int loadsBefore = store.clipLoads;
    Play("");
    EXPECT_EQ(store.clipLoads, loadsBefore);
    // No line at any level, in contrast to a missing clip, which logs an error.
    EXPECT_EQ(f.log.Lines().size(), 0u);
    EXPECT_EQ(Pool()->ChildCount(), 0u);
}

TEST_F(SoundManagerTest, VolumeEventsSetTheMixerAtOnceAndTheSettingsValue) {
    struct Case {
        bool music;
        int32_t db;
    };
    // Both channels run through the same three values and end at -12, which the comparison of the
    // two gains after the loop depends on.
    const Case cases[] = {{true, -144}, {true, 0}, {true, -12}, {false, -144}, {false, 0}, {false, -12}};
    ASSERT_NE(Start(), nullptr);
    // Taken after Start, so a write made during loading or Init would not be counted against the
    // volume events.
    const int writesBefore = f.prefs.writes;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.music ? "music " : "sound ") + std::to_string(c.db));
        if (c.music)
            Raise(std::make_shared<GameEvent_MusicVolumeChange>(c.db));
        else
            Raise(std::make_shared<GameEvent_SoundVolumeChange>(c.db));
        EXPECT_EQ(mixer.GetFloat(c.music ? "MusicVolume" : "SoundVolume"), static_cast<float>(c.db));
        EXPECT_EQ(Settings()->GetValue(c.music ? UserSettingsType::MusicVolume : UserSettingsType::SoundAndVoiceVolume),
                  c.db);
    }
    EXPECT_EQ(mixer.GroupGain(MixerGroup::Music), mixer.GroupGain(MixerGroup::SoundEffects));
    EXPECT_EQ(f.prefs.writes, writesBefore) << "volume changes stay in memory until the store is saved";
}

TEST_F(SoundManagerTest, EachMixFadesToItsSnapshotOverTheEventsSecondsOfRealTime) {
    struct Case {
        // An int, so that the table can hold 7 beside the named values; the cast happens when the
        // event is raised.
        int env;
        const char* snapshot;
        float musicDb;
    };
    // Any value but Mute and Secondary selects the main mix.
    const Case cases[] = {{Enviroment::Secondary, "Secondary", -8}, {Enviroment::Mute, "Mute", Platform::kSilentDb},
                          {Enviroment::Main, "Main", 0}, {Enviroment::Secondary, "Secondary", -8}, {7, "Main", 0}};
    SoundManager* sound = Start();
    ASSERT_NE(sound, nullptr);
    // The cases build on one another, each fade starting from the mix the previous one left.
    // Secondary stands before 7 so that the return to Main is a real change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        Raise(std::make_shared<GameEvent_MusicTransition>(static_cast<Enviroment>(c.env), 0.5f));
        EXPECT_EQ(sound->CurrentEnviroment(), c.env);
        EXPECT_EQ(mixer.TargetSnapshot(), c.snapshot);
        f.Step(5);  // 0.25 s: half way
        EXPECT_TRUE(mixer.InTransition());
        // Eleven frames make 0.55 s, one frame more than the 0.5 s fade needs.
        f.Step(6);
        EXPECT_FALSE(mixer.InTransition());
        EXPECT_NEAR(mixer.SnapshotVolumeDb(MixerGroup::Music), c.musicDb, 1e-3);
        EXPECT_NEAR(mixer.SnapshotVolumeDb(MixerGroup::SoundEffects), 0, 1e-3) << "only the music is mixed";
    }
}

TEST_F(SoundManagerTest, SecondaryThenMainWithinTheSecondEndsInTheMainMix) {
    ASSERT_NE(Start(), nullptr);
    Raise(std::make_shared<GameEvent_MusicTransition>(Enviroment::Secondary, 1.0f));
    f.Step(10);  // 0.5 s
    const float halfWay = mixer.SnapshotVolumeDb(MixerGroup::Music);
    // The fade runs from 0 towards -8 dB, so after half the time the level must have left both
    // ends; the wide bounds leave the shape of the curve open.
    EXPECT_LT(halfWay, -1.0f);
    EXPECT_GT(halfWay, -7.0f);
    Raise(std::make_shared<GameEvent_MusicTransition>(Enviroment::Main, 1.0f));
    f.Step(10);
    EXPECT_GT(mixer.SnapshotVolumeDb(MixerGroup::Music), halfWay) << "turned back from where it was";
    // With the ten frames above this makes 1.1 s since the second request, enough for its fade of
    // 1.0 s to finish.
    f.Step(12);
    EXPECT_FALSE(mixer.InTransition());
    EXPECT_EQ(mixer.TargetSnapshot(), "Main");
    EXPECT_NEAR(mixer.SnapshotVolumeDb(MixerGroup::Music), 0.0f, 1e-3);
}

TEST_F(SoundManagerTest, ASourceIsRemovedOnceItsClipsLengthHasPassedInGameTime) {
    ASSERT_NE(Start(), nullptr);
    Play("sound_button");  // 0.25 s: five frames
    ASSERT_EQ(Pool()->ChildCount(), 1u);
    f.Step(4);
    EXPECT_EQ(Pool()->ChildCount(), 1u) << "0.2 s of 0.25 s";
    // Six frames make 0.3 s, one more than the length, so the test does not hinge on the exact
    // frame in which 0.25 s is reached.
    f.Step(2);
    EXPECT_EQ(Pool()->ChildCount(), 0u);
}

TEST_F(SoundManagerTest, ASourceStartedWhileGameTimeStandsStillStaysUntilTheGameRunsItsLength) {
    ASSERT_NE(Start(), nullptr);
    Platform::Time::SetTimeScale(0);
    Play("sound_open_panel");  // 0.35 s: seven frames of game time
    f.Step(60);
    EXPECT_EQ(Pool()->ChildCount(), 1u) << "three seconds of real time, none of game time";
    Platform::Time::SetTimeScale(1);
    // Six frames at normal speed are 0.3 s of the 0.35 s, so the source must still be there; two
    // more make 0.4 s and it must be gone.
    f.Step(6);
    EXPECT_EQ(Pool()->ChildCount(), 1u);
    f.Step(2);
    EXPECT_EQ(Pool()->ChildCount(), 0u);
}

TEST_F(SoundManagerTest, ADestroyedManagerHearsNothingMore) {
    SoundManager* sound = Start();
    ASSERT_NE(sound, nullptr);
    f.runtime.Destroy(f.Find("/SoundManager"));
    // The step comes before the events are raised, so that the manager's removal is complete by
    // then.
    f.Step();
    EXPECT_EQ(f.Find("/SoundManager"), nullptr);
    Play("sound_button");
    Raise(std::make_shared<GameEvent_MusicVolumeChange>(-30));
    Raise(std::make_shared<GameEvent_MusicTransition>(Enviroment::Secondary, 0.0f));
    // A manager that still listened would show -30 here and in the settings, and Secondary as the
    // target snapshot.
    EXPECT_EQ(mixer.GetFloat("MusicVolume"), 0.0f);
    EXPECT_EQ(Settings()->GetValue(UserSettingsType::MusicVolume), 0);
    EXPECT_EQ(mixer.TargetSnapshot(), "Main");
    // Zero shows that the listeners were really removed from the bus, not just that their handlers
    // had no effect.
    EXPECT_EQ(EventManager::Instance()->ListenedClassCount(), 0u);
}

TEST_F(SoundManagerTest, AnUnknownSnapshotNameIsLoggedAndTheMixStays) {
    SoundManager* sound = Start();
    ASSERT_NE(sound, nullptr);
    // The snapshot's name is a field of the manager, so a test can point it at one this mixer does
    // not have.
    sound->secondaryMusicSnapshot = "Performance";
    Raise(std::make_shared<GameEvent_MusicTransition>(Enviroment::Secondary, 0.0f));
    EXPECT_EQ(mixer.TargetSnapshot(), "Main");
    EXPECT_TRUE(f.log.Contains("SoundManager: the mixer has no snapshot \"Performance\""));
}

}  // namespace

namespace {

TEST_F(SoundManagerTest, WithoutTheOneShotTemplateAnEffectIsLoggedByNameAndNotPlayed) {
    // Start is not used here because it loads the template; a bare component leaves
    // soundSourceBase unset.
    ASSERT_TRUE(f.Load(R"({"objects": [
            {"name": "Bus", "components": [{"type": "EventManager"}]},
            {"name": "Bare", "components": [{"type": "SoundManager"}]}
        ]})"));
    auto* sound = f.Get<SoundManager>("/Bare");
    sound->Init();
    EXPECT_EQ(f.log.Count(LogLevel::Error), 0u) << "a scene without effects may go without the template";
    Play("sound_button");
    EXPECT_EQ(f.log.Texts(LogLevel::Error),
              std::vector<std::string>{"SoundManager: soundSourceBase is not set; \"sound_button\" is not played"});
    EXPECT_EQ(f.Find("/Bare")->ChildCount(), 0u);
    // _clipPool holds loaded clips, not sources: the clip was found and kept although no source
    // could be made to play it.
    EXPECT_EQ(sound->_clipPool.size(), 1u);
}

}  // namespace

namespace {

TEST_F(SoundManagerTest, TheNextScenesManagerStartsWithAnEmptyPoolAndTheVolumesFromTheSettings) {
    ASSERT_NE(Start(), nullptr);
    Play("sound_button");
    Raise(std::make_shared<GameEvent_MusicVolumeChange>(-12));
    // Changes the mixer alone, behind the settings' back, so the next Init has something to
    // overwrite.
    mixer.SetFloat("SoundVolume", -50);  // the mixer outlives scenes; the settings decide
    SoundManager* next = Start();
    ASSERT_NE(next, nullptr);
    f.Step();
    EXPECT_TRUE(next->_clipPool.empty());
    // The -12 was stored in the settings by the event in the first scene and is applied again; the
    // -50 gives way to the stored 0.
    EXPECT_EQ(mixer.GetFloat("MusicVolume"), -12.0f);
    EXPECT_EQ(mixer.GetFloat("SoundVolume"), 0.0f);
    const int loadsBefore = store.clipLoads;
    Play("sound_button");
    EXPECT_EQ(store.clipLoads - loadsBefore, 1) << "loaded again for the new scene's pool";
    EXPECT_EQ(Pool()->ChildCount(), 1u);
}

// The names the game asks for and the template's music exist as files of the build.
TEST(SoundManagerContent, EveryRequestedEffectAndTheMenuMusicAreShippedFiles) {
    // Reads the real assets folder, not the store in memory that the fixture uses.
    Platform::FolderResourceStore shipped(BRINDLE_ASSETS);
    // Either extension will do; the check is that the name resolves, not that the clip plays.
    for (const char* name : {"performance_button", "sound_open_panel", "sound_button"})
        EXPECT_TRUE(shipped.Resolve(std::string(SoundManager::SoundFXPAth) + name, {".wav", ".ogg"})) << name;
    EXPECT_TRUE(shipped.Resolve("Audio/Music/music_main", {".wav", ".ogg"}));
}

// The questions the dialogs and the gate speak, in every language of the table: a language
// without its clip would fall back to English, which a child of that language does not follow.
TEST(SoundManagerContent, EveryDialogsQuestionIsSpokenInEveryLanguage) {
    Platform::FolderResourceStore shipped(BRINDLE_ASSETS);
    std::ifstream table(std::string(BRINDLE_ASSETS) + "/locales/locales.tsv");
    std::string header;
    ASSERT_TRUE(std::getline(table, header));
    std::vector<std::string> languages;
    std::istringstream columns(header);
    // The header row names the columns, so "key", "en", "fr" separated by tabs would yield the
    // languages en and fr.
    for (std::string code; std::getline(columns, code, '\t');)
        if (code != "key") languages.push_back(code);
    // Fixes the number of languages, so a header that is read wrongly cannot leave the loops below
    // with too little to check. Adding a language to the table means raising it.
    ASSERT_EQ(languages.size(), 16u);
    // Five questions in 16 languages make 80 files, each looked for directly in its language's
    // folder as .ogg, so the English fallback cannot hide a gap.
    for (const char* key : {"sure_to_Exit_text", "watch_brindle_youtube_channel", "share_brindle_friends",
                            "message_review_brindle", "parent_gate_title"})
        for (const std::string& code : languages)
            EXPECT_TRUE(shipped.Resolve(std::string(Platform::ResourceStore::kVoicesFolder) + code + "/" + key, {".ogg"}))
                << key << " in " << code;
}

}  // namespace
