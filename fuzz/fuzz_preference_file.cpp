// The preference file: any bytes as its text. What parses must serialize and parse back to the
// same values.
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/system/FilePreferenceStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Env();
    auto values = Platform::ParsePreferences(Fuzz::Text(data, size));
    if (!values) return 0;
    auto again = Platform::ParsePreferences(Platform::SerializePreferences(*values));
    if (!again || *again != *values) std::abort();
    return 0;
}
