/*
 * Converts text one character at a time by way of its code point: Decode reads one from the input,
 * Encode writes it to a four-byte scratch buffer, and Convert copies that out once it is known to
 * fit. The caller's pointers move by whole characters, so after any stop they still stand at the
 * start of the character that was not converted. Between calls a converter carries just the byte
 * order, settled at the first unit of input whose encoding leaves it open.
 */
#include "platform/web/TextConversion.h"

#include <cctype>
#include <string>

namespace Platform::Web::TextConversion {

namespace {

struct Named {
    const char* name;  // lower case, letters and digits only
    Encoding encoding;
};

// EncodingNamed normalises the name it is asked for, not these entries, so one with a capital or a
// hyphen could never match.
constexpr Named kNames[] = {
    {"utf8", Encoding::Utf8},       {"char", Encoding::Utf8},         {"latin1", Encoding::Latin1},
    {"iso88591", Encoding::Latin1}, {"ascii", Encoding::Ascii},       {"usascii", Encoding::Ascii},
    {"iso646", Encoding::Ascii},    {"iso646us", Encoding::Ascii},    {"utf16", Encoding::Utf16},
    {"utf16be", Encoding::Utf16Be}, {"utf16le", Encoding::Utf16Le},   {"ucs2", Encoding::Ucs2},
    {"ucs2be", Encoding::Ucs2Be},   {"ucs2le", Encoding::Ucs2Le},     {"utf32", Encoding::Utf32},
    {"ucs4", Encoding::Utf32},      {"utf32be", Encoding::Utf32Be},   {"ucs4be", Encoding::Utf32Be},
    {"utf32le", Encoding::Utf32Le}, {"ucs4le", Encoding::Utf32Le},    {"wchart", Encoding::Utf32Le},
};

// The halves of UTF-16 pairs are not characters themselves. Decode refuses them in each encoding
// that could spell one, so Encode needs no test of its own.
bool Surrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

uint32_t Get16(const unsigned char* p, bool big) { return big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]); }

// The top byte is widened before the shift by 24, since as a promoted int a value from 0x80 up
// would run into the sign bit.
uint32_t Get32(const unsigned char* p, bool big) {
    return big ? (uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
               : (uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
}

// For a status other than Done, `c` and `length` stay 0 and mean nothing.
struct Decoded {
    Status status;  // Done: one character, `c`, from `length` bytes
    uint32_t c = 0;
    size_t length = 0;
};

// The strict UTF-8 of RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF.
Decoded DecodeUtf8(const unsigned char* p, size_t n) {
    const unsigned char b = p[0];
    if (b < 0x80) return {Status::Done, b, 1};
    size_t length;
    uint32_t c, min;
    // C0 and C1 could only start overlong forms and F5 upwards only values above U+10FFFF, so they
    // are refused along with stray continuation bytes.
    if (b >= 0xC2 && b <= 0xDF) length = 2, c = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) length = 3, c = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) length = 4, c = b & 0x07, min = 0x10000;
    else return {Status::Invalid};
    for (size_t i = 1; i < length; ++i) {
        // Bytes are checked in order, so a bad one before the cut gives Invalid; Incomplete means
        // that more input could still finish the character.
        if (i >= n) return {Status::Incomplete};
        if ((p[i] & 0xC0) != 0x80) return {Status::Invalid};
        // Six more bits per byte: E2 82 AC gives 2, then 0x82, then 0x20AC. The limits tested
        // below are the final ones without the bits still to come: 0x360 is 0xD800 >> 6, and 0x10F
        // is 0x10FFFF >> 12.
        c = c << 6 | (p[i] & 0x3F);
        // A prefix that can only end overlong, as a surrogate or too high is refused at once.
        if (i == 1 && ((length == 3 && c < 0x20) || (length == 3 && c >= 0x360 && c < 0x380) ||
                       (length == 4 && (c < 0x10 || c > 0x10F))))
            return {Status::Invalid};
    }
    if (c < min || c > 0x10FFFF || Surrogate(c)) return {Status::Invalid};
    return {Status::Done, c, length};
}

