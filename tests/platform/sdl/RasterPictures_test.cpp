// PNG sprites: a header that states more than a sprite may be is refused before decoding, with
// one line for the path however often it is asked for; a picture within the limit is drawn.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/base/Log.h"
#include "platform/host/PngCheck.h"
#include "platform/sdl/RenderFixture.h"
#include "platform/sdl/SdlTexture.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

class RasterPictures : public TestSupport::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        dir = fs::temp_directory_path() / ("brindle-raster-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        RenderFixture::TearDown();
    }
    // A real PNG of w x h opaque pixels, written by SDL_image.
    void WritePng(const std::string& name, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, 0xFF3366CCu);
        ASSERT_EQ(IMG_SavePNG(s, (dir / name).string().c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(s);
    }
    fs::path dir;
};

std::string BE32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The outside run's 74-byte file: a valid signature and header stating 65535 x 65535.
std::string HugeHeader(uint32_t w, uint32_t h) {
    const std::string ihdr = "IHDR" + BE32(w) + BE32(h) + std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + BE32(13) + ihdr + BE32(PngCheck::Crc32(ihdr)) + BE32(0) +
           "IEND" + BE32(PngCheck::Crc32("IEND"));
}

}  // namespace

TEST_F(RasterPictures, APictureStatingMoreThanTheLimitIsRefusedBeforeDecodingWithOneLine) {
    WritePng("wide.png", 5000, 1);
    WritePng("fits.png", 300, 200);
    std::ofstream(dir / "huge.png", std::ios::binary) << HugeHeader(65535, 65535);
    std::ofstream(dir / "million.png", std::ios::binary) << HugeHeader(1000000, 1);
    Sdl::SpriteCache sprites(renderer, dir);
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        for (const char* name : {"wide.png", "huge.png", "million.png", "huge"})
            EXPECT_EQ(sprites.Get(name, 64).page, nullptr) << name;
        EXPECT_NE(sprites.Get("fits", 64).page, nullptr);
        sprites.EndFrame(false);
    }
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 4u) << "one line for each path asked for";
    EXPECT_NE(errors[0].find("Sprite 'wide.png': refused: states 5000 x 1 pixels, more than 4096 a side"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("65535 x 65535"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("1000000 x 1"), std::string::npos) << errors[2];
    EXPECT_EQ(sprites.Rasterizations(), 1) << "only the picture that fits was decoded";
}

// An SVG cut short (a copy that stopped at 300 bytes) drew what it had, silently: it is refused,
// with one line, and the whole picture beside it is drawn.
TEST_F(RasterPictures, AnSvgCutShortIsRefusedWithOneLine) {
    std::string whole = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">";
    for (int i = 0; i < 20; ++i)
        whole += "<circle cx=\"" + std::to_string(5 * i) + "\" cy=\"50\" r=\"4\" fill=\"#123456\"/>";
    whole += "</svg>";
    ASSERT_GT(whole.size(), 300u);
    std::ofstream(dir / "cut.svg", std::ios::binary) << whole.substr(0, 300);
    std::ofstream(dir / "whole.svg", std::ios::binary) << whole;
    Sdl::SpriteCache sprites(renderer, dir);
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(sprites.Get("cut", 64).page, nullptr);
        EXPECT_NE(sprites.Get("whole", 64).page, nullptr);
        sprites.EndFrame(false);
    }
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // (SvgCheck gives the reason: the file ends before its closing tag.)
    EXPECT_NE(errors[0].find("Sprite 'cut': refused:"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("cut short"), std::string::npos) << errors[0];
}
