// Audio sources in scenes: loading the clip, play on awake, routing, and stopping when their object
// goes away; measured on the mix pulled straight from the mixer.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/system/ResourceStore.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Services.h"

using namespace Platform;

namespace {

// The member order matters. The services point at the store and the mixer, so both are declared
// before them, and the runtime comes last so that it is destroyed first, while its sources can
// still reach the mixer to stop their voices.
class AudioSceneFixture {
public:
    AudioSceneFixture() : installed(MakeServices()) {
        runtime.SetFixedDelta(1.0 / 60.0);
        // The map key is the path a scene asks for, while the clip carries a short name of its
        // own. That is why tests compare Name() with "theme" and not with the path.
        resources.clips["Audio/Sound/beep"] = AudioClip::Tone("beep", 440, 0.25, 0.5f, 48000);
        resources.clips["Audio/Music/theme"] = AudioClip::Tone("theme", 220, 0.1, 0.5f, 48000);
    }
    // A failed load adds each captured log line as a test failure, so the reason is seen and not
    // just a false result.
    bool Load(const std::string& json) {
        bool ok = runtime.LoadSceneFromText("AudioScene", json, "AudioScene.json");
        if (!ok)
            for (auto& l : log.Lines()) ADD_FAILURE() << l.text;
        return ok;
    }
    // Returns null both for a missing object and for an object without an AudioSource.
    AudioSource* Source(const std::string& path) {
        SceneObject* o = runtime.FindObject(path);
        return o ? o->GetComponent<AudioSource>() : nullptr;
    }
    AudioLevel Pull(double seconds) {
        // The 2 is the channel count the mixer member is built with, and the two must change
        // together.
        std::vector<float> buf(static_cast<size_t>(seconds * mixer.SampleRate()) * 2);
        mixer.Render(buf.data(), buf.size() / 2);
        return MeasureLevel(buf);
    }

    LogCapture log;
    MemoryResourceStore resources;
    AudioMixer mixer{48000, 2};
    ScopedServices installed;
    Runtime runtime;

private:
    Services MakeServices() {
        Services s = Services::Get();
        s.resources = &resources;
        s.audio = &mixer;
        return s;
    }
};

// Music leaves playOnAwake out and so shows its default, true. Button leaves out the output, which
// falls back to the sound effects group.
const char* kScene = R"({"objects": [
  {"name": "Music", "components": [
     {"type": "AudioSource", "clip": "Audio/Music/theme", "loop": true, "output": "Music"}]},
  {"name": "Button", "components": [
     {"type": "AudioSource", "clip": "Audio/Sound/beep", "playOnAwake": false, "volume": 0.5}]}
]})";

}  // namespace

TEST(AudioSourceScene, FieldsLoadAndMusicPlaysOnAwakeInItsGroup) {
    AudioSceneFixture f;
    ASSERT_TRUE(f.Load(kScene));
    AudioSource* music = f.Source("/Music");
    AudioSource* button = f.Source("/Button");
    ASSERT_TRUE(music && button);
    EXPECT_TRUE(music->Loop());
    EXPECT_EQ(music->Output(), MixerGroup::Music);
    EXPECT_TRUE(music->PlayOnAwake());
    ASSERT_TRUE(music->Clip());
    EXPECT_EQ(music->Clip()->Name(), "theme");
    // No step has run yet: loading the scene is enough to start a source that plays on awake.
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(button->IsPlaying());
    EXPECT_EQ(button->Output(), MixerGroup::SoundEffects);
    EXPECT_FLOAT_EQ(button->Volume(), 0.5f);

    f.Pull(0.02);
    // The pull covers three passes of the 0.1 s theme. Each holds 22 whole cycles of 220 Hz, so
    // the level stays at the 0.354 of a steady sine.
    EXPECT_NEAR(f.Pull(0.3).rms, 0.5f / std::sqrt(2.0f), 0.03) << "the 0.1 s theme loops";
    f.mixer.TransitionTo("Mute", 0);
    f.Pull(0.02);
    EXPECT_EQ(f.Pull(0.1).peak, 0.0f);
    EXPECT_TRUE(music->IsPlaying()) << "muted, not stopped";
}

