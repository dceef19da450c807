// The locale table half of LocaleManager: language selection, loading, lookup and credits.
#include "locale/LocaleManager.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "locale/BuiltInTexts.h"
#include "locale/Unicode.h"
#include "platform/base/LineBreaks.h"
#include "platform/base/Log.h"
#include "platform/base/TextResource.h"
#include "platform/base/TextLanguage.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"
#include "platform/system/SystemServices.h"

namespace Unicode = Brindle::Translation::Unicode;

namespace {

constexpr const char* kResourcePath = "locales/locales";
constexpr const char* kLanguageKey = "LANGUAGE";
// Table rows are trimmed of line ends only. A tab there marks a cell, and stripping a leading one
// would shift every column of the row.
constexpr std::string_view kLineEnds = "\r\n";
constexpr std::string_view kHeaderEnds = "\t\r\n";

// Spoken words follow the language of the texts: the resource store asks for it at every voice
// lookup, and the first ask makes the language choice if nothing has made it yet.
std::string VoiceLanguage() {
    LocaleManager::loadCurrentLocale();
    return LocaleManager::currentLanguage;
}
// The registration is a side effect of initialising this constant: the comma expression calls it
// and then yields true. Nothing reads the value, hence the attribute.
[[maybe_unused]] const bool kVoiceLanguageProvided = (Platform::ResourceStore::SetLanguageProvider(&VoiceLanguage), true);


std::optional<std::string> LoadLocaleResource() {
    // Without a resource store the result is the same as for a table that failed to load. Nothing
    // is kept here, so each call asks the store again.
    const Platform::ResourceStore* store = Platform::Services::Get().resources;
    if (!store) return std::nullopt;
    return store->LoadText(kResourcePath);
}

// Walks a text line by line; a text ending in a line end ends with one more, empty, line. A line
// ends at a line feed, a carriage return and line feed, or a carriage return alone (a table saved
// with old-style line ends reads the same).
class LineReader {
public:
    // Keeps only a view, and the lines it hands out are views as well, so the text must outlive
    // both the reader and its lines.
    explicit LineReader(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (done_) return false;
        const size_t end = text_.find_first_of("\r\n", pos_);
        // The rest of the text is the last line, even when empty, so an empty text still gives one
        // empty line before Next returns false.
        if (end == std::string_view::npos) {
            line = text_.substr(pos_);
            done_ = true;
            return true;
        }
        line = text_.substr(pos_, end - pos_);
        // The length test keeps a carriage return at the very end of the text from reading past
        // it.
        pos_ = end + (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1);
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
    bool done_ = false;
};

std::vector<std::string_view> SplitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // A line with n tabs gives n + 1 cells, empty ones included, so a cell's index is its
        // column number. The cells are views into `line`.
        if (tab == std::string_view::npos) {
            cells.push_back(line.substr(start));
            return cells;
        }
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string_view CellOf(const std::vector<std::string_view>& cells, size_t index) {
    // Rows may stop before the last columns; a cell that is not there reads as empty.
    return index < cells.size() ? cells[index] : std::string_view{};
}

// The cells at columns `a` and `b` of a line; cells past the end of a short line are empty.
void TwoCells(std::string_view line, size_t a, size_t b, std::string_view& cellA, std::string_view& cellB) {
    cellA = {};
    cellB = {};
    // An empty view may carry a null pointer, which must not reach the search below.
    if (line.empty()) return;
    const size_t last = a > b ? a : b;
    const char* p = line.data();
    const char* end = p + line.size();
    for (size_t column = 0;; ++column) {
        const void* tab = std::memchr(p, '\t', static_cast<size_t>(end - p));
        const char* cellEnd = tab ? static_cast<const char*>(tab) : end;
        // Two separate tests rather than an else, so that both cells are filled when `a` and `b`
        // are the same column.
        if (column == a) cellA = std::string_view(p, static_cast<size_t>(cellEnd - p));
        if (column == b) cellB = std::string_view(p, static_cast<size_t>(cellEnd - p));
        // Stops at the later of the two columns, so the rest of a wide row is not scanned.
        if (column == last || !tab) return;
        p = cellEnd + 1;
    }
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty pattern matches at every position, and the loop would not end.
    if (from.empty()) return;
    size_t pos = text.find(from);
    while (pos != std::string::npos) {
        text.replace(pos, from.size(), to);
        // The search resumes after the inserted text, so a replacement that contains the pattern
        // is not replaced again without end.
        pos = text.find(from, pos + to.size());
    }
}

// A cell's text with its line-break escapes converted: every backslash-n, then every "/n".
std::string Unescape(std::string_view cell) {
    std::string text(cell);
    // Both escapes are two characters long, so a shorter cell cannot hold one.
    if (cell.size() < 2) return text;
    if (std::memchr(cell.data(), '\\', cell.size())) ReplaceAll(text, "\\n", "\n");
    // The first replacement may have shortened the text, so this one searches `text` rather than
    // the cell. The byte search merely spares cells without a slash the full pass.
    if (std::memchr(text.data(), '/', text.size())) ReplaceAll(text, "/n", "\n");
    return text;
}

// The text of `key`: the table's, else the English built into the game for the keys a player
// needs to get around; null when neither has one.
const std::string* FindText(const std::optional<LocaleManager::Table>& table, std::string_view key) {
    // A key present with an empty text counts as found, so the built-in English does not replace
    // it. The pointer leads into the table and must not be kept across a reload.
    if (table)
        if (auto it = table->find(key); it != table->end()) return &it->second;
    return Brindle::Translation::BuiltInTexts::Find(key);
}

// One line, once, when the loaded table lacks texts the game needs (a table cut short or broken):
// how many, and that the built-in English stands in for them.
void ReportMissingTexts(const std::optional<LocaleManager::Table>& table) {
    size_t missing = 0;
    const auto& keys = Brindle::Translation::BuiltInTexts::Keys();
    // Only the presence of a key is counted: one whose text is empty is not missing. Without a
    // table every key counts as missing.
    for (std::string_view key : keys)
        if (!table || table->find(key) == table->end()) ++missing;
    if (missing == 0) {
        Platform::Debug::Loaded("locale:missing-texts");
        return;
    }
    Platform::Debug::Refuse(
        "locale:missing-texts", Platform::LogLevel::Log,
        std::string("the locale table '") + kResourcePath + "' lacks " + std::to_string(missing) +
            " of the " + std::to_string(keys.size()) +
            " texts the menu, the dialogs and the gate need; their English built into the game "
            "is shown");
}

}  // namespace

void LocaleManager::RestoreInitialState() {
    locale.reset();
    mile_separator = std::string(",");
    decimal_separator = std::string(".");
    isSimbolic = false;
    currentLanguage.clear();
    Platform::SetTextLanguage("");
    // With both load flags cleared, the next lookup goes through loadCurrentLocale again. The
    // language stored in the preferences is not touched.
    localLanguageLoaded = false;
    isTestMode = false;
    isInitialized = false;
    available_languages = {};
    temp_languages.reset();
    default_stating_date = DateTime::FromParts(2005, 1, 1);
    // These are keys to look up in the table, not text to show. Their order matters: formatDate
    // picks one by month number minus one.
    months = {"ENERO", "FEBRERO", "MARZO",      "ABRIL",   "MAYO",      "JUNIO",
              "JULIO", "AGOSTO",  "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
}

std::string LocaleManager::SystemLanguageCode(std::string_view systemLanguage) {
    static const std::pair<std::string_view, std::string_view> kMapping[] = {
        {"English", "en"},    {"Spanish", "es"},    {"Basque", "es"},
        {"German", "de"},     {"Portuguese", "pt-br"}, {"French", "fr"},
        {"Italian", "it"},    {"Polish", "pl"},     {"ChineseTraditional", "tw"},
        {"Russian", "ru"},    {"ChineseSimplified", "zh"}, {"Japanese", "ja"},
        {"Vietnamese", "vi"}, {"Czech", "cs"},      {"Turkish", "tr"},
        {"Ukrainian", "uk"},  {"Catalan", "ca"},
    };
    // Names must match exactly, including case. Any name not listed, such as the "Unknown" that
    // loadCurrentLocale passes without system services, gives English.
    for (const auto& [name, code] : kMapping)
        if (name == systemLanguage) return std::string(code);
    return "en";
}

void LocaleManager::loadCurrentLocale() {
    if (localLanguageLoaded) return;
    // Set before the work starts, because ReadSeparators calls GetLiteral, which calls back here
    // while the table is empty or uninitialized; the flag ends that recursion. It also means a
    // failed load is not tried again on every lookup.
    localLanguageLoaded = true;

    LoadLocaleHeaders();
    temp_languages = Table{};

    Platform::PreferenceStore* prefs = Platform::Services::Get().prefs;
    std::string stored;
    if (prefs) stored = prefs->GetString(kLanguageKey).value_or("");

    // These values stay in force when no table loads on a first start, since the separators are
    // then not read.
    mile_separator = std::string(" ");
    decimal_separator = std::string(".");
    isSimbolic = false;

    if (stored.empty()) {
        const Platform::SystemServices* system = Platform::Services::Get().system;
        loadLocale(SystemLanguageCode(system ? system->DeviceLanguage() : "Unknown"));
        if (locale && !locale->empty()) {
            ReadSeparators();
            // Stores the language actually loaded, not the one asked for: if the device asks for
            // "cs" and the table has no such column, "en" is loaded and stored. With no texts
            // loaded nothing is stored, so the next start chooses again.
            if (prefs) prefs->SetString(kLanguageKey, currentLanguage);
        }
    } else {
        loadLocale(stored);
        ReadSeparators();
    }

    // A missing separator entry looks up as its own key, which is never a separator.
    if (Unicode::Length(mile_separator) >= 2) {
        mile_separator = std::string(" ");
        decimal_separator = std::string(".");
        isSimbolic = false;
    }
    ReportMissingTexts(locale);
}

void LocaleManager::ReadSeparators() {
    // Callers set localLanguageLoaded first, so these lookups do not start a load of their own. A
    // missing "Symbolic_language" comes back as its own key, which is not "Y", and reads as false.
    mile_separator = GetLiteral("Thousands_separator");
    decimal_separator = GetLiteral("Decimal_separator");
    isSimbolic = GetLiteral("Symbolic_language") == "Y";
}

std::vector<std::string> LocaleManager::LanguageCodesOf(std::string_view tableText) {
    LineReader lines(tableText);
    std::string_view header;
    std::vector<std::string> codes;
    if (!lines.Next(header)) return codes;
    // Codes come out in column order, in lower case and without repeats: a header of key, EN, es,
    // en gives "en" and "es".
    for (std::string_view cell : SplitCells(Unicode::TrimBytes(header, kHeaderEnds))) {
        std::string code = Unicode::ToLower(cell);
        if (code.empty() || code == "key" || code == "version") continue;
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(std::move(code));
    }
    return codes;
}

std::vector<std::string> LocaleManager::LanguageCodes() {
    // Reads the resource itself, so the list can be asked for before a language is loaded and
    // without causing one to load.
    const std::optional<std::string> text = LoadLocaleResource();
    return text ? LanguageCodesOf(*text) : std::vector<std::string>{};
}

bool LocaleManager::ChooseLanguage(const std::string& code) {
    const std::string wanted = Unicode::ToLower(code);
    const std::vector<std::string> codes = LanguageCodes();
    // Checked before anything is changed, so a refused code leaves the current language, its texts
    // and the stored preference as they were.
    if (wanted.empty() || std::find(codes.begin(), codes.end(), wanted) == codes.end()) {
        Platform::Debug::Log("ChooseLanguage: the table has no language '" + code + "'");
        return false;
    }
    if (Platform::PreferenceStore* prefs = Platform::Services::Get().prefs) prefs->SetString(kLanguageKey, wanted);
    // Without this a later lookup could run loadCurrentLocale and repeat the selection just made.
    // It also lets ReadSeparators look up its keys without starting that load.
    localLanguageLoaded = true;
    loadLocale(wanted);
    ReadSeparators();
    // The same fallback as in loadCurrentLocale; the two must be kept in step.
    if (Unicode::Length(mile_separator) >= 2) {
        mile_separator = std::string(" ");
        decimal_separator = std::string(".");
        isSimbolic = false;
    }
    ReportMissingTexts(locale);
    return true;
}

void LocaleManager::LoadLocaleHeaders() {
    const std::optional<std::string> text = LoadLocaleResource();
    if (!text) {
        Platform::Debug::LogErrorOnce("failed to load locales");
        return;
    }
    // A table that cannot give any text is a fault of the build, not an ordinary event.
    std::string_view first = *text;
    first = first.substr(0, first.find('\n'));
    if (Unicode::TrimBytes(*text, " \t\r\n").empty()) {
        Platform::Debug::LogErrorOnce(std::string("the locale table '") + kResourcePath + "' is empty");
    } else {
        bool hasKey = false;
        for (std::string_view cell : SplitCells(Unicode::TrimBytes(first, kHeaderEnds)))
            hasKey = hasKey || Unicode::ToLower(cell) == "key";
        // This only logs. The language list below is still filled, although loadTSVLocale will
        // refuse such a table.
        if (!hasKey)
            Platform::Debug::LogErrorOnce(std::string("the locale table '") + kResourcePath +
                                          "' has no \"key\" column in its first line");
    }
    available_languages = Table{};
    LineReader lines(*text);
    std::string_view header, names;
    // The results can be ignored: if the text has no second line, `names` stays empty and every
    // language is listed with an empty name.
    lines.Next(header);
    lines.Next(names);
    const auto headerCells = SplitCells(Unicode::TrimBytes(header, kHeaderEnds));
    const auto nameCells = SplitCells(Unicode::TrimBytes(names, kHeaderEnds));
    for (size_t i = 0; i < headerCells.size(); ++i) {
        std::string code = Unicode::ToLower(headerCells[i]);
        // Skipped columns still advance `i`, which keeps each code paired with the name in the
        // same column of the second line.
        if (code == "key" || code == "version") continue;
        // A repeated code keeps its first column.
        available_languages.try_emplace(std::move(code), Unicode::Trim(CellOf(nameCells, i)));
    }
}

void LocaleManager::loadLocale(const std::string& locale_name) {
    Platform::Debug::Log("Loading locale " + locale_name);
    const std::optional<std::string> text = LoadLocaleResource();
    if (!text) {
        Platform::Debug::LogErrorOnce("failed to load locales");
        return;
    }
    const bool english = locale_name == default_locale;
    // English goes in first and replaces the whole table, then the wanted language is laid over
    // it. For "fr" this leaves French where there is a translation and English elsewhere, with
    // nothing left from the language before. The inner call is for the default itself, so it goes
    // no deeper.
    if (!english) loadLocale(default_locale);
    if (loadTSVLocale(locale_name, *text, !english)) {
        currentLanguage = Unicode::ToLower(locale_name);
        isInitialized = true;
        // Texts are drawn in this language's fonts from now on (its region's Han forms).
        Platform::SetTextLanguage(currentLanguage);
    } else {
        Platform::Debug::Log("loadTSVLocale failed");
        // Reached when the key column or the language's column is missing; the fallback loads the
        // default language instead.
        loadCustomLocale(locale_name);
    }
}

void LocaleManager::loadCustomLocale(const std::string& locale_name) {
    // The test ends the fallback: if the default language itself cannot be loaded, trying it again
    // would recurse for ever.
    if (locale_name != default_locale) loadLocale(unsuportedLocale(locale_name));
}

// The name is ignored: every language without a column falls back to the default one.
std::string LocaleManager::unsuportedLocale(const std::string&) { return default_locale; }

bool LocaleManager::loadTSVLocale(const std::string& locale_name, std::string_view text, bool additive) {
    LineReader lines(text);
    std::string_view header;
    lines.Next(header);
    const auto headerCells = SplitCells(Unicode::TrimBytes(header, kHeaderEnds));
    const std::string wanted = Unicode::ToLower(locale_name);
    // SIZE_MAX marks a column not found. For a repeated language code the first column counts, as
    // in LoadLocaleHeaders.
    size_t keyColumn = SIZE_MAX, languageColumn = SIZE_MAX;
    for (size_t i = 0; i < headerCells.size(); ++i) {
        const std::string name = Unicode::ToLower(headerCells[i]);
        if (name == "key")
            keyColumn = i;
        else if (name == wanted && languageColumn == SIZE_MAX)
            languageColumn = i;
    }
    // Returns before the table is touched, so a language without a column leaves the texts loaded
    // earlier in place.
    if (keyColumn == SIZE_MAX || languageColumn == SIZE_MAX) return false;

    if (!additive || !locale) {
        // Also when a language is laid over a table that never loaded (no English column).
        locale = Table{};
        // A rough guess of one entry per 256 bytes, plus 16, made to avoid repeated growth: 256000
        // bytes reserve 1016. A wrong guess costs only time or memory.
        locale->reserve(text.size() / 256 + 16);
    }
    Table& table = *locale;
    std::string_view line, key, cell;
    // Only the header has been consumed, so the row of language names is stored like any other
    // entry.
    while (lines.Next(line)) {
        line = Unicode::TrimBytes(line, kLineEnds);
        TwoCells(line, keyColumn, languageColumn, key, cell);
        // Blank lines and rows without a key end here.
        if (key.empty()) continue;
        if (additive) {
            // An untranslated cell must not overwrite the English text already in the table.
            if (cell.empty()) continue;
            auto it = table.find(key);
            if (it != table.end())
                it->second = Unescape(cell);
            else
                table.emplace(std::string(key), Unescape(cell));
        } else if (table.find(key) == table.end()) {
            table.emplace(std::string(key), Unescape(cell));
        }
    }
    return true;
}

std::optional<std::string> LocaleManager::loadTSVLocaleHeader(const std::string& path) {
    const Platform::SystemServices* system = Platform::Services::Get().system;
    // Reads a separate file through the system services, not the locale resource. A missing
    // service, file or row all give no value.
    if (!system || !system->FileExists(path)) return std::nullopt;
    const std::optional<std::string> text = system->ReadText(path);
    if (!text) return std::nullopt;
    LineReader lines(Platform::StripByteOrderMark(*text));
    std::string_view line;
    lines.Next(line);  // line 0 is the header
    while (lines.Next(line)) {
        const auto cells = SplitCells(Unicode::TrimBytes(line, kLineEnds));
        // Here the key and the name are expected in the first two columns, whatever the header
        // says. The size is tested first because a short row has no second cell.
        if (cells.size() >= 2 && !cells[0].empty() && !cells[1].empty() && cells[0] == "Language_name")
            return std::string(cells[1]);
    }
    return std::nullopt;
}

std::optional<std::string> LocaleManager::GetOptionalLiteral(const std::optional<std::string>& key,
                                                             const Labels* labels) {
    // Loading comes before the key is checked, so even an absent key starts the first load. Once a
    // load has been attempted, these calls return at once.
    if (!isInitialized) loadCurrentLocale();
    if (!locale || locale->empty()) loadCurrentLocale();
    if (!key) return std::nullopt;
    const std::string* found = FindText(locale, *key);
    // An unknown key is returned as it is, without filling in labels, so it stays visible on
    // screen.
    if (!found) return key;
    std::string text = *found;
    if (!labels) return text;
    // Labels are applied one after another over the whole text, so a value that contains a later
    // label's placeholder is filled in too: with a = "[b]" and b = "x", "[a]" ends as "x".
    for (const auto& [name, value] : *labels) {
        const std::string placeholder = "[" + name + "]";
        // A colon in a label's name is not interpreted as a format; "[n:0]" is replaced by
        // "//Unknown format = n:0//".
        if (name.find(':') != std::string::npos)
            ReplaceAll(text, placeholder, "//Unknown format = " + name + "//");
        else
            ReplaceAll(text, placeholder, value);
    }
    return text;
}

std::string LocaleManager::GetLiteral(std::string_view key, const Labels* labels) {
    if (!isInitialized) loadCurrentLocale();
    if (!locale || locale->empty()) loadCurrentLocale();
    const std::string* found = FindText(locale, key);
    if (!found) return std::string(key);
    if (!labels) return *found;
    // Labels go through the one implementation of substitution.
    return *GetOptionalLiteral(std::string(key), labels);
}

std::string LocaleManager::GetLiteral(std::string_view key) { return GetLiteral(key, static_cast<const Labels*>(nullptr)); }

std::string LocaleManager::GetLiteral(std::string_view key, const Labels& labels) { return GetLiteral(key, &labels); }

std::string LocaleManager::GetLiteral(std::string_view key, std::string_view lab1, std::string_view val1) {
    const Labels labels{{std::string(lab1), std::string(val1)}};
    return GetLiteral(key, &labels);
}

std::string LocaleManager::GetLiteral(std::string_view key, std::string_view lab1, std::string_view val1,
                                      std::string_view lab2, std::string_view val2) {
    Labels labels{{std::string(lab1), std::string(val1)}};
    // For the same label twice the second value wins. As two entries, the first would replace
    // every placeholder and leave the second nothing to do.
    if (lab2 == lab1)
        labels.front().second = std::string(val2);
    else
        labels.emplace_back(std::string(lab2), std::string(val2));
    return GetLiteral(key, &labels);
}

bool LocaleManager::existsLiteral(std::string_view key) {
    if (!isInitialized) loadCurrentLocale();
    // Looks at the loaded table only. A key that exists just in the built-in English gives false
    // here, although GetLiteral returns a text for it.
    return locale && locale->find(key) != locale->end();
}

std::string LocaleManager::GetLocalesCredits() {
    const std::optional<std::string> text = LoadLocaleResource();
    if (!text) {
        Platform::Debug::LogErrorOnce("failed to load locales");
        return "";
    }
    // The cells collected below are views into `text`, which therefore has to live until the
    // credits are built.
    LineReader lines(*text);
    std::string_view header;
    lines.Next(header);
    const auto headerCells = SplitCells(Unicode::TrimBytes(header, kHeaderEnds));
    size_t keyColumn = SIZE_MAX;
    for (size_t i = 0; i < headerCells.size(); ++i)
        if (Unicode::ToLower(headerCells[i]) == "key") keyColumn = i;
    if (keyColumn == SIZE_MAX) return "";

    std::optional<std::vector<std::string_view>> names, credits;
    std::string_view line;
    // The two rows may come in either order, and reading stops once both have been found.
    while (lines.Next(line) && !(names && credits)) {
        auto cells = SplitCells(Unicode::TrimBytes(line, kLineEnds));
        const std::string_view key = CellOf(cells, keyColumn);
        if (key == "Language_name")
            names = std::move(cells);
        else if (key == "Credits")
            credits = std::move(cells);
    }
    // A list needs both the translators and the language names, so one row alone gives an empty
    // text.
    if (!names || !credits) return "";

    std::string out;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < headerCells.size(); ++i) {
        // Columns that are not languages are left out. These two names are compared in exact upper
        // case, unlike the key column, which was found in any case.
        if (i == keyColumn || headerCells[i] == "DESCRIPTION" || headerCells[i] == "VERSION") continue;
        if (!seen.insert(Unicode::ToLower(headerCells[i])).second) continue;  // a repeated code
        // A language column whose cells are missing from a short row still gets its line, with
        // empty text in their place.
        out.append(CellOf(*credits, i));
        out += " (";
        out.append(CellOf(*names, i));
        out += ")\n";
    }
    return out;
}

std::string LocaleManager::GetGameCredits(std::string_view raw_locales) {
    std::string out;
    LineReader lines(raw_locales);
    std::string_view piece;
    while (lines.Next(piece)) {
        const std::string_view key = Unicode::Trim(piece);
        // Each line is looked up as a key, and one the table and the built-in texts lack comes out
        // as written, so plain text can stand between keys. Blank lines stay as blank lines.
        if (!key.empty()) out += GetLiteral(key);
        out += '\n';
    }
    return out;
}
