#pragma once
// The game's hooks for usage statistics. Components call them at the points where statistics
// would be recorded; they have no effect on the game and nothing depends on them.
//
// ScreenOpen is called after the action it names, with these screen names:
//   "SCENE_EXIT_PROMPT" / "SCENE_EXIT_OK"  (fromScreen: the active scene's name)
//   "SETTINGS", "INFO", "MORE_SCENES", "YOUTUBE_PROMPT", "YOUTUBE_EXTERNAL", "SHARE_PROMPT",
//   "SHARE_EXTERNAL", "REVIEW_PROMPT", "REVIEW_EXTERNAL"  (fromScreen: "")
//
// For tests, an AnalyticsHelper::Recorder alive on the stack collects every call made while it
// exists; without one the hooks do nothing at all.
#include <string>
#include <vector>

class AnalyticsHelper {
public:
    static void GameStart();
    static void ScreenOpen(std::string screenName, std::string fromScreen);
    static void LoadScene(std::string sceneName);
    static void QuitScene(std::string sceneName, std::string fromScene);
    static void SettingsChanged(float newMusicVolume, float newSoundVolume);

    // One hook call: its name ("ScreenOpen") and its arguments as text, in order (floats with
    // std::to_string).
    struct Call {
        std::string hook;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };

    // Collects the calls made during its lifetime. Recorders nest: the newest one collects, and
    // the one before it collects again once the newest is gone. Main thread only.
    class Recorder {
    public:
        Recorder();
        ~Recorder();
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;

        std::vector<Call> calls;
        // The ScreenOpen calls only, as {screenName, fromScreen}.
        std::vector<std::pair<std::string, std::string>> Screens() const;
        void Clear() { calls.clear(); }

    private:
        Recorder* previous_;
    };

    AnalyticsHelper() = delete;

private:
    static void Record(const char* hook, std::vector<std::string> args);
    static inline Recorder* recorder_ = nullptr;
};
