// The locale table: any text as the tab-separated resource, then language selection, lookups with
// labels, the credits and number formatting with whatever separators it defines.
#include "FuzzSupport.h"
#include "locale/LocaleManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Environment& env = Fuzz::Env();
    Platform::MemoryResourceStore table;
    table.texts["locales/locales"] = Fuzz::Text(data, size);
    Platform::Services s = Platform::Services::Get();
    s.resources = &table;
    Platform::ScopedServices scoped(s);
    env.prefs.values.clear();
    env.system.language = size % 2 ? "French" : "Japanese";
    LocaleManager::RestoreInitialState();
    Platform::Debug::ForgetWrittenOnce();
    (void)LocaleManager::GetLiteral("cow");
    (void)LocaleManager::GetLiteral("message_review_brindle", "name", "x", "n", "5");
    int loads = 0;
    for (const auto& [code, name] : LocaleManager::available_languages)
        if (++loads <= 3) LocaleManager::loadLocale(code);
    (void)LocaleManager::GetLocalesCredits();
    (void)LocaleManager::formatNumber(1234567.5f, 2);
    (void)LocaleManager::formatNumber(1e20f, 0);
    (void)LocaleManager::formatTimeLeft(3.5f);
    LocaleManager::RestoreInitialState();
    return 0;
}