TEST(AudioSourceScene, AOneShotPlaysForItsLengthThenStops) {
    AudioSceneFixture f;
    ASSERT_TRUE(f.Load(kScene));
    // The looping music would otherwise be mixed into the levels and the silence measured below.
    f.Source("/Music")->Stop();
    AudioSource* button = f.Source("/Button");
    button->Play();
    EXPECT_TRUE(button->IsPlaying());
    AudioLevel during = f.Pull(0.2);
    EXPECT_NEAR(during.peak, 0.25f, 0.01) << "volume 0.5";
    // Together with the 0.2 s before, this goes past the end of the 0.25 s clip.
    f.Pull(0.1);
    EXPECT_FALSE(button->IsPlaying());
    EXPECT_EQ(f.Pull(0.1).peak, 0.0f);
    button->Play();  // a finished source plays again from the start
    EXPECT_TRUE(button->IsPlaying());
    EXPECT_LT(button->Time(), 0.01);
}

TEST(AudioSourceScene, DestroyingOrDeactivatingTheObjectStopsItsSound) {
    struct Case {
        const char* what;
        void (*act)(Runtime&, SceneObject*);
    };
    const Case cases[] = {
        {"destroyed", [](Runtime& r, SceneObject* o) { r.Destroy(o); }},
        {"deactivated", [](Runtime&, SceneObject* o) { o->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSceneFixture f;
        ASSERT_TRUE(f.Load(kScene));
        // Just the music plays on awake, so this one voice is the one that has to go.
        ASSERT_EQ(f.mixer.PlayingVoiceCount(), 1u);
        f.Pull(0.02);
        c.act(f.runtime, f.runtime.FindObject("/Music"));
        // The step comes before the check so that a removal put off until the frame would also be
        // done by then.
        f.runtime.Step(0);
        // The voice stops counting before its fade is rendered; the short pull that follows takes
        // up the fade, and after it the mix must be silent.
        EXPECT_EQ(f.mixer.PlayingVoiceCount(), 0u);
        f.Pull(0.01);
        EXPECT_EQ(f.Pull(0.05).peak, 0.0f);
    }
}

TEST(AudioSourceScene, ReactivatingPlaysOnAwakeAgain) {
    AudioSceneFixture f;
    ASSERT_TRUE(f.Load(kScene));
    SceneObject* music = f.runtime.FindObject("/Music");
    music->SetActive(false);
    // Deactivating stops the sound within the call, and activating starts it again likewise, with
    // no step between.
    EXPECT_FALSE(f.Source("/Music")->IsPlaying());
    music->SetActive(true);
    EXPECT_TRUE(f.Source("/Music")->IsPlaying());
}

TEST(AudioSourceScene, AMissingClipIsLoggedAndPlaysNothing) {
    AudioSceneFixture f;
    // A missing clip doesn't fail the load. The scene comes up, the log names the path, and a
    // later Play is harmless.
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "S", "components": [
        {"type": "AudioSource", "clip": "Audio/Sound/none"}]}]})"));
    EXPECT_TRUE(f.log.Contains("AudioSource: Can't find audio clip -> Audio/Sound/none"));
    AudioSource* s = f.Source("/S");
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(f.mixer.PlayingVoiceCount(), 0u);
}

