// Checks over the locale table the game ships (assets/locales/locales.tsv).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "LocaleTestSupport.h"
#include "gui/ParentGate.h"
#include "locale/BuiltInTexts.h"
#include "locale/Unicode.h"

namespace {

// The order is that of the table's columns. Column 0 holds the key, so the text for kLanguages[i]
// is in column i + 1; the tests below index rows that way.
const std::vector<std::string> kLanguages = {"en", "es", "de", "pt-br", "fr", "it", "pl", "tw",
                                             "ru", "zh", "ja", "vi", "cs", "tr", "uk", "ca"};

// Every key the game looks up: the module's own entries, the dialogs and prompts, the unit and
// month words of the formatting, and the game's texts (menu, panels, credits, loading, names).
const std::vector<std::string> kGameKeys = {
    "Language_name", "Credits", "Thousands_separator", "Decimal_separator", "Symbolic_language",
    "yes", "no", "not_now", "ok", "close", "sure_to_Exit_text", "message_review_brindle",
    "watch_brindle_youtube_channel", "share_brindle_friends", "share_brindle_friends_message",
    "_hora_short", "_dia_short", "_dias_short",
    "ENERO", "FEBRERO", "MARZO", "ABRIL", "MAYO", "JUNIO", "JULIO", "AGOSTO", "SEPTIEMBRE", "OCTUBRE",
    "NOVIEMBRE", "DICIEMBRE",
    "menu_animals", "menu_colors", "menu_numbers", "menu_more_scenes", "menu_settings", "menu_info",
    "menu_videos", "menu_share", "settings_title", "settings_music", "settings_sound", "info_title",
    "credits_title", "credits_game", "credits_art", "credits_music", "credits_thanks", "more_scenes_soon",
    "loading_text",
    "animal_cow", "animal_dog", "animal_cat", "animal_duck", "animal_pig", "animal_sheep", "animal_horse",
    "animal_lion", "animal_elephant", "animal_frog",
    "color_red", "color_blue", "color_yellow", "color_green", "color_orange", "color_purple", "color_pink",
    "color_brown", "color_black", "color_white",
    "number_1", "number_2", "number_3", "number_4", "number_5", "number_6", "number_7", "number_8", "number_9",
    "number_10",
    "parent_gate_title", "parent_gate_question", "parent_gate_back", "parent_gate_number_23", "parent_gate_number_38",
    "parent_gate_number_45", "parent_gate_number_54", "parent_gate_number_67", "parent_gate_number_72",
    "parent_gate_number_86", "parent_gate_number_91", "settings_language", "info_version", "info_privacy",
};

// Cells deliberately left empty so that the English text shows: none at present. Add
// {key, language} here when a language should fall back.
const std::set<std::pair<std::string, std::string>> kEnglishFallbacks = {};

// Lists of search words for the menu entry (tools/gen-menu-entry), not sentences.
const std::set<std::string> kWordLists = {"app_keywords"};

// Binary mode keeps the bytes as they are, so a carriage return in the file reaches the check for
// it. A file that can't be opened gives an empty string, which SetUp turns into a failure.
std::string ReadShippedTable() {
    std::ifstream in(std::string(BRINDLE_ASSETS) + "/locales/locales.tsv", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps empty parts, since an empty cell must still hold its column. An empty text gives no parts
// at all.
std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, at)) parts.push_back(part);
    // std::getline reports no empty part after a final separator, so it is added here: "a\t\t"
    // gives "a" and "" from the loop and a third, empty part from this line. Without it a row
    // whose last cell is empty would look one column short.
    if (!text.empty() && text.back() == at) parts.emplace_back();
    return parts;
}

