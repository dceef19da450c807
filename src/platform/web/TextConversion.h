#pragma once
// Text conversion between the Unicode encodings and Latin-1/ASCII: what the C library's iconv is
// asked for in the browser build (SDL_iconv_string: tags of sound files, the text of key events),
// without the tables of the legacy Asian character sets that the library's own iconv carries in
// the page's code. WebIconv.cpp answers iconv_open/iconv/iconv_close with it.
//
// Plain C++ (no browser), so the desktop tests cover it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Platform::Web::TextConversion {

// The plain "UTF-16", "UCS-2", "UTF-32" and "UCS-4" read a leading byte order mark (and drop it),
// else big-endian; they write big-endian without one. "WCHAR_T" is the platform's wchar_t (UTF-32
// in the browser's byte order, little-endian).
enum class Encoding : uint8_t {
    Utf8, Latin1, Ascii,
    Utf16, Utf16Be, Utf16Le, Ucs2, Ucs2Be, Ucs2Le, Utf32, Utf32Be, Utf32Le,
};

// The encoding of a name as iconv_open takes it, case, '-', '_' and other punctuation aside
// ("UTF-8", "utf8", "ISO-8859-1", "latin1", "US-ASCII", "UCS-2LE", "WCHAR_T", ...); the empty name
// is the locale's, UTF-8. nullopt for any other (the legacy character sets among them).
std::optional<Encoding> EncodingNamed(std::string_view name);

enum class Status : uint8_t {
    Done,        // all the input converted
    OutputFull,  // stopped before a character with no room for it (iconv's E2BIG)
    Invalid,     // stopped at a sequence that is not a character of the input encoding (EILSEQ)
    Incomplete,  // stopped at a character cut short by the end of the input (EINVAL)
};

// One conversion direction with its state (the byte order a byte order mark chose).
class Converter {
public:
    Converter(Encoding from, Encoding to) : from_(from), to_(to) {}

    // Converts from `in` (inLeft bytes) to `out` (outLeft bytes) as iconv does: both advance past
    // what was converted; stops at the first character it cannot convert or has no room for. A
    // character the output encoding lacks is written as '*' and counted in `irreversible`.
    Status Convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft, size_t& irreversible);

    // Back to the start of a text: the next input may begin with a byte order mark again.
    void Reset() { orderKnown_ = false; }

private:
    Encoding from_, to_;
    bool orderKnown_ = false;
    Encoding order_ = Encoding::Utf16Be;  // what the plain UTF-16/UCS-2/UTF-32 input turned out to be
};

}  // namespace Platform::Web::TextConversion
