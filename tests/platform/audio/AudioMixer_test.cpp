// The mixer model: snapshot transitions over time, the dB parameters, and the software mix pulled
// frame by frame without a device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/system/Services.h"

using namespace Platform;

namespace {

// Mixers and most clips here share this rate, so one clip frame becomes one output frame and times
// convert easily: 0.1 s is 4800 frames.
constexpr int kRate = 48000;

// A gain of 0 gives minus infinity, so silent groups are compared with a gain of 0 instead of
// going through this function.
float Db(float gain) { return 20.0f * std::log10(gain); }

// Pulls `seconds` of the mix and returns its level.
AudioLevel Pull(AudioMixer& m, double seconds) {
    // The cast cuts the length to whole frames before the channels are multiplied in, so the
    // buffer never ends inside an interleaved frame. For 0.05 s of stereo that is 2400 frames, or
    // 4800 floats.
    std::vector<float> buf(static_cast<size_t>(seconds * m.SampleRate()) * static_cast<size_t>(m.Channels()));
    // Render counts frames, not floats. It also moves the voices forward, so successive pulls
    // measure successive stretches of the sound.
    m.Render(buf.data(), buf.size() / static_cast<size_t>(m.Channels()));
    return MeasureLevel(buf);
}

// The RMS of a sine of amplitude a.
float SineRms(float a) { return a / std::sqrt(2.0f); }

}  // namespace

TEST(AudioMixerSnapshots, StartsInMainWithEveryGroupAtUnity) {
    AudioMixer m;
    EXPECT_EQ(m.TargetSnapshot(), "Main");
    for (MixerGroup g : {MixerGroup::Master, MixerGroup::Music, MixerGroup::SoundEffects, MixerGroup::Voices})
        EXPECT_FLOAT_EQ(m.GroupGain(g), 1.0f) << MixerGroupName(g);
    ASSERT_NE(m.FindSnapshot("Secondary"), nullptr);
    EXPECT_FLOAT_EQ((*m.FindSnapshot("Secondary"))[MixerGroup::Music], -8.0f);
    ASSERT_NE(m.FindSnapshot("Mute"), nullptr);
    EXPECT_FLOAT_EQ((*m.FindSnapshot("Mute"))[MixerGroup::Music], kSilentDb);
}

// Transitions move linearly in dB from where the group is now to the target.
TEST(AudioMixerSnapshots, TransitionValuesOverTime) {
    struct Case {
        const char* to;
        float seconds;
        float step;
        std::vector<float> musicDbAfterEachStep;
    };
    // Each step moves by the target's dB times step / seconds: Secondary over 1 s in steps of 0.25
    // s goes down by 2 dB each time. The repeated last value is a step beyond the end, which must
    // not carry the volume past its target.
    const Case cases[] = {
        {"Secondary", 1.0f, 0.25f, {-2, -4, -6, -8, -8}},
        {"Secondary", 0.5f, 0.25f, {-4, -8, -8}},
        {"Mute", 2.0f, 0.5f, {-20, -40, -60, -80, -80}},
        {"Main", 1.0f, 0.5f, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.to) + " over " + std::to_string(c.seconds));
        AudioMixer m;
        ASSERT_TRUE(m.TransitionTo(c.to, c.seconds));
        EXPECT_EQ(m.TargetSnapshot(), c.to);
        EXPECT_FLOAT_EQ(m.SnapshotVolumeDb(MixerGroup::Music), 0.0f) << "nothing moves before time passes";
        for (size_t i = 0; i < c.musicDbAfterEachStep.size(); ++i) {
            m.Advance(c.step);
            EXPECT_NEAR(m.SnapshotVolumeDb(MixerGroup::Music), c.musicDbAfterEachStep[i], 1e-4) << "step " << i;
            EXPECT_FLOAT_EQ(m.SnapshotVolumeDb(MixerGroup::SoundEffects), 0.0f);
        }
        EXPECT_FALSE(m.InTransition());
        // The gain follows the snapshot volume through DbToGain, so the Mute row, which ends at
        // -80 dB, expects exactly zero.
        EXPECT_NEAR(m.GroupGain(MixerGroup::Music), DbToGain(c.musicDbAfterEachStep.back()), 1e-6);
    }
}

