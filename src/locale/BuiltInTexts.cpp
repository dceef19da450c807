/*
 * Holds a fixed set of English texts and answers lookups by key. The first call to Find or Keys
 * builds one table from the literal pairs and from number words generated for 21 to 99. Nothing
 * changes the table afterwards, so the pointers and views handed out stay valid until static
 * objects are destroyed at exit.
 */
#include "locale/BuiltInTexts.h"

#include <map>
#include <string>

namespace Brindle::Translation::BuiltInTexts {

namespace {

// Each key may stand here once: for a repeated key the map would keep the first text, while the
// key list would name it twice.
constexpr std::pair<std::string_view, std::string_view> kTexts[] = {
    {"yes", "Yes"},
    {"no", "No"},
    {"not_now", "Not now"},
    {"ok", "OK"},
    {"close", "Close"},
    {"sure_to_Exit_text", "Go back to the menu?"},
    {"message_review_brindle",
     "Do you enjoy Brindle? Please rate us in the store. It helps us make more games for little ones!"},
    {"watch_brindle_youtube_channel", "Watch more Brindle videos on our channel? This opens the video app."},
    {"share_brindle_friends", "Share Brindle with your friends? This opens your messaging app."},
    {"share_brindle_friends_message",
     "We love playing Brindle: animals, colors and numbers for little ones. Try it too!"},
    {"menu_animals", "Animals"},
    {"menu_colors", "Colors"},
    {"menu_numbers", "Numbers"},
    {"menu_more_scenes", "More games"},
    {"settings_title", "Settings"},
    {"settings_music", "Music"},
    {"settings_sound", "Sounds and voices"},
    {"settings_language", "Language"},
    {"info_title", "About Brindle"},
    {"info_quit", "Quit the game"},
    {"info_privacy", "This game collects nothing and needs no account."},
    {"more_scenes_soon", "More games are coming soon!"},
    {"loading_text", "Loading\xE2\x80\xA6"},
    {"parent_gate_title", "For grown-ups"},
    {"parent_gate_question", "Type [first], then [second]"},
    {"parent_gate_back", "Back"},
};

// The gate asks for numbers from 21 to 99, written out ("forty-two").
constexpr int kFirstGateNumber = 21, kLastGateNumber = 99;

// Made for 20 to 99: 42 gives "forty" and then "-two", and 30 gives "thirty" with no hyphen. Below
// 20 there is no tens word to start from.
std::string EnglishNumber(int n) {
    static const char* const kOnes[] = {"",     "one", "two",   "three", "four",
                                        "five", "six", "seven", "eight", "nine"};
    static const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                        "fifty", "sixty", "seventy", "eighty", "ninety"};
    std::string out = kTens[n / 10];
    if (n % 10) out += std::string("-") + kOnes[n % 10];
    return out;
}

struct Table {
    // The transparent comparison lets Find search with a string_view without building a string.
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<std::string_view> keys;
    Table() {
        for (const auto& [key, text] : kTexts) texts.emplace(key, text);
        for (int n = kFirstGateNumber; n <= kLastGateNumber; ++n)
            texts.emplace("parent_gate_number_" + std::to_string(n), EnglishNumber(n));
        // The views must point at the map's own keys, whose nodes do not move; a view of the
        // string built for the search would dangle at once. The list keeps the order of kTexts,
        // with the numbers after it, while the map is sorted.
        for (const auto& [key, text] : kTexts) keys.push_back(texts.find(key)->first);
        for (int n = kFirstGateNumber; n <= kLastGateNumber; ++n)
            keys.push_back(texts.find("parent_gate_number_" + std::to_string(n))->first);
    }
};

const Table& TheTable() {
    // Built on first use, and only once even when several threads arrive together.
    static const Table table;
    return table;
}

}  // namespace

const std::string* Find(std::string_view key) {
    const Table& t = TheTable();
    auto it = t.texts.find(key);
    return it == t.texts.end() ? nullptr : &it->second;
}

const std::vector<std::string_view>& Keys() {
    return TheTable().keys;
}

}  // namespace Brindle::Translation::BuiltInTexts
