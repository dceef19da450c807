// SVG sprites that would crash, leak in or stall the decoder are refused before it sees them,
// with one error line each; what is decoded stays within the raster cap on both axes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/base/Log.h"
#include "platform/sdl/RenderFixture.h"
#include "platform/sdl/SdlTexture.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

// The tests write SVG files into a directory of their own, ask a SpriteCache for them through the
// fixture's renderer, and judge the outcome by the returned page, the rasterization count and the
// captured error lines. Refused pictures are requested over several frames, since a refusal has to
// be remembered and not logged again. Svg() builds plain pictures of a chosen size, Drawn() one in
// the style of a drawing program.
class SpriteDecoding : public TestSupport::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        dir = fs::temp_directory_path() / ("brindle-sprites-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        RenderFixture::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    fs::path dir;
};

// The viewBox equals the stated size, and the body comes before a red rectangle that covers the
// whole picture.
std::string Svg(int w, int h, const std::string& body = "") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\">" +
           body + "<rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" fill=\"#f00\"/></svg>";
}

TEST_F(SpriteDecoding, PicturesTheDecoderCannotTakeAreRefusedWithOneLineEach) {
    std::string star = "<polygon points=\"";
    // The points repeat every 100 steps (0,0 then 19,29 then 38,58), so the outline runs over the
    // same crossing edges 200 times. The largest product, 19999 * 104729 = 2094475271, still fits
    // a 32-bit int; a count above 20506 would overflow.
    for (int i = 0; i < 20000; ++i)
        star += std::to_string((i * 7919) % 100) + "," + std::to_string((i * 104729) % 100) + " ";
    star += "\"/>";
    Write("wide.svg", Svg(100000, 1));
    Write("garbage.svg", "<html><body>not a picture</body></html>");
    // The length is given because the text starts with a zero byte, at which a plain literal would
    // end and leave the file empty.
    Write("binary.svg", std::string("\0\x01\x02<svg", 7));
    Write("busy.svg", Svg(100, 100, star));
    Sdl::SpriteCache sprites(renderer, dir);
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame)
        for (const char* name : {"wide", "garbage", "binary", "busy"}) {
            EXPECT_EQ(sprites.Get(name, 4096).page, nullptr) << name;
            EXPECT_EQ(sprites.Get(std::string(name) + ".svg", 64).page, nullptr) << name;
        }
    // The count stays at zero because the refusal comes before any rasterizing, even for the
    // picture whose stated size is a modest 100x100.
    EXPECT_EQ(sprites.Rasterizations(), 0);
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 8u);  // each path once ("wide" and "wide.svg" are two paths)
    // Errors come in the order of the first requests: "wide", "wide.svg", then "garbage" at index
    // 2.
    EXPECT_NE(errors[0].find("refused: stated size 100000x1"), std::string::npos) << errors[0];
    EXPECT_NE(errors[2].find("refused: no <svg> element"), std::string::npos) << errors[2];
}

TEST_F(SpriteDecoding, AWidePictureIsRasterizedWithinTheCapOnBothAxes) {
    Write("strip.svg", Svg(6000, 100));
    Sdl::SpriteCache sprites(renderer, dir);
    LogCapture log;
    // At a height of 4096 this 60 to 1 strip would be 245760 pixels wide, so the width has to
    // limit the scale. The bounds below also hold the shape: 4000 wide means about 67 high, and 69
    // high means 4140 wide.
    Sdl::TextAtlas::Region r = sprites.Get("strip", 4096);
    ASSERT_NE(r.page, nullptr);
    EXPECT_LE(r.rect.w, Platform::SvgCheck::kMaxRasterSide);
    EXPECT_GE(r.rect.w, 4000);
    EXPECT_LE(r.rect.h, 69);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// What a drawing program writes: every stroke's dash array "none", a path long past 300 bytes.
std::string Drawn(const std::string& extra = "") {
    std::string d = "M 4,4";
    // The points stay inside the 48 pixel picture: x runs from 4 to 43, y from 4 to at most 33.
    for (int i = 0; i < 40; ++i) d += " L " + std::to_string(4 + i) + "," + std::to_string(4 + (i * 7) % 30);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">" + extra +
           "<path style=\"fill:#f00;stroke:#000;stroke-width:2;stroke-dasharray:none;stroke-dashoffset:0\" "
           "d=\"" +
           d + " z\"/></svg>";
}

TEST_F(SpriteDecoding, ADrawingTheGameWouldDrawOtherwiseIsRefusedWithOneLineNamingWhy) {
    Write("drawn.svg", Drawn());
    // The first 300 characters end inside the path data, before its closing quote.
    Write("cut.svg", Drawn().substr(0, 300));
    Write("clipped.svg", Drawn("<clipPath id=\"c\"><rect width=\"9\" height=\"9\"/></clipPath>"
                               "<rect clip-path=\"url(#c)\" width=\"48\" height=\"48\"/>"));
    Sdl::SpriteCache sprites(renderer, dir);
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        // The whole drawing has to be accepted, which shows that the two refusals come from the
        // cut and the clipPath and not from the style they share with it.
        EXPECT_NE(sprites.Get("drawn.svg", 48).page, nullptr);
        EXPECT_EQ(sprites.Get("cut.svg", 48).page, nullptr);
        EXPECT_EQ(sprites.Get("clipped.svg", 48).page, nullptr);
    }
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Sprite 'cut.svg': refused: the file ends before </svg>"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("Sprite 'clipped.svg': refused: clipPath"), std::string::npos) << errors[1];
}

}  // namespace