// Halfway to Secondary the music stands at -4 dB. The second transition takes its full second from
// there to 0 dB, so after 0.5 s it is at -2 dB. Had it started from Secondary's own -8 dB, it
// would be at -4 dB.
TEST(AudioMixerSnapshots, ANewTransitionStartsFromTheCurrentMixAndEndsInItsTarget) {
    AudioMixer m;
    m.TransitionTo("Secondary", 1.0f);
    m.Advance(0.5f);
    EXPECT_NEAR(m.SnapshotVolumeDb(MixerGroup::Music), -4.0f, 1e-4);
    m.TransitionTo("Main", 1.0f);
    m.Advance(0.5f);
    EXPECT_NEAR(m.SnapshotVolumeDb(MixerGroup::Music), -2.0f, 1e-4);
    m.Advance(0.5f);
    EXPECT_NEAR(m.SnapshotVolumeDb(MixerGroup::Music), 0.0f, 1e-6);
    EXPECT_EQ(m.TargetSnapshot(), "Main");
    EXPECT_FALSE(m.InTransition());
}

TEST(AudioMixerSnapshots, ZeroOrNegativeSecondsApplyAtOnceAndUnknownNamesChangeNothing) {
    // NaN is in the list because it compares false with every number, so a plain test for seconds
    // <= 0 would let it through. It has to apply at once like zero does.
    for (float seconds : {0.0f, -1.0f, NAN}) {
        AudioMixer m;
        m.TransitionTo("Secondary", seconds);
        EXPECT_FLOAT_EQ(m.SnapshotVolumeDb(MixerGroup::Music), -8.0f);
        EXPECT_FALSE(m.InTransition());
    }
    AudioMixer m;
    m.TransitionTo("Secondary", 0);
    // The refusal must come before any state is touched: both the target name and the current
    // volumes stay those of Secondary.
    EXPECT_FALSE(m.TransitionTo("NoSuchSnapshot", 0));
    EXPECT_EQ(m.TargetSnapshot(), "Secondary");
    EXPECT_FLOAT_EQ(m.SnapshotVolumeDb(MixerGroup::Music), -8.0f);
}

TEST(AudioMixerSnapshots, AddedSnapshotsAreClampedAndReplaceByName) {
    AudioMixer m;
    // Groups not set below stay at 0 dB, so each test snapshot names just the volumes it cares
    // about.
    MixerSnapshot loud{"Loud", {}};
    loud[MixerGroup::Voices] = 100;
    loud[MixerGroup::Music] = -500;
    m.AddSnapshot(loud);
    m.TransitionTo("Loud", 0);
    // 100 dB is cut to the upper limit of 20 dB, while -500 dB ends in a gain of exactly zero.
    EXPECT_FLOAT_EQ(m.SnapshotVolumeDb(MixerGroup::Voices), 20.0f);
    EXPECT_FLOAT_EQ(m.GroupGain(MixerGroup::Music), 0.0f);
    // Main exists already, so adding this one replaces it. Its effects volume is 0 dB, and the -6
    // dB heard on that group comes from Master alone.
    MixerSnapshot quiet{"Main", {}};
    quiet[MixerGroup::Master] = -6;
    m.AddSnapshot(quiet);
    m.TransitionTo("Main", 0);
    EXPECT_NEAR(Db(m.GroupGain(MixerGroup::SoundEffects)), -6.0f, 1e-4) << "Master scales every group";
}

TEST(AudioMixerParameters, SetFloatRoutesDecibelsToItsGroups) {
    struct Case {
        const char* name;
        float db;
        // NaN is free to stand for silence because no row expects it as a real level, and a silent
        // group has no finite dB value to compare with.
        float musicDb, effectsDb, voicesDb;  // expected group volumes; NAN = silent
    };
    // MusicVolume reaches the music group alone, while SoundVolume moves effects and voices
    // together. Values above 0 dB amplify, and both -80 and -144 must give true silence, not just
    // a very small gain.
    const Case cases[] = {
        {"MusicVolume", -6, -6, 0, 0},
        {"MusicVolume", 0, 0, 0, 0},
        {"SoundVolume", -12, 0, -12, -12},
        {"SoundVolume", 6, 0, 6, 6},
        {"MusicVolume", -144, NAN, 0, 0},  // the settings slider's bottom
        {"MusicVolume", -80, NAN, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.db));
        AudioMixer m;
        ASSERT_TRUE(m.SetFloat(c.name, c.db));
        // The getter returns the number as it was set: -144 reads back as -144 although the gain
        // it produces is already zero.
        EXPECT_EQ(m.GetFloat(c.name), c.db);
        auto expect = [&](MixerGroup g, float db) {
            if (std::isnan(db))
                EXPECT_EQ(m.GroupGain(g), 0.0f) << MixerGroupName(g);
            else
                EXPECT_NEAR(Db(m.GroupGain(g)), db, 1e-4) << MixerGroupName(g);
        };
        expect(MixerGroup::Music, c.musicDb);
        expect(MixerGroup::SoundEffects, c.effectsDb);
        expect(MixerGroup::Voices, c.voicesDb);
    }
}

