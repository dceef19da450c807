#pragma once
// Character tables generated from the Unicode character database (UnicodeTables.cpp). Sorted by
// code point, non-overlapping; read them through Unicode.h.
#include <cstddef>
#include <cstdint>

namespace Brindle::Translation::Unicode::Tables {

struct CodeRange {
    char32_t first;
    char32_t last;
};

// Code points first..last, every `stride`-th one, lower-case to code point + delta.
struct LowerRun {
    char32_t first;
    char32_t last;
    int32_t stride;
    int32_t delta;
};

extern const CodeRange kLetters[];
extern const size_t kLettersCount;
extern const CodeRange kDigits[];
extern const size_t kDigitsCount;
extern const LowerRun kLower[];
extern const size_t kLowerCount;

}  // namespace Brindle::Translation::Unicode::Tables
