#pragma once
// LocaleManager: every text the game shows, by literal key, in the language of this run, with
// English underneath; plus the formatting of numbers, times and dates for that language.
//
// Used only through static operations and static state that live for the whole process; main
// thread only, nothing is locked. Nobody initializes it: the first GetLiteral or existsLiteral
// chooses the language (a stored choice under "LANGUAGE" first, else the device's language) and
// loads the table from the text resource "locales/locales" through Platform::Services.
//
// The resource is tab-separated text, one line per key and one column per language: line 0 the
// header ("key" and the language codes), line 1 "Language_name". Line feeds end lines, carriage
// returns at the ends of a line are ignored; in a text, "\n" (backslash, n) and "/n" stand for a
// line break. A line with fewer cells than a column needs reads the missing cells as empty; a
// language code that appears twice in the header counts at its first column only.
//
// Failures are never thrown (only Truncate raises its argument errors): they write an ordinary
// debug-log line and the game goes on; a key missing from the table is shown as the key itself.
//
// Texts are UTF-8; lengths, cuts and character classes count Unicode characters. "Absent" texts
// are std::nullopt, distinct from the empty text.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "locale/DateTime.h"
#include "locale/LocaleArgumentError.h"

class LocaleManager {
public:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Key to text; keys compare exactly.
    using Table = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;
    // Label name to value, applied in this order. Names are unique.
    using Labels = std::vector<std::pair<std::string, std::string>>;
    using DateTime = Brindle::Translation::DateTime;

    LocaleManager() = default;  // does nothing: all state is static

    // ---- Static state (values at class construction) ----------------------------------------

