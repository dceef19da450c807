// Text through SDL_ttf: every script the game shows draws without missing glyphs, runs split by
// font, wrapping, best fit, caching.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/ParentGate.h"
#include "locale/LocaleManager.h"
#include "platform/base/LineBreaks.h"
#include "platform/base/TextLanguage.h"
#include "platform/base/Log.h"
#include "platform/render/TextBlock.h"
#include "platform/sdl/RenderFixture.h"
#include "platform/sdl/SdlText.h"
#include "platform/system/AssetFiles.h"
#include "platform/system/Services.h"

using namespace Platform;
using Platform::Sdl::TextRenderer;

namespace {

// Gives the tests the text renderer that belongs to the fixture's drawing object, and a short way
// to build a block. Block leaves the fields it does not set at their defaults, so tests switch
// wrapping or best fit on the returned value.
class TextTest : public TestSupport::RenderFixture {
protected:
    TextRenderer& texts() { return drawing->Texts(); }
    static TextBlock Block(const std::string& text, Vector2 box, float size = 32) {
        TextBlock b;
        b.text = text;
        b.pixelSize = size;
        b.box = box;
        return b;
    }
};

// The name is used in failure messages; the text is what gets laid out and drawn.
struct Script {
    const char* name;
    const char* text;
};
const Script kScripts[] = {
    {"Latin", "Hello! Großartig, ça va?"},
    {"Cyrillic", "Привет! Ёжик"},
    {"Vietnamese", "Xin chào! Tiếng Việt, người, đẹp"},
    {"Chinese simplified", "你好！我们的动物"},
    {"Chinese traditional", "你們好！動物們"},
    {"Japanese", "こんにちは！カタカナ、漢字"},
};

TEST_F(TextTest, EveryScriptIsCoveredByTheDefaultFontChain) {
    // Without this check a machine lacking the fallback fonts would fail once per script, with
    // nothing pointing at the cause.
    ASSERT_GE(texts().FontCount(""), 2u) << "the fonts from tools/install-deps are missing";
    for (const Script& s : kScripts) {
        // The missing characters are turned back into UTF-8 so that a failure lists them readably.
        std::vector<char32_t> missing = texts().MissingGlyphs("", s.text);
        std::string list;
        for (char32_t c : missing) list += TextRenderer::EncodeUtf8(std::u32string(1, c)) + " ";
        EXPECT_TRUE(missing.empty()) << s.name << ": no font has " << list;
    }
}

TEST_F(TextTest, EveryScriptDrawsInkInsideItsLabel) {
    Display::SetScreenSize({960, 540});
    std::string labels;
    for (size_t i = 0; i < std::size(kScripts); ++i) {
        if (!labels.empty()) labels += ",";
        // Label i hangs 170 * i canvas units below the top edge and is 150 high, which leaves a
        // gap of 20 between neighbours.
        labels += R"({"name": "L)" + std::to_string(i) + R"(", "components": [{"type": "RectTransform",
            "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 150],
            "anchoredPosition": [0, )" + std::to_string(-static_cast<int>(i) * 170) + R"(]},
            {"type": "Text", "fontSize": 70, "color": "#FFFFFF", "text": ")" + kScripts[i].text + R"("}]})";
    }
    ASSERT_TRUE(f.Load(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": "#000000"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + labels + "]}]}"));
    Image image = DrawScreen(960, 540);
    // Canvas scale 0.5: each label is a 75 px band from the top.
    for (size_t i = 0; i < std::size(kScripts); ++i) {
        // At half scale the spacing of 170 becomes 85 px and the height of 150 becomes 75 px. The
        // last of the six labels covers rows 425 to 499, still on the 540 px screen. Ink that
        // slipped into the gap between bands is not counted.
        int top = static_cast<int>(i) * 85, bottom = top + 75;
        int lit = 0;
        // The shift by 8 picks the green channel of an ARGB pixel. That is enough for white text
        // on black, where the channels rise together.
        for (int y = top; y < bottom && y < 540; ++y)
            for (int x = 0; x < 960; ++x)
                if (((image.GetPixelARGB(x, y) >> 8) & 0xFF) > 128) ++lit;
        EXPECT_GT(lit, 300) << kScripts[i].name;
    }
}

// A space does not force a change of font: the one after the Chinese characters stays in their
// run, although the Latin font has a space too. The split therefore gives three runs, and the
// first and third share a font.
TEST_F(TextTest, StringsSplitIntoRunsByTheFirstFontThatHasEachCharacter) {
    auto runs = texts().SplitRuns("", TextRenderer::DecodeUtf8("Hi 你好 ok"));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, U"Hi ");
    EXPECT_EQ(runs[1].text, U"你好 ");
    EXPECT_EQ(runs[2].text, U"ok");
    EXPECT_NE(runs[0].font, runs[1].font);
    EXPECT_EQ(runs[0].font, runs[2].font);
}

