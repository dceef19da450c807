// The Han fonts of Japanese, Chinese simplified and Chinese traditional: every text the game can
// show in one of them is drawn by that language's own subset (never a fallback, never a box), in
// the bold face of its region, and a character shared by the three takes each region's form.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "gui/ParentGate.h"
#include "locale/LocaleManager.h"
#include "platform/base/Log.h"
#include "platform/render/TextBlock.h"
#include "platform/base/TextLanguage.h"
#include "platform/sdl/RenderFixture.h"
#include "platform/sdl/SdlFonts.h"
#include "platform/sdl/SdlText.h"
#include "platform/system/AssetFiles.h"
#include "platform/system/Services.h"

using namespace Platform;
using Platform::Sdl::TextRenderer;

namespace {

struct HanLanguage {
    const char* code;
    const char* family;  // the face of the region's forms
};
const HanLanguage kHan[] = {
    {"ja", "Noto Sans CJK JP"},
    {"zh", "Noto Sans CJK SC"},
    {"tw", "Noto Sans CJK TC"},
};

class FontsTest : public TestSupport::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        LocaleManager::RestoreInitialState();
    }
    void TearDown() override {
        LocaleManager::RestoreInitialState();
        RenderFixture::TearDown();
    }
    TextRenderer& texts() { return drawing->Texts(); }

    // The key column of the shipped table.
    static std::vector<std::string> TableKeys() {
        std::ifstream in(std::string(BRINDLE_ASSETS) + "/locales/locales.tsv", std::ios::binary);
        std::vector<std::string> keys;
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::string key = line.substr(0, line.find('\t'));
            if (!key.empty() && key.back() == '\r') key.pop_back();
            if (!key.empty()) keys.push_back(key);
        }
        return keys;
    }

    // Everything the game can show while `code` is the current language, through the game's own
    // lookups: every literal (English where the language leaves a cell empty), the gate's
    // question with every number it may ask for and its entry, the language credits, numbers
    // with the language's separators, the picker's mark.
    static std::vector<std::string> ShownTexts(const std::string& code) {
        LocaleManager::loadLocale(code);
        std::vector<std::string> shown;
        for (const std::string& key : TableKeys()) shown.push_back(LocaleManager::GetLiteral(key));
        for (int n = Brindle::GUI::ParentGate::kFirstNumber; n <= Brindle::GUI::ParentGate::kLastNumber;
             ++n) {
            Brindle::GUI::ParentGate::Question q;
            q.numbers = {n, n == Brindle::GUI::ParentGate::kLastNumber ? n - 1 : n + 1};
            shown.push_back(Brindle::GUI::ParentGate::QuestionText(q));
        }
        // The picker marks the current language and the one it waits for.
        shown.push_back("0123456789 _ \u2713 \u2026");
        shown.push_back(LocaleManager::GetLocalesCredits());
        shown.push_back(LocaleManager::formatNumber(static_cast<int64_t>(1234567)));
        shown.push_back(LocaleManager::formatNumber(1234.5f, 2));
        return shown;
    }

    // The characters of `text` drawn by a font of the chain that is not one of the Latin fonts,
    // with that font's name.
    std::vector<std::pair<char32_t, std::string>> HanRuns(const std::string& text,
                                                          const std::string& language) {
        std::vector<std::pair<char32_t, std::string>> out;
        for (const TextRenderer::Run& run : texts().SplitRuns("", TextRenderer::DecodeUtf8(text), language)) {
            const std::string name = texts().FontName("", static_cast<size_t>(run.font), language);
            if (name.find("/comfortaa/") != std::string::npos || name.find("/dejavu/") != std::string::npos)
                continue;
            for (char32_t c : run.text)
                if (c != U' ' && c != U'\n') out.emplace_back(c, name);
        }
        return out;
    }
};

TEST_F(FontsTest, EveryTextOfAHanLanguageIsDrawnByThatLanguagesOwnFont) {
    for (const HanLanguage& han : kHan) {
        SCOPED_TRACE(han.code);
        const std::string own = std::string("brindle-") + han.code + ".otf";
        std::set<std::string> wrong;
        size_t drawnByOwn = 0;
        for (const std::string& text : ShownTexts(han.code)) {
            for (char32_t c : texts().MissingGlyphs("", text, han.code))
                wrong.insert(TextRenderer::EncodeUtf8(std::u32string(1, c)) + " (no font)");
            for (const auto& [c, font] : HanRuns(text, han.code)) {
                if (font.size() >= own.size() && font.compare(font.size() - own.size(), own.size(), own) == 0)
                    ++drawnByOwn;
                else
                    wrong.insert(TextRenderer::EncodeUtf8(std::u32string(1, c)) + " (" + font + ")");
            }
        }
        std::string list;
        for (const std::string& w : wrong) list += w + "\n";
        EXPECT_TRUE(wrong.empty()) << "not drawn by " << own << ":\n" << list;
        EXPECT_GT(drawnByOwn, 500u) << "the language's texts are hardly drawn by its own font";
    }
}

