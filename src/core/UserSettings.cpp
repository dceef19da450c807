#include "core/UserSettings.h"

#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/scene/DataAsset.h"
#include "platform/base/Log.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"

namespace Brindle::Game {

namespace {

using Json = nlohmann::json;
constexpr int kMaxDepth = 64;

// A new enumeration value has to be added here as well as to KeyByName: LoadValues, ResetToDefault
// and BuiltInDefaults all work from this list and would pass over a key that is not in it.
constexpr UserSettingsType kAllKeys[] = {UserSettingsType::None, UserSettingsType::MusicVolume,
                                         UserSettingsType::SoundAndVoiceVolume, UserSettingsType::HasValorated,
                                         UserSettingsType::SceneExecutions};

bool FitsInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Reads the stored form straight from the parser's events, so that no shape (however deep) is
// ever built in memory, and stops at the first thing that does not fit.
class StoredFormReader : public nlohmann::json_sax<Json> {
public:
    std::vector<UserSettings::SettingPair> pairs;
    std::string error;

    bool null() override { return Scalar("null"); }
    bool boolean(bool) override { return Scalar("a boolean"); }
    bool number_integer(number_integer_t v) override { return Integer(v); }
    // The parser reports non-negative integers here. Values above the signed 64-bit maximum are
    // clamped before the cast, because 18446744073709551615 would otherwise turn into -1 and pass
    // the 32-bit check in Integer; clamped, it is refused as out of range.
    bool number_unsigned(number_unsigned_t v) override {
        const auto largest = static_cast<number_unsigned_t>(std::numeric_limits<int64_t>::max());
        return Integer(v > largest ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(v));
    }
    // The written form decides, not the value: 5.0 arrives here and is refused for `key` or
    // `value`, although it is whole.
    bool number_float(number_float_t, const string_t&) override { return Scalar("a fraction"); }
    bool string(string_t&) override { return Scalar("a string"); }
    bool binary(binary_t&) override { return Scalar("binary data"); }

    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    // Names inside an ignored value are passed over, so member_ stays Other until that value
    // closes. A name repeated within one element is not an error: the later value overwrites the
    // earlier one in the same pair.
    bool key(string_t& name) override {
        if (skipping_ > 0) return true;
        member_ = name == "key" ? Member::Key : name == "value" ? Member::Value : Member::Other;
        memberName_ = name;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        if (error.empty()) error = std::string("not JSON: ") + ex.what();
        return false;
    }

private:
    enum class Member { None, Key, Value, Other };

    // The element being read, and (ahead 1) the one a value at the array's level would become.
    std::string Element(size_t ahead = 0) const { return "element " + std::to_string(pairs.size() + ahead); }
    // The false returned here goes back through the calling event to the parser, which stops at
    // once, so the first fault is the one reported.
    bool Fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // Takes every value that cannot be a setting, and integers in the wrong place. The order of
    // the tests matters: skipping_ comes before the member test so that anything goes inside an
    // ignored value. Elements are counted from 1 in these messages: for [5] no pair exists yet, so
    // Element(1) gives "element 1".
    bool Scalar(const char* what) {
        if (depth_ == 0) return Fail(std::string("not a JSON array but ") + what);
        if (skipping_ > 0) return true;
        if (depth_ == 1) return Fail(Element(1) + " is " + what + ", not an object");
        if (member_ == Member::Other) return EndMember();
        return Fail("member \"" + memberName_ + "\" of " + Element() + " is " + what + ", not a 32-bit integer");
    }

    // Only a number directly inside an element, under `key` or `value`, reaches the pair; the rest
    // goes to Scalar, which either ignores it or words the error.
    bool Integer(int64_t v) {
        if (depth_ != 2 || skipping_ > 0 || member_ == Member::Other) return Scalar("a number");
        if (!FitsInt32(v)) return Fail("member \"" + memberName_ + "\" of " + Element() + " is out of the 32-bit range");
        // Any 32-bit integer is a valid value of this enumeration type, known or not. A key of 99
        // is therefore kept in the list and written back unchanged by ToStoredText.
        if (member_ == Member::Key)
            pairs.back().key = static_cast<UserSettingsType>(static_cast<int32_t>(v));
        else
            pairs.back().value = static_cast<int32_t>(v);
        return EndMember();
    }

