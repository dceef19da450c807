/*
 * Feeds SVG text to SvgCheck and compares the answers: an empty string for a picture that may be
 * decoded, otherwise a reason that says what is wrong. The tests cover its parts in turn: judging
 * size, cost and features, rewriting values the decoder misreads, ending the text with the checked
 * size, and limiting the height of the raster. Much of this turns on reading the text just as the
 * decoder does, because a check that saw another width or another end of the text would be judging
 * a different picture. The shipped pictures go through both the check and the rewriting.
 */
#include "platform/host/SvgCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using namespace Platform;

namespace {

// The attributes are put into the root tag as they stand, so a case can leave out or spoil the
// size. The default body is one small rectangle, for cases where only the root matters.
std::string Svg(const std::string& attributes, const std::string& body = "<rect width=\"1\" height=\"1\"/>") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes + ">" + body + "</svg>";
}

// Each point is two numbers, so the coordinates are twice the argument: 2000 points give 4000,
// under the limit of 4096, and 20000 points give 40000, well over it.
std::string Polygon(int points) {
    std::string p = "<polygon points=\"";
    // The remainders keep x below 97 and y below 101, and neighbouring points never coincide
    // because y moves on by 37 each time.
    for (int i = 0; i < points; ++i) p += std::to_string(i % 97) + "," + std::to_string((i * 37) % 101) + " ";
    return p + "\"/>";
}

TEST(SvgCheck, EveryShippedPictureIsAcceptedWithItsStatedSize) {
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(BRINDLE_ASSETS)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Binary mode and stream buffer iterators take the bytes as they are, with no line ending
        // or blank changed before the check sees them.
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        SvgSize size;
        EXPECT_EQ(SvgCheck::Check(text, size), "") << entry.path();
        EXPECT_GT(size.width, 0) << entry.path();
        ++checked;
    }
    // Without this the test would also pass if the folder held no pictures and nothing had been
    // checked.
    EXPECT_GT(checked, 40);
    SvgSize size;
    // A "px" suffix and single quotes are both accepted ways to state a size.
    EXPECT_EQ(SvgCheck::Check(Svg("width=\"600px\" height='80'"), size), "");
    EXPECT_EQ(size.width, 600);
    EXPECT_EQ(size.height, 80);
}

// Size is limited in two ways: 10000 x 1 is within 16384 a side but is refused because one side is
// more than 64 times the other. A missing size and an unusable one give different reasons.
TEST(SvgCheck, WhatWouldNotDecodeSafelyIsRefusedWithItsReason) {
    const struct {
        const char* name;
        // A std::string and not a C string, because one case starts with a NUL, at which a C
        // string would end.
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
        {"many shapes",
         Svg("width=\"100\" height=\"100\"",
             [] {
                 std::string s;
                 // A circle here has a single number, so 5000 of them break the limit of 4096 on
                 // shapes and not the one on coordinates by way of point lists.
                 for (int i = 0; i < 5000; ++i) s += "<circle r=\"1\"/>";
                 return s;
             }()),
         "more than 4096 shapes"},
        {"dashes", Svg("width=\"10\" height=\"10\"", "<path d=\"M0 0L10 10\" stroke-dasharray=\"0.001\"/>"),
         "dashed"},
        {"root after a NUL", std::string("\0", 1) + Svg("width=\"10\" height=\"10\""), "no <svg> element"},
        {"root never closed", "<svg width=\"10\" height=\"10\"", "no <svg> element"},
        // Attributes and names read as the decoder reads them (found by fuzzing: the decoder took
        // the width as the value of a malformed attribute before it, saw no width, and leaked).
        {"an attribute without '='", "<svg x\"ns\" width=\"256\" height=\"256\"><circle r=\"5\"/></svg>",
         "does not state its width and height"},
        {"a self-closing name", "<svg/ width=\"10\" height=\"10\">", "no <svg> element"},
        {"a viewBox that ends early", "<svg width=\"5\" viewBox=\"0 0 512 \" height=\"256\"></svg>",
         "viewBox is not four numbers"},
        {"a viewBox of words", Svg("width=\"10\" height=\"10\" viewBox=\"a b c d\""),
         "viewBox is not four numbers"},
        {"a space before the width", Svg("width=\" 10\" height=\"10\""), "positive numbers of pixels"},
        {"root in a comment", "<!-- <svg width=\"10\" height=\"10\"> -->", "no <svg> element"},
        {"too long", Svg("width=\"10\" height=\"10\"", std::string(SvgCheck::kMaxBytes, ' ')), "larger than"},
    };
    for (const auto& c : cases) {
        SvgSize size;
        const std::string why = SvgCheck::Check(c.text, size);
        // The table holds a part of each reason, so wording around it may change without breaking
        // the test.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": \"" << why << "\"";
    }
    SvgSize size;
    EXPECT_EQ(SvgCheck::Check(Svg("width=\"100\" height=\"100\"", Polygon(2000)), size), "")
        << "within the budget";
}

