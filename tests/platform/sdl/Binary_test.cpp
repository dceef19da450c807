// The real binary, headless: it runs a scene, writes a screenshot that shows something, and says
// clearly when there is no display.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// `env`: assignments put before the command ("PATH=/x ").
std::string RunBinary(const std::string& args, int& exitCode, const std::string& env = "") {
    // The string goes through the shell, which splits args into options and applies env to this
    // one command only. Nothing is quoted, so paths passed in must be free of spaces and shell
    // characters. 2>&1 merges stderr into the pipe, because popen reads only stdout.
    std::string cmd = env + std::string(BRINDLE_BINARY) + " " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        exitCode = -1;
        return out;
    }
    // A line longer than 511 characters arrives in pieces, which the loop joins again. Reading to
    // the end before pclose keeps the child from blocking on a full pipe.
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    // pclose returns a wait status, not an exit code: an exit with 2 has to be unpacked by
    // WEXITSTATUS. -1 stands for an abnormal end, and also for a popen that failed.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(Binary, HeadlessRunWritesAScreenshotThatShowsTheScene) {
    auto file = std::filesystem::temp_directory_path() / "brindle-binary-test.png";
    // A picture left by an earlier run would let the test pass without a new one being written.
    std::filesystem::remove(file);
    int code = 0;
    std::string out = RunBinary("--headless --frames 30 --assets " + std::string(BRINDLE_ASSETS) + " --screenshot " +
                              file.string(),
                          code);
    // An assertion rather than an expectation: without a successful run there is no picture to
    // read.
    ASSERT_EQ(code, 0) << out;

    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    ASSERT_NE(rw, nullptr);
    // The loader leaves the stream open, so it is closed here whether or not decoding worked.
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    ASSERT_NE(loaded, nullptr) << "not a PNG: " << IMG_GetError();
    // The PNG may decode to another pixel layout. Converting to ARGB8888 makes each pixel four
    // bytes, which the sampling below relies on when it reads a uint32_t at x * 4.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(s->w, 1280);
    EXPECT_EQ(s->h, 720);
    std::set<uint32_t> colours;
    // Every eighth pixel in both directions is enough: 160 by 90 samples at 1280x720. Rows are
    // reached through pitch, in bytes, since a row may be padded beyond its width.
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
    // The skip depends on the test's own environment, which the binary inherits. A set DISPLAY
    // skips the checks unless SDL_VIDEODRIVER is "dummy". The run has already happened by then,
    // but its result is not judged.
    if (std::getenv("DISPLAY") && std::string(std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "") != "dummy")
        GTEST_SKIP() << "a display is present";
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("no display found: run with --headless or set DISPLAY"), std::string::npos) << out;
    EXPECT_EQ(out.find("SDL"), std::string::npos) << "the player sees no driver internals: " << out;
}

// Mistakes on the command line: each exits 2 with one line that says what to do.
TEST(Binary, CommandLineMistakesExitTwoWithAClearMessage) {
    const std::string assets = std::string(BRINDLE_ASSETS);
    // The test does not create this folder; the message has to repeat its path and name the
    // option.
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
    // Each text in says is looked for separately, so the wording between them may change without
    // breaking the test.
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
    // The binary may know this option, but help must not mention it.
    EXPECT_EQ(out.find("--probe-display"), std::string::npos) << out;
}

// A scene name is checked against the asset root before the run, like --lang: the message lists
// the scenes there.
TEST(Binary, AnUnknownSceneIsAnErrorExit) {
    int code = 0;
    std::string out = RunBinary("--headless --frames 1 --scene NoSuchScene --assets " + std::string(BRINDLE_ASSETS), code);
    EXPECT_EQ(code, 2);
    // Only the start of the list is matched, so scenes that follow SCENE_MAIN do not matter here.
    EXPECT_NE(out.find("unknown scene 'NoSuchScene' for --scene; the scenes are: SCENE_ANIMALS, "
                       "SCENE_COLORS, SCENE_MAIN"),
              std::string::npos)
        << out;
}

