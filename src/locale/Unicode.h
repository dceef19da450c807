#pragma once
// Text helpers of the localization module. Texts are UTF-8; "characters" here are Unicode code
// points, so cutting, counting and classifying never splits a multi-byte character. Malformed
// bytes read as U+FFFD, one byte at a time, and are written back unchanged where text is kept.
#include <cstddef>
#include <string>
#include <string_view>

namespace Brindle::Translation::Unicode {

// Decodes the character at `pos` and moves `pos` past it. `pos` must be < text.size().
char32_t DecodeNext(std::string_view text, size_t& pos);
void Append(std::string& out, char32_t c);

// Number of characters.
size_t Length(std::string_view text);
// The first `count` characters (all of `text` when it has fewer).
std::string_view Prefix(std::string_view text, size_t count);

// General categories Lu, Ll, Lt, Lm, Lo.
bool IsLetter(char32_t c);
// General category Nd: the decimal digits of every script.
bool IsDigit(char32_t c);
inline bool IsLetterOrDigit(char32_t c) { return IsLetter(c) || IsDigit(c); }
// White space as the platform's text trimming knows it: the separators Zs, Zl, Zp, the controls
// U+0009..U+000D, U+0085 and U+00A0.
bool IsWhiteSpace(char32_t c);

// Simple (one to one) lower-case mapping, the same in every culture.
char32_t ToLower(char32_t c);
std::string ToLower(std::string_view text);
// Case-insensitive equality by the mapping above.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// White space removed from both ends.
std::string_view Trim(std::string_view text);
// The given ASCII bytes removed from both ends.
std::string_view TrimBytes(std::string_view text, std::string_view bytes);

}  // namespace Brindle::Translation::Unicode
