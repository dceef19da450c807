/*
 * Turns each statistics hook into a name and a list of strings, which Record appends to the newest
 * live Recorder. The static recorder_ pointer is the shared state: Recorders form a stack linked
 * through previous_, so they must be destroyed in reverse order of creation.
 */
#include "core/AnalyticsHelper.h"

#include <utility>

void AnalyticsHelper::GameStart() { Record("GameStart", {}); }

void AnalyticsHelper::ScreenOpen(std::string screenName, std::string fromScreen) {
    Record("ScreenOpen", {std::move(screenName), std::move(fromScreen)});
}

void AnalyticsHelper::LoadScene(std::string sceneName) { Record("LoadScene", {std::move(sceneName)}); }

void AnalyticsHelper::QuitScene(std::string sceneName, std::string fromScene) {
    Record("QuitScene", {std::move(sceneName), std::move(fromScene)});
}

void AnalyticsHelper::SettingsChanged(float newMusicVolume, float newSoundVolume) {
    // std::to_string writes six decimals, so 0.5 is recorded as "0.500000".
    Record("SettingsChanged", {std::to_string(newMusicVolume), std::to_string(newSoundVolume)});
}

void AnalyticsHelper::Record(const char* hook, std::vector<std::string> args) {
    if (recorder_) recorder_->calls.push_back({hook, std::move(args)});
}

AnalyticsHelper::Recorder::Recorder() : previous_(recorder_) { recorder_ = this; }

AnalyticsHelper::Recorder::~Recorder() { recorder_ = previous_; }

std::vector<std::pair<std::string, std::string>> AnalyticsHelper::Recorder::Screens() const {
    std::vector<std::pair<std::string, std::string>> out;
    // ScreenOpen passes exactly two arguments to Record, so both indexes exist for recorded calls.
    for (const auto& c : calls)
        if (c.hook == "ScreenOpen") out.emplace_back(c.args[0], c.args[1]);
    return out;
}