// Every usage error exits 2 with one line that names the option and what it takes.
TEST(Binary, UsageErrorsExitTwoWithOneLineNamingTheOption) {
    // The assets go before the case's own arguments. Placed after them, "--assets" would follow a
    // bare "--seconds" or "--scene" and could be taken for its value.
    const std::string assets = " --assets " + std::string(BRINDLE_ASSETS);
    // Six cases share this line: too large, not a number, infinite, zero, negative and absent. nan
    // needs its own case because every ordered comparison with it is false, so a plain range check
    // can let it through.
    const std::string seconds = "brindle: --seconds takes a number above 0, at most 3600 (an hour)\n";
    struct Case {
        std::string args, line;
    } cases[] = {
        {"--frobnicate", "brindle: unknown option '--frobnicate'; brindle --help lists the options\n"},
        {"--headless stray", "brindle: unexpected argument 'stray'; brindle --help lists the options\n"},
        {"--headless --seconds 1e9", seconds},
        {"--headless --seconds nan", seconds},
        {"--headless --seconds inf", seconds},
        {"--headless --seconds 0", seconds},
        {"--headless --seconds -5", seconds},
        {"--headless --seconds", seconds},
        {"--headless --frames 1e12", "brindle: --frames takes a whole number, 0 or more\n"},
        {"--headless --width 10", "brindle: --width takes a whole number from 64 to 16384\n"},
        {"--headless --height wide", "brindle: --height takes a whole number from 64 to 16384\n"},
        {"--headless --fixed-dt nan", "brindle: --fixed-dt takes a number of seconds above 0\n"},
        {"--headless --fps 25", "brindle: --fps takes 30 or 60\n"},
        {"--headless --scene", "brindle: --scene takes the name of a scene\n"},
        {"--headless --script /nonexistent/run.jsonl", "brindle: --script takes an existing file\n"},
        {"--headless --record /nonexistent/take --seconds 1",
         "brindle: --record needs --scene with a play scene (SCENE_ANIMALS, SCENE_COLORS, SCENE_NUMBERS)\n"},
    };
    for (const Case& c : cases) {
        int code = 0;
        std::string out = RunBinary(assets + " " + c.args, code);
        EXPECT_EQ(code, 2) << c.args << "\n" << out;
        // The whole output is compared, stdout and stderr together, so one extra log line fails
        // the case.
        EXPECT_EQ(out, c.line) << c.args;
    }
}

TEST(Binary, VersionAndTheKeysInHelp) {
    int code = 0;
    EXPECT_EQ(RunBinary("--version", code), std::string("brindle ") + BRINDLE_VERSION + "\n");
    EXPECT_EQ(code, 0);
    std::string help = RunBinary("--help", code);
    EXPECT_EQ(code, 0);
    for (const char* key : {"Escape", "F11", "Alt+Enter", "Ctrl+Q", "arrows", "WASD", "Enter", "Space",
                            "D-pad", "left stick", "controller's A", "controller's B", "--version"})
        EXPECT_NE(help.find(key), std::string::npos) << key << "\n" << help;
}

// ffmpeg makes the video at the end; without it the take does not start.
TEST(Binary, ARecordingWithoutFfmpegStopsBeforeTheFirstFrame) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("brindle-noffmpeg-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    int code = 0;
    std::string out = RunBinary("--headless --scene SCENE_ANIMALS --seconds 1 --record " + folder.string() +
                                    " --assets " + std::string(BRINDLE_ASSETS),
                                code, "PATH=/nonexistent ");
    // 1 marks a run that could not be done, as opposed to 2 for a mistake on the command line.
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("cannot find ffmpeg"), std::string::npos) << out;
    EXPECT_NE(out.find("Debian's ffmpeg package"), std::string::npos) << out;
    // The check for ffmpeg has to come before the output folder is made, so a refused take leaves
    // nothing behind.
    EXPECT_FALSE(std::filesystem::exists(folder)) << out;
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// A scene whose one sprite is a polygon of 20,000 points (the decoder would spend seconds on it
// in the first frame): the picture is refused, and SIGTERM still ends the run at the next frame.
TEST(Binary, SigtermEndsTheRunAtTheNextFrameEvenWithABusySprite) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("brindle-sigterm-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    // Everything but scenes is linked, so this root has a real scenes folder that can take an
    // extra scene without touching the shared assets.
    for (const auto& entry : fs::directory_iterator(BRINDLE_ASSETS))
        if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    std::string points;
    // The multipliers scatter the points over the 512 by 512 picture so that the edges cross: i =
    // 1 gives "239,281" and i = 2 gives "478,50". The largest product, 19999 * 104729 =
    // 2094475271, still fits an int; a count above about 20500 would overflow.
    for (int i = 0; i < 20000; ++i) points += std::to_string((i * 7919) % 512) + "," + std::to_string((i * 104729) % 512) + " ";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // child starts.
    std::ofstream(root / "busy.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\">"
                                     << "<polygon fill=\"#f80\" points=\"" << points << "\"/></svg>";
    // A root without scenes/index.json is refused with exit 2.
    fs::create_symlink(fs::path(BRINDLE_ASSETS) / "scenes" / "index.json", root / "scenes" / "index.json");
    std::ofstream(root / "scenes" / "BUSY.json") << R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 5}]},
        {"name": "Busy", "components": [{"type": "SpriteRenderer", "sprite": "busy.svg", "size": [9, 9]}]}]})";

    const std::string out = (root / "out.txt").string();
    // RunBinary waits for the end and gives no process id; a signal needs one, so the child is
    // started by hand.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Only stderr goes to the log, and the parent polls that file while the child runs.
        FILE* f = std::freopen(out.c_str(), "w", stderr);
        (void)f;
        execl(BRINDLE_BINARY, BRINDLE_BINARY, "--headless", "--scene", "BUSY", "--seconds", "120", "--assets",
              root.c_str(), "--prefs", root.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves without running the test program's exit
        // handlers or flushing its copied buffers a second time.
        _exit(127);
    }
    // Until the first frame is drawn (the sprite's line is written then).
    auto readOut = [&] {
        // The file is opened anew on each call, so it shows all that has been written so far.
        // Before the child creates it, the result is an empty string.
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    bool endedEarly = false;
    // waitpid comes last because it reaps the child: once the line is found, the loop stops
    // without touching it. Running into the deadline is no failure here; the log check at the end
    // catches it.
    while (readOut().find("Sprite 'busy.svg'") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           !(endedEarly = waitpid(pid, &status, WNOHANG) == pid))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A child that has been reaped must not be signalled, as its id may belong to another process
    // by then.
    ASSERT_FALSE(endedEarly) << readOut();
    kill(pid, SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    // The wait allows 20 seconds, well above the 5 accepted below, so a slow end is measured and
    // reported instead of hanging the test.
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() - sent < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    // If the loop reaped the child, this call returns -1 and status keeps its value. 0 means it is
    // still running: it is killed and reaped, and the exit check below then fails.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::string log = readOut();
    EXPECT_LT(waited, 5.0) << log;
    // The signal must lead to a normal exit with 0; a process killed by SIGTERM itself would fail
    // WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    EXPECT_NE(log.find("refused: more than 4096 coordinates"), std::string::npos) << log;
    fs::remove_all(root);
}

}  // namespace