// A host that brings some sound files after the start (the browser page) names them; a source
// asking for one of them before it has come waits without an error line and loads it once the
// host says they came: music on awake starts then, a source played then plays, one still missing
// is an error line then.
TEST(AudioSourceScene, AClipTheHostBringsLaterIsWaitedForAndPlaysOnceItCame) {
    struct Case {
        const char* what;
        bool comes;        // the file is there after the arrival
        bool deactivated;  // the music's object is inactive when the files come, then activated
    };
    const Case cases[] = {{"comes while playing on awake", true, false},
                          {"comes while inactive", true, true},
                          {"does not come", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSceneFixture f;
        // Extracting takes the map node out with its clip, so the store lacks the file now and the
        // very same entry can be put back later.
        auto music = f.resources.clips.extract("Audio/Music/theme");
        auto beep = f.resources.clips.extract("Audio/Sound/beep");
        // Files are announced with their extension, but a clip is asked for without it. The list
        // is static and not part of this store, so it outlives the fixture until ClipsArrived ends
        // the wait.
        ResourceStore::ExpectClipFiles({"Audio/Music/theme.ogg", "Audio/Sound/beep.wav"});
        EXPECT_TRUE(ResourceStore::ClipExpected("Audio/Music/theme"));
        EXPECT_FALSE(ResourceStore::ClipExpected("Audio/Music/other"));
        ASSERT_TRUE(f.Load(kScene));
        EXPECT_FALSE(f.log.Contains("Can't find audio clip")) << "waited for, not missing";
        AudioSource* s = f.Source("/Music");
        AudioSource* button = f.Source("/Button");
        f.runtime.Step(1.0 / 60.0);
        // Asking for a clip that is still expected must neither start a voice nor log an error.
        button->Play();
        EXPECT_FALSE(s->IsPlaying());
        EXPECT_FALSE(button->IsPlaying());
        EXPECT_EQ(f.mixer.PlayingVoiceCount(), 0u);

        if (c.deactivated) f.runtime.FindObject("/Music")->SetActive(false);
        if (c.comes) {
            f.resources.clips.insert(std::move(music));
            f.resources.clips.insert(std::move(beep));
        }
        // This ends the wait for whatever was announced, even when a file did not come: theme is
        // no longer expected in any of the three cases.
        ResourceStore::ClipsArrived();
        EXPECT_FALSE(ResourceStore::ClipExpected("Audio/Music/theme"));
        // The button tries its clip again inside Play, so it sounds at once. The waiting music
        // gets a step before it is checked.
        button->Play();
        EXPECT_EQ(button->IsPlaying(), c.comes) << "played after the files came";
        f.runtime.Step(1.0 / 60.0);
        if (c.deactivated) {
            EXPECT_FALSE(s->IsPlaying()) << "inactive";
            // An inactive source must not start when its file comes. Activating it then plays it
            // on awake without a further step.
            f.runtime.FindObject("/Music")->SetActive(true);
        }
        EXPECT_EQ(s->IsPlaying(), c.comes) << "music on awake once its file came";
        // From now on a file that is still missing is an ordinary error, logged for the music and
        // for the button alike.
        EXPECT_EQ(f.log.Contains("AudioSource: Can't find audio clip -> Audio/Music/theme"), !c.comes);
        EXPECT_EQ(f.log.Contains("AudioSource: Can't find audio clip -> Audio/Sound/beep"), !c.comes);
        if (c.comes) {
            ASSERT_TRUE(s->Clip());
            EXPECT_EQ(s->Clip()->Name(), "theme");
        }
    }
}

TEST(AudioSourceScene, BadFieldValuesKeepSafeDefaults) {
    AudioSceneFixture f;
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "S", "components": [
        {"type": "AudioSource", "volume": 7, "output": "Master", "playOnAwake": false}]}]})"));
    AudioSource* s = f.Source("/S");
    // A volume of 7 ends as 1, and the -1 set below ends as 0, so a source can't amplify its clip
    // or invert it.
    EXPECT_FLOAT_EQ(s->Volume(), 1.0f);
    EXPECT_EQ(s->Output(), MixerGroup::SoundEffects) << "sources never feed Master directly";
    s->SetVolume(-1);
    EXPECT_FLOAT_EQ(s->Volume(), 0.0f);
    s->Play();  // no clip
    EXPECT_FALSE(s->IsPlaying());
}

