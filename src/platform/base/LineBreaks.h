#pragma once
// Where a line of text may break, by the rules of its language. Pure computation: the text
// layout of a backend asks it for the places and picks among them.
//
// Every language follows the pair rules of Unicode's line breaking algorithm (UAX #14, with the
// classes of LineBreakTable.h): never after an opening bracket or before a closing one, "…", "!"
// or a small kana; after a hyphen, a dash or a space; inside a run of letters or digits only where
// the text has such a place. Japanese ("ja"), Simplified Chinese ("zh", "zh-hans", "zh-cn") and
// Traditional Chinese ("tw", "zh-hant", "zh-tw") then keep their phrases whole: where the
// paragraph has spaces between its words (Japanese written for children does), a line breaks only
// after a space or after "、", "。", "・" and the like; elsewhere between the phrases a phrase model
// finds (PhraseModels.h), never leaving a piece of one character, never between two Han numerals
// and, in Japanese, never between two hiragana. A text with kana is Japanese whatever its language
// code says. Language codes compare without regard to case; any other code, and the empty one,
// takes the pair rules alone.
//
// Written here rather than taken from ICU, which the game does not link (its data library is some
// 30 MB, which the browser build and the Android package would carry too); the classes and models
// here are about 220 KB. The browser build reads the models from its Han languages' packages
// instead (PhraseModels::Find); until one has come, that language breaks by the pair rules. tests/platform/base/LineBreaks_test.cpp holds every cell of the locale
// table to ICU's breaks, written down by tools/gen-break-reference.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/LineBreakTable.h"

namespace Platform {

// The class of a code point (after the resolution LineBreakTable.h describes).
LineBreakClass LineBreakClassOf(char32_t c);

// The places where a line may start, in increasing order: indices i with 0 < i < text.size(),
// meaning the break comes before text[i]. The places after a line feed, carriage return (not
// one followed by a line feed), U+0085 or U+2028/U+2029 are included; a line must break there.
std::vector<size_t> LineBreaks(std::u32string_view text, std::string_view language);
// The places Unicode's pair rules alone allow, whatever the language (between any two ideographs
// or kana): where a layout may cut a phrase that is wider than its line.
std::vector<size_t> PairRuleLineBreaks(std::u32string_view text);


}  // namespace Platform
