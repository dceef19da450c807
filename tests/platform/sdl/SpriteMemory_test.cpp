// The picture cache gives memory back: its textures of their own stay within a byte budget
// (those used longest ago go first), and the sizes a zoom made are let go once the picture is
// drawn at rest again, long before they would expire unused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/RenderFixture.h"
#include "platform/sdl/SdlTexture.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

class SpriteMemory : public TestSupport::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        dir = fs::temp_directory_path() / ("brindle-sprite-memory-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A square picture with a shape in it (not one colour per row, which is never remade).
        for (int i = 0; i < 20; ++i)
            std::ofstream(dir / ("p" + std::to_string(i) + ".svg"))
                << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 "
                   "100\">"
                   "<circle cx=\"50\" cy=\"50\" r=\""
                << 20 + i << "\" fill=\"#36c\"/></svg>";
    }
    void TearDown() override {
        fs::remove_all(dir);
        RenderFixture::TearDown();
    }
    // One frame drawing each picture at its height, as the renderer does.
    static void Frame(Sdl::SpriteCache& sprites, const std::vector<std::pair<std::string, float>>& shown) {
        sprites.BeginFrame();
        for (const auto& [path, height] : shown) EXPECT_NE(sprites.Get(path, height).page, nullptr) << path;
        sprites.EndFrame(false);
    }
    fs::path dir;
};

constexpr size_t kPicture = 600 * 600 * 4;  // one 600 px picture: a texture of its own

TEST_F(SpriteMemory, ManySceneChangesKeepThePicturesWithinTheBudget) {
    Sdl::SpriteCache sprites(renderer, dir);
    sprites.SetBudget(5 * kPicture);
    // Scenes of three pictures each, a second of frames each, the pictures of twelve in turn,
    // with a few frames of the loading scene (nothing of these) between them: without a budget
    // every scene's pictures would stay for keepFrames after it is gone.
    for (int scene = 0; scene < 40; ++scene) {
        std::vector<std::pair<std::string, float>> shown;
        for (int k = 0; k < 3; ++k)
            shown.emplace_back("p" + std::to_string((scene * 3 + k) % 12) + ".svg", 600);
        for (int frame = 0; frame < 3; ++frame) Frame(sprites, {});
        for (int frame = 0; frame < 60; ++frame) {
            Frame(sprites, shown);
            ASSERT_LE(sprites.OwnBytes(), sprites.Budget()) << "scene " << scene << ", frame " << frame;
        }
        EXPECT_GE(sprites.OwnBytes(), 3 * kPicture) << "what the scene shows stays";
    }
    EXPECT_LE(sprites.TextureCount(), 5u);
    EXPECT_LE(sprites.PeakOwnBytes(), sprites.Budget()) << "room is made before a new picture comes in";
}

TEST_F(SpriteMemory, ThePictureUsedLongestAgoGoesFirstAndComesBackWhenShownAgain) {
    Sdl::SpriteCache sprites(renderer, dir);
    sprites.SetBudget(2 * kPicture);
    Frame(sprites, {{"p0.svg", 600}});
    Frame(sprites, {{"p1.svg", 600}});
    Frame(sprites, {{"p1.svg", 600}, {"p2.svg", 600}});
    EXPECT_EQ(sprites.OwnBytes(), 2 * kPicture);
    const int made = sprites.Rasterizations();
    Frame(sprites, {{"p1.svg", 600}, {"p2.svg", 600}});
    EXPECT_EQ(sprites.Rasterizations(), made) << "p1 and p2 were kept";
    Frame(sprites, {{"p0.svg", 600}});
    EXPECT_EQ(sprites.Rasterizations(), made + 1) << "p0 was let go and is made again";
}

// A zoom in and back out, as the camera eases: the picture rests at 300 px (in the atlas), grows
// to 1500 px, holds there long enough to be made at that size, and comes back.
std::vector<float> Zoom() {
    std::vector<float> heights;
    for (int i = 0; i <= 40; ++i) heights.push_back(300 + 1200 * i / 40.0f);
    heights.insert(heights.end(), 45, 1500);
    for (int i = 40; i >= 0; --i) heights.push_back(300 + 1200 * i / 40.0f);
    return heights;
}

TEST_F(SpriteMemory, TheSizesAZoomMadeAreLetGoOnceThePictureIsAtRestAgain) {
    Sdl::SpriteCache sprites(renderer, dir);
    sprites.SetDeterministic(true);
    Frame(sprites, {{"p0.svg", 300}});
    for (float h : Zoom()) Frame(sprites, {{"p0.svg", h}});
    EXPECT_GT(sprites.PeakOwnBytes(), 1000u * 1000 * 4) << "the zoom made large sizes";
    for (uint64_t i = 0; i < Sdl::SpriteCache::restFrames + Sdl::SpriteCache::resultLatency + 2; ++i)
        Frame(sprites, {{"p0.svg", 300}});
    EXPECT_EQ(sprites.TextureCount(), 1u) << "the resting size alone, long before the others would expire";
    EXPECT_EQ(sprites.OwnBytes(), 300u * 300 * 4) << "(no atlas here: every size has a texture of its own)";
}

TEST_F(SpriteMemory, AZoomBeyondTheBudgetDrawsTheLargestSizeThatFits) {
    Sdl::SpriteCache sprites(renderer, dir);
    sprites.SetDeterministic(true);
    sprites.SetBudget(1000 * 1000 * 4);
    Frame(sprites, {{"p0.svg", 300}});
    for (float h : Zoom()) {
        Frame(sprites, {{"p0.svg", h}});
        ASSERT_LE(sprites.OwnBytes(), sprites.Budget()) << h;
    }
    EXPECT_GT(sprites.PeakOwnBytes(), 600u * 600 * 4) << "sizes within the budget were made";
}

// The atlas keeps its pages until it is cleared: once the scenes that filled them are gone and a
// frame draws little from it, it is cleared and what is still shown comes back on one page.
TEST_F(SpriteMemory, AnAtlasOfPagesNobodyDrawsFromIsCleared) {
    Sdl::TextAtlas atlas(renderer);
    Sdl::SpriteCache sprites(renderer, dir);
    sprites.SetAtlas(&atlas);
    auto frame = [&](int pictures) {
        sprites.BeginFrame();
        for (int i = 0; i < pictures; ++i)
            EXPECT_NE(sprites.Get("p" + std::to_string(i) + ".svg", 480).page, nullptr) << i;
        sprites.EndFrame(atlas.EndFrame());
    };
    for (int i = 0; i < 3; ++i) frame(20);  // twenty first sizes of 480 px: four to a page
    const size_t full = atlas.Pages();
    ASSERT_GE(full, Sdl::SpriteCache::atlasReclaimPages);
    const size_t all = sprites.AtlasBytes();
    EXPECT_GE(all, 20u * 480 * 480 * 4);
    frame(20);
    EXPECT_EQ(atlas.Pages(), full) << "a frame that draws all of it keeps it";
    for (int i = 0; i < 3; ++i) frame(1);
    EXPECT_EQ(atlas.Pages(), 1u);
    EXPECT_EQ(sprites.AtlasBytes() * 20, all) << "the picture still shown, made again, alone";
}

}  // namespace