TEST_F(TextTest, MalformedUtf8BecomesReplacementCharacters) {
    // A lead byte with nothing after it becomes one replacement character.
    EXPECT_EQ(TextRenderer::DecodeUtf8("a\xC3"), U"a\uFFFD");
    // Each of the three bytes of the encoded surrogate is replaced separately, and decoding picks
    // up again at the z.
    EXPECT_EQ(TextRenderer::DecodeUtf8("\xED\xA0\x80z"), U"\uFFFD\uFFFD\uFFFDz");  // a surrogate
    EXPECT_EQ(TextRenderer::DecodeUtf8("Ё"), U"Ё");
    EXPECT_EQ(TextRenderer::EncodeUtf8(U"Ё你"), "Ё你");
}

TEST_F(TextTest, WrappingBreaksBetweenWordsAndBetweenCjkCharacters) {
    struct Case {
        const char* text;
        bool wrap;
        int minLines, maxLines;
    };
    // The line counts are ranges because the exact number depends on the font's widths. An
    // explicit line break counts even with wrapping off, and a word wider than the box stays whole
    // on one line.
    const Case cases[] = {
        {"one two three four five six seven", true, 3, 8},
        {"one two three four five six seven", false, 1, 1},
        {"我们的动物我们的动物我们的动物", true, 2, 6},
        {"first\nsecond", false, 2, 2},
        {"Unbreakablewordthatiswiderthanthebox", true, 1, 1},
    };
    for (const Case& c : cases) {
        TextBlock b = Block(c.text, {200, 1000});
        b.wrap = c.wrap;
        const TextRenderer::Rendered* r = texts().Render(b);
        ASSERT_NE(r, nullptr) << c.text;
        EXPECT_GE(r->lines, c.minLines) << c.text;
        EXPECT_LE(r->lines, c.maxLines) << c.text;
        // The width is checked just for texts that can be broken. The single long word has
        // minLines 1 and is left out, since it may stick out of the 200 px box.
        if (c.wrap && c.minLines > 1) {
            EXPECT_LE(r->contentWidth, 200) << c.text;
        }
    }
}

// Japanese written with spaces between words breaks only at the spaces and after "、" and "・", at
// any width: every line is whole words, so 動画 and 小さな stay in one piece. Chinese keeps breaking
// between characters.
TEST_F(TextTest, JapaneseWithSpacesBreaksOnlyAtTheSpacesAndAfterCommas) {
    const std::string samples[] = {
        "Brindleの チャンネルで、ほかの 動画も 見ますか？ 動画アプリが 開きます。",
        "Brindleで 遊ぶのが 大好き！ 小さな 子どもの ための、どうぶつ・いろ・かずの ゲームです。",
        "もうすぐ あたらしい あそびが くるよ！",
    };
    // The words of a text: cut at spaces and after 、 and ・.
    auto cut = [](const std::string& text, std::vector<std::string>& words) {
        std::string word;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == ' ') {
                if (!word.empty()) words.push_back(word);
                word.clear();
                continue;
            }
            word += text[i];
            if (word.size() >= 3 && (word.ends_with("、") || word.ends_with("・"))) {
                words.push_back(word);
                word.clear();
            }
        }
        if (!word.empty()) words.push_back(word);
    };
    for (const std::string& text : samples) {
        std::vector<std::string> words;
        cut(text, words);
        for (float width : {120.0f, 200.0f, 320.0f, 500.0f}) {
            SCOPED_TRACE(text + " at " + std::to_string(int(width)));
            const std::vector<std::string> lines = texts().LayoutLines("", text, 32, width);
            ASSERT_GE(lines.size(), 1u);
            std::vector<std::string> laid;
            for (const std::string& line : lines) cut(line, laid);
            EXPECT_EQ(laid, words) << "a line split a word";
            if (width <= 200) {
                EXPECT_GT(lines.size(), 1u);
            }
        }
    }
    EXPECT_GT(texts().LayoutLines("", "我们的动物我们的动物我们的动物", 32, 120).size(), 2u);
    EXPECT_GT(texts().LayoutLines("", "こんにちはカタカナひらがなこんにちは", 32, 120).size(), 2u)
        << "Japanese without spaces still wraps";
}