class ShippedLocaleTable : public LocaleTest {
protected:
    // The same text goes to the manager's resource store and, cut into cells, to rows, so a test
    // can compare what the manager returns with the raw table. A failed ASSERT here keeps the test
    // body from running.
    void SetUp() override {
        text = ReadShippedTable();
        ASSERT_FALSE(text.empty());
        SetTable(text);
        // Blank lines are dropped, among them the empty part that Split adds after the file's last
        // line feed.
        for (const std::string& line : Split(text, '\n'))
            if (!line.empty()) rows.push_back(Split(line, '\t'));
        // The tests read rows[0], the header, and rows[1], the language names, without checking
        // the size again.
        ASSERT_GE(rows.size(), 2u);
    }
    std::string text;
    std::vector<std::vector<std::string>> rows;
};

TEST_F(ShippedLocaleTable, IsARectangleWithTheGamesLanguagesAndUniqueKeys) {
    std::vector<std::string> header = {"key"};
    header.insert(header.end(), kLanguages.begin(), kLanguages.end());
    EXPECT_EQ(rows[0], header);
    EXPECT_EQ(rows[1][0], "Language_name");
    std::set<std::string> keys;
    // The header takes part too, so its "key" cell also counts as a used key.
    for (const auto& row : rows) {
        EXPECT_EQ(row.size(), header.size()) << row[0];
        EXPECT_TRUE(keys.insert(row[0]).second) << "repeated key " << row[0];
    }
}

TEST_F(ShippedLocaleTable, EveryLanguageHasATextForEveryKeyTheGameLooksUp) {
    // Points into rows, which stays unchanged during the test. For a repeated key the later row
    // wins.
    std::map<std::string, const std::vector<std::string>*> byKey;
    for (const auto& row : rows) byKey[row[0]] = &row;
    for (const std::string& key : kGameKeys) {
        ASSERT_TRUE(byKey.count(key)) << "missing key " << key;
        const auto& row = *byKey[key];
        // The second bound keeps a short row from being read past its end; its missing cells are
        // reported by the rectangle test, not here.
        for (size_t i = 0; i < kLanguages.size() && i + 1 < row.size(); ++i) {
            if (kEnglishFallbacks.count({key, kLanguages[i]})) continue;
            EXPECT_FALSE(row[i + 1].empty()) << key << " is empty in " << kLanguages[i];
        }
    }
}

TEST_F(ShippedLocaleTable, TextsCarryNoStrayEscapesOrSpaces) {
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // In some languages the thousands separator is itself a space, such as the U+00A0 expected
        // for Polish below, so this row is exempt from the trimming check.
        const bool separator = row[0] == "Thousands_separator";
        for (size_t i = 0; i < row.size(); ++i) {
            const std::string& cell = row[i];
            EXPECT_EQ(cell.find('\r'), std::string::npos) << row[0];
            // The two characters are looked for anywhere in the cell, so a text such as "yes/no"
            // is refused as well.
            EXPECT_EQ(cell.find("/n"), std::string::npos) << row[0] << " would break its line in column " << i;
            EXPECT_EQ(cell.find("\\n"), std::string::npos) << row[0] << " column " << i;
            if (!separator) {
                EXPECT_EQ(Brindle::Translation::Unicode::Trim(cell), cell) << row[0] << " column " << i;
            }
        }
    }
}

// Japanese is written with spaces between words, so that a line breaks only between them (the
// text renderer never splits a word of such a text); only short texts may do without.
TEST_F(ShippedLocaleTable, JapaneseSentencesAreWrittenWithSpacesBetweenWords) {
    // The added 1 steps over the key column: "ja" is at index 10 in kLanguages, so its texts are
    // in column 11.
    const size_t ja = 1 + static_cast<size_t>(std::find(kLanguages.begin(), kLanguages.end(), "ja") - kLanguages.begin());
    // Starts after the header and the row of language names.
    for (size_t r = 2; r < rows.size(); ++r) {
        const std::string& cell = rows[r][ja];
        // A text of length 13 passes without a space; from 14 on it needs at least one.
        if (Brindle::Translation::Unicode::Length(cell) > 13 && !kWordLists.count(rows[r][0])) {
            EXPECT_NE(cell.find(' '), std::string::npos) << rows[r][0] << ": " << cell;
        }
    }
}