    bool Open(bool object) {
        // The array and the element count towards the limit. An ignored value starts at depth_ 2,
        // so it may nest 62 levels; opening one more fails because 2 + 62 reaches 64.
        if (depth_ + skipping_ >= kMaxDepth) return Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        if (skipping_ > 0) {
            ++skipping_;
            return true;
        }
        if (depth_ == 0) {
            if (object) return Fail("not a JSON array but an object");
            depth_ = 1;
            return true;
        }
        if (depth_ == 1) {
            if (!object) return Fail(Element(1) + " is an array, not an object");
            // The pair is added before its members are read, so an empty element {} still yields
            // (None, 0), and pairs.back() is the current element until the next one opens.
            pairs.emplace_back();
            depth_ = 2;
            member_ = Member::None;
            return true;
        }
        if (member_ == Member::Other) {  // the value of an ignored member
            skipping_ = 1;
            return true;
        }
        return Fail("member \"" + memberName_ + "\" of " + Element() + " is " + (object ? "an object" : "an array") +
                    ", not a 32-bit integer");
    }

    // Undoes one Open. For {"x":[[1]],"value":3} skipping_ goes 1, 2, 1, 0 while depth_ stays 2;
    // reaching 0 ends member "x", and "value" is then read as usual. Outside ignored values it is
    // depth_ that falls, from 2 to 1 at the end of an element and from 1 to 0 at the end of the
    // array.
    bool Close() {
        if (skipping_ > 0) {
            if (--skipping_ == 0) return EndMember();
            return true;
        }
        --depth_;
        member_ = Member::None;
        return true;
    }

    bool EndMember() {
        member_ = Member::None;
        return true;
    }