TEST(SvgCheck, DashArraysTheDecoderDrawsSolidAreAccepted) {
    // Three things count as solid: "none", "inherit" and a list of zeros, blanks and commas
    // included. They are accepted as an attribute, in a style attribute and in a style sheet.
    const char* solid[] = {
        "<path d=\"M0 0L9 9\" style=\"fill:none;stroke:#000;stroke-dasharray:none;stroke-dashoffset:0\"/>",
        "<path d=\"M0 0L9 9\" stroke=\"#000\" stroke-dasharray=\"none\"/>",
        "<path d=\"M0 0L9 9\" stroke=\"#000\" stroke-dasharray=\" 0, 0 \"/>",
        "<path d=\"M0 0L9 9\" stroke=\"#000\" stroke-dasharray=\"inherit\"/>",
        "<style>.a{stroke-dasharray: none}</style><path class=\"a\" d=\"M0 0L9 9\"/>",
    };
    for (const char* body : solid) {
        SvgSize size;
        EXPECT_EQ(SvgCheck::Check(Svg("width=\"10\" height=\"10\"", body), size), "") << body;
    }
    // One length above zero is enough to refuse, beside a zero as in "0 0.5" or as small as 1e-3.
    const char* dashed[] = {
        "<path d=\"M0 0L9 9\" style=\"stroke:#000;stroke-dasharray:4,2\"/>",
        "<path d=\"M0 0L9 9\" stroke-dasharray=\"0 0.5\"/>",
        "<path d=\"M0 0L9 9\" stroke-dasharray=\"1e-3\"/>",
        "<style>.a{stroke-dasharray:3}</style><path class=\"a\" d=\"M0 0L9 9\"/>",
        // The decoder reads an attribute's value from the next quote on, whatever comes between.
        "<path d=\"M0 0L9 9\" stroke-dasharray x\"2\"/>",
    };
    for (const char* body : dashed) {
        SvgSize size;
        EXPECT_NE(SvgCheck::Check(Svg("width=\"10\" height=\"10\"", body), size).find("stroke-dasharray"),
                  std::string::npos)
            << body;
    }
}

TEST(SvgCheck, WhatTheDecoderWouldNotDrawIsRefusedWithTheFeatureNamed) {
    // References are found in attributes and in style properties, also with blanks inside the
    // brackets as in "url( #p )". One pattern is defined after the shape that uses it, so the
    // answer cannot rest on definitions read so far.
    const struct {
        const char* body;
        const char* feature;
    } cases[] = {
        {"<clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath><rect clip-path=\"url(#c)\" "
         "width=\"9\"/>",
         "clipPath"},
        {"<g style=\"clip-path:url(#c)\"><rect width=\"9\"/></g>", "clipPath"},
        {"<mask id=\"m\"/><rect style=\"mask:url(#m)\" width=\"9\"/>", "mask"},
        {"<rect style=\"fill:#f00;filter:url(#blur)\" width=\"9\"/>", "filter"},
        {"<use xlink:href=\"#a\"/>", "use"},
        {"<pattern id=\"p\"/><rect fill=\"url(#p)\" width=\"9\"/>", "pattern"},
        {"<rect style=\"stroke:url( #p );fill:none\" width=\"9\"/><pattern id=\"p\"/>", "pattern"},
        {"<text x=\"1\" y=\"5\">Cow</text>", "text"},
        {"<flowRoot><flowPara>Cow</flowPara></flowRoot>", "text"},
        {"<image width=\"9\" height=\"9\" xlink:href=\"data:image/png;base64,AAAA\"/>", "image"},
        {"<linearGradient id=\"g\" spreadMethod=\"reflect\"/><rect fill=\"url(#g)\" width=\"9\"/>",
         "spreadMethod"},
        {"<radialGradient id=\"g\" spreadMethod=\"repeat\"/>", "spreadMethod"},
        {"<path d=\"M0 0L9 9\" style=\"marker-end:url(#arrow)\"/>", "markers"},
        {"<rect fill=\"rgba(255,0,0,0.5)\" width=\"9\"/>", "rgba()"},
        {"<g color=\"#f00\"><rect fill=\"currentColor\" width=\"9\"/></g>", "currentColor"},
    };
    for (const auto& c : cases) {
        SvgSize size;
        const std::string svg = Svg("width=\"10\" height=\"10\"", c.body);
        const std::string why = SvgCheck::Check(svg, size);
        // Searching backwards from position 0 can match only at the very start, so the reason has
        // to begin with the feature's name and not just mention it.
        EXPECT_EQ(why.rfind(c.feature, 0), 0u) << c.body << ": \"" << why << "\"";
        // Normalizing never writes a feature away before the check sees it.
        EXPECT_EQ(SvgCheck::Prepare(svg).refused, why) << c.body;
    }
    // Definitions that nothing draws with, and the values that turn a feature off, draw the same.
    const char* unused[] = {
        "<defs><clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath><mask id=\"m\"/><filter "
        "id=\"f\"/>"
        "<pattern id=\"p\"/></defs><rect fill=\"url(#g)\" width=\"9\"/>",
        "<rect style=\"clip-path:none;mask:none;filter:none;marker:none;marker-start:none\" width=\"9\"/>",
        "<linearGradient id=\"g\" spreadMethod=\"pad\"/>",
        "<rect fill=\"currentColor\" width=\"9\"/>",
    };
    // currentColor passes here because nothing sets a color, and it is then written as black.
    // Among the refused cases above, a group with color="#f00" would make it red, which is why it
    // is refused there.
    for (const char* body : unused) {
        SvgSize size;
        EXPECT_EQ(SvgCheck::Check(Svg("width=\"10\" height=\"10\"", body), size), "") << body;
    }
}