// Two best-fit labels side by side, "Oui" and "Pas maintenant" in equal boxes: on their own the
// short one is drawn far larger; in one size group both are drawn at the size the long one fits.
TEST_F(TextTest, LabelsOfASizeGroupShareTheLargestSizeAtWhichBothFit) {
    Display::SetScreenSize({960, 540});
    // Builds the same scene for each group name, so the two pictures can differ only through the
    // grouping.
    auto scene = [](const std::string& group) {
        // At canvas scale 0.5 a box is 300 px wide and its centre lies 200 px from the middle of
        // the screen. The left one covers x 130 to 430 and the right one 530 to 830, so neither
        // reaches into the other half measured below.
        auto label = [&](const char* name, int x, const char* text) {
            return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform",
                "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [600, 200],
                "anchoredPosition": [)" + std::to_string(x) + R"(, 0]},
                {"type": "Text", "color": "#FFFFFF", "wrap": false, "bestFit": true, "minSize": 10,
                 "maxSize": 160, "sizeGroup": ")" + group + R"(", "text": ")" + text + R"("}]})";
        };
        return R"({"objects": [
            {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": "#000000"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
               label("Yes", -400, "Oui") + "," + label("No", 400, "Pas maintenant") + "]}]}";
    };
    // The height of the ink (rows with lit pixels) in the left and the right half.
    auto inkHeights = [&](const Image& image) {
        // A row counts as soon as one pixel in it is lit, and the break then moves on to the next
        // row. Lit rows from 100 to 139 give a height of 40, and a half with no ink gives 0.
        std::pair<int, int> heights;
        for (int half = 0; half < 2; ++half) {
            int top = -1, bottom = -1;
            for (int y = 0; y < 540; ++y)
                for (int x = half * 480; x < half * 480 + 480; ++x)
                    if (((image.GetPixelARGB(x, y) >> 8) & 0xFF) > 128) {
                        if (top < 0) top = y;
                        bottom = y;
                        break;
                    }
            (half == 0 ? heights.first : heights.second) = top < 0 ? 0 : bottom - top + 1;
        }
        return heights;
    };
    ASSERT_TRUE(f.Load(scene("")));
    const auto alone = inkHeights(DrawScreen(960, 540));
    // One and a half times as high at least: if the long label were 40 px high, the short one
    // would need more than 60.
    EXPECT_GT(alone.first, alone.second * 3 / 2) << "without a group, Oui is drawn much larger";
    ASSERT_TRUE(f.Load(scene("answers")));
    const auto grouped = inkHeights(DrawScreen(960, 540));
    EXPECT_NEAR(grouped.first, grouped.second, 2) << "one size for both";
    // Comparing with the ungrouped picture rules out a group that makes both labels equal by
    // shrinking them further than the long one needs.
    EXPECT_NEAR(grouped.second, alone.second, 2) << "the size at which the longer one fits";
}

TEST_F(TextTest, BestFitShrinksUntilTheTextFitsButNotBelowTheMinimum) {
    // The block's own size of 80 is the upper limit of the search and minPixelSize the lower one.
    // Width and height both have to fit the box.
    TextBlock b = Block("A long sentence for a small box", {300, 80}, 80);
    b.bestFit = true;
    b.minPixelSize = 10;
    const TextRenderer::Rendered* r = texts().Render(b);
    ASSERT_NE(r, nullptr);
    EXPECT_LT(r->pixelSize, 80);
    EXPECT_GE(r->pixelSize, 10);
    EXPECT_LE(r->contentWidth, 300);
    EXPECT_LE(r->contentHeight, 80);

    b.text = "Hi";
    b.box = {300, 120};
    EXPECT_EQ(texts().Render(b)->pixelSize, 80);  // fits already: the largest size

    // No size from 14 up fits this box, so the minimum wins and the text is allowed to overflow.
    b.text = "Far too many words to ever fit in such a very small box at all";
    b.box = {60, 12};
    b.minPixelSize = 14;
    EXPECT_EQ(texts().Render(b)->pixelSize, 14);
}