// Needs n of at least 1, because the single-byte cases read p[0] unchecked; Convert's loop
// condition ensures it.
Decoded Decode(Encoding from, const unsigned char* p, size_t n) {
    switch (from) {
        case Encoding::Utf8:
            return DecodeUtf8(p, n);
        case Encoding::Latin1:
            return {Status::Done, p[0], 1};
        case Encoding::Ascii:
            return p[0] < 0x80 ? Decoded{Status::Done, p[0], 1} : Decoded{Status::Invalid};
        case Encoding::Ucs2Be:
        case Encoding::Ucs2Le: {
            if (n < 2) return {Status::Incomplete};
            const uint32_t c = Get16(p, from == Encoding::Ucs2Be);
            // UCS-2 has no pairs, so a surrogate unit is an error here and not the first half of
            // something longer.
            return Surrogate(c) ? Decoded{Status::Invalid} : Decoded{Status::Done, c, 2};
        }
        case Encoding::Utf16Be:
        case Encoding::Utf16Le: {
            const bool big = from == Encoding::Utf16Be;
            if (n < 2) return {Status::Incomplete};
            const uint32_t c = Get16(p, big);
            if (!Surrogate(c)) return {Status::Done, c, 2};
            if (c >= 0xDC00) return {Status::Invalid};  // a low half first
            if (n < 4) return {Status::Incomplete};
            const uint32_t low = Get16(p + 2, big);
            if (low < 0xDC00 || low > 0xDFFF) return {Status::Invalid};
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            return {Status::Done, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), 4};
        }
        case Encoding::Utf32Be:
        case Encoding::Utf32Le: {
            if (n < 4) return {Status::Incomplete};
            const uint32_t c = Get32(p, from == Encoding::Utf32Be);
            return c > 0x10FFFF || Surrogate(c) ? Decoded{Status::Invalid} : Decoded{Status::Done, c, 4};
        }
        case Encoding::Utf16:
        case Encoding::Ucs2:
        case Encoding::Utf32:
            break;  // resolved to a byte order before
    }
    return {Status::Invalid};
}

void Put16(unsigned char* p, uint32_t c, bool big) {
    p[big ? 0 : 1] = static_cast<unsigned char>(c >> 8);
    p[big ? 1 : 0] = static_cast<unsigned char>(c);
}

void Put32(unsigned char* p, uint32_t c, bool big) {
    // `i` runs from the most significant byte, and little-endian mirrors the index: 0x1F600
    // becomes 00 F6 01 00.
    for (int i = 0; i < 4; ++i) p[big ? i : 3 - i] = static_cast<unsigned char>(c >> (24 - 8 * i));
}

