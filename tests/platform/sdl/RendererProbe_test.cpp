// The renderer probe's answer kept between starts: read back only when whole, for the same
// display, with the driver's files unchanged; anything else makes the start probe again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/SdlRendererProbe.h"

namespace fs = std::filesystem;
using namespace Platform::Sdl;

namespace {
// Each test gets its own temporary directory holding a fake driver of 100 bytes, and Probe()
// builds an answer whose file list is taken from made-up memory map text naming that driver. The
// tests send this answer through FormatProbe and ParseProbe, or through StoreProbe and LoadProbe
// on disk, and change the driver, the key or the text in between. Probe() has to run while the
// driver still has its first content, because later changes are judged against the size and time
// recorded then.
class RendererProbeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("brindle-probe-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "dri");
        driver = dir / "dri" / "swrast_dri.so";
        // The map text carries no file sizes, so the 100 bytes expected in the recorded entry have
        // to come from this file on disk.
        Write(driver, std::string(100, 'x'));
    }
    void TearDown() override { fs::remove_all(dir); }
    static void Write(const fs::path& p, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next call looks at the file.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }
    RendererProbe Probe() {
        // Four mappings: the driver at offsets 0 and 0x1000, the C library, and one with no path
        // at all. One entry is expected to come out of them.
        std::string maps = "7f00-7f10 r-xp 00000000 08:01 42   " + driver.string() + "\n" +
                           "7f10-7f20 r--p 00000000 08:01 43   /usr/lib/libc.so.6\n" +
                           "7f20-7f30 rw-p 00000000 00:00 0 \n" + "7f30-7f40 r--p 00001000 08:01 42   " +
                           driver.string() + "\n";
        RendererProbe p;
        p.software = true;
        p.glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
        p.files = DriverFilesInMaps(maps);
        return p;
    }
    fs::path dir, driver;
    const std::string key = "video=x11;DISPLAY=:99;dri=";
};
}  // namespace

TEST_F(RendererProbeTest, TheDriversFilesAreReadFromTheMapsOnceEach) {
    RendererProbe p = Probe();
    ASSERT_EQ(p.files.size(), 1u) << "the C library is no driver; a file mapped twice counts once";
    EXPECT_EQ(p.files[0].path, driver.string());
    EXPECT_EQ(p.files[0].size, 100u);
    // The first entry spells out std::pair because the element type is deduced from it; the bare
    // braces after it convert to that type.
    for (auto [path, driverFile] : {std::pair{"/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1", true},
                                    {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0", true},
                                    {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", true},
                                    {"/usr/lib/x86_64-linux-gnu/libgallium-24.2.so", true},
                                    {"/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0", false},
                                    {"libGL.so.1", false},
                                    {"[heap]", false}})
        EXPECT_EQ(IsDriverFile(path), driverFile) << path;
}

TEST_F(RendererProbeTest, AKeptAnswerIsReadBackForTheSameDisplayAndDriver) {
    const RendererProbe p = Probe();
    // SetUp makes no "renderer" directory, so storing has to create it.
    ASSERT_TRUE(StoreProbe(dir / "renderer", key, p));
    auto back = LoadProbe(dir / "renderer", key);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
    EXPECT_FALSE(LoadProbe(dir / "renderer", "video=x11;DISPLAY=:1;dri=card0,renderD128,"))
        << "another display (or a GPU added) has no answer yet";
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "renderer")) ++files;
    EXPECT_EQ(files, 1) << "the answer alone, no temporary file left";
}

TEST_F(RendererProbeTest, AnUpgradedOrRemovedDriverMakesTheStartProbeAgain) {
    const RendererProbe p = Probe();
    ASSERT_TRUE(StoreProbe(dir, key, p));
    Write(driver, std::string(120, 'y'));  // a new version of the driver
    EXPECT_FALSE(LoadProbe(dir, key));
    // Back to 100 bytes, so that the size matches the stored answer again and the modification
    // time alone differs. Setting it an hour ahead keeps the test independent of how finely the
    // file system counts time.
    Write(driver, std::string(100, 'x'));
    fs::last_write_time(driver, fs::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_FALSE(LoadProbe(dir, key)) << "same size, another build";
    fs::remove(driver);
    EXPECT_FALSE(LoadProbe(dir, key));
}

TEST_F(RendererProbeTest, AnAnswerWithoutTheDriversFilesIsNotKept) {
    RendererProbe p = Probe();
    // With no file recorded, a later change of driver would leave nothing to compare against.
    p.files.clear();
    EXPECT_FALSE(StoreProbe(dir, key, p));
    EXPECT_FALSE(fs::exists(ProbeFile(dir, key)));
}

TEST_F(RendererProbeTest, AFileThatIsNotAWholeAnswerIsNoAnswer) {
    const RendererProbe p = Probe();
    const std::string good = FormatProbe(key, p);
    // The unaltered text has to parse, or the refusals below would prove nothing about the defects
    // added to it.
    ASSERT_TRUE(ParseProbe(good, key));
    const std::string fileLine =
        "file 100 " + std::to_string(p.files[0].modified) + " " + driver.string() + "\n";
    struct Case {
        const char* what;
        std::string text;
    };
    // Each text has one defect in an otherwise usable answer. "1e3" begins with a digit, so a
    // reader that stopped at the letter would take it as size 1. The newlines of the last case
    // alone fill kMaxProbeFileBytes, so together with the good text they exceed it.
    const Case cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 5)},
        {"another version", "brindle renderer probe 2" + good.substr(good.find('\n'))},
        {"another key", FormatProbe("video=wayland", p)},
        {"a field twice", good + "software 0\n"},
        {"an unknown field", good + "gpu yes\n"},
        {"a bad flag", "brindle renderer probe 1\nkey " + key + "\nsoftware yes\nrenderer x\n" + fileLine},
        {"a size that is no number", "brindle renderer probe 1\nkey " + key +
                                         "\nsoftware 1\nrenderer x\nfile 1e3 5 " + driver.string() + "\n"},
        {"a file that is no driver",
         "brindle renderer probe 1\nkey " + key + "\nsoftware 1\nrenderer x\nfile 1 5 /etc/passwd\n"},
        {"no driver file", "brindle renderer probe 1\nkey " + key + "\nsoftware 1\nrenderer x\n"},
        {"no answer", "brindle renderer probe 1\nkey " + key + "\nrenderer x\n" + fileLine},
        {"too long", good + std::string(kMaxProbeFileBytes, '\n')},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseProbe(c.text, key)) << c.what;
        // Written under the name that belongs to the key, so even the answer made for
        // "video=wayland" is found and has to be refused by its content.
        Write(ProbeFile(dir, key), c.text);
        EXPECT_FALSE(LoadProbe(dir, key)) << c.what;
    }
}

TEST_F(RendererProbeTest, ANameWithANewlineCannotForgeALine) {
    RendererProbe p = Probe();
    // Written out as it is, this name would put a second software line into the text, turning the
    // flag or spoiling the answer. The newline is expected to come back as a space.
    p.glRenderer = "evil\nsoftware 0";
    auto back = ParseProbe(FormatProbe(key, p), key);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->software);
    EXPECT_EQ(back->glRenderer, "evil software 0");
}
