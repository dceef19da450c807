// The real binary, headless: it runs a scene, writes a screenshot that shows something, and says
// clearly when there is no display.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs the program through the shell, which splits `args` into separate options. Standard error is
// folded into the output, so a test can search both streams in one string. `exitCode` becomes -1
// when the shell cannot be started or does not end by a normal exit.
std::string RunBinary(const std::string& args, int& exitCode) {
    std::string cmd = std::string(BRINDLE_BINARY) + " " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        exitCode = -1;
        return out;
    }
    // A line longer than 511 characters arrives in several pieces, and appending them joins it
    // again. Reading goes on to the end of the output before `pclose`, so the program is never cut
    // off while still writing.
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // `pclose` gives a wait status, not the exit code itself, so the code has to be taken out with
    // the macros before a test can compare it with 1 or 2.
    int status = pclose(p);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(Binary, HeadlessRunWritesAScreenshotThatShowsTheScene) {
    auto file = std::filesystem::temp_directory_path() / "brindle-binary-test.png";
    // A picture left by an earlier run would let the test pass without this run writing one.
    std::filesystem::remove(file);
    int code = 0;
    std::string out = RunBinary("--headless --frames 30 --assets " + std::string(BRINDLE_ASSETS) + " --screenshot " +
                              file.string(),
                          code);
    ASSERT_EQ(code, 0) << out;

    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    ASSERT_NE(rw, nullptr);
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    // `IMG_LoadPNG_RW` leaves the stream open, so it is closed here, before the check that may end
    // the test.
    SDL_RWclose(rw);
    ASSERT_NE(loaded, nullptr) << "not a PNG: " << IMG_GetError();
    // A PNG may load in another layout; four bytes a pixel lets the loop below read each one as a
    // single `uint32_t`.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(s->w, 1280);
    EXPECT_EQ(s->h, 720);
    std::set<uint32_t> colours;
    // Every eighth pixel both ways is enough: 160 by 90 samples at 1280 by 720. `pitch` counts
    // bytes, hence the byte pointer.
    for (int y = 0; y < s->h; y += 8)
        for (int x = 0; x < s->w; x += 8)
            colours.insert(*reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4));
    SDL_FreeSurface(s);
    EXPECT_GE(colours.size(), 3u) << "a blank or single-colour image";
    std::filesystem::remove(file);
}

TEST(Binary, WithoutADisplayItSaysSoAndFails) {
    int code = 0;
    std::string out = RunBinary("--frames 1 --assets " + std::string(BRINDLE_ASSETS), code);
    // An unset SDL_VIDEODRIVER counts as empty, so DISPLAY alone skips the checks; with the dummy
    // driver they run even when DISPLAY is set.
    if (std::getenv("DISPLAY") && std::string(std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "") != "dummy")
        GTEST_SKIP() << "a display is present";
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("no display found: run with --headless or set DISPLAY"), std::string::npos) << out;
    EXPECT_EQ(out.find("SDL"), std::string::npos) << "the player sees no driver internals: " << out;
}

// Mistakes on the command line: each exits 2 with one line that says what to do.
TEST(Binary, CommandLineMistakesExitTwoWithAClearMessage) {
    const std::string assets = std::string(BRINDLE_ASSETS);
    // Nothing creates this folder.
    const auto missing = std::filesystem::temp_directory_path() / "brindle-no-such-assets";
    struct Case {
        std::string args;
        std::vector<std::string> says;
    } cases[] = {
        {"--headless --frames 1 --lang xx --assets " + assets,
         {"unknown language 'xx' for --lang", "en, es, de, pt-br, fr, it, pl, tw, ru, zh, ja, vi, cs, tr, uk, ca"}},
        {"--headless --frames 1 --assets " + missing.string(), {missing.string(), "--assets"}},
        {"--headless --frames 1 --assets " + (std::filesystem::path(assets) / "art").string(),
         {"scenes/index.json", "--assets"}},
    };
    for (const Case& c : cases) {
        int code = 0;
        std::string out = RunBinary(c.args, code);
        EXPECT_EQ(code, 2) << c.args << "\n" << out;
        for (const std::string& text : c.says) EXPECT_NE(out.find(text), std::string::npos) << c.args << "\n" << out;
    }
    int code = 0;
    std::string out = RunBinary("--headless --frames 1 --lang ES --assets " + assets, code);
    EXPECT_EQ(code, 0) << "a code in capitals is the same language: " << out;
}

TEST(Binary, HelpListsThePlayerOptionsOnly) {
    int code = 0;
    std::string out = RunBinary("--help", code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("--fullscreen"), std::string::npos) << out;
    EXPECT_EQ(out.find("--probe-display"), std::string::npos) << out;
}

// A scene that cannot be found exits 1, apart from the 2 that command line mistakes give.
TEST(Binary, AnUnknownSceneIsAnErrorExit) {
    int code = 0;
    std::string out = RunBinary("--headless --frames 1 --scene NoSuchScene --assets " + std::string(BRINDLE_ASSETS), code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("Scene 'NoSuchScene' not found"), std::string::npos) << out;
}

}  // namespace