// A short label in a box too narrow for it at its full size: by default it wraps at its space and
// keeps the size; with shrinkBeforeWrap it shrinks on one line, as far as the floor allows, and
// wraps only below the floor. A no-break space is never a break.
TEST_F(TextTest, AShortLabelShrinksOnOneLineBeforeItWraps) {
    const int full = texts().Render(Block("Tiếng Việt", {2000, 200}, 46))->contentWidth;
    ASSERT_GT(full, 0);
    TextBlock b = Block("Tiếng Việt", {full * 0.9f, 130}, 46);
    b.bestFit = true;
    b.minPixelSize = 20;
    const TextRenderer::Rendered* wrapped = texts().Render(b);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->lines, 2) << "without the option, wrapping comes first";
    EXPECT_EQ(wrapped->pixelSize, 46);

    b.shrinkBeforeWrap = 0.75f;
    const TextRenderer::Rendered* shrunk = texts().Render(b);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(shrunk->lines, 1);
    EXPECT_LT(shrunk->pixelSize, 46);
    EXPECT_GE(shrunk->pixelSize, 40);  // about 0.9 of the size
    EXPECT_LE(shrunk->contentWidth * shrunk->drawScale, b.box.x + 0.5f);

    b.box.x = full * 0.5f;  // would need half the size: below the floor, so it wraps
    const TextRenderer::Rendered* below = texts().Render(b);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->lines, 2);

    // The mark before a name, held to it by a no-break space, never stands alone.
    const std::vector<std::string> marked = texts().LayoutLines("", "\u2713\u00A0Deutsch", 46, 120);
    ASSERT_EQ(marked.size(), 1u) << "the mark on a line of its own";
}

TEST_F(TextTest, RenderedTextsAreCachedAndSizesAreQuantized) {
    TextBlock b = Block("Cached", {400, 100}, 50);
    texts().Render(b);
    texts().Render(b);
    EXPECT_EQ(texts().Rasterizations(), 1);
    // A label scaled a little by an animation: its size and box grow together.
    b.pixelSize *= 1.008f;
    // The size goes from 50 to 50.4 and rounds back to 50, while the box grows to 403.2 by 100.8.
    // The cached picture has to be found although neither value is the same as before, or an
    // animated label would be rasterized again on each frame.
    b.box = b.box * 1.008f;
    texts().Render(b);
    EXPECT_EQ(texts().Rasterizations(), 1);
    b.text = "Changed";
    texts().Render(b);
    EXPECT_EQ(texts().Rasterizations(), 2);
    EXPECT_EQ(TextRenderer::QuantizeSize(20.4f), 20);
    // The lower bound is 1, so a label scaled down to nothing still asks for a valid font size.
    EXPECT_EQ(TextRenderer::QuantizeSize(0), 1);
}