namespace {

// Reads a little-endian number, starting from its highest byte: 44 AC 00 00 in hex gives 0xAC44,
// or 44100. The cast keeps bytes of 0x80 and above from being sign-extended over the rest. s must
// hold at + 4 bytes.
uint32_t U32At(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// A take ended before its last frame (SIGTERM here; closing the window is the same quit) says how
// far it got, keeps whole frames and a complete WAV, makes no video and exits 1.
TEST(Binary, ARecordingStoppedEarlySaysHowFarItGotAndKeepsItsFiles) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("brindle-stopped-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    // Found before the first frame; never run, as the take does not end.
    std::ofstream(root / "bin" / "ffmpeg") << "#!/bin/sh\nexit 0\n";
    // Without the execute bit a search of PATH would pass over the script.
    fs::permissions(root / "bin" / "ffmpeg", fs::perms::owner_all);
    const fs::path take = root / "take", log = root / "log.txt";
    const std::string path = (root / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FILE* f = std::freopen(log.c_str(), "w", stderr);
        (void)f;
        // Set after the fork, so the test program's own PATH stays as it was.
        setenv("PATH", path.c_str(), 1);
        execl(BRINDLE_BINARY, BRINDLE_BINARY, "--headless", "--scene", "SCENE_ANIMALS", "--width", "320",
              "--height", "180", "--seconds", "60", "--record", take.c_str(), "--assets", BRINDLE_ASSETS,
              "--prefs", root.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Counts the entries in the take's frames folder. The error code makes a folder that does not
    // exist yet count as 0 instead of throwing.
    auto framesOnDisk = [&] {
        std::error_code ec;
        int n = 0;
        for (fs::directory_iterator it(take / "frames", ec), end; !ec && it != end; it.increment(ec)) ++n;
        return n;
    };
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Ten frames prove that the take is under way. As in the test above, the child is reaped here
    // only if it ends by itself.
    while (framesOnDisk() < 10 && std::chrono::steady_clock::now() < deadline &&
           !(ended = waitpid(pid, &status, WNOHANG) == pid))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A child that ended early is already reaped, so it is neither signalled nor waited for again.
    // The assertion on it waits until the log is read, to be able to show it.
    if (!ended) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    std::ifstream in(log);
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(ended) << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << out;
    int frames = -1, total = -1;
    const size_t at = out.find("recording stopped after ");
    // Has to stop the test here, because the scan below starts at this offset.
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "recording stopped after %d of %d frames", &frames, &total), 2)
        << out;
    // 60 seconds at 30 frames a second.
    EXPECT_EQ(total, 1800);
    EXPECT_GE(frames, 10);
    EXPECT_LT(frames, total);
    // The count in the message must match the files, so a frame begun but not finished may not
    // stay behind.
    EXPECT_EQ(framesOnDisk(), frames) << out;
    std::ifstream wavIn(take / "audio.wav", std::ios::binary);
    const std::string wav((std::istreambuf_iterator<char>(wavIn)), {});
    // 44 bytes is the header of a plain PCM WAV; the reads at offsets 22, 24 and 40 depend on it
    // being there.
    ASSERT_GE(wav.size(), 44u) << out;
    EXPECT_EQ(U32At(wav, 40), wav.size() - 44) << "the header counts the audio";
    // The channel count is a 16-bit field, of which the low byte is enough here.
    const uint64_t rate = U32At(wav, 24), channels = static_cast<uint8_t>(wav[22]);
    // Each frame has a thirtieth of a second of 16-bit sound. At 48000 Hz in stereo, 10 frames
    // would give 10 * 48000 / 30 = 16000 samples per channel, times 2 channels and 2 bytes, or
    // 64000 bytes.
    EXPECT_EQ(wav.size() - 44, static_cast<uint64_t>(frames) * rate / 30 * channels * 2)
        << "the audio of every frame";
    EXPECT_FALSE(fs::exists(take / "video.mp4"));
    fs::remove_all(root);
}

}  // namespace
