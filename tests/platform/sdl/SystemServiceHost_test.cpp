// The services a run of the game gets: installed for the host's lifetime, all working together
// (assets, preferences in --prefs, the mixer on the device, advanced by the frame).
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/system/FilePreferenceStore.h"
#include "platform/system/ResourceStore.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Services.h"
#include "platform/system/SystemServices.h"
#include "platform/sdl/SdlPrefs.h"
#include "platform/sdl/SdlServices.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {
// Checks the service host and the preference folder against temporary folders, a live mixer and a
// loaded scene. A ServiceHost fills Services::Get() when it is constructed and puts the former
// services back when it is destroyed, so the tests use inner blocks to decide what ends first.
// TempDir builds a path from the process id and a name and deletes what an earlier run left there,
// but does not create the folder.
fs::path TempDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("brindle-host-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(p);
    return p;
}
}  // namespace

TEST(ServiceHost, InstallsEveryServiceForItsLifetimeAndRestoresAfter) {
    // A copy, not a reference: it must keep the pointers from before the host while the installed
    // set changes.
    Services before = Services::Get();
    fs::path prefs = TempDir("install");
    {
        Sdl::AppOptions options;
        options.headless = true;
        options.assets = BRINDLE_ASSETS;
        options.prefs = prefs.string();
        // Local to the inner block, so its destructor has run by the time the pointers are
        // compared with the copy below.
        Sdl::ServiceHost host(options);
        Services& s = Services::Get();
        ASSERT_TRUE(s.resources && s.prefs && s.system && s.audio);
        EXPECT_EQ(s.audio, &host.Mixer());

        auto clip = s.resources->LoadAudioClip("Audio/Music/music_main");
        ASSERT_TRUE(clip) << "Ogg decodes through the host's device";
        EXPECT_NEAR(clip->Length(), 8.0, 0.01);
        EXPECT_TRUE(s.resources->LoadText("scenes/index").has_value());

        EXPECT_TRUE(s.prefs->SetString("LANGUAGE", "es"));
        // Checked while the host is still alive, so the write must reach the disk with SetString
        // and not wait for shutdown.
        EXPECT_TRUE(fs::exists(prefs / FilePreferenceStore::kDefaultFileName));
        EXPECT_TRUE(s.system->OpenURL("https://example.org")) << "headless: logged, not launched";
        EXPECT_FALSE(s.system->DeviceLanguage().empty());
    }
    EXPECT_EQ(Services::Get().audio, before.audio);
    EXPECT_EQ(Services::Get().prefs, before.prefs);
    EXPECT_EQ(Services::Get().resources, before.resources);
    EXPECT_EQ(Services::Get().system, before.system);
    fs::remove_all(prefs);
}

// A Runtime made after the host: the scene's music plays through the device on its own, and a
// snapshot transition moves with the frames.
TEST(ServiceHost, ARuntimeMadeLaterPlaysSceneAudioAndAdvancesTheMixer) {
    fs::path prefs = TempDir("runtime");
    Sdl::AppOptions options;
    options.headless = true;
    options.assets = BRINDLE_ASSETS;
    options.prefs = prefs.string();
    Sdl::ServiceHost host(options);
    AudioMixer& mixer = host.Mixer();
    {
        // The inner block destroys the runtime before the host, whose mixer and services it uses.
        Runtime runtime(BRINDLE_ASSETS);
        // With a fixed step, the time that passes for the mixer depends on the number of steps and
        // not on the speed of the machine.
        runtime.SetFixedDelta(0.1);
        ASSERT_TRUE(runtime.LoadSceneFromText("S", R"({"objects": [{"name": "Music", "components": [
            {"type": "AudioSource", "clip": "Audio/Music/music_main", "loop": true, "output": "Music"}]}]})",
                                              "S.json"));
        auto* music = runtime.FindObject("/Music")->GetComponent<AudioSource>();
        ASSERT_TRUE(music->IsPlaying());
        mixer.StartRecording(48000);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waits for 48000 * 3 / 10 = 14400 recorded frames. No step runs meanwhile, so the frames
        // have to come from the device's side. The ten-second deadline ends the wait if none
        // arrive, and the peak check then fails instead of the test hanging.
        while (mixer.RecordedFrames() < 48000 * 3 / 10 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<float> heard = mixer.StopRecording();
        EXPECT_GT(MeasureLevel(heard).peak, 0.1f) << "the device plays the scene's music";

        ASSERT_TRUE(mixer.TransitionTo("Secondary", 1.0f));
        // Five steps of 0.1 s are half of the one-second transition, so the expected -4 dB is a
        // value on the way and not the final one.
        for (int i = 0; i < 5; ++i) runtime.Step(0);
        EXPECT_NEAR(mixer.SnapshotVolumeDb(MixerGroup::Music), -4.0f, 1e-3);
        runtime.UnloadAll();
        EXPECT_FALSE(music == nullptr);
        EXPECT_EQ(mixer.PlayingVoiceCount(), 0u) << "unloading the scene stopped its music";
    }
    fs::remove_all(prefs);
}

TEST(PreferenceFolder, TheOverrideIsUsedAndCreatedElseSdlsUserFolder) {
    // TempDir has removed the parent too, so opening the store has to create both levels.
    fs::path dir = TempDir("folder") / "nested";
    {
        // The block closes this store before a second one opens the same folder, so the value read
        // below comes from the file.
        auto store = Sdl::OpenPreferenceStore(dir.string());
        ASSERT_TRUE(store);
        EXPECT_TRUE(fs::is_directory(dir));
        EXPECT_TRUE(store->SetString("k", "v"));
    }
    EXPECT_EQ(FilePreferenceStore(dir).GetString("k"), "v");
    fs::remove_all(dir.parent_path());

    fs::path home = TempDir("xdg");
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv; after this, old is only tested
    // for null.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    // The variable is put back straight after the call, before the ASSERT, which would return
    // early and leave the changed value to later tests.
    auto folder = Sdl::PreferenceFolder("");
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(folder.has_value());
    // rfind with position 0 can only match at the start, so this asks whether the folder lies
    // under the home set above.
    EXPECT_EQ(folder->string().rfind(home.string(), 0), 0u) << *folder;
    EXPECT_TRUE(fs::is_directory(*folder));
    fs::remove_all(home);
}