// Every text a reader sees as a sentence, title or button begins with a capital where its script
// has case, also where a number's words are put in front ("[first] ..." would start lower-case).
// The unit words and the gate's number words are parts of a sentence and keep their case.
TEST_F(ShippedLocaleTable, EveryTextStartsWithACapitalWhereItsScriptHasCase) {
    namespace U = Brindle::Translation::Unicode;
    // In these scripts lowering a letter changes nothing, so the comparison below would fail for
    // every text.
    const std::set<std::string> caseless = {"tw", "zh", "ja"};
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::string& key = rows[r][0];
        if (key.starts_with('_') || key.starts_with("parent_gate_number_") || kWordLists.count(key)) continue;
        for (size_t i = 0; i < kLanguages.size() && i + 1 < rows[r].size(); ++i) {
            if (caseless.count(kLanguages[i])) continue;
            const std::string& cell = rows[r][i + 1];
            // Walks to the first letter, passing over digits, spaces and punctuation: in "3 cows"
            // the letter judged is the "c", which fails. DecodeNext moves pos on by one character.
            // A cell with neither a letter nor a "[" passes.
            size_t pos = 0;
            while (pos < cell.size()) {
                const char32_t c = U::DecodeNext(cell, pos);
                if (c == U'[') {
                    ADD_FAILURE() << key << " in " << kLanguages[i] << " begins with a placeholder: " << cell;
                    break;
                }
                if (!U::IsLetter(c)) continue;
                // A capital is recognised by its changing when lowered.
                EXPECT_NE(U::ToLower(c), c) << key << " in " << kLanguages[i] << " begins lower-case: " << cell;
                break;
            }
        }
    }
}

TEST_F(ShippedLocaleTable, ShareMessageFitsUnescapedIntoALinkQuery) {
    // The share link carries the message as it stands, without escaping.
    for (const std::string& code : kLanguages) {
        // Put back before each language, so that the lookup below chooses afresh from the
        // preference instead of keeping the language of the round before.
        LocaleManager::RestoreInitialState();
        prefs.values["LANGUAGE"] = code;
        const std::string message = LocaleManager::GetLiteral("share_brindle_friends_message");
        // In a query "&" would begin another parameter, "#" would end the query, "%" would begin
        // an escape and "+" is commonly read as a space.
        EXPECT_EQ(message.find_first_of("&#%+\n"), std::string::npos) << code;
    }
}

TEST_F(ShippedLocaleTable, EachLanguageLoadsWithItsOwnNumberConventions) {
    struct Case {
        const char* code;
        const char* number;  // 123456.5 with one decimal
        bool symbolic;
    } cases[] = {
        {"en", "123,456.5", false},
        {"es", "123.456,5", false},
        {"de", "123.456,5", false},
        {"pt-br", "123.456,5", false},
        {"fr", "123\u202F456,5", false},
        {"it", "123.456,5", false},
        {"pl", "123\u00A0456,5", false},
        {"tw", "123,456.5", true},
        {"ru", "123\u00A0456,5", false},
        {"zh", "123,456.5", true},
        {"ja", "123,456.5", true},
        {"vi", "123.456,5", false},
        {"cs", "123\u00A0456,5", false},
        {"tr", "123.456,5", false},
        {"uk", "123\u00A0456,5", false},
        {"ca", "123.456,5", false},
    };
    // A language added to kLanguages without a row of expectations here stops the test at this
    // point.
    ASSERT_EQ(std::size(cases), kLanguages.size());
    for (const Case& c : cases) {
        LocaleManager::RestoreInitialState();
        prefs.values["LANGUAGE"] = c.code;
        for (const std::string& key : kGameKeys) {
            if (kEnglishFallbacks.count({key, c.code})) continue;
            // A lookup that comes back equal to its key counts as a missing text. These lookups
            // also come before the checks on currentLanguage and isSimbolic, which read state
            // without asking for a text.
            EXPECT_NE(LocaleManager::GetLiteral(key), key) << key << " in " << c.code;
        }
        EXPECT_EQ(LocaleManager::currentLanguage, c.code);
        EXPECT_EQ(LocaleManager::isSimbolic, c.symbolic) << c.code;
        // 123456.5 is exact in a float, so the expected digits don't depend on rounding.
        EXPECT_EQ(LocaleManager::formatNumber(123456.5f, 1), c.number) << c.code;
    }
}