// The bytes of `c` in `to`, at most 4, into `buffer`; a character `to` lacks becomes '*'.
size_t Encode(Encoding to, uint32_t c, unsigned char* buffer, bool& substituted) {
    substituted = false;
    // Changes the captured `c` itself, so it has to run before any byte is stored. The UTF
    // encodings skip it, as they can hold whatever Decode yields.
    const auto lacking = [&](uint32_t limit) {
        if (c <= limit) return;
        substituted = true;
        c = '*';
    };
    switch (to) {
        case Encoding::Utf8:
            if (c < 0x80) {
                buffer[0] = static_cast<unsigned char>(c);
                return 1;
            }
            if (c < 0x800) {
                buffer[0] = static_cast<unsigned char>(0xC0 | c >> 6);
                buffer[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                return 2;
            }
            if (c < 0x10000) {
                buffer[0] = static_cast<unsigned char>(0xE0 | c >> 12);
                buffer[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
                buffer[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                return 3;
            }
            buffer[0] = static_cast<unsigned char>(0xF0 | c >> 18);
            buffer[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
            buffer[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
            buffer[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            return 4;
        case Encoding::Latin1:
        case Encoding::Ascii:
            lacking(to == Encoding::Latin1 ? 0xFF : 0x7F);
            buffer[0] = static_cast<unsigned char>(c);
            return 1;
        case Encoding::Ucs2:
        case Encoding::Ucs2Be:
        case Encoding::Ucs2Le:
            lacking(0xFFFF);
            Put16(buffer, c, to != Encoding::Ucs2Le);
            return 2;
        case Encoding::Utf16:
        case Encoding::Utf16Be:
        case Encoding::Utf16Le: {
            const bool big = to != Encoding::Utf16Le;
            if (c < 0x10000) {
                Put16(buffer, c, big);
                return 2;
            }
            // The reverse of the pairing in Decode: 0x1F600 leaves 0xF600, whose upper bits 0x3D
            // and lower bits 0x200 give D83D DE00.
            Put16(buffer, 0xD800 + ((c - 0x10000) >> 10), big);
            Put16(buffer + 2, 0xDC00 + ((c - 0x10000) & 0x3FF), big);
            return 4;
        }
        case Encoding::Utf32:
        case Encoding::Utf32Be:
        case Encoding::Utf32Le:
            Put32(buffer, c, to != Encoding::Utf32Le);
            return 4;
    }
    return 0;
}

}  // namespace

std::optional<Encoding> EncodingNamed(std::string_view name) {
    std::string key;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Tests the name and not the key: a name of punctuation alone has an empty key too, but is
    // unknown.
    if (name.empty()) return Encoding::Utf8;
    for (const Named& n : kNames)
        if (key == n.name) return n.encoding;
    return std::nullopt;
}

Status Converter::Convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft, size_t& irreversible) {
    while (inLeft > 0) {
        const auto* p = reinterpret_cast<const unsigned char*>(in);
        Encoding from = from_;
        if (from == Encoding::Utf16 || from == Encoding::Ucs2 || from == Encoding::Utf32) {
            const bool wide = from == Encoding::Utf32;
            if (!orderKnown_) {
                const size_t unit = wide ? 4 : 2;
                // orderKnown_ stays false, so the next call looks for the mark again from the same
                // byte.
                if (inLeft < unit) return Status::Incomplete;
                // Read as big-endian whatever the order is, so the mark shows as FEFF when that is
                // right and with its bytes swapped when the text is little-endian.
                const uint32_t first = wide ? Get32(p, true) : Get16(p, true);
                const bool little = first == (wide ? 0xFFFE0000u : 0xFFFEu);
                const bool mark = little || first == 0xFEFF;
                order_ = wide ? (little ? Encoding::Utf32Le : Encoding::Utf32Be)
                              : from == Encoding::Ucs2 ? (little ? Encoding::Ucs2Le : Encoding::Ucs2Be)
                                                       : (little ? Encoding::Utf16Le : Encoding::Utf16Be);
                // Settled even without a mark, so a later FEFF is converted as an ordinary
                // character.
                orderKnown_ = true;
                if (mark) {
                    in += unit;
                    inLeft -= unit;
                    // The mark yields no output, and it may have been the whole input, so the loop
                    // condition has to be tested again.
                    continue;
                }
            }
            from = order_;
        }
        const Decoded d = Decode(from, p, inLeft);
        if (d.status != Status::Done) return d.status;
        unsigned char bytes[4];
        bool substituted;
        const size_t length = Encode(to_, d.c, bytes, substituted);
        // Nothing has moved yet for this character, so a call with more room decodes it again and
        // loses nothing.
        if (length > outLeft) return Status::OutputFull;
        for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(bytes[i]);
        out += length;
        outLeft -= length;
        in += d.length;
        inLeft -= d.length;
        // Counted after the write, so a '*' that found no room is not counted twice on the retry.
        // The count is added to, never cleared here.
        if (substituted) ++irreversible;
    }
    return Status::Done;
}

}  // namespace Platform::Web::TextConversion
