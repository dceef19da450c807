/*
 * Exercises UserSettings against in-memory stores. Init reads the text stored under one preference
 * key into currentValues and fills the gaps from initValues; SetValue and IncrementValue change
 * that list in memory; Finish, Save and ResetToDefault write it back. Stored text that cannot be
 * read is first copied to a side key, and the main key is not overwritten until that copy exists.
 * The tests compare the exact saved text, so the order of the pairs counts as much as their
 * values. The later tests cover the defaults asset and the object shared by everyone who names the
 * same asset.
 */
#include "core/UserSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

#include "platform/base/Log.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"

namespace {

using Brindle::Game::UserSettings;
using Brindle::Game::UserSettingsType;
using Pair = UserSettings::SettingPair;
using T = UserSettingsType;

// Written out here, so changing the key in the class fails these tests. Such a change would leave
// values that players have already saved unread.
constexpr const char* kKey = "user-save-values";
// The first side key. When it already holds a different text, the next one is the same name with
// "-2" added.
constexpr const char* kKept = "user-save-values-unreadable";

class UserSettingsTest : public ::testing::Test {
protected:
    UserSettingsTest() : services_(Platform::Services{&prefs, &resources, nullptr}) {
        // Distinct defaults, so that a value shows where it came from.
        settings.initValues = {{T::MusicVolume, -6}, {T::SoundAndVoiceVolume, -3}, {T::HasValorated, 0},
                               {T::SceneExecutions, 0}};
    }
    // A separate copy of the defaults to compare against, unaffected when a test edits initValues.
    const std::vector<Pair> kDefaults = {
        {T::MusicVolume, -6}, {T::SoundAndVoiceVolume, -3}, {T::HasValorated, 0}, {T::SceneExecutions, 0}};

    size_t Errors() const { return log.Count(Platform::LogLevel::Error); }

