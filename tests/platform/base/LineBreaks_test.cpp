// Line-break places: Unicode's pair rules, phrases kept whole in Japanese and Chinese, and every
// cell of the locale table against the breaks ICU finds in it (LineBreakReference.tsv, written
// by tools/gen-break-reference).
#include "platform/base/LineBreaks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/ParentGate.h"
#include "locale/Unicode.h"

using Platform::LineBreaks;
namespace Unicode = Brindle::Translation::Unicode;

namespace {

std::u32string Decode(std::string_view utf8) {
    std::u32string out;
    for (size_t pos = 0; pos < utf8.size();)
        out.push_back(Brindle::Translation::Unicode::DecodeNext(utf8, pos));
    return out;
}

std::string Encode(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) Brindle::Translation::Unicode::Append(out, c);
    return out;
}

// The text with "|" where a line may start.
std::string Marked(std::u32string_view text, const std::vector<size_t>& places) {
    std::u32string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (next < places.size() && places[next] == i) {
            out.push_back(U'|');
            ++next;
        }
        out.push_back(text[i]);
    }
    return Encode(out);
}

struct Case {
    const char* language;
    const char* text;
    const char* marked;  // the text with "|" at every place a line may start
};

// Each group pins one rule. Outside Japanese and Chinese the places are ICU's for the same text;
// in them a subset of ICU's, whole phrases (ICU's default rules break Chinese anywhere).
const Case kCases[] = {
    // Spaces, hyphens and dashes: after them, never before.
    {"en", "Hello world", "Hello |world"},
    {"en", "For grown-ups", "For |grown-|ups"},
    {"fr", "quatre-vingt-onze", "quatre-|vingt-|onze"},
    {"ca", "vint-i-un", "vint-|i-|un"},
    {"en", "twenty-one,  thirty", "twenty-|one,  |thirty"},
    // Closing punctuation and "…" never start a line; opening brackets never end one.
    {"fr", "Vous aimez Brindle ? Oui !", "Vous |aimez |Brindle ? |Oui !"},
    {"en", "Loading…", "Loading…"},
    {"en", "(see) this", "(see) |this"},
    {"zh", "加载中…", "加载中…"},
    {"tw", "請輸入「二十一」和「三十」", "請輸入|「二十一」和|「三十」"},
    // Numbers stay whole: digits, separators and signs.
    {"en", "1,234.5 $12 -3 50%", "1,234.5 |$12 |-3 |50%"},
    // Mandatory breaks after a line feed; none between CR and LF.
    {"en", "a\nb\r\nc", "a\n|b\r\n|c"},
    // Combining marks and joiners stay with the character before them.
    {"en", "e\u0301 x\u2060y", "e\u0301 |x\u2060y"},
    // Flags are pairs of regional indicators; an emoji keeps its skin tone and its joined parts;
    // dashes, a web address, a Hebrew word with a hyphen.
    {"en", "🇫🇷🇩🇪🇮🇹 x", "🇫🇷|🇩🇪|🇮🇹 |x"},
    {"en", "👍🏽 ok 👩‍👩‍👧 z", "👍🏽 |ok |👩‍👩‍👧 |z"},
    {"en", "a—b——c", "a|—|b|——|c"},
    {"en", "http://x.org/a-b?c=1", "http://|x.org/|a-|b?|c=1"},
    {"en", "שלום-עולם Привет-пока", "שלום-עולם |Привет-|пока"},
    {"en", "$(12) 3.5% «oui» „Hallo“", "$(12) |3.5% |«oui» „Hallo“"},
    // Japanese words and phrases stay whole; after 、 and ・ a line may break.
    {"ja", "はい", "はい"},
    {"ja", "とじる", "とじる"},
    {"ja", "チーム", "チーム"},
    {"ja", "子どもの ための、どうぶつ・いろ・かずの ゲーム",
     "子どもの |ための、|どうぶつ・|いろ・|かずの |ゲーム"},
    {"ja", "よみこみちゅう…", "よみこみちゅう…"},
    {"ja", "Brindleについて", "Brindleについて"},
    {"ja", "タップしてあそぼう", "タップしてあそぼう"},
    {"ja", "動画アプリが開きます。友だちに教えますか？", "動画アプリが|開きます。|友だちに|教えますか？"},
    {"zh", "我们很喜欢玩游戏。你也来试试吧！", "我们很|喜欢玩|游戏。|你也来|试试|吧！"},
};

}  // namespace

