#include "platform/host/SvgCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Platform;

namespace {

std::string Svg(const std::string& attributes, const std::string& body = "<rect width=\"1\" height=\"1\"/>") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes + ">" + body + "</svg>";
}

std::string Polygon(int points) {
    std::string p = "<polygon points=\"";
    for (int i = 0; i < points; ++i) p += std::to_string(i % 97) + "," + std::to_string((i * 37) % 101) + " ";
    return p + "\"/>";
}

TEST(SvgCheck, EveryShippedPictureIsAcceptedWithItsStatedSize) {
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(BRINDLE_ASSETS)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        SvgSize size;
        EXPECT_EQ(SvgCheck::Check(text, size), "") << entry.path();
        EXPECT_GT(size.width, 0) << entry.path();
        ++checked;
    }
    EXPECT_GT(checked, 40);
    SvgSize size;
    EXPECT_EQ(SvgCheck::Check(Svg("width=\"600px\" height='80'"), size), "");
    EXPECT_EQ(size.width, 600);
    EXPECT_EQ(size.height, 80);
}

TEST(SvgCheck, WhatWouldNotDecodeSafelyIsRefusedWithItsReason) {
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"garbage", "\x89PNG not an svg at all <<<>>>", "no <svg> element"},
        {"empty", "", "no <svg> element"},
        {"two roots", Svg("width=\"10\" height=\"10\"", Svg("width=\"10\" height=\"10\"")), "more than one"},
        {"no size", Svg("viewBox=\"0 0 10 10\""), "does not state its width and height"},
        {"width only", Svg("width=\"10\""), "does not state"},
        {"percent", Svg("width=\"100%\" height=\"100%\""), "positive numbers of pixels"},
        {"negative", Svg("width=\"-5\" height=\"10\""), "positive numbers of pixels"},
        {"zero", Svg("width=\"0\" height=\"10\""), "positive numbers of pixels"},
        {"units", Svg("width=\"10em\" height=\"10\""), "positive numbers of pixels"},
        {"100000 x 1", Svg("width=\"100000\" height=\"1\""), "larger than 16384"},
        {"10000 x 1", Svg("width=\"10000\" height=\"1\""), "more than 64 times"},
        {"1 x 100", Svg("width=\"1\" height=\"100\""), "more than 64 times"},
        {"20k points", Svg("width=\"100\" height=\"100\"", Polygon(20000)), "more than 4096 coordinates"},
        {"many shapes", Svg("width=\"100\" height=\"100\"", [] {
             std::string s;
             for (int i = 0; i < 5000; ++i) s += "<circle r=\"1\"/>";
             return s;
         }()), "more than 4096 shapes"},
        {"dashes", Svg("width=\"10\" height=\"10\"", "<path d=\"M0 0L10 10\" stroke-dasharray=\"0.001\"/>"), "dashed"},
        {"root after a NUL", std::string("\0", 1) + Svg("width=\"10\" height=\"10\""), "no <svg> element"},
        {"root never closed", "<svg width=\"10\" height=\"10\"", "no <svg> element"},
        // Attributes and names read as the decoder reads them (found by fuzzing: the decoder took
        // the width as the value of a malformed attribute before it, saw no width, and leaked).
        {"an attribute without '='", "<svg x\"ns\" width=\"256\" height=\"256\"><circle r=\"5\"/></svg>",
         "does not state its width and height"},
        {"a self-closing name", "<svg/ width=\"10\" height=\"10\">", "no <svg> element"},
        {"a viewBox that ends early", "<svg width=\"5\" viewBox=\"0 0 512 \" height=\"256\"></svg>",
         "viewBox is not four numbers"},
        {"a viewBox of words", Svg("width=\"10\" height=\"10\" viewBox=\"a b c d\""), "viewBox is not four numbers"},
        {"a space before the width", Svg("width=\" 10\" height=\"10\""), "positive numbers of pixels"},
        {"root in a comment", "<!-- <svg width=\"10\" height=\"10\"> -->", "no <svg> element"},
        {"too long", Svg("width=\"10\" height=\"10\"", std::string(SvgCheck::kMaxBytes, ' ')), "larger than"},
    };
    for (const auto& c : cases) {
        SvgSize size;
        const std::string why = SvgCheck::Check(c.text, size);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": \"" << why << "\"";
    }
    SvgSize size;
    EXPECT_EQ(SvgCheck::Check(Svg("width=\"100\" height=\"100\"", Polygon(2000)), size), "") << "within the budget";
}

TEST(SvgCheck, TheDecoderIsGivenTheCheckedSizeLast) {
    using namespace std::string_literals;
    EXPECT_EQ(SvgCheck::PinnedSize("<svg width=\"600\" height=\"80\"><path d=\"M0 0\0junk"s, {600, 80}),
              "<svg width=\"600\" height=\"80\"><path d=\"M0 0><svg width=\"600\" height=\"80\"/>");
    EXPECT_EQ(SvgCheck::PinnedSize("<svg/>", {0.5f, 2}), "<svg/>><svg width=\"0.5\" height=\"2\"/>");
}

TEST(SvgCheck, TheRasterStaysWithinTheCapOnBothAxes) {
    EXPECT_EQ(SvgCheck::RasterHeight({512, 512}, 300), 300);
    EXPECT_EQ(SvgCheck::RasterHeight({512, 512}, 9000), 4096);
    EXPECT_EQ(SvgCheck::RasterHeight({6400, 100}, 4096), 64);  // 64:1, so 4096 wide
    EXPECT_EQ(SvgCheck::RasterHeight({6400, 100}, 10), 10);
    EXPECT_EQ(SvgCheck::RasterHeight({100, 6400}, 9000), 4096);
    EXPECT_EQ(SvgCheck::RasterHeight({512, 512}, 0), 1);
}

}  // namespace