    // The current language is written in symbols (its table says "Y" for "Symbolic_language").
    static inline bool isSimbolic = false;
    // Lower-case code of the last language loaded successfully.
    static inline std::string currentLanguage = "";
    // Language selection has run in this process.
    static inline bool localLanguageLoaded = false;
    // Free for hosts; the module never reads or changes it.
    static inline bool isTestMode = false;
    // At least one language has been loaded successfully.
    static inline bool isInitialized = false;
    // Lower-case language code to the language's own name, one entry per language column.
    static inline Table available_languages = {};
    // Set to a new empty table by language selection; the module puts nothing into it.
    static inline std::optional<Table> temp_languages = std::nullopt;
    // Literal keys of the month names, January first.
    static inline std::array<std::string, 12> months = {"ENERO",   "FEBRERO",   "MARZO",   "ABRIL",
                                                        "MAYO",    "JUNIO",     "JULIO",   "AGOSTO",
                                                        "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};

    // Puts every static field back to its value at class construction (hosts that restart the
    // module; tests).
    static void RestoreInitialState();

    // ---- Locale table ---------------------------------------------------------------------

    // Language selection, once per process: a failure is not retried. Reads the stored choice
    // "LANGUAGE"; without one, maps the device's language to a code, loads it and stores the code
    // that loaded. Then reads the separators and the symbol flag from the table.
    static void loadCurrentLocale();
    // Refills available_languages from the header and the "Language_name" line.
    static void LoadLocaleHeaders();
    // Loads English, then lays the non-empty texts of `locale_name` (any case) over it; falls back
    // to English when the table has no such column. Does not store the choice and does not reread
    // the separators.
    static void loadLocale(const std::string& locale_name);

    // The language codes of a table's header in column order, lower-cased, without "key",
    // "version" and repeats: what a language picker lists and what --lang accepts.
    static std::vector<std::string> LanguageCodesOf(std::string_view tableText);
    // The same for the locale resource; empty when it is missing.
    static std::vector<std::string> LanguageCodes();
    // A player's explicit choice (the language picker): stores `code` under "LANGUAGE", loads it
    // and rereads the separators, as a later start with that stored choice would. Returns false,
    // changing nothing, when the table has no column for `code`.
    static bool ChooseLanguage(const std::string& code);

    // The code that the system-language mapping gives for a device language as
    // Platform::SystemServices names it ("Basque" gives "es"; anything unlisted "en").
    static std::string SystemLanguageCode(std::string_view systemLanguage);

    // The text of `key` in the current language; the key itself when the table lacks it. Loads the
    // table on first use.
    static std::string GetLiteral(std::string_view key);
    // As above, then every "[name]" replaced by its label's value, label by label in order; a
    // label name holding a colon turns "[name]" into "//Unknown format = name//". Labels are not
    // applied to a key the table lacks. `labels` may be null.
    static std::string GetLiteral(std::string_view key, const Labels* labels);
    static std::string GetLiteral(std::string_view key, const Labels& labels);
    static std::string GetLiteral(std::string_view key, std::string_view lab1, std::string_view val1);
    // With equal names the second value replaces the first.
    static std::string GetLiteral(std::string_view key, std::string_view lab1, std::string_view val1,
                                  std::string_view lab2, std::string_view val2);
    // For a key that may be absent: an absent key gives an absent text (after loading, as above).
    template <class Key>
        requires std::same_as<std::remove_cvref_t<Key>, std::optional<std::string>>
    static std::optional<std::string> GetLiteral(Key&& key, const Labels* labels = nullptr) {
        return GetOptionalLiteral(key, labels);
    }

    // Whether the table holds `key`; loads the table on first use; false while no table is loaded.
    static bool existsLiteral(std::string_view key);

    // One line per language column: its "Credits" cell, " (", its "Language_name" cell, ")" and a
    // line feed. Rereads the resource at every call; "" without the resource or either line.
    static std::string GetLocalesCredits();
    // Each line of `raw_locales`, trimmed, replaced by its literal; empty lines stay empty; every
    // line ends with a line feed.
    static std::string GetGameCredits(std::string_view raw_locales);

    // ---- Formatting ------------------------------------------------------------------------
    // These read the separators as they stand ("," and "." until a language is chosen) and never
    // load the table themselves; those that look up unit or month words do so through GetLiteral,
    // which loads it on first use. Number texts follow Brindle::Translation::NumberText
    // (7 significant digits, invariant culture). Values that do not fit the integer counts of the
    // time operations are clamped to the 32-bit range, not-a-number counts as 0.

    // Grouped integer part (mile_separator every three digits), decimal_separator and exactly
    // `decimals` digits; 0 decimals rounds down, negative decimals rounds to the nearest whole
    // number (halves away from zero).
    static std::string formatNumber(float number, int32_t decimals);
    static std::string formatNumber(int64_t number);
    // Groups a text of digits (with an optional leading "-") character by character.
    static std::string formatNumber(std::string_view num);
    static std::string formatMoney(float number, int32_t decimals);
    static std::string formatMoneyShort(float number, int32_t decimals);
    static std::string formatMoneyShortDecimals(float number, int32_t decimals);
    static std::string formatMoneyShortDigits(float number, int32_t decimals, int32_t digits);
    // With K (above 1000), M (from a million) or B (from a billion); no decimals from 100 up.
    static std::string formatNumberShort(float num, int32_t decimals);
    static std::string formatNumberShort_Floor(float num, int32_t decimals);
    static std::string formatNumberShortDigits(float num, int32_t decimals, int32_t digits);
    static float formatNumberShortDecimals(float num);
    static std::string formatNumberShortMHz(float num, int32_t decimals);

    // Time in days: hours with one decimal (halves to even) and the unit "_hora_short".
    static std::string formatTime(float time);
    static std::string formatTimeNoDecimal(float time);
    static std::string formatTimeLeft(float time);
    // Time in seconds as mm:ss (minutes may run past 59); a negative time shows 00:00.
    static std::string formatTimeLeftSecs(float time);

    // Days (with fraction) from 1 January 2005, 00:00.
    static DateTime getDateTime(float current_date);
    // "default": the month's literal (its first three characters when `shortformat`), a space and
    // the day in two digits. Any other `format` is a date pattern as DateTime::Format reads it; a
    // pattern it rejects gives "" and a log line.
    static std::string formatDate(float current_date, const std::string& format, bool shortformat);
    static DateTime formatDate(int32_t month, int32_t year);
    static float DeFormatDate(const DateTime& current_date);

    // `s` cut to `maximumLength` characters including `suffix`. Throws LocaleArgumentMissingError
    // ("suffix") for an absent suffix, LocaleArgumentError "Maximum length must be greater than
    // zero." ("maximumLength"), and LocaleArgumentError "Length of suffix string is greater or
    // equal to maximumLength" (no parameter name), in that order.
    static std::optional<std::string> Truncate(const std::optional<std::string>& s, int32_t maximumLength,
                                               const std::optional<std::string>& suffix);

    // `name` without the characters the device forbids in file names and paths.
    static std::string getValidFilename(std::string_view name);
    // The three names, each cut to 15 characters, joined by "_", lower-cased, and kept to letters,
    // digits and "_".
    static std::string getValidFilenameSecure(std::string_view name1, std::string_view name2, std::string_view name3);

private:
    friend struct LocaleManagerTestPeer;

    static void loadCustomLocale(const std::string& locale_name);
    static std::string unsuportedLocale(const std::string& locale_name);
    static bool loadTSVLocale(const std::string& locale_name, std::string_view text, bool additive);
    static std::optional<std::string> loadTSVLocaleHeader(const std::string& path);
    static std::optional<std::string> GetOptionalLiteral(const std::optional<std::string>& key, const Labels* labels);
    static void ReadSeparators();

    static int32_t CountDigits(std::string_view s);
    static std::string formatCustomVarNumber(int64_t value, std::string_view formatstring);

    static inline const std::string default_locale = "en";
    static inline std::optional<Table> locale = std::nullopt;
    static inline std::string mile_separator = ",";
    static inline std::string decimal_separator = ".";
    // Parsed from "1/1/2005": 1 January 2005, 00:00.
    static inline DateTime default_stating_date = DateTime::FromParts(2005, 1, 1);
};
