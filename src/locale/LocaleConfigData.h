#pragma once
// Describes where translations come from. Authored data only: nothing in the game reads these
// values; the locale table is loaded from the locale resource alone (LocaleManager).
#include <string>
#include <vector>

#include "platform/scene/Fields.h"

struct LocaleData {
    std::string version;
    std::string url;
    std::string reference_lang;
    std::string forced_lang;
    bool strict = false;
    int skip_lines = 0;

    void Fields(Platform::FieldVisitor& v) {
        v("version", version);
        v("url", url);
        v("reference_lang", reference_lang);
        v("forced_lang", forced_lang);
        v("strict", strict);
        v("skip_lines", skip_lines);
    }
};

struct LocaleConfigData {
    std::vector<std::string> ValidLanguages;
    std::vector<LocaleData> TranslationUrls;

    void Fields(Platform::FieldVisitor& v) {
        v("ValidLanguages", ValidLanguages);
        v("TranslationUrls", TranslationUrls);
    }
};