// The picker names each language in its own fonts, while any language is current.
TEST_F(FontsTest, EachLanguagesOwnNameIsDrawnInItsOwnFontWhateverTheCurrentLanguage) {
    LocaleManager::LoadLocaleHeaders();
    ASSERT_FALSE(LocaleManager::available_languages.empty());
    for (const char* current : {"en", "ja", "zh", "tw"}) {
        LocaleManager::loadLocale(current);
        for (const auto& [code, name] : LocaleManager::available_languages) {
            SCOPED_TRACE(std::string(current) + ": the name of " + code + ", " + name);
            const std::string text = "\u2713 " + name;
            EXPECT_TRUE(texts().MissingGlyphs("", text, code).empty());
            for (const auto& [c, font] : HanRuns(text, code))
                EXPECT_NE(font.find("brindle-" + code + ".otf"), std::string::npos)
                    << TextRenderer::EncodeUtf8(std::u32string(1, c)) << " drawn by " << font;
        }
    }
}

// Each subset is the bold face of its region's family, as the tool picks it from the collection.
TEST_F(FontsTest, EachHanFontIsTheBoldFaceOfItsRegion) {
    for (const HanLanguage& han : kHan) {
        SCOPED_TRACE(han.code);
        const std::string path = std::string(BRINDLE_FONTS_DIR) + "/brindle-" + han.code + ".otf";
        TTF_Font* font = TTF_OpenFont(path.c_str(), 32);
        ASSERT_NE(font, nullptr) << path << ": " << TTF_GetError();
        EXPECT_STREQ(TTF_FontFaceFamilyName(font), han.family);
        EXPECT_STREQ(TTF_FontFaceStyleName(font), "Bold");
        TTF_CloseFont(font);
    }
}

// A character that all three write, drawn in each language: the regions' forms differ, so the
// pictures do (with one font for all three they were the same).
TEST_F(FontsTest, ACharacterSharedByTheThreeLanguagesTakesEachRegionsForm) {
    auto draw = [&](const std::string& text, const std::string& language) {
        TextBlock b;
        b.text = text;
        b.pixelSize = 64;
        b.box = {400, 100};
        b.wrap = false;
        b.language = language;
        const TextRenderer::Rendered* r = texts().Render(b);
        EXPECT_NE(r, nullptr);
        std::vector<uint32_t> pixels;
        if (!r) return pixels;
        SDL_Rect rect = r->region.rect;
        pixels.resize(static_cast<size_t>(rect.w) * rect.h);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_Texture* target =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, rect.w, rect.h);
        SDL_SetRenderTarget(renderer, target);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, r->region.page, &rect, nullptr);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), rect.w * 4);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_DestroyTexture(target);
        return pixels;
    };
    // 繁 (of 繁體中文, the picker's name of Chinese traditional, which every Han font holds):
    // its strokes differ by region.
    const std::string shared = "\u7E41";
    const std::vector<uint32_t> ja = draw(shared, "ja"), zh = draw(shared, "zh"), tw = draw(shared, "tw");
    ASSERT_FALSE(ja.empty());
    auto lit = [](const std::vector<uint32_t>& p) {
        size_t n = 0;
        for (uint32_t v : p) n += ((v >> 8) & 0xFF) > 128;
        return n;
    };
    EXPECT_GT(lit(ja), 200u) << "the character draws no ink";
    EXPECT_NE(ja, zh);
    EXPECT_NE(zh, tw);
    EXPECT_NE(ja, tw);
}

// Quotes and ellipses, which the Latin fonts have too, take the Han font's full-width, centred
// forms beside Han text in a Han language, and stay Latin beside Latin text.
TEST_F(FontsTest, SharedPunctuationBesideHanTextTakesTheHanForms) {
    struct Case {
        const char* language;
        const char* text;
        char32_t mark;
        bool han;  // drawn by the language's own Han font
    };
    const Case cases[] = {
        {"zh", "请依次输入“八十八”和“五十”", U'“', true},
        {"zh", "请依次输入“八十八”和“五十”", U'”', true},
        {"zh", "加载中…", U'…', true},
        {"ja", "よみこみちゅう…", U'…', true},
        {"tw", "載入中 …", U'…', true},  // a space between does not part them
        {"zh", "Say “Cow”…", U'“', false},
        {"zh", "Say “Cow”…", U'…', false},
        {"en", "加载中…", U'…', false},  // no language of Han forms: the chain's first font that has it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.text);
        int font = -2;
        for (const TextRenderer::Run& run :
             texts().SplitRuns("", TextRenderer::DecodeUtf8(c.text), c.language))
            if (run.text.find(c.mark) != std::u32string::npos) font = run.font;
        ASSERT_NE(font, -2);
        const std::string name = texts().FontName("", static_cast<size_t>(font), c.language);
        EXPECT_EQ(name.find(std::string("brindle-") + c.language + ".otf") != std::string::npos, c.han)
            << name;
    }
}