// The layout breaks only where the text's language lets a line break, at every width where its
// phrases fit: after a hyphen, never before "…" or after "「", Japanese and Chinese phrases whole.
// A phrase wider than the box is cut, but only where Unicode's pair rules let a line break.
TEST_F(TextTest, LinesBreakOnlyWhereTheLanguageLetsThem) {
    struct Case {
        const char* language;
        const char* text;
    };
    const Case cases[] = {
        {"en", "For grown-ups, twenty-one (and more) things…"},
        {"fr", "Vous aimez Brindle ? Donnez-nous une note, quatre-vingt-onze !"},
        {"zh", "请依次输入“二十一”和“三十”，加载中…"},
        {"tw", "請依序輸入「二十一」和「三十」，載入中…"},
        {"ja", "タップしてあそぼう。動画アプリが開きます。Brindleについて"},
    };
    const std::string before = Platform::TextLanguage();
    for (const Case& c : cases) {
        Platform::SetTextLanguage(c.language);
        const std::u32string text = TextRenderer::DecodeUtf8(c.text);
        const std::vector<size_t> places = Platform::LineBreaks(text, c.language);
        const std::vector<size_t> pairPlaces = Platform::PairRuleLineBreaks(text);
        for (float width : {90.0f, 140.0f, 320.0f, 480.0f}) {
            SCOPED_TRACE(std::string(c.language) + " at " + std::to_string(int(width)) + ": " + c.text);
            // Every phrase fits the two wider boxes at this size.
            const std::vector<size_t>& allowed = width > 300 ? places : pairPlaces;
            const std::vector<std::string> lines = texts().LayoutLines("", c.text, 24, width);
            // Where each line starts in the text, its spaces skipped.
            size_t at = 0;
            for (size_t l = 0; l < lines.size(); ++l) {
                const std::u32string line = TextRenderer::DecodeUtf8(lines[l]);
                while (at < text.size() && text[at] == U' ') ++at;
                if (l > 0) {
                    EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), at) != allowed.end())
                        << "line " << l << " starts at " << at << ": " << lines[l];
                }
                ASSERT_EQ(text.compare(at, line.size(), line), 0) << "the lines are the text: " << lines[l];
                at += line.size();
            }
        }
    }
    // A hyphen ends a line where the whole word does not fit; "…" stays with its word.
    Platform::SetTextLanguage("en");
    const int hyphenWidth =
        static_cast<int>(texts().Render(Block("For grown-", {2000, 100}, 24))->contentWidth);
    EXPECT_EQ(texts().LayoutLines("", "For grown-ups", 24, hyphenWidth + 2.0f),
              (std::vector<std::string>{"For grown-", "ups"}));
    // The language is part of what is cached: without one a Chinese line breaks between any two
    // characters, in Chinese only between phrases (我们很|喜欢玩|游戏).
    TextBlock sentence = Block("我们很喜欢玩游戏", {100, 400}, 24);
    Platform::SetTextLanguage("");
    EXPECT_EQ(texts().Render(sentence)->lines, 2);
    Platform::SetTextLanguage("zh");
    EXPECT_EQ(texts().Render(sentence)->lines, 3);
    Platform::SetTextLanguage(before);
}

// Empty text gives a null result, which code that draws has to check for.
TEST_F(TextTest, EmptyTextDrawsNothing) { EXPECT_EQ(texts().Render(Block("", {100, 100})), nullptr); }

}  // namespace

// The game's own fonts come through the installed file layer and are read from memory, the buffer
// kept for as long as the font is open; the system's fallbacks stay behind them.
TEST_F(TextTest, AGameFontIsReadThroughTheInstalledFileLayer) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    ASSERT_TRUE(in) << "the fonts from tools/install-deps are missing";
    // Declared before the scoped services that point to it, so it is destroyed after them. Fonts
    // are requested without an extension: "fonts/Plain" is looked up as "fonts/Plain.ttf".
    MemoryAssetFiles memory;
    memory.files["fonts/Plain.ttf"] = std::string((std::istreambuf_iterator<char>(in)), {});
    memory.files["fonts/Broken.ttf"] = "not a font";
    // Copies the current set and replaces one pointer, which leaves the other services working
    // during the test.
    Services services = Services::Get();
    services.assets = &memory;
    ScopedServices installed(services);
    LogCapture log;

    // A font that cannot be found leaves just the fallbacks, so this count is the baseline. The
    // broken file has to give the same number, and the good one exactly one more.
    const size_t fallbacks = texts().FontCount("fonts/Missing");
    EXPECT_TRUE(log.Contains("Font 'memory:fonts/Missing.ttf' not available"));
    EXPECT_EQ(texts().FontCount("fonts/Broken"), fallbacks);
    EXPECT_TRUE(log.Contains("Font 'memory:fonts/Broken.ttf' not available"));
    ASSERT_EQ(texts().FontCount("fonts/Plain"), fallbacks + 1);
    auto runs = texts().SplitRuns("fonts/Plain", U"Hello");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].font, 0) << "the game's font comes first";
    // Drawn after the file layer has let go of its copy: the font reads its own buffer.
    memory.files.clear();
    TextBlock block = Block("Hello", {300, 100});
    block.font = "fonts/Plain";
    const TextRenderer::Rendered* rendered = texts().Render(block);
    ASSERT_NE(rendered, nullptr);
    EXPECT_GT(rendered->contentWidth, 0);
}