TEST(LineBreaks, PairRulesAndPhrasesGiveTheirPlaces) {
    for (const Case& c : kCases) {
        const std::u32string text = Decode(c.text);
        EXPECT_EQ(Marked(text, LineBreaks(text, c.language)), c.marked) << c.language << ": " << c.text;
    }
}

TEST(LineBreaks, EdgesAndUnknownLanguages) {
    EXPECT_TRUE(LineBreaks(U"", "en").empty());
    EXPECT_TRUE(LineBreaks(U"a", "ja").empty());
    EXPECT_TRUE(LineBreaks(U"   ", "en").empty()) << "spaces alone give nothing to start a line";
    // Language codes without regard to case; an unknown one takes the pair rules, which break
    // between any two ideographs, unless the text has kana, which only Japanese has.
    EXPECT_EQ(LineBreaks(U"はい", "JA"), std::vector<size_t>{});
    EXPECT_EQ(LineBreaks(U"加载中", "ZH-Hans"), std::vector<size_t>{});
    EXPECT_EQ(LineBreaks(U"加载中", ""), (std::vector<size_t>{1, 2}));
    EXPECT_EQ(LineBreaks(U"加载中", "xx-unknown"), (std::vector<size_t>{1, 2}));
    EXPECT_EQ(LineBreaks(U"どうぶつ", "en"), std::vector<size_t>{});
    // A malformed character (U+FFFD) or one outside the table is a letter.
    EXPECT_EQ(LineBreaks(U"a\uFFFDb c", "en"), std::vector<size_t>{4});
    EXPECT_EQ(LineBreaks(U"\U0010FFFF\U000E0100 z", "en"), std::vector<size_t>{3});
}

// A long text of mixed scripts: every place is inside the text, increasing, and none comes
// before a closing bracket or after an opening one.
TEST(LineBreaks, PlacesAreIncreasingAndInsideTheText) {
    const std::u32string text = Decode(
        "「Brindle」で 遊ぼう！ (Hello, world) — 二十一、「加载中…」 twenty-one 1,234 ☺\u0301\n"
        "要到我們的頻道看更多 Brindle 影片嗎？");
    for (const char* language : {"en", "ja", "zh", "tw", "fr"}) {
        const std::vector<size_t> places = LineBreaks(text, language);
        for (size_t p = 0; p < places.size(); ++p) {
            ASSERT_GT(places[p], 0u) << language;
            ASSERT_LT(places[p], text.size()) << language;
            if (p > 0) {
                ASSERT_GT(places[p], places[p - 1]) << language;
            }
            EXPECT_NE(text[places[p]], U'」') << language;
            EXPECT_NE(text[places[p]], U')') << language;
            EXPECT_NE(text[places[p] - 1], U'「') << language;
            EXPECT_NE(text[places[p] - 1], U'(') << language;
        }
    }
}