TEST(AudioMixerParameters, UnknownNamesAndNonNumbersAreRefused) {
    AudioMixer m;
    // Parameter names are case sensitive. An unknown one is refused by the setter and gives an
    // empty optional from the getter, so it can't be mistaken for 0 dB.
    EXPECT_FALSE(m.SetFloat("musicvolume", -3));
    EXPECT_FALSE(m.GetFloat("musicvolume").has_value());
    ASSERT_TRUE(m.SetFloat("MusicVolume", -3));
    // A refused value must leave the last good one in place, here -3 dB, because a stored NaN or
    // infinity would spread into the gains of the group.
    for (float bad : {NAN, INFINITY, -INFINITY}) EXPECT_FALSE(m.SetFloat("MusicVolume", bad));
    EXPECT_EQ(m.GetFloat("MusicVolume"), -3.0f);
    EXPECT_EQ(m.GetFloat("SoundVolume"), 0.0f);
}

// The two stages are summed in dB, which means their gains multiply: -12 from the parameter and -8
// from Secondary make -20 dB, a gain of 0.1.
TEST(AudioMixerParameters, ParameterAndSnapshotStagesAdd) {
    AudioMixer m;
    m.SetFloat("MusicVolume", -12);
    m.TransitionTo("Secondary", 0);
    EXPECT_NEAR(Db(m.GroupGain(MixerGroup::Music)), -20.0f, 1e-4);
    m.TransitionTo("Main", 0);
    EXPECT_NEAR(Db(m.GroupGain(MixerGroup::Music)), -12.0f, 1e-4) << "the user volume survives snapshot changes";
}

// ---- the mix ----

TEST(AudioMixerRender, LoudWhileAClipPlaysAndSilentAfter) {
    AudioMixer m(kRate, 2);
    // The clip is 9600 frames long, so the two pulls of 0.1 s below end exactly on its last frame.
    // The voice must count as finished then, without another buffer being rendered.
    auto clip = AudioClip::Tone("tone", 440, 0.2, 0.5f, kRate);
    EXPECT_NEAR(clip->Length(), 0.2, 1e-9);
    VoiceId v = m.Play(clip, {});
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(m.IsPlaying(v));

    m.StartRecording(kRate);  // 1 s
    AudioLevel during = Pull(m, 0.1);
    AudioLevel rest = Pull(m, 0.1);
    // A sine of amplitude 0.5 has an RMS of about 0.354.
    EXPECT_NEAR(during.rms, SineRms(0.5f), 0.02);
    EXPECT_NEAR(during.peak, 0.5f, 0.01);
    EXPECT_GT(rest.rms, 0.3f);
    EXPECT_FALSE(m.IsPlaying(v)) << "finished at its end";
    AudioLevel after = Pull(m, 0.2);
    EXPECT_EQ(after.peak, 0.0f);
    EXPECT_EQ(m.PlayingVoiceCount(), 0u);

    std::vector<float> recorded = m.StopRecording();
    // The recording holds just what was rendered, 0.4 s or 19200 stereo frames, and isn't padded
    // to the one second asked for.
    ASSERT_EQ(recorded.size(), static_cast<size_t>(0.4 * kRate) * 2);
    // A quarter of the 38400 samples is the first 0.1 s, well inside the clip. The second half is
    // the 0.2 s pulled after the clip had ended.
    EXPECT_NEAR(MeasureLevel(recorded.data(), recorded.size() / 4).rms, SineRms(0.5f), 0.02);
    EXPECT_EQ(MeasureLevel(recorded.data() + recorded.size() / 2, recorded.size() / 2).peak, 0.0f);
}