TEST(AudioSourceScene, ACopiedTemplateKeepsItsSettingsAndTakesAClipInCode) {
    AudioSceneFixture f;
    ASSERT_TRUE(f.Load(kScene));
    // The copy is made from Button, so it brings the volume of 0.5 and the default output. Output
    // and clip are then changed on the copy alone.
    SceneObject* copy = f.runtime.Instantiate(*f.runtime.FindObject("/Button"));
    ASSERT_NE(copy, nullptr);
    auto* s = copy->GetComponent<AudioSource>();
    EXPECT_FLOAT_EQ(s->Volume(), 0.5f);
    EXPECT_EQ(s->Output(), MixerGroup::SoundEffects);
    s->SetOutput(MixerGroup::Voices);
    s->SetClip(AudioClip::Tone("voice", 300, 0.5, 0.5f));
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    f.mixer.SetFloat("SoundVolume", kSilentDb);
    // SoundVolume does not touch the music group, so the theme must be stopped before silence can
    // prove anything about the voice.
    f.Source("/Music")->Stop();
    f.Pull(0.02);
    EXPECT_EQ(f.Pull(0.05).peak, 0.0f) << "voices follow SoundVolume";
}

TEST(AudioSourceScene, WithoutAMixerNothingPlaysAndNothingBreaks) {
    MemoryResourceStore resources;
    resources.clips["a"] = AudioClip::Tone("a", 300, 0.1, 0.5f);
    Services s = Services::Get();
    s.resources = &resources;
    s.audio = nullptr;
    ScopedServices installed(s);
    Runtime runtime;
    ASSERT_TRUE(runtime.LoadSceneFromText("S", R"({"objects": [{"name": "S", "components": [
        {"type": "AudioSource", "clip": "a"}]}]})", "S.json"));
    auto* src = runtime.FindObject("/S")->GetComponent<AudioSource>();
    // The clip comes from the resource store and loads without a mixer; playing is the part that
    // is left out.
    EXPECT_TRUE(src->Clip());
    EXPECT_FALSE(src->IsPlaying());
    runtime.Step(0.016);
}

namespace {
// Records the batches the runtime asks to have decoded ahead.
class PreloadRecordingStore : public MemoryResourceStore {
public:
    // Records each call as one batch and decodes nothing. The overridden method is const, so the
    // list has to be mutable.
    void PreloadAudioClips(const std::vector<std::string>& paths) const override { batches.push_back(paths); }
    mutable std::vector<std::vector<std::string>> batches;
};
}  // namespace

TEST(AudioSourceScene, ANewSceneDecodesItsSourcesClipsAheadInCreationOrder) {
    struct Case {
        const char* what;
        const char* scene;
        std::vector<std::vector<std::string>> batches;
    };
    // The first scene expects a single call with both paths, walking into Panel's children before
    // going on to Music. The second expects no call at all, which is different from a call with
    // one path.
    const Case cases[] = {
        {"a child's source before a later sibling's; a source without a clip adds nothing",
         R"({"objects": [
            {"name": "Panel", "children": [
               {"name": "Button", "components": [{"type": "AudioSource", "clip": "Audio/Sound/beep"}]}]},
            {"name": "Music", "components": [{"type": "AudioSource", "clip": "Audio/Music/theme"}]},
            {"name": "Silent", "components": [{"type": "AudioSource"}]}]})",
         {{"Audio/Sound/beep", "Audio/Music/theme"}}},
        {"a single clip is simply loaded",
         R"({"objects": [{"name": "Music", "components": [{"type": "AudioSource", "clip": "Audio/Music/theme"}]}]})",
         {}},
    };
    for (const Case& c : cases) {
        PreloadRecordingStore resources;
        resources.clips["Audio/Sound/beep"] = AudioClip::Tone("beep", 440, 0.25, 0.5f, 48000);
        resources.clips["Audio/Music/theme"] = AudioClip::Tone("theme", 220, 0.1, 0.5f, 48000);
        Services s = Services::Get();
        s.resources = &resources;
        // Without a mixer no source can start a voice, so the test is about loading alone.
        s.audio = nullptr;
        ScopedServices installed(s);
        Runtime runtime;
        ASSERT_TRUE(runtime.LoadSceneFromText("S", c.scene, "S.json")) << c.what;
        // Checked straight after the load, so the request must be made while the scene is loading
        // and not in a later step.
        EXPECT_EQ(resources.batches, c.batches) << c.what;
    }
}
