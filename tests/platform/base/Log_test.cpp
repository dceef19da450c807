#include "platform/base/Log.h"

#include <gtest/gtest.h>

using namespace Platform;

// Text from files reaches log lines (a scene's name, a key): bytes that are not UTF-8, and control
// characters that would move a terminal's cursor, are shown as \xNN; good UTF-8 is kept as it is.
TEST(Log, LinesShowBytesThatAreNotUtf8AsHexEscapes) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"tab\tand\nline feed", "tab\tand\nline feed"},
        {"caf\xC3\xA9 \xE7\x8C\xAB \xF0\x9F\x90\x84", "caf\xC3\xA9 \xE7\x8C\xAB \xF0\x9F\x90\x84"},
        {"bad \xFF byte", "bad \\xFF byte"},
        {"lone continuation \x80", "lone continuation \\x80"},
        {"cut \xE7\x8C", "cut \\xE7\\x8C"},
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
        {"past U+10FFFF \xF4\x90\x80\x80", "past U+10FFFF \\xF4\\x90\\x80\\x80"},
        {"escape \x1B[2J and \r and nul " + std::string(1, '\0'), "escape \\x1B[2J and \\x0D and nul \\x00"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeForLog(c.in), c.out) << c.out;

    LogCapture log;
    Debug::LogError(
        "Scene 'a\xFF"
        "b' not found");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Scene 'a\\xFFb' not found");
}

// A path that fails logs once with its reason, however often it is asked for, until it loads;
// after that a new failure is news again. Other keys are independent.
TEST(Log, ARefusalIsWrittenOnceUntilItsKeyLoadsAgain) {
    LogCapture log;
    for (int i = 0; i < 5; ++i)
        Debug::Refuse("Audio/Music/main", LogLevel::Warning, "refused: a 7-bit sample");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(Debug::Refused("Audio/Music/main"));
    EXPECT_TRUE(Debug::Refuse("art/cow.png", LogLevel::Error, "too big"));
    EXPECT_EQ(log.Lines().size(), 2u);

    Debug::Loaded("Audio/Music/main");
    EXPECT_FALSE(Debug::Refused("Audio/Music/main"));
    EXPECT_TRUE(Debug::Refuse("Audio/Music/main", LogLevel::Warning, "refused again"));
    EXPECT_FALSE(Debug::Refuse("art/cow.png", LogLevel::Error, "too big"));
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[2].text, "refused again");
}