    Platform::MemoryPreferenceStore prefs;
    Platform::MemoryResourceStore resources;
    Platform::LogCapture log;
    UserSettings settings;

private:
    // Last member, so it is destroyed first: the services stop pointing at the stores before the
    // stores go away.
    Platform::ScopedServices services_;
};

TEST_F(UserSettingsTest, FirstRunBuildsTheListFromTheDefaultsInKeyOrder) {
    settings.Init();
    // None heads the list of keys but gets no pair in currentValues, which is why five keys go
    // with four values.
    const std::vector<T> keys = {T::None, T::MusicVolume, T::SoundAndVoiceVolume, T::HasValorated, T::SceneExecutions};
    EXPECT_EQ(settings.allSettingsKeys, keys);
    EXPECT_EQ(settings.currentValues, kDefaults);
    // Loading writes nothing, even when it had to build the whole list. The text appears with
    // Finish.
    EXPECT_EQ(prefs.writes, 0);

    settings.Finish();
    EXPECT_EQ(prefs.values[kKey],
              R"([{"key":1,"value":-6},{"key":2,"value":-3},{"key":3,"value":0},{"key":4,"value":0}])");
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(UserSettingsTest, StoredValuesComeFirstAndMissingOnesFollowFromTheDefaults) {
    prefs.values[kKey] = R"([{"key":4,"value":7}])";
    settings.Init();
    // Key 4 was stored, so it leads with its 7. Keys 1, 2 and 3 were not, so they follow in key
    // order with their defaults.
    const std::vector<Pair> expected = {
        {T::SceneExecutions, 7}, {T::MusicVolume, -6}, {T::SoundAndVoiceVolume, -3}, {T::HasValorated, 0}};
    EXPECT_EQ(settings.currentValues, expected);
    EXPECT_EQ(settings.GetValue(T::SceneExecutions), 7);
}

TEST_F(UserSettingsTest, ChangesStayInMemoryUntilSaved) {
    prefs.values[kKey] = R"([{"key":4,"value":7}])";
    settings.Init();
    settings.IncrementValue(T::SceneExecutions);
    settings.IncrementValue(T::SceneExecutions);
    settings.SetValue(T::MusicVolume, -12);
    // 7 from the store plus two increments gives 9 in memory, while the stored text still says 7.
    EXPECT_EQ(settings.GetValue(T::SceneExecutions), 9);
    EXPECT_EQ(prefs.values[kKey], R"([{"key":4,"value":7}])");
    settings.Finish();
    // The order of loading is kept on saving, so key 4 stays in front.
    EXPECT_EQ(prefs.values[kKey],
              R"([{"key":4,"value":9},{"key":1,"value":-12},{"key":2,"value":-3},{"key":3,"value":0}])");
    EXPECT_EQ(settings.initValues.front(), (Pair{T::MusicVolume, -6}));  // defaults never change
}

TEST_F(UserSettingsTest, LoadingDropsNothing) {
    struct Case {
        const char* name;
        const char* stored;
        // The text after Init and Finish with no change between them: the stored pairs in their
        // old order, then a default for each setting that had none. In "missing members", {}
        // becomes key 0 with value 0 and {"value":8} becomes key 0 with value 8. Neither counts as
        // a setting, so keys 1, 3 and 4 are still added behind them.
        const char* saved;
    } cases[] = {
        {"an unknown key survives", R"([{"key":9,"value":5}])",
         R"([{"key":9,"value":5},{"key":1,"value":-6},{"key":2,"value":-3},{"key":3,"value":0},{"key":4,"value":0}])"},
        {"a second pair survives", R"([{"key":1,"value":-20},{"key":1,"value":-30},{"key":2,"value":0},{"key":3,"value":1},{"key":4,"value":2}])",
         R"([{"key":1,"value":-20},{"key":1,"value":-30},{"key":2,"value":0},{"key":3,"value":1},{"key":4,"value":2}])"},
        {"other members are ignored", R"([{"value":3,"note":{"a":[1,{"b":null}]},"key":4},{"key":1,"value":0,"x":"y"}])",
         R"([{"key":4,"value":3},{"key":1,"value":0},{"key":2,"value":-3},{"key":3,"value":0}])"},
        {"missing members keep None and 0", R"([{},{"key":2},{"value":8}])",
         R"([{"key":0,"value":0},{"key":2,"value":0},{"key":0,"value":8},{"key":1,"value":-6},{"key":3,"value":0},{"key":4,"value":0}])"},
        {"an empty array", "[]",
         R"([{"key":1,"value":-6},{"key":2,"value":-3},{"key":3,"value":0},{"key":4,"value":0}])"},
        {"white space and the extremes", " [ {\"key\" : 3 , \"value\" : 2147483647} , {\"key\":-1,\"value\":-2147483648} ] ",
         R"([{"key":3,"value":2147483647},{"key":-1,"value":-2147483648},{"key":1,"value":-6},{"key":2,"value":-3},{"key":4,"value":0}])"},
    };
    for (const Case& c : cases) {
        prefs.values.clear();
        prefs.values[kKey] = c.stored;
        // The same object goes through all cases, so Init has to replace the list of the case
        // before, not add to it.
        settings.Init();
        settings.Finish();
        EXPECT_EQ(prefs.values[kKey], c.saved) << c.name;
        // Odd but readable text is no reason for a side copy.
        EXPECT_FALSE(prefs.values.count(kKept)) << c.name;
    }
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(UserSettingsTest, OnlyTheFirstPairOfAKeyIsReadOrChanged) {
    prefs.values[kKey] = R"([{"key":1,"value":-20},{"key":1,"value":-30}])";
    settings.Init();
    EXPECT_EQ(settings.GetValue(T::MusicVolume), -20);
    settings.SetValue(T::MusicVolume, -1);
    settings.IncrementValue(T::MusicVolume);
    // The first pair went from -20 to -1 by SetValue and then to 0 by the increment. The second
    // keeps its -30 and is still saved, though lookups do not reach it.
    EXPECT_EQ(settings.currentValues[0], (Pair{T::MusicVolume, 0}));
    EXPECT_EQ(settings.currentValues[1], (Pair{T::MusicVolume, -30}));
}

TEST_F(UserSettingsTest, LookupsFallBackToDefaultsThenZero) {
    EXPECT_EQ(settings.GetValue(T::SoundAndVoiceVolume), -3);  // nothing loaded yet: the default
    EXPECT_EQ(settings.GetValue(T::None), 0);
    settings.initValues.push_back({T::None, 5});
    EXPECT_EQ(settings.GetValue(T::None), 0);  // None never holds a value
    settings.initValues = {};
    EXPECT_EQ(settings.GetValue(T::HasValorated), 0);
    // With neither a pair nor a default, a change appends a new pair, and the increment counts
    // from 0, giving 1.
    settings.SetValue(T::HasValorated, 1);
    settings.IncrementValue(T::SceneExecutions);
    const std::vector<Pair> expected = {{T::HasValorated, 1}, {T::SceneExecutions, 1}};
    EXPECT_EQ(settings.currentValues, expected);
}

TEST_F(UserSettingsTest, NoneIsAppendedAnewByEveryChange) {
    settings.SetValue(T::None, 4);
    settings.IncrementValue(T::None);
    // A lookup does not match None, so the increment does not find the 4 and starts again from 0:
    // the result is a second pair with 1, not one pair with 5.
    const std::vector<Pair> expected = {{T::None, 4}, {T::None, 1}};
    EXPECT_EQ(settings.currentValues, expected);
    EXPECT_EQ(settings.GetValue(T::None), 0);
}

TEST_F(UserSettingsTest, IncrementStopsAtTheLargestValue) {
    prefs.values[kKey] = R"([{"key":4,"value":2147483647}])";
    settings.Init();
    // The stored value is already the largest 32-bit integer. Adding 1 would overflow, which is
    // undefined for signed integers, so the value stays where it is.
    settings.IncrementValue(T::SceneExecutions);
    EXPECT_EQ(settings.GetValue(T::SceneExecutions), std::numeric_limits<int32_t>::max());
}

TEST_F(UserSettingsTest, ResetPutsTheDefaultsBackAndSaves) {
    prefs.values[kKey] = R"([{"key":1,"value":-40},{"key":9,"value":1},{"key":4,"value":12}])";
    settings.Init();
    settings.initValues.pop_back();  // SceneExecutions without a default keeps its value
    // Defaults go into the existing pairs in place: key 1 turns from -40 to -6 and keeps its
    // position. Key 9 is unknown and key 4 has lost its default, so both keep their values. Keys 2
    // and 3 were appended by Init. The reset saves by itself, without Finish.
    settings.ResetToDefault();
    EXPECT_EQ(prefs.values[kKey],
              R"([{"key":1,"value":-6},{"key":9,"value":1},{"key":4,"value":12},{"key":2,"value":-3},{"key":3,"value":0}])");
}

TEST_F(UserSettingsTest, ResetWithoutInitFillsTheKeysFirst) {
    settings.ResetToDefault();
    // None and the four settings, filled in by the reset because Init has not run.
    EXPECT_EQ(settings.allSettingsKeys.size(), 5u);
    EXPECT_EQ(settings.currentValues, kDefaults);
    // The reset costs exactly one write.
    EXPECT_EQ(prefs.writes, 1);
}

// Builds deep nesting: Nested(3, true) is "[[[]]]" and Nested(3, false) is "[[[".
std::string Nested(size_t depth, bool closed) {
    return std::string(depth, '[') + (closed ? std::string(depth, ']') : "");
}

// One bad element rejects the whole text: in [{"key":1,"value":2},[1]] the good first pair is
// dropped as well and only the defaults load. Elements are counted from 1 in the message. The key
// 4294967297 is 2^32 + 1 and would turn into 1, a real setting, if it were cut to 32 bits. 100000
// open brackets are reported at the second bracket as an array in element 1, before the missing
// end is noticed; inside an ignored member the depth limit stops the reading instead.
TEST_F(UserSettingsTest, UnreadableStoredTextLoadsTheDefaultsAndIsKept) {
    struct Case {
        const char* name;
        // A std::string because Nested() builds some of the texts at run time.
        std::string stored;
        const char* reason;  // part of the error line
    } cases[] = {
        {"truncated in the array", "[", "not JSON"},
        {"truncated in an element", R"([{"key":1)", "not JSON"},
        {"truncated before a value", R"([{"key":1,"value":)", "not JSON"},
        {"truncated after an element", R"([{"key":1,"value":5})", "not JSON"},
        {"truncated in a number", R"([{"key":1,"value":-1)", "not JSON"},
        {"not JSON", "volume=3", "not JSON"},
        {"only white space", "   ", "not JSON"},
        {"trailing text", R"([{"key":1,"value":5}] x)", "not JSON"},
        {"invalid UTF-8", "[\"\xff\"]", "not JSON"},
        {"an object", R"({"key":1,"value":2})", "not a JSON array"},
        {"a number", "5", "not a JSON array"},
        {"a string", R"("[]")", "not a JSON array"},
        {"null", "null", "not a JSON array"},
        {"numbers in the array", "[1,2]", "element 1 is a number"},
        {"an array in the array", R"([{"key":1,"value":2},[1]])", "element 2 is an array"},
        {"a key as text", R"([{"key":"1","value":2}])", "member \"key\" of element 1 is a string"},
        {"a fraction", R"([{"key":1,"value":2.5}])", "member \"value\" of element 1 is a fraction"},
        {"a boolean", R"([{"key":1,"value":true}])", "is a boolean"},
        {"null value", R"([{"key":1,"value":null}])", "is null"},
        {"an object value", R"([{"key":1,"value":{"db":3}}])", "is an object"},
        {"a key past 32 bits", R"([{"key":4294967297,"value":1}])", "out of the 32-bit range"},
        {"a value past 32 bits", R"([{"key":1,"value":-2147483649}])", "out of the 32-bit range"},
        {"a huge unsigned value", R"([{"key":1,"value":18446744073709551615}])", "out of the 32-bit range"},
        {"100000 open brackets", Nested(100000, false), "element 1 is an array"},
        {"100000 nested brackets", Nested(100000, true), "element 1 is an array"},
        {"deep inside an ignored member", R"([{"key":1,"x":)" + Nested(100000, true) + "}]", "deeper than 64"},
    };
    for (const Case& c : cases) {
        prefs.values.clear();
        prefs.values[kKey] = c.stored;
        // Emptied for each case, so that exactly one error can be demanded below.
        log.Clear();
        // Bad text must end in a log line and the defaults, not in an exception.
        ASSERT_NO_THROW(settings.Init()) << c.name;
        EXPECT_EQ(settings.currentValues, kDefaults) << c.name;
        ASSERT_EQ(Errors(), 1u) << c.name;
        const std::string line = log.Texts(Platform::LogLevel::Error)[0];
        EXPECT_NE(line.find(c.reason), std::string::npos) << c.name << ": " << line;
        EXPECT_NE(line.find(kKept), std::string::npos) << c.name;
        // The copy is byte for byte the stored text, including the one that is not valid UTF-8.
        EXPECT_EQ(prefs.values[kKept], c.stored) << c.name;
        EXPECT_EQ(prefs.values[kKey], c.stored) << c.name;  // untouched until the next save

        // The copy exists by now, so this save may replace the unreadable text. The copy itself
        // has to outlast it.
        settings.Finish();
        EXPECT_EQ(prefs.values[kKey], UserSettings::ToStoredText(kDefaults)) << c.name;
        EXPECT_EQ(prefs.values[kKept], c.stored) << c.name;
    }
}

TEST_F(UserSettingsTest, EmptyStoredTextIsNothingStored) {
    prefs.values[kKey] = "";
    // Text of length zero counts as a first run, with no error and no copy. The three spaces in
    // the test above, by contrast, count as unreadable.
    settings.Init();
    EXPECT_EQ(settings.currentValues, kDefaults);
    EXPECT_EQ(Errors(), 0u);
    EXPECT_FALSE(prefs.values.count(kKept));
}

TEST_F(UserSettingsTest, WithoutAPreferenceStoreTheDefaultsServeAndNothingIsSaved) {
    // Covers the fixture's services with a set of null pointers for the rest of the test.
    Platform::ScopedServices none(Platform::Services{});
    settings.Init();
    EXPECT_EQ(settings.currentValues, kDefaults);
    settings.Finish();
    // One load and one save without a store give two lines in all.
    EXPECT_EQ(Errors(), 2u);
}

TEST_F(UserSettingsTest, DefaultsAssetIsReadFromData) {
    std::string error;
    auto parsed = UserSettings::FromJson(
        R"({"initValues":[{"key":"MusicVolume","value":-6},{"key":4,"value":1},{"value":2}]})", error);
    ASSERT_TRUE(parsed) << error;
    // The asset may give a key by name or by number: "MusicVolume" is key 1, and 4 is
    // SceneExecutions. An entry without a key becomes None. Stored text is stricter here, since a
    // key written as a string makes it unreadable.
    const std::vector<Pair> expected = {{T::MusicVolume, -6}, {T::SceneExecutions, 1}, {T::None, 2}};
    EXPECT_EQ(parsed->initValues, expected);

    // The asset is also stricter than stored text: an unknown field is an error here and ignored
    // there. Entries are counted from 0 in these paths, so /initValues/1/volume is in the second
    // entry.
    const std::pair<const char*, const char*> bad[] = {
        {"[]", "/: not an object"},
        {R"({"initValues":{}})", "/initValues: not an array"},
        {R"({"initValues":[],"extra":1})", "/extra: unknown field"},
        {R"({"initValues":[{"key":"Volume","value":1}]})", "/initValues/0/key: unknown setting"},
        {R"({"initValues":[{"key":1,"value":0.5}]})", "/initValues/0/value: not a 32-bit integer"},
        {R"({"initValues":[{"key":1,"value":1},{"key":1,"volume":1}]})", "/initValues/1/volume: unknown field"},
        {R"({"initValues":[)", "not JSON"},
    };
    for (const auto& [text, message] : bad) {
        EXPECT_FALSE(UserSettings::FromJson(text, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << ": " << error;
    }
}

TEST_F(UserSettingsTest, HoldersShareOneObjectPerAsset) {
    // Shared objects outlive a fixture. Forgetting them first and last keeps objects of other
    // tests out of this one, and the changed volume out of the next.
    UserSettings::ForgetShared();
    resources.texts["settings/Test"] = R"({"initValues":[{"key":1,"value":-9}]})";
    auto first = UserSettings::Shared("settings/Test");
    auto second = UserSettings::Shared("settings/Test");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    // Nothing is saved or loaded here: the second holder sees the change because both point to the
    // same object.
    first->SetValue(T::MusicVolume, -1);
    EXPECT_EQ(second->GetValue(T::MusicVolume), -1);

    // An asset that does not load gives the built-in defaults, with its line.
    const auto builtIn = UserSettings::BuiltInDefaults()->initValues;
    ASSERT_TRUE(UserSettings::Shared("settings/Missing"));
    EXPECT_EQ(UserSettings::Shared("settings/Missing")->initValues, builtIn);
    resources.texts["settings/Bad"] = "{";
    ASSERT_TRUE(UserSettings::Shared("settings/Bad"));
    EXPECT_EQ(UserSettings::Shared("settings/Bad")->initValues, builtIn);
    // Each asset name has an object of its own, even when both fell back to equal defaults.
    EXPECT_NE(UserSettings::Shared("settings/Bad"), UserSettings::Shared("settings/Missing"));
    // Each of the two failing assets was asked for three times but logged once, so the fallback
    // object is kept and the load is not repeated.
    EXPECT_EQ(Errors(), 2u);
    UserSettings::ForgetShared();
}

TEST_F(UserSettingsTest, ShippedDefaultsAreOnePerSettingAtFullVolume) {
    UserSettings::ForgetShared();
    Platform::FolderResourceStore assets(BRINDLE_ASSETS);
    // Keeps the fixture's preferences and replaces only the resources with the shipped folder.
    Platform::ScopedServices real(Platform::Services{&prefs, &assets, nullptr});
    auto shipped = UserSettings::Shared();
    ASSERT_TRUE(shipped);
    const std::vector<Pair> expected = {
        {T::MusicVolume, 0}, {T::SoundAndVoiceVolume, 0}, {T::HasValorated, 0}, {T::SceneExecutions, 0}};
    EXPECT_EQ(shipped->initValues, expected);
    UserSettings::ForgetShared();
}

}  // namespace

namespace {

// A store that refuses to write some keys (a full or read-only device for them).
class RefusingStore : public Platform::MemoryPreferenceStore {
public:
    // A refused key reports failure and leaves the stored values as they were, while other keys
    // are written as usual.
    bool SetString(const std::string& key, const std::string& value) override {
        if (refused.count(key)) return false;
        return MemoryPreferenceStore::SetString(key, value);
    }
    // May be changed during a test: clearing it makes the device writable again.
    std::set<std::string> refused;
};

TEST_F(UserSettingsTest, EveryUnreadableTextIsKeptAndNoneOverAnother) {
    prefs.values[kKept] = "first junk";
    prefs.values[kKey] = "second junk";
    settings.Init();
    EXPECT_EQ(prefs.values[kKept], "first junk");
    // The first side key was taken by a different text, so the new one went to the next free name
    // and the older copy was left alone.
    EXPECT_EQ(prefs.values[std::string(kKept) + "-2"], "second junk");
    settings.Finish();
    EXPECT_EQ(prefs.values[kKey], UserSettings::ToStoredText(kDefaults));

    // The same text met again is not copied twice.
    prefs.values[kKey] = "second junk";
    // A fresh object knows nothing of the earlier copy, so it has to recognise the text by
    // comparing it with what the side keys hold. The error line then names the existing "-2" copy.
    UserSettings again;
    again.Init();
    EXPECT_FALSE(prefs.values.count(std::string(kKept) + "-3"));
    EXPECT_NE(log.Texts(Platform::LogLevel::Error).back().find(std::string(kKept) + "-2"), std::string::npos);
}

TEST_F(UserSettingsTest, UnreadableTextThatCannotBeCopiedAsideIsNeverSavedOver) {
    RefusingStore store;
    // Only the side key is refused. The main key could be written, so "junk" surviving there is
    // the doing of UserSettings and not of the store.
    store.refused = {kKept};
    store.values[kKey] = "junk";
    Platform::ScopedServices swap(Platform::Services{&store, &resources, nullptr});
    settings.Init();
    ASSERT_EQ(Errors(), 1u);
    EXPECT_NE(log.Texts(Platform::LogLevel::Error)[0].find("not saved over it"), std::string::npos);
    settings.SetValue(T::MusicVolume, -10);
    // Save and Finish both hold back, because writing now would destroy the only copy of the text.
    // One line comes from Init and one from the two refusals together.
    settings.Save();
    settings.Finish();
    EXPECT_EQ(store.values[kKey], "junk");
    EXPECT_EQ(Errors(), 2u);  // the refusal, once

    // Once the copy can be written, saving goes on as usual.
    store.refused.clear();
    // Finish tries the copy again before it saves. The -10 set while saving was blocked has stayed
    // in memory and is still the current value.
    settings.Finish();
    EXPECT_EQ(store.values[kKept], "junk");
    EXPECT_NE(store.values[kKey], "junk");
    EXPECT_EQ(settings.GetValue(T::MusicVolume), -10);
}

}  // namespace

// A defaults asset that is empty or missing costs one line: everyone shares the defaults built
// into the game, so the volumes and the launch count go on working, and the stored values load.
TEST(UserSettingsDefaults, AnEmptyOrMissingDefaultsAssetGivesTheBuiltInDefaultsWithOneLine) {
    // An empty asset, one cut off in the middle, and none at all. The element type is spelled out
    // because it cannot be deduced from string literals mixed with nullptr.
    for (const char* text : std::initializer_list<const char*>{"", "{\"initValues\": [", nullptr}) {
        Platform::MemoryResourceStore resources;
        Platform::MemoryPreferenceStore prefs;
        if (text) resources.texts["settings/UserSettings"] = text;
        // Stores only the music volume, so the next setting has to come from the defaults. That
        // way both sources show up in one run.
        prefs.values["user-save-values"] = R"([{"key":1,"value":-12}])";
        Platform::ScopedServices services(Platform::Services{&prefs, &resources, nullptr});
        Platform::LogCapture log;
        // Needed before the first call, or Shared() could return an object that was loaded from
        // other stores.
        UserSettings::ForgetShared();
        auto first = UserSettings::Shared();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(UserSettings::Shared(), first) << "one object for every caller";
        EXPECT_EQ(first->initValues, UserSettings::BuiltInDefaults()->initValues);
        first->Init();
        EXPECT_EQ(first->GetValue(UserSettingsType::MusicVolume), -12) << "the stored value";
        EXPECT_EQ(first->GetValue(UserSettingsType::SoundAndVoiceVolume), 0) << "the built-in default";
        // Together with the calls above this makes five requests for an asset that fails to load,
        // and still one error line.
        for (int i = 0; i < 3; ++i) UserSettings::Shared();
        EXPECT_EQ(log.Count(Platform::LogLevel::Error), 1u) << (text ? text : "missing");
        UserSettings::ForgetShared();
    }
}
