#pragma once
// Text read from files: editors and spreadsheets often start a UTF-8 file with a byte-order mark
// (EF BB BF). It is not part of the text; every reader of a text resource drops it first.
#include <string>
#include <string_view>

namespace Platform {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

inline std::string_view StripByteOrderMark(std::string_view text) {
    if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) text.remove_prefix(kUtf8ByteOrderMark.size());
    return text;
}

inline void StripByteOrderMark(std::string& text) {
    if (text.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0) text.erase(0, kUtf8ByteOrderMark.size());
}

}  // namespace Platform
