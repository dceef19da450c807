#include "platform/base/LineBreaks.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/base/Ascii.h"
#include "platform/base/PhraseModels.h"

namespace Platform {

namespace {

using C = LineBreakClass;

template <typename... T>
bool In(C c, T... options) {
    return ((c == options) || ...);
}

// The pair rules, numbered as in UAX #14. `raw` holds each code point's class, `base` the class
// it takes part in the rules with: a combining mark's is the character it is attached to (LB9),
// a mark with nothing to attach to is AL (LB10).
enum class Pair { Mandatory, Allowed, Prohibited };

Pair PairRule(const std::vector<C>& raw, const std::vector<C>& base, const std::vector<bool>& attached,
              size_t i) {
    const C a = raw[i - 1], b = raw[i];
    if (a == C::BK || a == C::LF || a == C::NL) return Pair::Mandatory;      // LB4, LB5
    if (a == C::CR) return b == C::LF ? Pair::Prohibited : Pair::Mandatory;  // LB5
    if (In(b, C::BK, C::CR, C::LF, C::NL)) return Pair::Prohibited;          // LB6
    if (b == C::SP || b == C::ZW) return Pair::Prohibited;                   // LB7
    size_t k = i - 1;
    while (k > 0 && raw[k] == C::SP) --k;
    if (raw[k] == C::ZW) return Pair::Allowed;  // LB8
    if (a == C::ZWJ) return Pair::Prohibited;   // LB8a
    if (attached[i]) return Pair::Prohibited;   // LB9
    const C A = base[i - 1], B = base[i];
    // The class before the spaces that end at i - 1 (A itself when there are none).
    k = i - 1;
    while (k > 0 && base[k] == C::SP) --k;
    const C P = base[k];
    if (A == C::WJ || B == C::WJ) return Pair::Prohibited;                                   // LB11
    if (A == C::GL) return Pair::Prohibited;                                                 // LB12
    if (B == C::GL && !In(A, C::SP, C::BA, C::HY)) return Pair::Prohibited;                  // LB12a
    if (In(B, C::CL, C::CP, C::CPW, C::EX, C::IS, C::SY)) return Pair::Prohibited;           // LB13
    if (In(P, C::OP, C::OPW)) return Pair::Prohibited;                                       // LB14
    if (P == C::QU && In(B, C::OP, C::OPW)) return Pair::Prohibited;                         // LB15
    if (In(P, C::CL, C::CP, C::CPW) && B == C::NS) return Pair::Prohibited;                  // LB16
    if (P == C::B2 && B == C::B2) return Pair::Prohibited;                                   // LB17
    if (A == C::SP) return Pair::Allowed;                                                    // LB18
    if (A == C::QU || B == C::QU) return Pair::Prohibited;                                   // LB19
    if (A == C::CB || B == C::CB) return Pair::Allowed;                                      // LB20
    if (In(B, C::BA, C::HY, C::NS) || A == C::BB) return Pair::Prohibited;                   // LB21
    if (In(A, C::HY, C::BA) && i >= 2 && base[i - 2] == C::HL) return Pair::Prohibited;      // LB21a
    if (A == C::SY && B == C::HL) return Pair::Prohibited;                                   // LB21b
    if (B == C::IN) return Pair::Prohibited;                                                 // LB22
    if (In(A, C::AL, C::HL) && B == C::NU) return Pair::Prohibited;                          // LB23
    if (A == C::NU && In(B, C::AL, C::HL)) return Pair::Prohibited;                          // LB23
    if (A == C::PR && In(B, C::ID, C::EB, C::EM)) return Pair::Prohibited;                   // LB23a
    if (In(A, C::ID, C::EB, C::EM) && B == C::PO) return Pair::Prohibited;                   // LB23a
    if (In(A, C::PR, C::PO) && In(B, C::AL, C::HL)) return Pair::Prohibited;                 // LB24
    if (In(A, C::AL, C::HL) && In(B, C::PR, C::PO)) return Pair::Prohibited;                 // LB24
    if (In(A, C::CL, C::CP, C::CPW, C::NU) && In(B, C::PO, C::PR)) return Pair::Prohibited;  // LB25
    if (In(A, C::PO, C::PR) && In(B, C::OP, C::OPW, C::NU)) return Pair::Prohibited;         // LB25
    if (In(A, C::HY, C::IS, C::NU, C::SY) && B == C::NU) return Pair::Prohibited;            // LB25
    if (A == C::JL && In(B, C::JL, C::JV, C::H2, C::H3)) return Pair::Prohibited;            // LB26
    if (In(A, C::JV, C::H2) && In(B, C::JV, C::JT)) return Pair::Prohibited;                 // LB26
    if (In(A, C::JT, C::H3) && B == C::JT) return Pair::Prohibited;                          // LB26
    if (In(A, C::JL, C::JV, C::JT, C::H2, C::H3) && B == C::PO) return Pair::Prohibited;     // LB27
    if (A == C::PR && In(B, C::JL, C::JV, C::JT, C::H2, C::H3)) return Pair::Prohibited;     // LB27
    if (In(A, C::AL, C::HL) && In(B, C::AL, C::HL)) return Pair::Prohibited;                 // LB28
    if (A == C::IS && In(B, C::AL, C::HL)) return Pair::Prohibited;                          // LB29
    if (In(A, C::AL, C::HL, C::NU) && B == C::OP) return Pair::Prohibited;                   // LB30
    if (A == C::CP && In(B, C::AL, C::HL, C::NU)) return Pair::Prohibited;                   // LB30
    if (A == C::RI && B == C::RI) {                                                          // LB30a
        size_t run = 0;
        for (size_t j = i; j > 0 && base[j - 1] == C::RI; --j) ++run;
        if (run % 2 == 1) return Pair::Prohibited;
    }
    if (A == C::EB && B == C::EM) return Pair::Prohibited;  // LB30b
    return Pair::Allowed;                                   // LB31
}

enum class Phrases { None, Japanese, SimplifiedChinese, TraditionalChinese };

Phrases PhrasesOf(std::string_view language) {
    const std::string code = AsciiLower(language);
    if (code == "ja" || code.rfind("ja-", 0) == 0) return Phrases::Japanese;
    if (code == "tw" || code == "zh-hant" || code == "zh-tw" || code == "zh-hk")
        return Phrases::TraditionalChinese;
    if (code == "zh" || code.rfind("zh-", 0) == 0) return Phrases::SimplifiedChinese;
    return Phrases::None;
}

bool IsKana(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}
// The scripts whose phrases the models find: kana, Han ideographs, and the ideographic and
// full-width punctuation between them.
bool IsPhraseScript(char32_t c) {
    return IsKana(c) || (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF65) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}
// Punctuation that ends a phrase: a line may break after it wherever the pair rules let it.
bool EndsPhrase(char32_t c) {
    switch (c) {
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF0E:
        case 0x30FB:
        case 0xFF65:
        case 0xFF61:
        case 0xFF64:
        case 0xFF01:
        case 0xFF1F:
        case 0xFF1B:
        case 0xFF1A:
            return true;
        default:
            return false;
    }
}

bool IsHiragana(char32_t c) {
    return c >= 0x3041 && c <= 0x309F;
}
// Han numerals: a number written with them is one word.
bool IsHanNumeral(char32_t c) {
    static constexpr char32_t kNumerals[] = {U'〇', U'零', U'一', U'二', U'三', U'四', U'五',
                                             U'六', U'七', U'八', U'九', U'十', U'百', U'千',
                                             U'万', U'萬', U'億', U'亿', U'两', U'兩'};
    return std::find(std::begin(kNumerals), std::end(kNumerals), c) != std::end(kNumerals);
}

// Whether the phrase model may put a break between text[i - 1] and text[i] at all. Japanese
// words written in hiragana (どうぶつ, あそぼう, について) are where the model errs most, so a
// Japanese line breaks between two hiragana only where the text has a space or punctuation.
bool ModelMayBreak(Phrases phrases, std::u32string_view text, size_t i) {
    if (IsHanNumeral(text[i - 1]) && IsHanNumeral(text[i])) return false;
    return !(phrases == Phrases::Japanese && IsHiragana(text[i - 1]) && IsHiragana(text[i]));
}

// The key of `length` code points from text[from] for `feature` (PhraseModels.h); 0, which no
// weight has, when one of them is above U+FFFF.
uint64_t Key(uint8_t feature, std::u32string_view text, size_t from, size_t length) {
    uint64_t key = feature;
    for (size_t j = from; j < from + length; ++j) {
        if (text[j] > 0xFFFF) return 0;
        key = (key << 16) | text[j];
    }
    return key << (16 * (3 - length));
}

int32_t WeightOf(const PhraseModels::Model& model, uint64_t key) {
    const PhraseModels::Weight* end = model.weights + model.count;
    const PhraseModels::Weight* it = std::lower_bound(
        model.weights, end, key, [](const PhraseModels::Weight& w, uint64_t k) { return w.key < k; });
    return it != end && it->key == key ? it->weight : 0;
}

// True when the model puts a phrase boundary between text[i - 1] and text[i].
bool PhraseBoundary(const PhraseModels::Model& model, std::u32string_view text, size_t i) {
    // Feature f: the `length` characters starting at i + offset.
    struct Feature {
        int offset;
        size_t length;
    };
    static constexpr Feature kFeatures[] = {{-3, 1}, {-2, 1}, {-1, 1}, {0, 1},  {1, 1},  {2, 1}, {-2, 2},
                                            {-1, 2}, {0, 2},  {-3, 3}, {-2, 3}, {-1, 3}, {0, 3}};
    int64_t score = model.doubledBase;
    for (uint8_t f = 0; f < std::size(kFeatures); ++f) {
        const long from = static_cast<long>(i) + kFeatures[f].offset;
        if (from < 0 || static_cast<size_t>(from) + kFeatures[f].length > text.size()) continue;
        const uint64_t key = Key(f, text, static_cast<size_t>(from), kFeatures[f].length);
        if (key != 0) score += 2 * static_cast<int64_t>(WeightOf(model, key));
    }
    return score > 0;
}

// nullptr when the build reads its models from files and this one has not come (PhraseModels.h).
const PhraseModels::Model* ModelOf(Phrases phrases) {
    switch (phrases) {
        case Phrases::None:
            return nullptr;
        case Phrases::SimplifiedChinese:
            return PhraseModels::Find(PhraseModels::Language::SimplifiedChinese);
        case Phrases::TraditionalChinese:
            return PhraseModels::Find(PhraseModels::Language::TraditionalChinese);
        case Phrases::Japanese:
            break;
    }
    return PhraseModels::Find(PhraseModels::Language::Japanese);
}

// The places of the pair rules, less those inside phrases when `phrases` names a language.
std::vector<size_t> Breaks(std::u32string_view text, Phrases phrases) {
    const size_t n = text.size();
    std::vector<C> raw(n), base(n);
    std::vector<bool> attached(n, false);
    for (size_t i = 0; i < n; ++i) {
        raw[i] = LineBreakClassOf(text[i]);
        const bool mark = raw[i] == C::CM || raw[i] == C::ZWJ;
        if (mark && i > 0 && !In(raw[i - 1], C::BK, C::CR, C::LF, C::NL, C::SP, C::ZW)) {
            attached[i] = true;
            base[i] = base[i - 1];
        } else {
            base[i] = mark ? C::AL : raw[i];
        }
    }
    // Japanese written with spaces between its words breaks at those spaces.
    const bool spaced =
        phrases == Phrases::Japanese && std::any_of(text.begin(), text.end(), IsKana) &&
        std::any_of(text.begin(), text.end(), [](char32_t c) { return c == U' ' || c == 0x3000; });

    struct Place {
        size_t at;
        bool byModel;  // a phrase boundary inside a run of the phrase scripts
    };
    std::vector<Place> places;
    const PhraseModels::Model* model = ModelOf(phrases);
    for (size_t i = 1; i < n; ++i) {
        const Pair pair = PairRule(raw, base, attached, i);
        if (pair == Pair::Prohibited) continue;
        if (pair == Pair::Allowed && phrases != Phrases::None && base[i - 1] != C::SP &&
            (IsPhraseScript(text[i - 1]) || IsPhraseScript(text[i])) && !EndsPhrase(text[i - 1])) {
            if (!model && !spaced) {  // no model at hand: the pair rules alone
                places.push_back({i, false});
                continue;
            }
            if (spaced || !ModelMayBreak(phrases, text, i) || !PhraseBoundary(*model, text, i)) continue;
            places.push_back({i, true});
            continue;
        }
        places.push_back({i, false});
    }
    // A phrase of one character stays with its neighbour.
    std::vector<size_t> out;
    out.reserve(places.size());
    for (size_t p = 0; p < places.size(); ++p) {
        if (places[p].byModel) {
            const size_t before = out.empty() ? 0 : out.back();
            const size_t after = p + 1 < places.size() ? places[p + 1].at : n;
            if (places[p].at - before < 2 || after - places[p].at < 2) continue;
        }
        out.push_back(places[p].at);
    }
    return out;
}

}  // namespace

LineBreakClass LineBreakClassOf(char32_t c) {
    const LineBreakData::ClassRange* begin = LineBreakData::kClasses;
    const LineBreakData::ClassRange* end = begin + LineBreakData::kClassesCount;
    const LineBreakData::ClassRange* it = std::upper_bound(
        begin, end, c, [](char32_t v, const LineBreakData::ClassRange& r) { return v < r.first; });
    if (it == begin || c > (it - 1)->last) return C::AL;
    return (it - 1)->cls;
}

std::vector<size_t> LineBreaks(std::u32string_view text, std::string_view language) {
    Phrases phrases = PhrasesOf(language);
    // Kana are written in Japanese alone: a text in them is Japanese whatever the language says.
    if (phrases == Phrases::None && std::any_of(text.begin(), text.end(), IsKana))
        phrases = Phrases::Japanese;
    return Breaks(text, phrases);
}

std::vector<size_t> PairRuleLineBreaks(std::u32string_view text) {
    return Breaks(text, Phrases::None);
}

}  // namespace Platform
