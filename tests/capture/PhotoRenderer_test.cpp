// The photo renderer and its panel on a small scene with a stand-in graphics device whose texture
// read-back is a known picture: what is saved where, what is refused, and that nothing is ever
// replaced or left half-written.
#include "capture/PhotoRenderer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "capture/PhotoRenderer_CameraBounds.h"
#include "capture/UIPhotoRenderer.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/system/AtomicFile.h"
#include "platform/render/Gizmos.h"
#include "platform/render/Graphics.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "support/SceneFixture.h"

namespace fs = std::filesystem;
using Platform::LogLevel;
using TestSupport::SceneFixture;

namespace {

// Reads back every texture as a picture filled with `fill`; "encodes" it as a header and the
// pixels, so the bytes on disk show exactly which picture was saved.
class PictureDevice : public Platform::GraphicsDevice {
public:
    // Reports success without drawing, so the saved picture depends on `fill` alone.
    bool RenderCamera(const Platform::Camera&, Platform::RenderTexture&) override { return true; }
    std::optional<Platform::Image> ReadPixels(Platform::RenderTexture& target) override {
        // Lets the tests show that a refused name is turned down before the texture is read.
        ++reads;
        return Platform::Image(target.Width(), target.Height(), fill);
    }
    std::vector<uint8_t> EncodePNG(const Platform::Image& image) override {
        // Width and height take one byte each, which is enough for the 4 x 2 texture used here but
        // would wrap from 256 on.
        std::vector<uint8_t> out{'P', 'N', 'G', static_cast<uint8_t>(image.Width()), static_cast<uint8_t>(image.Height())};
        // Writes each pixel from its highest byte down, so 0xFF336699 becomes FF 33 66 99 on disk
        // whatever the machine's byte order.
        for (uint32_t p : image.Pixels())
            for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(p >> shift));
        return out;
    }
    void Release(Platform::RenderTexture&) override {}
    Platform::RenderStats LastFrameStats() const override { return {}; }

    // Tests change this between saves to tell which picture a file holds.
    uint32_t fill = 0xFF336699;
    int reads = 0;
};

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under a folder, relative to it.
std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> out;
    // Links are listed as entries of their own, even when they lead to a folder, and the iterator
    // does not descend into them. Plain folders are left out, so an empty one does not show in the
    // result.
    for (auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_symlink() || !e.is_directory()) out.push_back(e.path().lexically_relative(folder).string());
    // Directory order is unspecified; sorting lets the tests compare with a fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

// The camera sits on a child of the renderer, and its 4 x 2 target size is what the saved pictures
// are measured against.
const char* kCaptureRig = R"({"name": "Photo", "components": [{"type": "PhotoRenderer"}],
     "children": [{"name": "Cam", "position": [2, 1, -10],
                   "components": [{"type": "Camera", "orthographicSize": 3, "targetTextureSize": [4, 2]},
                                  {"type": "PhotoRenderer_CameraBounds"}, {"type": "DrawGizmo"}]}]})";

// The button is authored as not interactable, so finding it usable later shows that the renderer
// came up. The limit of 40 is the one the name length cases rely on.
const char* kPanel = R"({"name": "Panel", "components": [{"type": "UIPhotoRenderer",
        "imageNameField": "@/Panel/Field:InputField", "saveButton": "@/Panel/Save:Button"}],
     "children": [{"name": "Field", "components": [{"type": "InputField", "characterLimit": 40}]},
                  {"name": "Save", "components": [{"type": "Button", "interactable": false}]}]})";

class PhotoRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // folders.
        base = fs::temp_directory_path() /
               ("brindle-photo-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same folder name may have left, as the tests
        // compare the complete file list.
        fs::remove_all(base);
        fs::create_directories(base);
        // The base path is static, hence shared by the whole process: it is set before any rig
        // loads and emptied again in TearDown.
        PhotoRenderer::ImageBasePath = base.string() + "/";
    }
    void TearDown() override {
        PhotoRenderer::ImageBasePath.clear();
        fs::remove_all(base);
    }
    // `rig` is one JSON object, spliced in between the event bus and the panel, so the panel is
    // there even when the renderer under test is set up wrongly.
    bool LoadRig(const std::string& rig = kCaptureRig) {
        return f.Load(R"({"objects": [{"name": "Bus", "components": [{"type": "EventManager"}]}, )" + rig + ", " +
                      kPanel + "]}");
    }
    // Types into the panel's field and presses save, as the operator does.
    void SaveAs(const std::string& name) {
        f.Get<Platform::InputField>("/Panel/Field")->SetText(name);
        f.Get<Platform::Button>("/Panel/Save")->Click();
    }
    // Skips the panel and sends the event itself, so the field's character limit does not apply to
    // these names.
    static void Save(const std::string& name) {
        EventManager::TriggerEvent(std::make_shared<GameEvent_PhotoRenderer_SaveImage>(name));
    }
    std::string Errors() const { return f.ErrorText(); }

    // Declared before `installed`, which points to it, and before the scene: the scene is built
    // with this device in place and torn down while it still exists.
    PictureDevice device;
    Platform::ScopedGraphicsDevice installed{&device};
    SceneFixture f;
    fs::path base;
};

TEST_F(PhotoRendererTest, ThePanelSavesTheTextureUnderTheTypedNameAgainAndAgain) {
    ASSERT_TRUE(LoadRig());
    auto* renderer = f.Get<PhotoRenderer>("/Photo");
    ASSERT_NE(renderer->renderTexture, nullptr) << "the camera's own texture exists on creation";
    EXPECT_EQ(renderer->renderCamera.Get(), f.Get<Platform::Camera>("/Photo/Cam"));
    EXPECT_TRUE(f.Get<Platform::Button>("/Panel/Save")->interactable) << "Init makes the button usable";

    SaveAs("meadow");
    // A new colour between the saves shows that the second one reads the texture afresh and does
    // not reuse the first picture.
    device.fill = 0xFF112233;
    SaveAs(" cow 2 ");  // as typed: no trimming
    EXPECT_EQ(Errors(), "");
    // A space sorts before letters, so the second picture comes first in the list.
    EXPECT_EQ(FilesUnder(base), (std::vector<std::string>{" cow 2 .png", "meadow.png"}));
    std::string meadow = ReadAll(base / "meadow.png");
    ASSERT_EQ(meadow.size(), 5u + 4 * 2 * 4) << "the texture's full 4 x 2 pixels";
    // The nine bytes are the three letters, width 4, height 2 and the first pixel of the first
    // fill.
    EXPECT_EQ(meadow.substr(0, 9), std::string("PNG\x04\x02\xFF\x33\x66\x99", 9));
    EXPECT_EQ(ReadAll(base / " cow 2 .png").substr(5, 4), "\xFF\x11\x22\x33");
    EXPECT_TRUE(f.log.Contains("Saved to " + base.string() + "/meadow.png"));
    EXPECT_EQ(f.Get<Platform::InputField>("/Panel/Field")->GetText(), " cow 2 ") << "the field keeps its text";
}

TEST_F(PhotoRendererTest, AnEmptyNameOrATakenNameWritesNothing) {
    ASSERT_TRUE(LoadRig());
    SaveAs("");
    EXPECT_EQ(Errors(), "PhotoRenderer: can not save image with empty name\n");
    EXPECT_TRUE(FilesUnder(base).empty());
    EXPECT_EQ(device.reads, 0) << "an empty name never reads the texture";

    f.log.Clear();
    SaveAs("meadow");
    std::string first = ReadAll(base / "meadow.png");
    // With a different colour, a replaced file would differ from the first one.
    device.fill = 0xFF000000;
    SaveAs("meadow");
    EXPECT_EQ(Errors(), "PhotoRenderer: Image name Already exists\n");
    EXPECT_EQ(ReadAll(base / "meadow.png"), first) << "the first picture is unchanged byte for byte";
    // Counted over the whole test: only the first "meadow" reached the read-back, so a taken name
    // is noticed before the texture is read.
    EXPECT_EQ(device.reads, 1);
    EXPECT_EQ(FilesUnder(base), (std::vector<std::string>{"meadow.png"}));
}

