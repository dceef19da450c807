// Line-break places: any bytes as UTF-8 text, in each language with its own rules. The places
// must lie inside the text, increase, and be places the pair rules alone allow.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "locale/Unicode.h"
#include "platform/base/LineBreaks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u32string text;
    for (size_t pos = 0; pos < bytes.size();)
        text.push_back(Brindle::Translation::Unicode::DecodeNext(bytes, pos));
    const std::vector<size_t> pairs = Platform::PairRuleLineBreaks(text);
    for (const char* language : {"en", "ja", "zh", "tw"}) {
        const std::vector<size_t> places = Platform::LineBreaks(text, language);
        for (size_t i = 0; i < places.size(); ++i) {
            if (places[i] == 0 || places[i] >= text.size() || (i > 0 && places[i] <= places[i - 1]))
                std::abort();
        }
        // A language's rules only take places away from the pair rules'.
        if (!std::includes(pairs.begin(), pairs.end(), places.begin(), places.end())) std::abort();
    }
    return 0;
}
