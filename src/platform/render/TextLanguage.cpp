/*
 * Keeps one process-wide language code in a function-local static, built empty on first use.
 */
#include "platform/render/TextLanguage.h"

#include <utility>

namespace Platform {

namespace {
std::string& Current() {
    static std::string code;
    return code;
}
}  // namespace

void SetTextLanguage(std::string code) {
    Current() = std::move(code);
}
const std::string& TextLanguage() {
    return Current();
}

}  // namespace Platform