TEST_F(PhotoRendererTest, ARigWithoutCameraOrTextureLogsOnCreationAndStaysInert) {
    // One rig has no child camera at all; the other has a camera without a target size and
    // therefore no texture.
    struct Case {
        const char* rig;
        const char* error;
    } cases[] = {
        {R"({"name": "Photo", "components": [{"type": "PhotoRenderer"}]})", "PhotoRenderer: There is no child camera\n"},
        {R"({"name": "Photo", "components": [{"type": "PhotoRenderer"}],
             "children": [{"name": "Cam", "components": [{"type": "Camera"}]}]})",
         "PhotoRenderer: There is no render texture in child camera\n"},
    };
    for (const Case& c : cases) {
        f.log.Clear();
        ASSERT_TRUE(LoadRig(c.rig));
        EXPECT_EQ(Errors(), c.error);
        // Separates the error logged on creation from whatever the save might log.
        f.log.Clear();
        SaveAs("meadow");
        EXPECT_EQ(Errors(), "") << "nobody listens";
        EXPECT_TRUE(FilesUnder(base).empty());
    }
}

TEST_F(PhotoRendererTest, SeparatorsMakeSubfoldersOfTheBaseFolder) {
    ASSERT_TRUE(LoadRig());
    // Neither folder exists yet, so saving has to create both levels.
    Save("day1/morning/cow");
    Save("day1/duck");
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(FilesUnder(base), (std::vector<std::string>{"day1/duck.png", "day1/morning/cow.png"}));
}

TEST_F(PhotoRendererTest, UnsafeNamesAreRefusedAndNothingIsWrittenAnywhere) {
    ASSERT_TRUE(LoadRig());
    fs::path outside = base.string() + "-outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    // A link inside the base folder that leads out of it. The text of "elsewhere/cow" looks
    // harmless, so only following the link on disk can tell that it leaves the folder.
    fs::create_directory_symlink(outside, base / "elsewhere");
    // The NUL case passes its length of 10 explicitly, as the string would otherwise end at "cow",
    // which is also where a C file call would stop reading it. In "elsewhere/deeper/cow" the
    // folder `deeper` does not exist, so the decision has to rest on the part of the path that
    // does.
    struct Case {
        std::string name, reason;
    } cases[] = {
        {(outside / "abs").string(), "it is an absolute path"},
        {"/cow", "it is an absolute path"},
        {"../cow", "it contains \"..\""},
        {"day1/../../cow", "it contains \"..\""},
        {"day1\\cow", "it contains a backslash"},
        {std::string("cow\0.png/x", 10), "it contains a NUL character"},
        {"elsewhere/cow", "it leads outside the base folder"},
        {"elsewhere/deeper/cow", "it leads outside the base folder"},
    };
    for (const Case& c : cases) {
        f.log.Clear();
        Save(c.name);
        // Exactly one error line for each name, stating the reason that applies to it.
        auto errors = f.log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find("PhotoRenderer: refused the image name"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find('\0'), std::string::npos) << "no NUL reaches the log";
    }
    EXPECT_TRUE(FilesUnder(outside).empty());
    EXPECT_EQ(FilesUnder(base), (std::vector<std::string>{"elsewhere"})) << "only the link itself";
    // All the names were refused before the texture was read.
    EXPECT_EQ(device.reads, 0);
    fs::remove_all(outside);
}

