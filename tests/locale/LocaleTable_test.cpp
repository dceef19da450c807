/*
 * Drives LocaleManager's static state through selection, loading and lookup: a tab-separated table
 * is set as a resource, a language is chosen from the stored preference or else the device
 * language, and texts, separators, language names and credits are read back. The first lookup runs
 * the selection, so a test has to set its table, preference and device language before it.
 * Selection runs once, so loops that need a fresh one call RestoreInitialState first. loadLocale
 * is the other way in: it loads a named language without consulting the stored choice. Outcomes
 * are checked through returned texts, static fields, recorded log lines and preference writes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "LocaleTestSupport.h"

namespace {

using Platform::LogLevel;
using Peer = LocaleManagerTestPeer;

const char* const kCodes[] = {"en", "es", "de", "pt-br", "fr", "it", "pl", "tw",
                              "ru", "zh", "ja", "vi", "cs", "tr", "uk", "ca"};

// A table with every language of the game: "hello" is "hello-<code>" in each.
std::string SixteenLanguageTable() {
    // The three rows grow in step, so a code's column index is the same in each: under "fr" stand
    // "name-fr" and "hello-fr". A text read from the wrong column therefore names the wrong code.
    std::string header = "key", names = "Language_name", hello = "hello";
    for (const char* code : kCodes) {
        header += std::string("\t") + code;
        names += std::string("\tname-") + code;
        hello += std::string("\thello-") + code;
    }
    return header + "\n" + names + "\n" + hello + "\n";
}

// What a table lacking every text the game needs to get around adds to the log.
const char* const kAllTextsMissing =
    "the locale table 'locales/locales' lacks 105 of the 105 texts the menu, the dialogs and the gate need; "
    "their "
    "English built into the game is shown";

// The empty cells matter: "dog" has no French text, while "only_fr" and "empty_en" have no English
// one. Tests use them to tell the language's own text, the English beneath it and an empty English
// text apart.
const char* const kSmallTable =
    "key\ten\tfr\n"
    "Language_name\tEnglish\tFrançais\n"
    "cow\tCow\tVache\n"
    "dog\tDog\t\n"
    "only_fr\t\tSeulement\n"
    "empty_en\t\tVide\n";

TEST_F(LocaleTest, StaticStateStartsAtItsClassConstructionValues) {
    EXPECT_FALSE(LocaleManager::isSimbolic);
    EXPECT_EQ(LocaleManager::currentLanguage, "");
    EXPECT_FALSE(LocaleManager::localLanguageLoaded);
    EXPECT_FALSE(LocaleManager::isTestMode);
    EXPECT_FALSE(LocaleManager::isInitialized);
    EXPECT_TRUE(LocaleManager::available_languages.empty());
    EXPECT_FALSE(LocaleManager::temp_languages.has_value());
    EXPECT_FALSE(Peer::locale().has_value());
    // These separators hold only until a selection runs. A selection that finds no separator
    // entries sets a space and a point instead, so "," here and " " in later tests are two
    // different defaults.
    EXPECT_EQ(Peer::mile_separator(), ",");
    EXPECT_EQ(Peer::decimal_separator(), ".");
    EXPECT_EQ(Peer::default_locale(), "en");
    EXPECT_EQ(Peer::default_stating_date(), LocaleManager::DateTime::FromParts(2005, 1, 1, 0, 0, 0));
    const std::array<std::string, 12> months = {"ENERO", "FEBRERO", "MARZO",      "ABRIL",   "MAYO",      "JUNIO",
                                                "JULIO", "AGOSTO",  "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    EXPECT_EQ(LocaleManager::months, months);
}

struct MappingCase {
    const char* systemLanguage;
    const char* code;
};

// Every parameter is run as a first start: no preference is stored, so the device language alone
// decides.
class SystemLanguageMapping : public LocaleTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(SystemLanguageMapping, FirstRunLoadsTheMappedLanguageAndStoresIt) {
    SetTable(SixteenLanguageTable());
    system.language = GetParam().systemLanguage;
    const std::string code = GetParam().code;

    // This lookup does the whole selection: it maps the device language to a code, loads that
    // column and stores the code. The assertions after it read what the selection left behind.
    EXPECT_EQ(LocaleManager::GetLiteral("hello"), "hello-" + code);
    EXPECT_EQ(LocaleManager::currentLanguage, code);
    EXPECT_EQ(prefs.values["LANGUAGE"], code);
    EXPECT_EQ(prefs.writes, 1);
}

// Names are matched exactly, so "spanish" is not "Spanish" and ends at English, as do the empty
// name and languages without a mapping. Two names may share a code: Basque gets the Spanish texts.
INSTANTIATE_TEST_SUITE_P(
    EveryListedLanguageAndSomeOthers, SystemLanguageMapping,
    ::testing::Values(MappingCase{"English", "en"}, MappingCase{"Spanish", "es"}, MappingCase{"Basque", "es"},
                      MappingCase{"German", "de"}, MappingCase{"Portuguese", "pt-br"}, MappingCase{"French", "fr"},
                      MappingCase{"Italian", "it"}, MappingCase{"Polish", "pl"},
                      MappingCase{"ChineseTraditional", "tw"}, MappingCase{"Russian", "ru"},
                      MappingCase{"ChineseSimplified", "zh"}, MappingCase{"Japanese", "ja"},
                      MappingCase{"Vietnamese", "vi"}, MappingCase{"Czech", "cs"}, MappingCase{"Turkish", "tr"},
                      MappingCase{"Ukrainian", "uk"}, MappingCase{"Catalan", "ca"},
                      // Plain Chinese is neither simplified nor traditional.
                      MappingCase{"Chinese", "en"}, MappingCase{"Unknown", "en"}, MappingCase{"Dutch", "en"},
                      MappingCase{"", "en"}, MappingCase{"spanish", "en"}));

TEST_F(LocaleTest, StoredChoiceWinsOverTheDeviceAndIsNotWrittenBack) {
    SetTable(kSmallTable);
    prefs.values["LANGUAGE"] = "fr";
    system.language = "German";

    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "Vache");
    EXPECT_EQ(LocaleManager::currentLanguage, "fr");
    // Only a choice derived from the device is stored; one read from the preferences causes no
    // write, not even of the same value.
    EXPECT_EQ(prefs.writes, 0);
    EXPECT_EQ(prefs.values["LANGUAGE"], "fr");
}

TEST_F(LocaleTest, StoredCodeTheTableLacksFallsBackToEnglishAndStaysStored) {
    SetTable(kSmallTable);
    prefs.values["LANGUAGE"] = "xx";

    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "Cow");
    EXPECT_EQ(LocaleManager::currentLanguage, "en");
    EXPECT_EQ(prefs.values["LANGUAGE"], "xx");
    EXPECT_EQ(prefs.writes, 0);
    // The small table has none of the texts the menu and the gate need: the last line says so.
    const std::vector<std::string> expected = {"Loading locale xx", "Loading locale en",
                                               "loadTSVLocale failed", "Loading locale en", kAllTextsMissing};
    EXPECT_EQ(Lines(), expected);
    // Falling back to another language is logged below warning level, so an unknown stored code
    // does not count as an error.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_F(LocaleTest, StoredCodeMatchesItsColumnWithoutRegardToCase) {
    SetTable(kSmallTable);
    prefs.values["LANGUAGE"] = "FR";
    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "Vache");
    // The code is kept in the lower-case form: the stored "FR" finds the column and comes out as
    // "fr".
    EXPECT_EQ(LocaleManager::currentLanguage, "fr");
}

TEST_F(LocaleTest, MissingResourceLeavesKeysAndWritesOneErrorLine) {
    system.language = "French";

    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "cow");
    EXPECT_FALSE(LocaleManager::isInitialized);
    // The two flags mean different things: localLanguageLoaded says that a selection has run,
    // isInitialized that a table was really loaded. Here the selection ran and loaded nothing.
    EXPECT_TRUE(LocaleManager::localLanguageLoaded);
    EXPECT_FALSE(LocaleManager::existsLiteral("cow"));
    EXPECT_EQ(Peer::mile_separator(), " ");
    EXPECT_EQ(Peer::decimal_separator(), ".");
    // A failed load stores no language, so the preference stays free for a later start to fill.
    EXPECT_TRUE(prefs.values.empty());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Loading locale fr", kAllTextsMissing}));
    const std::vector<std::string> error = {"failed to load locales"};
    EXPECT_EQ(log.Texts(LogLevel::Error), error);

    // The credits read the same absent resource again and give an empty text. The error line was
    // already written by the lookup and is not written a second time.
    EXPECT_EQ(LocaleManager::GetLocalesCredits(), "");
    EXPECT_EQ(log.Texts(LogLevel::Error), error);
}

TEST_F(LocaleTest, SelectionRunsOncePerProcessAndAFailureIsNotRetried) {
    LocaleManager::loadCurrentLocale();  // no resource yet
    // The table arrives after the failed selection, when it can no longer help: the run is already
    // marked as done, so the lookup gives the key and the second call to loadCurrentLocale logs
    // nothing.
    SetTable(kSmallTable);
    const size_t linesAfterFirst = Lines().size();

    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "cow");
    LocaleManager::loadCurrentLocale();
    EXPECT_EQ(Lines().size(), linesAfterFirst);
    EXPECT_FALSE(LocaleManager::isInitialized);
}

// French is laid over the English texts. A non-empty French cell replaces the English text or adds
// a key, an empty one leaves the English in place, and a key that neither has is returned as it
// was asked for.
TEST_F(LocaleTest, LanguageLiesOverEnglish) {
    SetTable(kSmallTable);
    prefs.values["LANGUAGE"] = "fr";
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"cow", "Vache"},           // the language's own text
        {"dog", "Dog"},             // an empty cell shows English
        {"only_fr", "Seulement"},   // a key only the language fills
        {"missing", "missing"},     // not in the table: the key itself
    };
    for (const Case& c : cases) EXPECT_EQ(LocaleManager::GetLiteral(c.key), c.text) << c.key;
}

TEST_F(LocaleTest, EnglishKeepsItsEmptyCells) {
    SetTable(kSmallTable);
    prefs.values["LANGUAGE"] = "en";
    // An empty English cell is a real entry, so the lookup gives an empty text and not the key.
    // Only a language laid over English treats an empty cell as missing.
    EXPECT_EQ(LocaleManager::GetLiteral("empty_en"), "");
    EXPECT_TRUE(LocaleManager::existsLiteral("empty_en"));
    EXPECT_EQ(LocaleManager::GetLiteral("only_fr"), "");
}

TEST_F(LocaleTest, RepeatedKeysKeepTheFirstEnglishAndTheLastNonEmptyLanguageText) {
    SetTable(
        "key\ten\tfr\n"
        "Language_name\tEnglish\tFrançais\n"
        "cat\tCat one\tChat un\n"
        "cat\tCat two\tChat deux\n"
        "cat\tCat three\t\n");
    // English takes the first of the repeated rows and ignores the rest. The French pass then
    // writes over that entry row by row: "Chat un", then "Chat deux", and the empty third cell
    // changes nothing.
    LocaleManager::loadLocale("en");
    EXPECT_EQ(LocaleManager::GetLiteral("cat"), "Cat one");
    LocaleManager::loadLocale("fr");
    EXPECT_EQ(LocaleManager::GetLiteral("cat"), "Chat deux");
}

TEST_F(LocaleTest, ResourceFormat) {
    struct Case {
        const char* name;
        const char* table;
        const char* language;
        const char* key;
        const char* text;
    } cases[] = {
        {"carriage returns are ignored", "key\ten\tfr\r\nLanguage_name\tEnglish\tFrançais\r\ncow\tCow\tVache\r\n",
         "fr", "cow", "Vache"},
        {"a carriage return ends the last cell", "key\ten\r\nLanguage_name\tEnglish\r\ncow\tCow\r\n", "en", "cow",
         "Cow"},
        {"backslash-n is a line break", "key\ten\nLanguage_name\tEnglish\nt\tone\\ntwo\n", "en", "t", "one\ntwo"},
        {"slash-n is a line break", "key\ten\nLanguage_name\tEnglish\nt\tone/ntwo/n\n", "en", "t", "one\ntwo\n"},
        {"both escapes, backslash first", "key\ten\nLanguage_name\tEnglish\nt\ta\\n/nb\n", "en", "t", "a\n\nb"},
        {"key column in capitals", "KEY\ten\nLanguage_name\tEnglish\ncow\tCow\n", "en", "cow", "Cow"},
        {"language column in capitals", "key\ten\tES\nLanguage_name\tEnglish\tEspañol\ncow\tCow\tVaca\n", "es",
         "cow", "Vaca"},
        {"key column need not be first", "en\tkey\tfr\nEnglish\tLanguage_name\tFrançais\nCow\tcow\tVache\n", "fr",
         "cow", "Vache"},
        {"last key column counts", "key\ten\tkey\nx\tEnglish\tLanguage_name\nx\tCow\tcow\n", "en", "cow", "Cow"},
        {"header ends trimmed", "key\ten\tfr\t\r\nLanguage_name\tEnglish\tFrançais\ncow\tCow\tVache\n", "fr", "cow",
         "Vache"},
        {"entry lines keep their leading empty cells", "en\tkey\nEnglish\tLanguage_name\n\tcow\n", "en", "cow", ""},
        {"keys are not trimmed", "key\ten\nLanguage_name\tEnglish\n cow\tSpaced\ncow\tCow\n", "en", " cow",
         "Spaced"},
        {"blank lines are skipped", "key\ten\n\nLanguage_name\tEnglish\n\n\ncow\tCow\n", "en", "cow", "Cow"},
        {"a short line reads missing cells as empty", "key\ten\tfr\nLanguage_name\tEnglish\tFrançais\ncow\tCow\n",
         "fr", "cow", "Cow"},
        {"a repeated language code counts at its first column",
         "key\ten\tfr\tFR\nLanguage_name\tEnglish\tFrançais\tAutre\ncow\tCow\tVache\tAutre vache\n", "fr", "cow",
         "Vache"},
        {"no line feed at the end", "key\ten\nLanguage_name\tEnglish\ncow\tCow", "en", "cow", "Cow"},
    };
    for (const Case& c : cases) {
        // Without the reset, isInitialized and the texts of the case before could pass for results
        // of this one.
        LocaleManager::RestoreInitialState();
        SetTable(c.table);
        LocaleManager::loadLocale(c.language);
        EXPECT_TRUE(LocaleManager::isInitialized) << c.name;
        EXPECT_EQ(LocaleManager::GetLiteral(c.key), c.text) << c.name;
    }
}

TEST_F(LocaleTest, LineWithoutItsKeyCellIsSkipped) {
    // The key sits in the third column and the row "Cow", "Vache" has two cells, so no key can be
    // read from it. The row is dropped without failing the load.
    SetTable("en\tfr\tkey\nEnglish\tFrançais\tLanguage_name\nCow\tVache\n");
    LocaleManager::loadLocale("fr");
    ASSERT_TRUE(Peer::locale().has_value());
    EXPECT_EQ(Peer::locale()->size(), 1u);  // only Language_name
}

TEST_F(LocaleTest, MissingKeyOrLanguageColumnFailsAndFallsBackToEnglish) {
    SetTable(kSmallTable);
    // A load that lacks the language column or the key column returns false before touching the
    // table, so a failed attempt cannot leave a half-filled one behind.
    EXPECT_FALSE(Peer::loadTSVLocale("xx", kSmallTable, true));
    EXPECT_FALSE(Peer::loadTSVLocale("en", "en\tfr\nEnglish\tFrançais\n", false));
    EXPECT_FALSE(Peer::locale().has_value());  // nothing changed

    // loadLocale goes further than the direct calls above: after the failure it loads English, and
    // currentLanguage names what was really loaded, not what was asked for.
    LocaleManager::loadLocale("de");
    EXPECT_EQ(LocaleManager::currentLanguage, "en");
    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "Cow");
    EXPECT_EQ(Peer::unsuportedLocale("de"), "en");
}

TEST_F(LocaleTest, WithoutAnEnglishColumnLookupsReturnTheirKeys) {
    SetTable("key\tfr\nLanguage_name\tFrançais\ncow\tVache\n");
    LocaleManager::loadLocale("en");
    EXPECT_FALSE(Peer::locale().has_value());
    EXPECT_FALSE(LocaleManager::isInitialized);
    // English is its own fallback, so its failure ends the attempt. A second "Loading locale en"
    // in this list would mean that it was tried again.
    const std::vector<std::string> expected = {"Loading locale en", "loadTSVLocale failed"};
    EXPECT_EQ(Lines(), expected);
}

// English is a base that may be absent. The missing column does not stop the French load, and keys
// then have French texts only.
TEST_F(LocaleTest, LanguageLoadsAloneWhenTheTableHasNoEnglishColumn) {
    SetTable("key\tfr\nLanguage_name\tFrançais\ncow\tVache\n");
    LocaleManager::loadLocale("fr");
    EXPECT_TRUE(LocaleManager::isInitialized);
    EXPECT_EQ(LocaleManager::currentLanguage, "fr");
    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "Vache");
}

TEST_F(LocaleTest, HostSwitchNeitherStoresTheChoiceNorRereadsSeparators) {
    SetTable(
        "key\ten\tde\n"
        "Language_name\tEnglish\tDeutsch\n"
        "Thousands_separator\t,\t.\n"
        "Decimal_separator\t.\t,\n"
        "cow\tCow\tKuh\n");
    system.language = "English";
    // The selection happens here and stores "en" and the English separators. The German separators
    // are the reverse of these, so the checks at the end would notice if loadLocale read them.
    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "Cow");
    LocaleManager::loadLocale("de");
    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "Kuh");
    EXPECT_EQ(LocaleManager::currentLanguage, "de");
    EXPECT_EQ(prefs.values["LANGUAGE"], "en");
    EXPECT_EQ(Peer::mile_separator(), ",");
    EXPECT_EQ(Peer::decimal_separator(), ".");
}

TEST_F(LocaleTest, HostLoadBeforeFirstLookupStillLetsSelectionRun) {
    SetTable(kSmallTable);
    prefs.values["LANGUAGE"] = "fr";
    // A direct load fills the table and sets isInitialized but leaves localLanguageLoaded false.
    // The stored "fr" has played no part so far, which is why the lookup below still gives the
    // English "Cow".
    LocaleManager::loadLocale("en");
    EXPECT_TRUE(LocaleManager::isInitialized);
    EXPECT_FALSE(LocaleManager::localLanguageLoaded);
    // The table is loaded, so the lookup does not select a language.
    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "Cow");
    EXPECT_FALSE(LocaleManager::localLanguageLoaded);
}

TEST_F(LocaleTest, SeparatorsAndSymbolFlagComeFromTheTable) {
    struct Case {
        const char* name;
        const char* rows;  // en column only
        const char* mile;
        const char* decimal;
        bool symbolic;
    } cases[] = {
        {"the table's own", "Thousands_separator\t.\nDecimal_separator\t,\nSymbolic_language\tY\n", ".", ",", true},
        {"no separator entries", "", " ", ".", false},
        {"lower-case y is not symbolic", "Thousands_separator\t.\nDecimal_separator\t,\nSymbolic_language\ty\n", ".",
         ",", false},
        {"a long thousands separator undoes all three",
         "Thousands_separator\tab\nDecimal_separator\t,\nSymbolic_language\tY\n", " ", ".", false},
        {"a no-break space is one character", "Thousands_separator\t\xC2\xA0\nDecimal_separator\t,\n", "\xC2\xA0",
         ",", false},
    };
    for (const Case& c : cases) {
        // loadCurrentLocale does nothing once it has run, so without this reset the later cases
        // would see the separators of the first.
        LocaleManager::RestoreInitialState();
        SetTable(std::string("key\ten\nLanguage_name\tEnglish\n") + c.rows);
        LocaleManager::loadCurrentLocale();
        EXPECT_EQ(Peer::mile_separator(), c.mile) << c.name;
        EXPECT_EQ(Peer::decimal_separator(), c.decimal) << c.name;
        EXPECT_EQ(LocaleManager::isSimbolic, c.symbolic) << c.name;
    }
}

TEST_F(LocaleTest, SeparatorsOfAStoredChoiceAreReadEvenWhenItsLoadFails) {
    // "xx" falls back to English, whose separators are then read.
    SetTable("key\ten\nLanguage_name\tEnglish\nThousands_separator\t'\nDecimal_separator\t,\n");
    prefs.values["LANGUAGE"] = "xx";
    LocaleManager::loadCurrentLocale();
    EXPECT_EQ(Peer::mile_separator(), "'");
    EXPECT_EQ(Peer::decimal_separator(), ",");
}

TEST_F(LocaleTest, LabelsAreSubstitutedInOrder) {
    SetTable(
        "key\ten\n"
        "Language_name\tEnglish\n"
        "count\tYou have [name] stars\n"
        "two\t[a] and [b] and [a]\n"
        "fmt\tValue [n:d] here\n");
    struct Case {
        const char* name;
        const char* key;
        LocaleManager::Labels labels;
        const char* text;
    } cases[] = {
        {"one label", "count", {{"name", "42"}}, "You have 42 stars"},
        {"every occurrence", "two", {{"a", "A"}, {"b", "B"}}, "A and B and A"},
        {"a label that does not occur changes nothing", "count", {{"other", "x"}}, "You have [name] stars"},
        {"a colon makes an unknown format", "fmt", {{"n:d", "5"}}, "Value //Unknown format = n:d// here"},
        {"names are case-sensitive", "count", {{"Name", "42"}}, "You have [name] stars"},
        {"a value naming a later label is replaced again", "two", {{"a", "[b]"}, {"b", "B"}}, "B and B and B"},
        {"a value naming an earlier label stays", "two", {{"b", "[a]"}, {"a", "A"}}, "A and A and A"},
        {"a key the table lacks comes back unchanged", "absent [name]", {{"name", "42"}}, "absent [name]"},
    };
    for (const Case& c : cases) EXPECT_EQ(LocaleManager::GetLiteral(c.key, c.labels), c.text) << c.name;

    // The cast picks the overload that takes a pointer. A null pointer stands for no labels, and
    // the placeholder stays in the text.
    EXPECT_EQ(LocaleManager::GetLiteral("count", static_cast<const LocaleManager::Labels*>(nullptr)),
              "You have [name] stars");
    EXPECT_EQ(LocaleManager::GetLiteral("count", "name", "7"), "You have 7 stars");
    EXPECT_EQ(LocaleManager::GetLiteral("two", "a", "1", "b", "2"), "1 and 2 and 1");
    // A name given twice takes its last value. Had the pairs been applied one after the other, the
    // first would have used up both places and given "1 and [b] and 1".
    EXPECT_EQ(LocaleManager::GetLiteral("two", "a", "1", "a", "2"), "2 and [b] and 2");
}

TEST_F(LocaleTest, AbsentKeyGivesAbsentTextAfterLoading) {
    SetTable(kSmallTable);
    // The table is loaded even though there is no key to look up, and the missing key comes back
    // as a missing text, not as an empty one.
    EXPECT_EQ(LocaleManager::GetLiteral(std::optional<std::string>{}), std::nullopt);
    EXPECT_TRUE(LocaleManager::isInitialized);
    EXPECT_EQ(LocaleManager::GetLiteral(std::optional<std::string>{"cow"}), "Cow");
    EXPECT_EQ(LocaleManager::GetLiteral(std::optional<std::string>{"nope"}), "nope");
}

TEST_F(LocaleTest, ExistsLiteralLoadsOnFirstUse) {
    SetTable(kSmallTable);
    // Asking whether a key exists runs the selection just as a lookup does; otherwise the first
    // question would be answered from an empty table.
    EXPECT_TRUE(LocaleManager::existsLiteral("cow"));
    EXPECT_TRUE(LocaleManager::localLanguageLoaded);
    EXPECT_FALSE(LocaleManager::existsLiteral("Cow"));  // keys compare exactly
}

TEST_F(LocaleTest, SelectionFillsAvailableLanguagesAndEmptiesTempLanguages) {
    SetTable(
        "key\tEN\tfr\tVersion\tde\tfr\n"
        "Language_name\t English \tFrançais\t3\n"
        "cow\tCow\tVache\t\tKuh\n");
    LocaleManager::loadCurrentLocale();
    // Codes come out in lower case and names trimmed, and the "Version" column is not taken for a
    // language. The name row stops before the "de" cell, so German is listed with an empty name.
    // The second "fr" column has no name either and does not wipe out "Français".
    const LocaleManager::Table expected = {{"en", "English"}, {"fr", "Français"}, {"de", ""}};
    EXPECT_EQ(LocaleManager::available_languages, expected);
    // Before a selection temp_languages holds no value at all; afterwards it holds an empty table.
    // The two states are told apart here.
    ASSERT_TRUE(LocaleManager::temp_languages.has_value());
    EXPECT_TRUE(LocaleManager::temp_languages->empty());
}

TEST_F(LocaleTest, LanguageCreditsListEveryLanguageColumn) {
    struct Case {
        const char* name;
        const char* table;
        const char* credits;
    } cases[] = {
        {"description left out",
         "key\ten\tes\tDESCRIPTION\nLanguage_name\tEnglish\tEspañol\tx\nCredits\tBy us\tPor nosotros\tx\n",
         "By us (English)\nPor nosotros (Español)\n"},
        {"only the exact VERSION is left out",
         "key\ten\tVERSION\tVersion\nLanguage_name\tEnglish\t1\t2\nCredits\tBy us\t1\t2\n",
         "By us (English)\n2 (2)\n"},
        {"empty cells still give a line", "key\ten\tfr\nLanguage_name\tEnglish\t\nCredits\t\t\n",
         " (English)\n ()\n"},
        {"found by key, not position", "key\ten\ncow\tCow\nCredits\tBy us\nLanguage_name\tEnglish\n",
         "By us (English)\n"},
        {"a later credits line replaces an earlier one",
         "key\ten\nCredits\tOld\nCredits\tNew\nLanguage_name\tEnglish\nCredits\tAfter\n", "New (English)\n"},
        {"a repeated code gives one line", "key\ten\tEN\nLanguage_name\tEnglish\tAgain\nCredits\tBy us\tAgain\n",
         "By us (English)\n"},
        {"no credits line", "key\ten\nLanguage_name\tEnglish\n", ""},
        {"no key column", "en\nLanguage_name\nCredits\n", ""},
    };
    // No reset is needed between these cases, as the credits are read from the resource at each
    // call and not from the loaded texts.
    for (const Case& c : cases) {
        SetTable(c.table);
        EXPECT_EQ(LocaleManager::GetLocalesCredits(), c.credits) << c.name;
    }
}

TEST_F(LocaleTest, GameCreditsReplaceEachLineByItsLiteral) {
    SetTable("key\ten\nLanguage_name\tEnglish\nc1\tMade by us\nc2\tThank you\n");
    struct Case {
        const char* raw;
        const char* credits;
    } cases[] = {
        {"c1\nc2", "Made by us\nThank you\n"},
        {"c1\nc2\n", "Made by us\nThank you\n\n"},
        {"  c1 \t\n\nc2", "Made by us\n\nThank you\n"},
        {"unknown", "unknown\n"},
        {"", "\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(LocaleManager::GetGameCredits(c.raw), c.credits) << c.raw;
}

TEST_F(LocaleTest, LanguageNameFromATwoColumnFile) {
    auto file = [&](const std::string& path, const std::string& text) {
        system.WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    };
    file("fr.tsv", "key\tfr\r\nLanguage_name\tFrançais\r\n");
    // The first line is taken as the header whatever it holds, so a name that stands there is not
    // found.
    file("header-only.tsv", "Language_name\tNot this one\n");
    // An empty name does not end the search: the next Language_name row supplies "Deutsch".
    file("empty-first.tsv", "key\tde\nLanguage_name\t\nLanguage_name\tDeutsch\n");
    file("none.tsv", "key\tes\ncow\tVaca\n");
    file("wide.tsv", "key\tit\nLanguage_name\tItaliano\textra\n");
    EXPECT_EQ(Peer::loadTSVLocaleHeader("fr.tsv"), "Français");
    EXPECT_EQ(Peer::loadTSVLocaleHeader("header-only.tsv"), std::nullopt);
    EXPECT_EQ(Peer::loadTSVLocaleHeader("empty-first.tsv"), "Deutsch");
    EXPECT_EQ(Peer::loadTSVLocaleHeader("none.tsv"), std::nullopt);
    EXPECT_EQ(Peer::loadTSVLocaleHeader("wide.tsv"), "Italiano");
    EXPECT_EQ(Peer::loadTSVLocaleHeader("absent.tsv"), std::nullopt);
}

TEST_F(LocaleTest, FirstRunWithAnUnloadableTableStoresNothing) {
    SetTable("en\tfr\nEnglish\tFrançais\n");  // no key column
    system.language = "French";
    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "cow");
    // The device asked for French and the table has a French column, but nothing could be loaded
    // without keys, so the choice is not stored.
    EXPECT_TRUE(prefs.values.empty());
    EXPECT_EQ(Peer::mile_separator(), " ");
}

}  // namespace

namespace {

TEST_F(LocaleTest, ATableSavedWithAByteOrderMarkReadsAsWithout) {
    // The mark's three bytes stand directly before "key". Left in place they would become part of
    // the first header cell, and the table would seem to have no key column.
    SetTable(std::string("\xEF\xBB\xBF") + kSmallTable);
    system.language = "French";
    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "Vache");
    EXPECT_EQ(LocaleManager::currentLanguage, "fr");
    EXPECT_EQ(LocaleManager::available_languages.size(), 2u);
    EXPECT_EQ(LocaleManager::available_languages.count("en"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(LocaleTest, AnEmptyOrKeylessTableIsOneErrorLine) {
    const struct {
        const char* table;
        const char* error;
    } cases[] = {
        {"", "the locale table 'locales/locales' is empty"},
        {"\r\n\n", "the locale table 'locales/locales' is empty"},
        {"en\tfr\nLanguage_name\tEnglish\tFrançais\ncow\tCow\tVache\n",
         "the locale table 'locales/locales' has no \"key\" column in its first line"},
    };
    for (const auto& c : cases) {
        LocaleManager::RestoreInitialState();
        log.Clear();
        // The first two cases expect the same error text. Without forgetting what was already
        // written once, the second would log nothing and fail.
        Platform::Debug::ForgetWrittenOnce();
        SetTable(c.table);
        EXPECT_EQ(LocaleManager::GetLiteral("cow"), "cow") << c.table;
        // The second lookup shows that the error belongs to the load and not to each key that
        // finds no text.
        EXPECT_EQ(LocaleManager::GetLiteral("dog"), "dog") << c.table;
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.error}) << c.table;
    }
}

}  // namespace

namespace {

std::string ShippedTable() {
    // Binary mode keeps the line ends and bytes as they are stored, so cutting the text by
    // position behaves the same on every platform.
    std::ifstream in(std::string(BRINDLE_ASSETS) + "/locales/locales.tsv", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A table cut short or broken (half a file, a header alone, a column missing) still gives words:
// a language's empty or missing cell shows English, and a key the table lacks shows the English
// built into the game when it is one the menu, the dialogs or the gate need; one line says how
// many such keys are missing. A key with no built-in text still comes back as itself.
TEST_F(LocaleTest, ACutTableStillGivesTheWordsTheMenuDialogsAndGateNeed) {
    const std::string shipped = ShippedTable();
    const std::string half = shipped.substr(0, shipped.size() / 2);
    // The + 1 keeps the line feed, so the header is a complete line with no rows after it.
    const std::string headerOnly = shipped.substr(0, shipped.find('\n') + 1);
    const struct {
        const char* name;
        std::string table;
        const char* language;
        bool someMissing;
    } cases[] = {
        {"the whole table in French", shipped, "French", false},
        {"half of it, cut inside a line", half, "French", true},
        {"its header alone", headerOnly, "Japanese", true},
        {"no table at all", "", "German", true},
    };
    for (const auto& c : cases) {
        LocaleManager::RestoreInitialState();
        log.Clear();
        Platform::Debug::ForgetWrittenOnce();
        // An empty string here means that the resource is removed, which is a different failure
        // from a resource that exists and is empty.
        if (c.table.empty())
            resources.texts.erase("locales/locales");
        else
            SetTable(c.table);
        system.language = c.language;
        const std::string question = LocaleManager::GetLiteral("parent_gate_question", "first", "42");
        // A lookup that finds nothing returns its key, so differing from the key is enough to
        // prove that some text was found, in whichever language.
        EXPECT_NE(question, "parent_gate_question") << c.name;
        EXPECT_NE(question.find("42"), std::string::npos) << c.name << ": labels apply to a built-in text";
        for (const char* key : {"yes", "no", "settings_title", "parent_gate_number_99", "parent_gate_back"})
            EXPECT_NE(LocaleManager::GetLiteral(key), key) << c.name;
        EXPECT_EQ(LocaleManager::GetLiteral("no_such_key_anywhere"), "no_such_key_anywhere") << c.name;
        size_t countLines = 0;
        // Several keys are looked up above, but the shortage is reported for the table as a whole:
        // one line when any needed text is missing, and none for the complete table.
        for (const auto& line : log.Lines())
            if (line.text.find("texts the menu, the dialogs and the gate need") != std::string::npos)
                ++countLines;
        EXPECT_EQ(countLines, c.someMissing ? 1u : 0u) << c.name;
    }
    // Cut in half, the texts that did load are the French ones.
    LocaleManager::RestoreInitialState();
    SetTable(half);
    system.language = "French";
    EXPECT_EQ(LocaleManager::GetLiteral("yes"), "Oui");
}

// A language column that ends early (a short line) shows English for the cells it lacks.
TEST_F(LocaleTest, AShortLineShowsEnglishForTheCellsItLacks) {
    // The literal is split after \xA7 because a hex escape takes in every hex digit that follows,
    // and the "a" of "ais" is one. The rows stop at different cells: "cow" lacks only German,
    // "yes" lacks French as well.
    SetTable(
        "key\ten\tfr\tde\nLanguage_name\tEnglish\tFran\xC3\xA7"
        "ais\tDeutsch\ncow\tCow\tVache\nyes\tYes\n");
    system.language = "German";
    EXPECT_EQ(LocaleManager::GetLiteral("cow"), "Cow");
    EXPECT_EQ(LocaleManager::GetLiteral("yes"), "Yes");
}

// Old-style line ends, a carriage return alone, read as line ends, as do CR LF and LF.
TEST_F(LocaleTest, CarriageReturnsAloneEndLines) {
    for (const char* end : {"\r", "\r\n", "\n"}) {
        LocaleManager::RestoreInitialState();
        // The same line end is used throughout each table, the last row included. Were a lone
        // carriage return merely dropped, all the rows would run together into one header line.
        std::string table = std::string("key\ten\tfr") + end +
                            "Language_name\tEnglish\tFran\xC3\xA7"
                            "ais" +
                            end + "cow\tCow\tVache" + end + "dog\tDog\tChien" + end;
        SetTable(table);
        system.language = "French";
        // The line end is printed as a number because the character itself would be invisible in a
        // failure message: 13 for a carriage return, 10 for a line feed.
        EXPECT_EQ(LocaleManager::GetLiteral("cow"), "Vache") << int(end[0]);
        EXPECT_EQ(LocaleManager::GetLiteral("dog"), "Chien") << int(end[0]);
        EXPECT_EQ(LocaleManager::available_languages["fr"],
                  "Fran\xC3\xA7"
                  "ais")
            << int(end[0]);
    }
}

}  // namespace
