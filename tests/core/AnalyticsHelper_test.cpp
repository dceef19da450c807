/*
 * Checks that analytics hooks reach a Recorder as calls with a name and text arguments, in the
 * order they were made. A Recorder listens from its construction to its destruction, and the
 * newest one alone receives the calls.
 */
#include "core/AnalyticsHelper.h"

#include <gtest/gtest.h>

namespace {

using Call = AnalyticsHelper::Call;

TEST(AnalyticsHelper, ARecorderCollectsEveryHookWithItsArgumentsInOrder) {
    AnalyticsHelper::Recorder rec;
    AnalyticsHelper::GameStart();
    AnalyticsHelper::ScreenOpen("SETTINGS", "");
    AnalyticsHelper::LoadScene("SCENE_ANIMALS");
    AnalyticsHelper::QuitScene("SCENE_COLORS", "SCENE_MAIN");
    // Numbers are recorded as text with six decimals, so -12.0f is expected as "-12.000000".
    AnalyticsHelper::SettingsChanged(-12.0f, 0.5f);
    std::vector<Call> expected = {{"GameStart", {}},
                                  {"ScreenOpen", {"SETTINGS", ""}},
                                  {"LoadScene", {"SCENE_ANIMALS"}},
                                  {"QuitScene", {"SCENE_COLORS", "SCENE_MAIN"}},
                                  {"SettingsChanged", {"-12.000000", "0.500000"}}};
    EXPECT_EQ(rec.calls, expected);
    using Screen = std::pair<std::string, std::string>;
    EXPECT_EQ(rec.Screens(), (std::vector<Screen>{{"SETTINGS", ""}}));
}

TEST(AnalyticsHelper, WithoutARecorderTheHooksDoNothingAndNestedRecordersHandBack) {
    AnalyticsHelper::ScreenOpen("INFO", "");  // nobody listening: no effect, no crash
    AnalyticsHelper::Recorder outer;
    AnalyticsHelper::ScreenOpen("INFO", "");
    {
        AnalyticsHelper::Recorder inner;
        AnalyticsHelper::ScreenOpen("MORE_SCENES", "");
        // MORE_SCENES goes to the inner recorder alone; the outer one misses it and listens again
        // once the block ends, as its final list shows.
        EXPECT_EQ(inner.calls.size(), 1u);
    }
    AnalyticsHelper::ScreenOpen("SHARE_PROMPT", "");
    using Screen = std::pair<std::string, std::string>;
    EXPECT_EQ(outer.Screens(), (std::vector<Screen>{{"INFO", ""}, {"SHARE_PROMPT", ""}}));
}

}  // namespace