TEST(AudioMixerRender, GroupGainsScaleTheirVoicesOnly) {
    struct Case {
        const char* what;
        MixerGroup group;
        // A plain function pointer is enough, as the lambdas capture nothing and get their mixer
        // as an argument.
        void (*setup)(AudioMixer&);
        float expectDb;
    };
    const Case cases[] = {
        {"secondary lowers music", MixerGroup::Music, [](AudioMixer& m) { m.TransitionTo("Secondary", 0); }, -8},
        {"secondary leaves effects", MixerGroup::SoundEffects, [](AudioMixer& m) { m.TransitionTo("Secondary", 0); }, 0},
        {"sound volume on voices", MixerGroup::Voices, [](AudioMixer& m) { m.SetFloat("SoundVolume", -6); }, -6},
        {"music volume leaves voices", MixerGroup::Voices, [](AudioMixer& m) { m.SetFloat("MusicVolume", -20); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioMixer m(kRate, 2);
        c.setup(m);
        // The braces give loop, volume and group in that order. The clip lasts 1 s, so it is still
        // sounding through both pulls.
        m.Play(AudioClip::Tone("t", 300, 1.0, 0.5f, kRate), {false, 1.0f, c.group});
        Pull(m, 0.05);  // past the first buffer's gain ramp
        AudioLevel level = Pull(m, 0.2);
        // Dividing by the level of the unscaled tone leaves the group's gain alone: -8 dB shows up
        // as a ratio of about 0.4.
        EXPECT_NEAR(Db(level.rms / SineRms(0.5f)), c.expectDb, 0.2);
    }
}

TEST(AudioMixerRender, AGainChangeRampsAcrossOneBufferWithoutAStep) {
    AudioMixer m(kRate, 1);
    // A constant signal makes the gain ramp directly visible.
    m.Play(std::make_shared<const AudioClip>("dc", kRate, 1, std::vector<float>(kRate, 0.5f)), {});
    std::vector<float> buf(256);
    m.Render(buf.data(), buf.size());
    EXPECT_FLOAT_EQ(buf.back(), 0.5f);
    // A voice started with default options plays in the sound effects group, so SoundVolume is the
    // parameter that silences it.
    m.SetFloat("SoundVolume", kSilentDb);
    m.Render(buf.data(), buf.size());
    // Falling from 0.5 to 0 over 256 frames takes about 0.002 per frame. The first sample
    // therefore stays above 0.49, the last reaches zero, and no sample may rise on the way.
    for (size_t i = 1; i < buf.size(); ++i) ASSERT_LE(buf[i], buf[i - 1]);
    EXPECT_GT(buf.front(), 0.49f);
    EXPECT_FLOAT_EQ(buf.back(), 0.0f);
}

TEST(AudioMixerRender, LoopingVoicesKeepPlayingAndStopFadesOutQuickly) {
    AudioMixer m(kRate, 2);
    // 0.05 s of 200 Hz is ten whole cycles, so the loop joins without a jump. The pull of 0.5 s
    // runs through the clip ten times.
    VoiceId v = m.Play(AudioClip::Tone("loop", 200, 0.05, 0.5f, kRate), {true, 1.0f, MixerGroup::Music});
    AudioLevel level = Pull(m, 0.5);
    EXPECT_TRUE(m.IsPlaying(v));
    EXPECT_GT(level.rms, 0.2f);
    // The time is the position inside the clip and wraps with the loop; it isn't the total time
    // played.
    EXPECT_LT(m.VoiceTime(v), 0.05);
    m.Stop(v);
    EXPECT_FALSE(m.IsPlaying(v)) << "stopped at once for the caller";
    Pull(m, 0.01);  // the fade
    EXPECT_EQ(Pull(m, 0.1).peak, 0.0f);
    EXPECT_EQ(m.PlayingVoiceCount(), 0u);
    // Stopping a voice that has ended, or an id that no voice holds, must do nothing, so callers
    // may keep old ids.
    m.Stop(v);  // again: ignored
    m.Stop(12345);
}

TEST(AudioMixerRender, VolumeLoopAndGroupCanChangeWhilePlaying) {
    AudioMixer m(kRate, 2);
    VoiceId v = m.Play(AudioClip::Tone("t", 300, 0.3, 0.5f, kRate), {});
    m.SetVoiceVolume(v, 0.5f);
    Pull(m, 0.02);
    // Voice volume multiplies the clip: 0.5 times 0.5 leaves an amplitude of 0.25. The short pull
    // before it lets the gain settle.
    EXPECT_NEAR(Pull(m, 0.1).rms, SineRms(0.25f), 0.01);
    m.SetVoiceGroup(v, MixerGroup::Music);
    m.TransitionTo("Mute", 0);
    Pull(m, 0.02);
    EXPECT_EQ(Pull(m, 0.05).peak, 0.0f);
    // So far 0.19 s of the 0.3 s clip has been pulled, so the loop flag arrives before the end. A
    // muted voice still moves forward, and the next 0.5 s would otherwise finish it.
    m.SetVoiceLoop(v, true);
    Pull(m, 0.5);
    EXPECT_TRUE(m.IsPlaying(v)) << "looping now, though past the clip's end";
}

TEST(AudioMixerRender, TheSumIsClampedToFullScale) {
    AudioMixer m(kRate, 2);
    // Four constant signals of 0.9 add up to 3.6, far over full scale.
    for (int i = 0; i < 4; ++i) m.Play(std::make_shared<const AudioClip>("dc", kRate, 1, std::vector<float>(kRate, 0.9f)), {});
    AudioLevel level = Pull(m, 0.1);
    EXPECT_FLOAT_EQ(level.peak, 1.0f);
}

TEST(AudioMixerRender, ClipsAtOtherRatesAndChannelCountsPlayForTheirLength) {
    struct Case {
        int clipRate, clipChannels, mixChannels;
    };
    // Voices must move by time and not by clip frames. The 24000 Hz clip has 6000 frames and would
    // end after 0.125 s if one were used per output frame; the 96000 Hz clip would last 0.5 s.
    for (Case c : {Case{24000, 1, 2}, Case{44100, 2, 2}, Case{96000, 1, 1}, Case{22050, 2, 1}}) {
        SCOPED_TRACE(std::to_string(c.clipRate) + " Hz x" + std::to_string(c.clipChannels) + " into x" +
                     std::to_string(c.mixChannels));
        AudioMixer m(kRate, c.mixChannels);
        auto clip = AudioClip::Tone("t", 250, 0.25, 0.5f, c.clipRate, c.clipChannels);
        // The tolerance allows for whole frames: at 22050 Hz, 0.25 s would be 5512.5 of them.
        EXPECT_NEAR(clip->Length(), 0.25, 1e-4);
        VoiceId v = m.Play(clip, {});
        AudioLevel first = Pull(m, 0.2);
        EXPECT_NEAR(first.rms, SineRms(0.5f), 0.03);
        EXPECT_TRUE(m.IsPlaying(v));
        Pull(m, 0.06);
        EXPECT_FALSE(m.IsPlaying(v));
    }
}

TEST(AudioMixerVoices, AtMostMaxVoicesPlayAndEmptyClipsAreRefused) {
    LogCapture log;
    AudioMixer m;
    auto clip = AudioClip::Tone("t", 300, 1, 0.01f);
    EXPECT_EQ(m.Play(nullptr, {}), 0u);
    // Nothing is rendered in this test, so no voice can finish and free its place before the limit
    // is reached.
    for (size_t i = 0; i < AudioMixer::kMaxVoices; ++i) ASSERT_NE(m.Play(clip, {}), 0u);
    EXPECT_EQ(m.Play(clip, {}), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_FALSE(m.IsPlaying(0));
}

// The device thread renders while the main thread starts, changes and stops voices, and drops
// its references to the clips; run under ASan this proves no voice outlives its data.
TEST(AudioMixerThreads, RenderingConcurrentlyWithStartsAndStopsIsSafe) {
    LogCapture log;  // looping voices pile up to the voice limit between the StopAll calls
    AudioMixer m(kRate, 2);
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<float> buf(256 * 2);
        while (!done) {
            m.Render(buf.data(), 256);
            std::this_thread::sleep_for(std::chrono::microseconds(20));  // a device paces its calls
        }
    });
    for (int i = 0; i < 2000; ++i) {
        auto clip = AudioClip::Tone("t", 200 + i % 50, 0.002 * (i % 7 + 1), 0.2f, kRate);
        // The move hands over the loop's only reference, so the voice itself has to keep the clip
        // alive. The cast gives groups 1 to 3, never 0. At the voice limit Play returns 0, and the
        // calls below must accept that id.
        VoiceId v = m.Play(std::move(clip), {i % 3 == 0, 1.0f, static_cast<MixerGroup>(1 + i % 3)});
        if (i % 2) m.SetVoiceVolume(v, 0.5f);
        if (i % 5 == 0) m.Stop(v);
        if (i % 97 == 0) m.TransitionTo(i % 2 ? "Secondary" : "Main", 0.01f);
        m.Advance(0.001f);
        // Of every 300 voices 100 loop, and 20 of those are stopped at once, so as many as 80
        // would stay until this call.
        if (i % 300 == 299) m.StopAll();
    }
    done = true;
    device.join();
    // The device thread has ended, so no fade can be rendered any more. The count must still drop
    // to zero, as stopped voices no longer count as playing.
    m.StopAll();
    EXPECT_EQ(m.PlayingVoiceCount(), 0u);
}

// The frame advances the installed mixer by real time, so fades go on while the game is paused.
TEST(AudioMixerFrame, TransitionsAdvanceInFrameStepFiveByRealTimeEvenWhenGameTimeStands) {
    // The mixer is declared before the installed services and the runtime, so it is destroyed
    // after both of them.
    AudioMixer m;
    Services s = Services::Get();
    s.audio = &m;
    ScopedServices installed(s);
    Runtime runtime;
    runtime.SetFixedDelta(0.1);
    runtime.Clock().timeScale = 0;
    ASSERT_TRUE(m.TransitionTo("Secondary", 1.0f));
    // Each step counts as 0.1 s of real time although its argument and the time scale are zero.
    // Five steps are half of the fade, -4 dB, and the next six go past its end.
    for (int i = 0; i < 5; ++i) runtime.Step(0);
    EXPECT_NEAR(m.SnapshotVolumeDb(MixerGroup::Music), -4.0f, 1e-3);
    for (int i = 0; i < 6; ++i) runtime.Step(0);
    EXPECT_NEAR(m.SnapshotVolumeDb(MixerGroup::Music), -8.0f, 1e-6);
}

TEST(AudioLevels, DecibelConversionsAndMeasurement) {
    EXPECT_FLOAT_EQ(DbToGain(0), 1.0f);
    EXPECT_NEAR(DbToGain(-6.0206f), 0.5f, 1e-5);
    EXPECT_NEAR(DbToGain(20), 10.0f, 1e-4);
    // At the silent floor and below, the gain is exactly zero and not the tiny value the formula
    // would give. NaN is silent too.
    EXPECT_EQ(DbToGain(kSilentDb), 0.0f);
    EXPECT_EQ(DbToGain(-144), 0.0f);
    EXPECT_EQ(DbToGain(NAN), 0.0f);
    EXPECT_NEAR(GainToDb(0.1f), -20.0f, 1e-4);
    // The way back is floored: a gain of zero gives kSilentDb, while RmsDb of a silent buffer,
    // checked below, is infinite.
    EXPECT_EQ(GainToDb(0), kSilentDb);
    std::vector<float> square{0.5f, -0.5f, 0.5f, -0.5f};
    AudioLevel l = MeasureLevel(square);
    EXPECT_FLOAT_EQ(l.rms, 0.5f);
    EXPECT_FLOAT_EQ(l.peak, 0.5f);
    EXPECT_TRUE(std::isinf(MeasureLevel(std::vector<float>(10, 0.0f)).RmsDb()));
    // An empty measurement has no samples to average and must give zero.
    EXPECT_EQ(MeasureLevel(nullptr, 0).peak, 0.0f);
}

TEST(AudioMixerGroups, NamesRoundTrip) {
    for (int i = 0; i < kMixerGroupCount; ++i) {
        auto g = static_cast<MixerGroup>(i);
        EXPECT_EQ(ParseMixerGroup(MixerGroupName(g)), g);
    }
    EXPECT_FALSE(ParseMixerGroup("music").has_value());
}

// The history of started clips keeps the latest ones in order, stopped or finished alike.
TEST(AudioMixerVoices, RecentlyStartedKeepsTheLatestClipsOldestFirst) {
    Platform::AudioMixer mixer(48000, 2);
    EXPECT_TRUE(mixer.RecentlyStarted().empty());
    // Eight more starts than the history holds push out clip0 to clip7, so clip8 becomes the
    // oldest one left.
    const size_t n = Platform::AudioMixer::kStartedHistory + 8;
    for (size_t i = 0; i < n; ++i) {
        auto id = mixer.Play(Platform::AudioClip::Tone("clip" + std::to_string(i), 440, 0.01, 0.1f), {});
        mixer.Stop(id);
    }
    // A refused start leaves no entry, so the newest clip is still the last one that really began.
    EXPECT_EQ(mixer.Play(nullptr, {}), 0u);
    auto started = mixer.RecentlyStarted();
    ASSERT_EQ(started.size(), Platform::AudioMixer::kStartedHistory);
    EXPECT_EQ(started.front()->Name(), "clip8");
    EXPECT_EQ(started.back()->Name(), "clip" + std::to_string(n - 1));
}