// A font file that appears after its family was first opened (a language's package arriving in
// the browser) is used once the renderer forgets its fonts, and not before; texts rendered before
// are rendered again.
TEST_F(TextTest, AFontThatArrivesLaterIsFoundOnceTheFontsAreForgotten) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    ASSERT_TRUE(in) << "the fonts from tools/install-deps are missing";
    MemoryAssetFiles memory;
    Services services = Services::Get();
    services.assets = &memory;
    ScopedServices installed(services);
    LogCapture log;

    const size_t fallbacks = texts().FontCount("fonts/Late");
    TextBlock block = Block("Hello", {300, 100});
    block.font = "fonts/Late";
    ASSERT_NE(texts().Render(block), nullptr);
    const int drawn = texts().Rasterizations();
    memory.files["fonts/Late.ttf"] = std::string((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(texts().FontCount("fonts/Late"), fallbacks) << "an open family is kept as it was opened";
    texts().ForgetFonts();
    EXPECT_EQ(texts().FontCount("fonts/Late"), fallbacks + 1);
    EXPECT_EQ(texts().SplitRuns("fonts/Late", U"Hello")[0].font, 0);
    ASSERT_NE(texts().Render(block), nullptr);
    EXPECT_EQ(texts().Rasterizations(), drawn + 1) << "the text is drawn again, in the new font";
}

// A system font announced as coming later (the browser's later package) is opened as usual when
// it is there already: the announcement only spares the warning of one that is not yet there,
// which the browser test's clean console checks.
TEST_F(TextTest, AnExpectedFontThatIsThereIsOpenedAsUsual) {
    const size_t fonts = texts().FontCount("");
    LogCapture log;
    texts().ForgetFonts();
    texts().ExpectFonts({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    EXPECT_EQ(texts().FontCount(""), fonts);
    EXPECT_FALSE(log.Contains("not available"));
}

// The question of the gate for grown-ups, with the two longest number names of each language, in
// the gate's text box (1160 x 150 canvas units, best fit from 58 down to 28, as the dialog sets it),
// at the canvas's own scale and at half of it: one or two lines, and each number's words whole on
// one line, made whole as the gate makes them.
TEST_F(TextTest, TheGateQuestionFitsTwoLinesWithItsNumbersWholeInEveryLanguage) {
    std::ifstream in(std::string(BRINDLE_ASSETS) + "/locales/locales.tsv", std::ios::binary);
    ASSERT_TRUE(in);
    auto cells = [](const std::string& line) {
        std::vector<std::string> out;
        for (size_t start = 0;;) {
            size_t tab = line.find('\t', start);
            out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) return out;
            start = tab + 1;
        }
    };
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> languages = cells(line);
    std::vector<std::string> question;
    std::vector<std::vector<std::string>> numbers(languages.size());
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> row = cells(line);
        row.resize(languages.size());
        if (row[0] == "parent_gate_question") question = row;
        if (row[0].rfind("parent_gate_number_", 0) == 0)
            for (size_t c = 1; c < row.size(); ++c) numbers[c].push_back(row[c]);
    }
    ASSERT_FALSE(question.empty());
    for (size_t c = 1; c < languages.size(); ++c) {
        std::vector<std::string> longest = numbers[c];
        std::sort(longest.begin(), longest.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        ASSERT_GE(longest.size(), 2u) << languages[c];
        for (std::string& number : longest) number = Brindle::GUI::ParentGate::WholeWords(number);
        std::string text = question[c];
        const size_t first = text.find("[first]");
        ASSERT_NE(first, std::string::npos) << languages[c];
        text.replace(first, 7, longest[0]);
        const size_t second = text.find("[second]");
        ASSERT_NE(second, std::string::npos) << languages[c];
        text.replace(second, 8, longest[1]);
        for (float scale : {1.0f, 0.5f}) {
            SCOPED_TRACE(languages[c] + " at scale " + std::to_string(scale) + ": " + text);
            TextBlock b = Block(text, {1160 * scale, 150 * scale}, 58 * scale);
            b.bestFit = true;
            b.minPixelSize = 28 * scale;
            b.lineSpacing = 1.1f;
            const TextRenderer::Rendered* r = texts().Render(b);
            ASSERT_NE(r, nullptr);
            EXPECT_LE(r->lines, 2);
            const std::vector<std::string> lines =
                texts().LayoutLines("", text, r->pixelSize, 1160 * scale);
            for (const std::string& number : {longest[0], longest[1]}) {
                const bool whole = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                    return l.find(number) != std::string::npos;
                });
                EXPECT_TRUE(whole) << "a line breaks inside '" << number << "'";
            }
        }
    }
}