TEST(SvgCheck, AFileCutShortIsRefused) {
    const std::string whole = Svg("width=\"10\" height=\"10\"", "<path d=\"M0 0L9 9L0 9z\" fill=\"#f00\"/>");
    SvgSize size;
    EXPECT_EQ(SvgCheck::Check(whole, size), "");
    // The whole text has 106 characters. The cuts leave 100, which lack only the closing tag, 94,
    // which end inside the fill value, and 73, which end at the start of the path data.
    for (size_t cut : {whole.size() - 6, whole.size() - 12, whole.size() / 2 + 20}) {
        EXPECT_NE(SvgCheck::Check(whole.substr(0, cut), size).find("cut short"), std::string::npos) << cut;
    }
    EXPECT_EQ(SvgCheck::Check("<svg width=\"10\" height=\"10\"/>", size), "")
        << "a root closed by '/' is whole";
    // The closing tag is there again but behind a NUL. The explicit length of 7 keeps that NUL in
    // the string, which would otherwise be empty.
    EXPECT_NE(SvgCheck::Check(whole.substr(0, whole.size() - 6) + std::string("\0</svg>", 7), size)
                  .find("cut short"),
              std::string::npos)
        << "nothing after a NUL exists for the decoder";
}

// Several cases expect the input back unchanged: text that needs no rewriting must not be touched,
// down to its spacing, as the path without arcs shows.
TEST(SvgCheck, NormalizingRewritesOnlyWhatTheDecoderMisreads) {
    // An arc's two flags are single digits that may be run together with the number after them. In
    // "0 1120 0" they are 1 and 1, followed by the end point 20, 0, so the arc is written out as
    // "0 1 1 20 0".
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"colour keywords", "<rect fill=\"crimson\" style=\"stroke: Navy ;stop-color:teal\"/>",
         "<rect fill=\"#dc143c\" style=\"stroke: #000080 ;stop-color:#008080\"/>"},
        {"currentColor", "<rect fill=\"currentColor\"/>", "<rect fill=\"#000000\"/>"},
        {"not colours", "<rect id=\"red\" fill=\"#f00\" class=\"navy\"/>",
         "<rect id=\"red\" fill=\"#f00\" class=\"navy\"/>"},
        {"arc flags", "<path d=\"m1,2a3.76 3.76 0 00-3.77 1.5 1 1 0 1120 0\"/>",
         "<path d=\"m 1 2 a 3.76 3.76 0 0 0 -3.77 1.5 1 1 0 1 1 20 0\"/>"},
        {"a path without arcs", "<path d=\"M1.5.5L2-3\"/>", "<path d=\"M1.5.5L2-3\"/>"},
        {"bounding-box fractions", "<linearGradient x1=\"0.25\" x2=\"1\" y1=\"-.5\" y2=\"0.125\"/>",
         "<linearGradient x1=\"25%\" x2=\"100%\" y1=\"-50%\" y2=\"12.5%\"/>"},
        {"user-space lengths", "<radialGradient gradientUnits=\"userSpaceOnUse\" cx=\"0.5\" r=\"3\"/>",
         "<radialGradient gradientUnits=\"userSpaceOnUse\" cx=\"0.5\" r=\"3\"/>"},
        {"units from the gradient named",
         "<linearGradient id=\"a\" gradientUnits=\"userSpaceOnUse\"/><linearGradient xlink:href=\"#a\" "
         "x2=\"0.5\"/>",
         "<linearGradient id=\"a\" gradientUnits=\"userSpaceOnUse\"/><linearGradient xlink:href=\"#a\" "
         "x2=\"0.5\"/>"},
        {"percentages stay", "<radialGradient cx=\"50%\" r=\"1e-1\"/>",
         "<radialGradient cx=\"50%\" r=\"1e-1\"/>"},
        {"group opacity",
         "<g opacity=\"0.5\"><g style=\"opacity:0.5\"><rect opacity=\"1\"/></g><rect opacity=\"0.5\"/></g>",
         "<g opacity=\"0.5\"><g style=\"opacity:0.250000\"><rect opacity=\"0.250000\"/></g><rect "
         "opacity=\"0.250000\"/></g>"},
        {"a closed group", "<g opacity=\"0.5\"/><rect opacity=\"1\"/>",
         "<g opacity=\"0.5\"/><rect opacity=\"1\"/>"},
    };
    // Gradient fractions become percentages, 0.25 to 25%, unless the units are userSpaceOnUse, set
    // on the gradient itself or on the one it refers to. Opacity is multiplied down through open
    // groups: 0.5 in a group of 0.5 gives 0.25, and a shape of opacity 1 in there gets 0.25 too. A
    // group closed by "/>" passes nothing on.
    for (const auto& c : cases) EXPECT_EQ(SvgCheck::Normalized(c.in), c.out) << c.name;
}