    int depth_ = 0;     // 0 outside, 1 in the array, 2 in an element
    int skipping_ = 0;  // nesting inside the value of an ignored member
    Member member_ = Member::None;
    std::string memberName_;
};

// The pointer leads into the list itself and is no longer valid once a pair is appended. None is
// matched like any other key here; HasPair is the lookup that rules it out.
const UserSettings::SettingPair* FindFirst(const std::vector<UserSettings::SettingPair>& list, UserSettingsType key) {
    for (const auto& pair : list)
        if (pair.key == key) return &pair;
    return nullptr;
}

UserSettings::SettingPair* FindFirst(std::vector<UserSettings::SettingPair>& list, UserSettingsType key) {
    for (auto& pair : list)
        if (pair.key == key) return &pair;
    return nullptr;
}

// A list "has a pair" for a key when the first-pair lookup finds one and the key is not None.
template <class List>
auto* HasPair(List& list, UserSettingsType key) {
    // For a const list, as in GetValue, List is deduced as const and the read-only FindFirst is
    // chosen; SetValue and IncrementValue get the one that allows changes.
    return key == UserSettingsType::None ? nullptr : FindFirst(list, key);
}

Platform::DataAssetCache<UserSettings>& SharedAssets() {
    static Platform::DataAssetCache<UserSettings> cache;
    return cache;
}

// The built-in defaults handed out for a defaults asset that did not load, by its path.
std::map<std::string, std::shared_ptr<UserSettings>, std::less<>>& StandIns() {
    // std::less<> lets Shared look up a string_view without building a string first.
    static std::map<std::string, std::shared_ptr<UserSettings>, std::less<>> standIns;
    return standIns;
}

// The match is exact, including case. An unknown name makes FromJson refuse the whole asset.
std::optional<UserSettingsType> KeyByName(const std::string& name) {
    static const std::pair<const char*, UserSettingsType> kNames[] = {
        {"None", UserSettingsType::None},
        {"MusicVolume", UserSettingsType::MusicVolume},
        {"SoundAndVoiceVolume", UserSettingsType::SoundAndVoiceVolume},
        {"HasValorated", UserSettingsType::HasValorated},
        {"SceneExecutions", UserSettingsType::SceneExecutions},
    };
    for (const auto& [n, key] : kNames)
        if (name == n) return key;
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<UserSettings::SettingPair>> UserSettings::ParseStoredText(std::string_view text,
                                                                                    std::string& error) {
    StoredFormReader reader;
    // The default strict mode applies, so anything but white space after the closing bracket is an
    // error too.
    const bool ok = Json::sax_parse(text.begin(), text.end(), &reader);
    if (!ok || !reader.error.empty()) {
        error = reader.error.empty() ? "not JSON" : reader.error;
        return std::nullopt;
    }
    error.clear();
    // All or nothing: pairs read before a fault were dropped with the reader above.
    // [{"key":1,"value":-5},{"key":9}] gives (1, -5) and (9, 0).
    return std::move(reader.pairs);
}

std::string UserSettings::ToStoredText(const std::vector<SettingPair>& pairs) {
    // Made an array explicitly so that an empty list is written as [] and not as null, which
    // ParseStoredText would refuse.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& pair : pairs)
        list.push_back({{"key", static_cast<int32_t>(pair.key)}, {"value", pair.value}});
    return list.dump();
}

// Replaces the list rather than adding to it, so a repeated call leaves no duplicates.
void UserSettings::FillKeys() { allSettingsKeys.assign(std::begin(kAllKeys), std::end(kAllKeys)); }

void UserSettings::Init() {
    // Must come before LoadValues, which walks allSettingsKeys to add the missing defaults.
    FillKeys();
    LoadValues();
}

void UserSettings::Finish() { SaveValues(); }

void UserSettings::Save() { SaveValues(); }

void UserSettings::LoadValues() {
    Platform::PreferenceStore* prefs = Platform::Services::Get().prefs;
    const std::string key(listPersistentKey);
    std::string stored;
    if (prefs)
        stored = prefs->GetString(key).value_or("");
    else
        Platform::Debug::LogError("UserSettings: no preference store; the defaults are used");

    // Loading replaces the list, so changes that were not saved are lost if Init runs again.
    currentValues.clear();
    if (!stored.empty()) {
        std::string error;
        if (auto parsed = ParseStoredText(stored, error)) {
            currentValues = std::move(*parsed);
        } else {
            // Set before the call because KeepUnreadable copies from this field. If the copy fails
            // the text stays here, and that is what holds back SaveValues.
            unkeptText_ = stored;
            // prefs is not null here: stored can only be non-empty when it was read through it.
            const std::optional<std::string> kept = KeepUnreadable(*prefs);
            Platform::Debug::LogError("UserSettings: the stored \"" + key + "\" could not be read (" + error +
                                      "); the defaults are used and the text " +
                                      (kept ? "is kept under \"" + *kept + "\""
                                            : "could not be copied aside, so the settings are not saved over it"));
        }
    }
    // Stored pairs win and only gaps are filled. With (1, -5) stored and a default of 0 for keys 1
    // to 4, the list becomes (1, -5), (2, 0), (3, 0), (4, 0). A key without a default stays absent
    // and reads as 0.
    for (UserSettingsType k : allSettingsKeys) {
        if (FindFirst(currentValues, k)) continue;
        if (const SettingPair* def = FindFirst(initValues, k)) currentValues.push_back({k, def->value});
    }
}

std::optional<std::string> UserSettings::KeepUnreadable(Platform::PreferenceStore& prefs) {
    // The first of "user-save-values-unreadable", "...-2", "...-3", ... that is free or already
    // holds this very text: every unreadable text met is kept, none over another.
    for (int n = 1;; ++n) {
        std::string slot(unreadableValuesKey);
        if (n > 1) slot += "-" + std::to_string(n);
        const std::optional<std::string> there = prefs.GetString(slot);
        // A slot holding the same text counts as a match, so meeting the same unreadable text on
        // every start does not use up a new slot each time.
        if (there && *there != unkeptText_) continue;
        if (!there && !prefs.SetString(slot, unkeptText_)) return std::nullopt;
        // Emptying the field lifts the block on saving. The early return above leaves it filled,
        // so the next save tries again.
        unkeptText_.clear();
        return slot;
    }
}

void UserSettings::SaveValues() {
    Platform::PreferenceStore* prefs = Platform::Services::Get().prefs;
    if (!prefs) {
        Platform::Debug::LogError("UserSettings: no preference store; the settings are not saved");
        return;
    }
    // Unreadable text that could not be copied aside is never written over: try once more.
    if (!unkeptText_.empty() && !KeepUnreadable(*prefs)) {
        Platform::Debug::LogErrorOnce("UserSettings: not saved: the unreadable \"" + std::string(listPersistentKey) +
                                      "\" still cannot be copied aside");
        return;
    }
    // Once while saves fail (the store may have said why already), until one works.
    if (prefs->SetString(std::string(listPersistentKey), ToStoredText(currentValues)))
        Platform::Debug::Loaded(Platform::kSaveRefusalKey);
    else
        Platform::Debug::Refuse(Platform::kSaveRefusalKey, Platform::LogLevel::Error,
                                "UserSettings: writing \"user-save-values\" to the device failed");
}

int32_t UserSettings::GetValue(UserSettingsType key) const {
    // The loaded value comes first, then the authored default, so a call made before Init still
    // gets the default.
    if (const SettingPair* p = HasPair(currentValues, key)) return p->value;
    if (const SettingPair* p = HasPair(initValues, key)) return p->value;
    return 0;
}

void UserSettings::SetValue(UserSettingsType key, int32_t newVal) {
    if (SettingPair* p = HasPair(currentValues, key))
        p->value = newVal;
    else
        currentValues.push_back({key, newVal});
}

void UserSettings::IncrementValue(UserSettingsType key) {
    if (SettingPair* p = HasPair(currentValues, key)) {
        // The count stays at 2147483647, since adding to it would overflow a signed integer, which
        // is undefined behaviour.
        if (p->value < std::numeric_limits<int32_t>::max()) ++p->value;
    } else {
        currentValues.push_back({key, 1});
    }
}

void UserSettings::ResetToDefault() {
    // The keys may still be missing when Init has not run; without them the loop would reset
    // nothing.
    if (allSettingsKeys.empty()) FillKeys();
    // SetValue changes pairs in place, so pairs with unknown keys and the order of the list
    // survive the reset.
    for (UserSettingsType k : allSettingsKeys)
        if (const SettingPair* def = HasPair(initValues, k)) SetValue(k, def->value);
    SaveValues();
}

std::shared_ptr<UserSettings> UserSettings::FromJson(std::string_view text, std::string& error) {
    // With exceptions switched off, a syntax error comes back as a discarded value, tested next.
    const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "not JSON";
        return nullptr;
    }
    if (!doc.is_object()) {
        error = "/: not an object";
        return nullptr;
    }
    // Stricter than ParseStoredText: an unknown member is an error here, so a misspelt name in the
    // authored asset is noticed. Each early return drops the half-filled object, and the caller
    // gets either all the defaults or null. An asset of {} is valid and has no defaults.
    auto settings = std::make_shared<UserSettings>();
    for (const auto& [name, value] : doc.items()) {
        if (name != "initValues") {
            error = "/" + name + ": unknown field";
            return nullptr;
        }
        if (!value.is_array()) {
            error = "/initValues: not an array";
            return nullptr;
        }
        for (size_t i = 0; i < value.size(); ++i) {
            const Json& element = value[i];
            // Indexes count from 0, as JSON pointers do: a stray "vale" in the second element is
            // reported as "/initValues/1/vale: unknown field".
            const std::string where = "/initValues/" + std::to_string(i);
            if (!element.is_object()) {
                error = where + ": not an object";
                return nullptr;
            }
            // Starts as (None, 0), which is what an element keeps for a member it leaves out.
            SettingPair pair;
            for (const auto& [member, v] : element.items()) {
                if (member == "key") {
                    if (v.is_string()) {
                        auto key = KeyByName(v.get<std::string>());
                        if (!key) {
                            error = where + "/key: unknown setting \"" + v.get<std::string>() + "\"";
                            return nullptr;
                        }
                        pair.key = *key;
                    } else if (v.is_number_integer() && FitsInt32(v.get<int64_t>())) {
                        pair.key = static_cast<UserSettingsType>(v.get<int32_t>());
                    } else {
                        error = where + "/key: not a setting name or a 32-bit integer";
                        return nullptr;
                    }
                } else if (member == "value") {
                    if (!v.is_number_integer() || !FitsInt32(v.get<int64_t>())) {
                        error = where + "/value: not a 32-bit integer";
                        return nullptr;
                    }
                    pair.value = v.get<int32_t>();
                } else {
                    error = where + "/" + member + ": unknown field";
                    return nullptr;
                }
            }
            settings->initValues.push_back(pair);
        }
    }
    error.clear();
    return settings;
}

// Builds a new object on each call; it is Shared that keeps one per path.
std::shared_ptr<UserSettings> UserSettings::BuiltInDefaults() {
    auto settings = std::make_shared<UserSettings>();
    for (UserSettingsType key : kAllKeys)
        if (key != UserSettingsType::None) settings->initValues.push_back({key, 0});
    return settings;
}

std::shared_ptr<UserSettings> UserSettings::Shared(std::string_view path) {
    auto& standIns = StandIns();
    if (auto it = standIns.find(path); it != standIns.end()) return it->second;
    if (auto asset = SharedAssets().Get(path, "UserSettings", "defaults asset", &UserSettings::FromJson))
        return asset;
    // Kept for the rest of the run, so that everyone goes on sharing one object.
    return standIns.emplace(std::string(path), BuiltInDefaults()).first->second;
}

// Objects already handed out live on with their holders, but later calls of Shared return
// different ones, so changes made through an old object no longer reach new callers.
void UserSettings::ForgetShared() {
    SharedAssets().Clear();
    StandIns().clear();
}

}  // namespace Brindle::Game