TEST_F(ShippedLocaleTable, ListsSixteenLanguagesWithTheirNamesAndCredits) {
    LocaleManager::LoadLocaleHeaders();
    // Compared before the indexing below, because indexing a standard map with a missing key adds
    // an entry.
    EXPECT_EQ(LocaleManager::available_languages.size(), kLanguages.size());
    for (const std::string& code : kLanguages) EXPECT_FALSE(LocaleManager::available_languages[code].empty()) << code;
    EXPECT_EQ(LocaleManager::available_languages["ja"], "日本語");

    const auto credits = Split(LocaleManager::GetLocalesCredits(), '\n');
    // Sixteen lines give seventeen parts, as Split adds an empty one after the last line feed.
    ASSERT_EQ(credits.size(), kLanguages.size() + 1);  // every line ends with a line feed
    EXPECT_EQ(credits.front(), "Text by the Brindle team (English)");
    EXPECT_EQ(credits.back(), "");
}

TEST_F(ShippedLocaleTable, ADeviceInEachLanguageGetsItsColumn) {
    // Dutch has no column and gets the English text; the two Chinese scripts must each reach their
    // own column.
    const std::pair<const char*, const char*> devices[] = {
        {"Basque", "Vaca"}, {"ChineseTraditional", "乳牛"}, {"ChineseSimplified", "奶牛"}, {"Dutch", "Cow"}};
    for (const auto& [device, cow] : devices) {
        LocaleManager::RestoreInitialState();
        // Without a stored LANGUAGE the choice falls to the device's language.
        prefs.values.clear();
        system.language = device;
        EXPECT_EQ(LocaleManager::GetLiteral("animal_cow"), cow) << device;
    }
}

}  // namespace

// The English built into the game is the shipped table's English, key for key, and covers every
// number the gate may ask for.
TEST_F(ShippedLocaleTable, TheBuiltInEnglishIsTheTablesEnglishAndCoversTheGate) {
    std::map<std::string, std::string> english;
    // Takes column 1, the English one, and starts below the language names.
    for (size_t i = 2; i < rows.size(); ++i)
        if (rows[i].size() > 1) english.emplace(rows[i][0], rows[i][1]);
    const auto& keys = Brindle::Translation::BuiltInTexts::Keys();
    // Goes from the built-in texts to the table: each built-in key must be in the table with the
    // same text, while a table key that is not built in passes.
    for (std::string_view key : keys) {
        const std::string* text = Brindle::Translation::BuiltInTexts::Find(key);
        ASSERT_NE(text, nullptr) << key;
        auto it = english.find(std::string(key));
        ASSERT_NE(it, english.end()) << key << " is not in the table";
        EXPECT_EQ(*text, it->second) << key;
    }
    // Both ends are included, so widening the gate's range calls for built-in words for the new
    // numbers.
    for (int n = Brindle::GUI::ParentGate::kFirstNumber; n <= Brindle::GUI::ParentGate::kLastNumber; ++n)
        EXPECT_NE(Brindle::Translation::BuiltInTexts::Find(Brindle::GUI::ParentGate::NumberKey(n)), nullptr)
            << n;
    for (const char* key :
         {"yes", "no", "not_now", "sure_to_Exit_text", "parent_gate_question", "settings_title"})
        EXPECT_NE(Brindle::Translation::BuiltInTexts::Find(key), nullptr) << key;
}