// What Check reads of the tags (and the decoder of the elements) is the same before and after:
// only attribute values change, into characters that end no tag, value or property.
TEST(SvgCheck, NormalizingKeepsEveryTagAsItWas) {
    // Reduces a text to the characters that delimit tags, values and style properties. The NUL
    // counts as one because the decoder stops at it, and the length of 11 is what brings it into
    // the set.
    auto structure = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (std::string_view("<>\"'=;:/{}\0", 11).find(c) != std::string_view::npos) out += c;
        return out;
    };
    // These put a quote, a '<' or a NUL inside a value, where a careless rewrite would move the
    // end of a value or tag.
    std::vector<std::string> texts = {
        "<svg width=\"1\" height=\"1\"><path d=\"a1 1 0 00'1 1\"/><rect fill='red'/></svg>",
        "<path d=\"a<\"/><g opacity=\"0.5\"><rect fill=\"navy\" opacity=\"1\"/>",
        std::string("<rect fill=\"teal\0\"/>", 19),
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(BRINDLE_ASSETS)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // emplace_back has to deduce its argument types, so the end iterator is spelled out here
        // instead of written as {}.
        texts.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    for (const std::string& t : texts) {
        const std::string n = SvgCheck::Normalized(t);
        EXPECT_EQ(structure(n), structure(t)) << t.substr(0, 80);
        // Rewriting can lengthen a text, as when "navy" becomes "#000080" or the flags "00" become
        // "0 0". Growth is held to four times the input, with 16 characters to spare for very
        // short texts.
        EXPECT_LE(n.size(), 4 * t.size() + 16);
        SvgSize before, after;
        // The answers must be equal word for word, so a text is accepted both before and after or
        // refused both times for the same reason.
        EXPECT_EQ(SvgCheck::Check(n, after), SvgCheck::Check(t, before)) << t.substr(0, 80);
    }
}

TEST(SvgCheck, TheDecoderIsGivenTheCheckedSizeLast) {
    using namespace std::string_literals;
    // The text is cut at the NUL, then a '>' and a second svg tag with the checked size are added.
    // The s suffix keeps the NUL and the "junk" behind it in the input, where a plain literal
    // would end at "M0 0".
    EXPECT_EQ(SvgCheck::PinnedSize("<svg width=\"600\" height=\"80\"><path d=\"M0 0\0junk"s, {600, 80}),
              "<svg width=\"600\" height=\"80\"><path d=\"M0 0><svg width=\"600\" height=\"80\"/>");
    // The '>' is added even when the last tag is already closed. Sizes need not be whole: 0.5 is
    // written as it is.
    EXPECT_EQ(SvgCheck::PinnedSize("<svg/>", {0.5f, 2}), "<svg/>><svg width=\"0.5\" height=\"2\"/>");
}

// The second argument is the height asked for, and the result is the height to draw at, with the
// width following from the picture's proportions.
TEST(SvgCheck, TheRasterStaysWithinTheCapOnBothAxes) {
    EXPECT_EQ(SvgCheck::RasterHeight({512, 512}, 300), 300);
    EXPECT_EQ(SvgCheck::RasterHeight({512, 512}, 9000), 4096);
    EXPECT_EQ(SvgCheck::RasterHeight({6400, 100}, 4096), 64);  // 64:1, so 4096 wide
    // At this height the picture is 640 wide, within the cap, so the height asked for stands.
    EXPECT_EQ(SvgCheck::RasterHeight({6400, 100}, 10), 10);
    EXPECT_EQ(SvgCheck::RasterHeight({100, 6400}, 9000), 4096);
    // The result does not go below 1, so a request for 0 still gives a raster with a row in it.
    EXPECT_EQ(SvgCheck::RasterHeight({512, 512}, 0), 1);
}

}  // namespace
