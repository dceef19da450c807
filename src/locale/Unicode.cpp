/*
 * Decodes, encodes, classifies and trims UTF-8 text by code point. DecodeNext is the common step:
 * counting, prefixes, case mapping and white-space trimming advance through the text with it, and
 * since it moves at least one byte even on malformed input, their loops end. Classification and
 * lower-casing answer ASCII directly; for other characters, letters, digits and case mappings come
 * from a binary search in the sorted tables. Functions that return a string_view return a part of
 * the caller's text, so that text must outlive the result.
 */
#include "locale/Unicode.h"

#include <algorithm>

#include "locale/UnicodeTables.h"

namespace Brindle::Translation::Unicode {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// upper_bound finds the first range that starts after c, so the one before it is the only range
// that can hold c. This relies on the table being sorted and free of overlaps; when c lies before
// the first range there is no earlier entry to look at.
bool InRanges(char32_t c, const Tables::CodeRange* ranges, size_t count) {
    const Tables::CodeRange* end = ranges + count;
    const Tables::CodeRange* it =
        std::upper_bound(ranges, end, c, [](char32_t v, const Tables::CodeRange& r) { return v < r.first; });
    return it != ranges && c <= (it - 1)->last;
}

}  // namespace

char32_t DecodeNext(std::string_view text, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t need;
    char32_t c;
    // C0 and C1 could only begin overlong two-byte forms, so leaving them out here means the
    // overlong test further down needs to cover just three and four bytes. Stray continuation
    // bytes and F5 to FF reach the final else.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        c = b0 & 0x07;
    } else {
        ++pos;
        return kReplacement;
    }
    // The last continuation byte sits at pos + need, so that index must lie inside the text. A
    // sequence cut off by the end gives up only its lead byte, and decoding resumes at the next
    // one.
    if (pos + need >= text.size()) {
        ++pos;
        return kReplacement;
    }
    for (size_t i = 1; i <= need; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        // Each continuation byte adds six bits. E2 82 AC starts as 0x02, becomes 0x82 and then
        // 0x20AC, the euro sign.
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    const bool overlong = (need == 2 && c < 0x800) || (need == 3 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++pos;
        return kReplacement;
    }
    pos += need + 1;
    return c;
}

// Writes the shortest form for the value: U+00E9 becomes C3 A9. The value is not checked, so the
// caller must pass a valid code point.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

size_t Length(std::string_view text) {
    size_t n = 0;
    for (size_t pos = 0; pos < text.size(); ++n) DecodeNext(text, pos);
    return n;
}

std::string_view Prefix(std::string_view text, size_t count) {
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n) DecodeNext(text, pos);
    return text.substr(0, pos);
}

bool IsLetter(char32_t c) {
    // Setting bit 0x20 folds upper case onto lower case, so one range test serves both: 'A' (0x41)
    // becomes 'a' (0x61), while '[' (0x5B) becomes 0x7B, just past 'z'.
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    return InRanges(c, Tables::kLetters, Tables::kLettersCount);
}

bool IsDigit(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return InRanges(c, Tables::kDigits, Tables::kDigitsCount);
}

bool IsWhiteSpace(char32_t c) {
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0) return true;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

char32_t ToLower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    const Tables::LowerRun* begin = Tables::kLower;
    const Tables::LowerRun* end = begin + Tables::kLowerCount;
    const Tables::LowerRun* it =
        std::upper_bound(begin, end, c, [](char32_t v, const Tables::LowerRun& r) { return v < r.first; });
    if (it == begin) return c;
    const Tables::LowerRun& run = *(it - 1);
    // A run may cover only every stride-th code point. With first 0x100, stride 2 and delta 1,
    // 0x102 maps to 0x103, while 0x103 leaves remainder 1 and stays as it is.
    if (c > run.last || (c - run.first) % static_cast<char32_t>(run.stride) != 0) return c;
    return static_cast<char32_t>(static_cast<int64_t>(c) + run.delta);
}

std::string ToLower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b));
            ++pos;
            continue;
        }
        const size_t start = pos;
        const char32_t c = DecodeNext(text, pos);
        const char32_t lower = ToLower(c);
        if (lower == c)
            out.append(text.substr(start, pos - start));  // also keeps malformed bytes as they were
        else
            Append(out, lower);
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // The two positions advance separately because characters that match after lower-casing
        // can take different numbers of bytes.
        if (ToLower(DecodeNext(a, i)) != ToLower(DecodeNext(b, j))) return false;
    }
    return i == a.size() && j == b.size();
}

std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t next = begin;
        if (!IsWhiteSpace(DecodeNext(text, next))) break;
        begin = next;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the first byte of the last character.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        // Decoding from the found start must land exactly on end. If it doesn't, the tail is
        // malformed and trimming stops there, leaving those bytes in place.
        size_t next = start;
        const char32_t c = DecodeNext(text, next);
        if (next != end || !IsWhiteSpace(c)) break;  // white space is never malformed
        end = start;
    }
    return text.substr(begin, end - begin);
}

// Treats `bytes` as a set, not a sequence. Matching is per byte, so a non-ASCII entry could cut a
// multi-byte character apart. Text made up only of these bytes gives an empty view.
std::string_view TrimBytes(std::string_view text, std::string_view bytes) {
    const size_t begin = text.find_first_not_of(bytes);
    if (begin == std::string_view::npos) return {};
    const size_t end = text.find_last_not_of(bytes);
    return text.substr(begin, end - begin + 1);
}

}  // namespace Brindle::Translation::Unicode