// Each name, typed into the panel or sent as an event, either saves exactly one picture inside the
// base folder or is refused with one error line; a link out of the folder is never written through.
TEST_F(PhotoRendererTest, EachNameSavesInsideTheFolderOrIsRefused) {
    ASSERT_TRUE(LoadRig());
    fs::path outside = base.string() + "-outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    // Stands exactly where "link/y" would land, so writing through the link would change its
    // content.
    std::ofstream(outside / "y.png") << "old";
    fs::create_directory_symlink(outside, base / "link");
    // The target does not exist, so this link cannot be followed to a real folder; the name must
    // be refused all the same, and the target not created.
    fs::create_directory_symlink(outside / "missing", base / "broken");
    fs::create_directories(base / "real");
    // A link that stays inside the base folder is allowed: "alias/cow" ends up as real/cow.png.
    fs::create_directory_symlink(base / "real", base / "alias");
    // 251 + 4 = 255 characters. A temporary file named by lengthening this name would no longer
    // fit.
    const std::string longest(251, 'n');  // with ".png" as long as a file name may be
    // 3 + 37 = 40 characters, exactly what the field holds; the case with one more "y" is the
    // first length refused.
    const std::string fits = "cow" + std::string(37, 'x');
    // Two dots are refused only as a whole path part, as in "farm/..". Inside a longer part they
    // are ordinary characters, so "cow..." is saved as "cow....png" and "a..b/..c" makes a folder
    // and a file.
    struct Case {
        std::string name;
        bool typed;         // into the panel's field (limit 40), else sent as the event
        std::string saved;  // where the picture lands under the base folder, or empty
        std::string error;  // a part of the one error line, or empty
    } cases[] = {
        {"link/y", false, "", "it leads outside the base folder"},
        {"alias/cow", false, "real/cow.png", ""},
        {"broken/cow", false, "", "PhotoRenderer: refused the image name 'broken/cow'"},
        {"farm/", false, "", "it ends with \"/\""},
        {"farm/..", false, "", "it contains \"..\""},
        {"cow...", false, "cow....png", ""},
        {"a..b/..c", false, "a..b/..c.png", ""},
        {longest, false, longest + ".png", ""},
        {fits, true, fits + ".png", ""},
        {fits + "y", true, "", "UIPhotoRenderer: refused an image name of 41 characters: the field holds 40"},
    };
    // The three links are there from the start. The folder `real` shows up only through the
    // picture saved in it, since plain folders are not listed.
    std::vector<std::string> expected{"alias", "broken", "link"};
    for (const Case& c : cases) {
        f.log.Clear();
        if (c.typed)
            SaveAs(c.name);
        else
            Save(c.name);
        auto errors = f.log.Texts(LogLevel::Error);
        if (c.saved.empty()) {
            EXPECT_EQ(errors.size(), 1u) << c.name << ": " << Errors();
            // EXPECT does not end the test, so the first error is read only if there is one, and
            // the remaining names still get their turn.
            if (!errors.empty()) {
                EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
            }
        } else {
            EXPECT_EQ(Errors(), "") << c.name;
            // symlink_status does not follow links, so a link standing in for the picture would
            // fail here.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(base / c.saved))) << c.saved;
            // The cases share one folder, so the expected list grows with every saved picture and
            // is sorted once at the end.
            expected.push_back(c.saved);
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesUnder(base), expected) << "nothing else, no temporary file";
    EXPECT_EQ(FilesUnder(outside), (std::vector<std::string>{"y.png"}));
    EXPECT_EQ(ReadAll(outside / "y.png"), "old");
    fs::remove_all(outside);
}

TEST_F(PhotoRendererTest, AFailedWriteLogsTheReasonAndLeavesNoFile) {
    ASSERT_TRUE(LoadRig());
    // The folder cannot be made: a file stands where it would go.
    std::ofstream(base / "blocker") << "x";
    // The directory part of the name is an existing file, so creating the folder fails before any
    // picture is written.
    Save("blocker/cow");
    EXPECT_NE(Errors().find("PhotoRenderer: cannot save " + base.string() + "/blocker/cow.png"), std::string::npos)
        << Errors();
    EXPECT_EQ(FilesUnder(base), (std::vector<std::string>{"blocker"}));

    // The write itself fails halfway: files may not grow past 8 bytes.
    f.log.Clear();
    // By default the system ends the process when a file outgrows the limit. With the signal
    // ignored, the write returns an error instead, which is what the test needs.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again. The picture takes 5 + 32
    // = 37 bytes and cannot fit in 8.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Save("cow");
    // The limit applies to every file the process writes, so it is lifted before the checks, and
    // the signal is restored only after that.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(Errors().find("PhotoRenderer: cannot save " + base.string() + "/cow.png: cannot write"), std::string::npos)
        << Errors();
    EXPECT_FALSE(f.log.Contains("Saved to"));
    EXPECT_EQ(FilesUnder(base), (std::vector<std::string>{"blocker"})) << "no partial picture, no temporary file";
}

TEST(WriteNewFileAtomically, NeverReplacesWhatIsThere) {
    fs::path folder = fs::temp_directory_path() / ("brindle-newfile-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string error;
    // Starts as true so that the check below shows the call itself resets it on success.
    bool exists = true;
    EXPECT_TRUE(Platform::WriteNewFileAtomically(folder / "a.png", "first", &error, &exists)) << error;
    EXPECT_FALSE(exists);
    // The flag tells a name already taken apart from other reasons for a failed write.
    EXPECT_FALSE(Platform::WriteNewFileAtomically(folder / "a.png", "second", &error, &exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(ReadAll(folder / "a.png"), "first");
    // A dangling link holds its name too.
    fs::create_symlink(folder / "nowhere", folder / "b.png");
    // Asking whether the path exists would follow the link and answer no, though the name is in
    // use. Writing through it would create `nowhere`, which the check below rules out.
    EXPECT_FALSE(Platform::WriteNewFileAtomically(folder / "b.png", "x", &error, &exists));
    EXPECT_TRUE(exists);
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
    EXPECT_EQ(FilesUnder(folder), (std::vector<std::string>{"a.png", "b.png"}));
    fs::remove_all(folder);
}

TEST_F(PhotoRendererTest, TheBoundsOutlineASquareOfTheFirstSizeAroundTheCamera) {
    ASSERT_TRUE(LoadRig());
    auto* camera = f.Get<Platform::Camera>("/Photo/Cam");
    // Four lines, one for each side. The size is half the side length: x runs from 2 - 3 = -1 to 2
    // + 3 = 5 and y from 1 - 3 = -2 to 1 + 3 = 4, at the camera's own z.
    const auto& lines = Platform::Gizmos::Collect(f.runtime);
    ASSERT_EQ(lines.size(), 4u);
    // Top-left, top-right, bottom-right, bottom-left, back to top-left; size 3 around (2, 1).
    const Platform::Vector3 corners[] = {{-1, 4, -10}, {5, 4, -10}, {5, -2, -10}, {-1, -2, -10}};
    // Line i runs from corner i to the next one; the modulo takes the fourth line back to corner 0
    // and closes the outline.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR((lines[i].from - corners[i]).Magnitude(), 0, 1e-4) << i;
        EXPECT_NEAR((lines[i].to - corners[(i + 1) % 4]).Magnitude(), 0, 1e-4) << i;
        EXPECT_GT(lines[i].color.r, 0.9f);
        EXPECT_GT(lines[i].color.g, 0.85f);
        EXPECT_LT(lines[i].color.b, 0.1f);
    }
    // Position and size change together to tell them apart: the outline must move to the new
    // centre, but its corner lies at (-3, 3) and not at (-10, 10), as the size stays the one first
    // taken.
    camera->orthographicSize = 10;
    camera->Owner()->SetPosition({0, 0, -10});
    const auto& moved = Platform::Gizmos::Collect(f.runtime);
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_NEAR((moved[0].from - Platform::Vector3{-3, 3, -10}).Magnitude(), 0, 1e-4) << "follows, keeps size 3";
    EXPECT_FLOAT_EQ(f.Get<PhotoRenderer_CameraBounds>("/Photo/Cam")->cameraSize, 3);
}

}  // namespace