// A label authored with Han text in a scene (the showcase's greetings; the game's own labels are
// locale keys) names its language and is drawn by that language's font, which the browser also
// has: there is no fallback font for Han text there.
TEST_F(FontsTest, AuthoredHanLabelsNameTheirLanguageAndItsFontHasThem) {
    int labels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(BRINDLE_ASSETS) + "/scenes")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(scene.is_discarded()) << entry.path();
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
            for (const nlohmann::json& c : o.value("components", nlohmann::json::array())) {
                if (c.value("type", "") != "Text") continue;
                const std::string text = c.value("text", "");
                const std::u32string chars = TextRenderer::DecodeUtf8(text);
                if (std::none_of(chars.begin(), chars.end(), [](char32_t ch) { return ch >= 0x2E80; }))
                    continue;
                ++labels;
                const std::string language = c.value("language", "");
                SCOPED_TRACE(entry.path().filename().string() + ": '" + text + "' in '" + language + "'");
                EXPECT_NE(std::find(std::begin(Sdl::kHanLanguages), std::end(Sdl::kHanLanguages), language),
                          std::end(Sdl::kHanLanguages));
                for (const auto& [ch, font] : HanRuns(text, language))
                    EXPECT_NE(font.find("brindle-" + language + ".otf"), std::string::npos)
                        << TextRenderer::EncodeUtf8(std::u32string(1, ch)) << " drawn by " << font;
            }
            for (const nlohmann::json& child : o.value("children", nlohmann::json::array())) walk(child);
        };
        for (const nlohmann::json& root : scene.value("objects", nlohmann::json::array())) walk(root);
    }
    EXPECT_GE(labels, 2) << "the showcase's Chinese and Japanese greetings";
}

// The chain's order by language: the own font before the other languages' name fonts, so that
// a character both have (本 of 日本語 and of 版本) takes the current language's form. Where the
// own font is absent (the browser, whose languages bring their own fonts) its name font stands
// in, and only what is missing altogether is warned of.
TEST_F(FontsTest, TheLanguagesOwnFontComesFirstAndItsNameFontStandsInWhereItIsAbsent) {
    MemoryAssetFiles none;
    Services services = Services::Get();
    services.assets = &none;
    ScopedServices installed(services);
    auto chain = [](const std::string& language, const std::filesystem::path& beside) {
        std::string names;
        for (const Sdl::FontFile& f : Sdl::BuiltInChain(true, language, "", beside))
            names += std::filesystem::path(f.name).filename().string() + " ";
        return names;
    };
    const std::filesystem::path all = BRINDLE_FONTS_DIR;
    const std::string latin = "Comfortaa-Bold.ttf DejaVuSans-Bold.ttf ";
    const std::string last = "DroidSansFallbackFull.ttf ";
    LogCapture log;
    EXPECT_EQ(chain("zh", all), latin + "brindle-zh.otf brindle-ja-name.otf brindle-tw-name.otf " + last);
    EXPECT_EQ(chain("ja", all), latin + "brindle-ja.otf brindle-zh-name.otf brindle-tw-name.otf " + last);
    EXPECT_EQ(chain("en", all),
              latin + "brindle-ja-name.otf brindle-zh-name.otf brindle-tw-name.otf " + last);
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());

    // Only the Japanese fonts and the name fonts, as the browser has them while Japanese is current.
    const std::filesystem::path some = std::filesystem::temp_directory_path() / "brindle-fonts-test";
    std::filesystem::remove_all(some);
    std::filesystem::create_directories(some);
    for (const char* name : {"brindle-ja.otf", "brindle-ja-name.otf", "brindle-zh-name.otf"})
        std::filesystem::copy_file(all / name, some / name);
    EXPECT_EQ(chain("zh", some), latin + "brindle-zh-name.otf brindle-ja-name.otf " + last);
    EXPECT_TRUE(log.Contains("Font 'brindle-zh.otf' not found"));
    EXPECT_TRUE(log.Contains("brindle-zh-name.otf stands in"));
    EXPECT_TRUE(log.Contains("Font 'brindle-tw-name.otf' not found"));
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u) << "only the missing name font is a fault";
    std::filesystem::remove_all(some);
}

}  // namespace
