#pragma once
// Case folding for names compared without regard to case: file extensions, language codes, driver
// names. Only 'A'..'Z' change; every other byte, UTF-8 sequences included, is kept as it is, and
// the process's C locale plays no part. Text for people goes through the locale's Unicode folding.
#include <string>
#include <string_view>

namespace Platform {

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

// Whether `text` ends with `suffix`, letters of either compared in lower case.
constexpr bool AsciiEndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (AsciiLower(tail[i]) != AsciiLower(suffix[i])) return false;
    return true;
}

}  // namespace Platform