namespace {

std::vector<std::string> Cut(const std::string& line, char at) {
    std::vector<std::string> out;
    for (size_t start = 0;;) {
        const size_t end = line.find(at, start);
        out.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

std::string Shown(std::string cell) {
    for (const std::string from : {"\\n", "/n"})
        for (size_t at; (at = cell.find(from)) != std::string::npos;) cell.replace(at, 2, "\n");
    return cell;
}

}  // namespace

// Every cell of the locale table, in every language, and the gate's question with its numbers as
// the gate shows them: no line breaks where ICU finds no place
// (ICU's phrase breaking for Japanese, its default rules elsewhere). Prints, per language, the
// places the game takes that ICU does not allow and the places ICU allows that the game does
// not take.
TEST(LineBreaks, EveryCellOfTheLocaleTableBreaksOnlyWhereIcuDoes) {
    std::ifstream tableFile(std::string(BRINDLE_ASSETS) + "/locales/locales.tsv", std::ios::binary);
    std::ifstream referenceFile(std::string(BRINDLE_TEST_DATA) + "/platform/base/LineBreakReference.tsv",
                                std::ios::binary);
    ASSERT_TRUE(tableFile);
    ASSERT_TRUE(referenceFile);
    // The table's cells, as tools/gen-break-reference reads them.
    std::map<std::pair<std::string, std::string>, std::string> table;
    std::vector<std::string> languages;
    std::map<std::string, std::vector<std::string>> numbers;
    std::string line;
    std::getline(tableFile, line);
    const std::vector<std::string> header =
        Cut(std::string(Brindle::Translation::Unicode::TrimBytes(line, "\t\r\n")), '\t');
    size_t keyColumn = header.size();
    for (size_t c = 0; c < header.size(); ++c)
        if (Brindle::Translation::Unicode::ToLower(header[c]) == "key") keyColumn = c;
    ASSERT_LT(keyColumn, header.size());
    while (std::getline(tableFile, line)) {
        const std::vector<std::string> row =
            Cut(std::string(Brindle::Translation::Unicode::TrimBytes(line, "\r\n")), '\t');
        if (keyColumn >= row.size() || row[keyColumn].empty()) continue;
        for (size_t c = 0; c < header.size() && c < row.size(); ++c) {
            if (c == keyColumn || Brindle::Translation::Unicode::ToLower(header[c]) == "version" ||
                row[c].empty())
                continue;
            table[{header[c], row[keyColumn]}] = row[c];
            if (row[keyColumn].starts_with("parent_gate_number_")) numbers[header[c]].push_back(row[c]);
        }
    }
    // The gate's question as the gate shows it, with its longest number first and its shortest
    // second (the first of each length in the table's order).
    for (auto& [language, words] : numbers) {
        auto question = table.find({language, "parent_gate_question"});
        if (question == table.end()) continue;
        std::string longest = words[0], shortest = words[0];
        for (const std::string& w : words) {
            if (Unicode::Length(w) > Unicode::Length(longest)) longest = w;
            if (Unicode::Length(w) < Unicode::Length(shortest)) shortest = w;
        }
        std::string text = question->second;
        text.replace(text.find("[first]"), 7, Brindle::GUI::ParentGate::WholeWords(longest));
        text.replace(text.find("[second]"), 8, Brindle::GUI::ParentGate::WholeWords(shortest));
        table[{language, "parent_gate_question (longest, shortest)"}] = text;
    }
    for (size_t c = 0; c < header.size(); ++c)
        if (c != keyColumn) languages.push_back(header[c]);

    struct Counts {
        int cells = 0, gameOnly = 0, icuOnly = 0, cellsDiffering = 0;
        std::vector<std::string> examples;
    };
    std::map<std::string, Counts> counts;
    std::set<std::pair<std::string, std::string>> seen;
    bool stale = false;
    while (std::getline(referenceFile, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = Cut(line, '\t');
        ASSERT_GE(fields.size(), 4u) << line;
        // The cell itself may hold no tab: the table cuts at tabs.
        const std::string& language = fields[0];
        const std::string& key = fields[1];
        const std::string& cell = fields[3];
        auto it = table.find({language, key});
        if (it == table.end() || it->second != cell) {
            ADD_FAILURE() << language << " " << key << ": the reference holds '" << cell << "', the table "
                          << (it == table.end() ? std::string("no such cell") : "'" + it->second + "'");
            stale = true;
            continue;
        }
        seen.insert({language, key});
        std::set<size_t> icu;
        for (const std::string& place : Cut(fields[2], ','))
            if (!place.empty()) icu.insert(std::stoul(place));
        const std::u32string text = Decode(Shown(cell));
        const std::vector<size_t> game = LineBreaks(text, language);
        std::vector<size_t> gameOnly;
        Counts& n = counts[language];
        ++n.cells;
        for (size_t p : game) {
            if (!icu.count(p)) gameOnly.push_back(p);
        }
        const std::set<size_t> gameSet(game.begin(), game.end());
        int icuOnly = 0;
        for (size_t p : icu) icuOnly += gameSet.count(p) ? 0 : 1;
        n.gameOnly += static_cast<int>(gameOnly.size());
        n.icuOnly += icuOnly;
        if (!gameOnly.empty() || icuOnly > 0) ++n.cellsDiffering;
        if (!gameOnly.empty() && n.examples.size() < 3) n.examples.push_back(Marked(text, gameOnly));
        EXPECT_TRUE(gameOnly.empty())
            << language << " " << key << ": breaks where ICU does not: " << Marked(text, gameOnly);
    }
    for (const auto& [cell, text] : table)
        if (!seen.count(cell) && !stale) {
            ADD_FAILURE() << cell.first << " " << cell.second << ": not in the reference";
            stale = true;
        }
    if (stale)
        ADD_FAILURE()
            << "the reference is not of the table's cells: regenerate with tools/gen-break-reference";

    std::ostringstream report;
    report << "line breaks against ICU, per language: cells, cells differing, game breaks ICU does not allow,"
              " ICU breaks the game does not take\n";
    for (const std::string& language : languages) {
        const Counts& n = counts[language];
        report << "  " << language << "\t" << n.cells << "\t" << n.cellsDiffering << "\t" << n.gameOnly
               << "\t" << n.icuOnly;
        for (const std::string& e : n.examples) report << "\t" << e;
        report << "\n";
    }
    std::cout << report.str();
}
