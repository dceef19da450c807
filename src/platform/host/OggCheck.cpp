#include "platform/host/OggCheck.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::OggCheck {

namespace {

uint32_t ReadLE32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The Ogg CRC: polynomial 0x04C11DB7, most significant bit first, no reflection, no final xor;
// the page's own checksum field (at crcAt) counts as zeros.
uint32_t PageCrc(std::string_view b, size_t begin, size_t end, size_t crcAt) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = begin; i < end; ++i) {
        const uint8_t byte = i >= crcAt && i < crcAt + 4 ? 0 : static_cast<uint8_t>(b[i]);
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// Calls `segment(begin, size, endsPacket)` for every lacing segment of every page, in order.
// False (and no more calls) at the first page that is not whole and intact.
template <typename Segment>
bool WalkPages(std::string_view b, Segment&& segment) {
    uint32_t serial = 0, expected = 0;
    bool ended = false;
    size_t pos = 0;
    while (pos < b.size()) {
        if (ended || b.size() - pos < 27 || b.compare(pos, 4, "OggS") != 0 || b[pos + 4] != 0) return false;
        const uint8_t flags = static_cast<uint8_t>(b[pos + 5]);
        const size_t segments = static_cast<uint8_t>(b[pos + 26]);
        if (b.size() - pos < 27 + segments) return false;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += static_cast<uint8_t>(b[pos + 27 + i]);
        const size_t end = pos + 27 + segments + body;
        if (end > b.size()) return false;
        if (PageCrc(b, pos, end, pos + 22) != ReadLE32(b, pos + 22)) return false;
        const bool first = pos == 0;
        if (first) serial = ReadLE32(b, pos + 14);
        if (ReadLE32(b, pos + 14) != serial || ReadLE32(b, pos + 18) != expected || ((flags & 0x02) != 0) != first)
            return false;
        ended = (flags & 0x04) != 0;
        ++expected;
        size_t at = pos + 27 + segments;
        for (size_t i = 0; i < segments; ++i) {
            const size_t size = static_cast<uint8_t>(b[pos + 27 + i]);
            segment(at, size, size < 255);
            at += size;
        }
        pos = end;
    }
    return pos > 0;
}

// The Vorbis bit reader: least significant bit first; reading past the end fails.
class Bits {
public:
    explicit Bits(std::string_view bytes, size_t startByte) : bytes_(bytes), bit_(startByte * 8) {}

    // The next `count` (0..32) bits, or -1 when fewer are left.
    int64_t Read(int count) {
        if (count == 0) return 0;
        if (bytes_.size() * 8 - bit_ < static_cast<size_t>(count)) {
            bit_ = bytes_.size() * 8;
            return -1;
        }
        uint64_t value = 0;
        for (int i = 0; i < count; ++i, ++bit_)
            value |= static_cast<uint64_t>((static_cast<uint8_t>(bytes_[bit_ / 8]) >> (bit_ % 8)) & 1) << i;
        return static_cast<int64_t>(value);
    }

    // Skips `count` bits; false when fewer are left.
    bool Skip(uint64_t count) {
        if (bytes_.size() * 8 - bit_ < count) return false;
        bit_ += count;
        return true;
    }

private:
    std::string_view bytes_;
    size_t bit_;
};

// Bits needed to write `v`: 0 for 0.
int ILog(int64_t v) {
    int bits = 0;
    for (uint64_t u = static_cast<uint64_t>(v); u; u >>= 1) ++bits;
    return bits;
}

// True when base^exponent <= limit.
bool PowerAtMost(int64_t base, int64_t exponent, int64_t limit) {
    int64_t acc = 1;
    for (int64_t i = 0; i < exponent; ++i) {
        if (acc > limit / base) return false;
        acc *= base;
    }
    return acc <= limit;
}

// The greatest v with v^dim <= entries: how many values a lattice book stores.
int64_t LatticeValues(int64_t entries, int64_t dim) {
    if (entries < 1 || dim < 1) return 0;
    int64_t low = 1, high = entries;
    while (low < high) {
        const int64_t mid = low + (high - low + 1) / 2;
        if (PowerAtMost(mid, dim, entries)) low = mid;
        else high = mid - 1;
    }
    return low;
}

// The decoder's codeword builder, step for step: each used entry takes the next free node of its
// length in entry order. It fails on lengths that over-fill the tree, and on ones that leave it
// under-full, except for the single codeword of length 1.
bool CodewordsBuild(const std::vector<uint8_t>& lengths) {
    std::array<uint32_t, 33> marker{};
    long count = 0;
    for (const uint8_t length : lengths) {
        if (length == 0) continue;
        uint32_t entry = marker[length];
        if (length < 32 && (entry >> length)) return false;
        ++count;
        for (int j = length; j > 0; --j) {
            if (marker[j] & 1) {
                marker[j] = j == 1 ? marker[1] + 1 : marker[j - 1] << 1;
                break;
            }
            ++marker[j];
        }
        for (int j = length + 1; j < 33; ++j) {
            if ((marker[j] >> 1) != entry) break;
            entry = marker[j];
            marker[j] = marker[j - 1] << 1;
        }
    }
    if (count == 1 && marker[2] == 2) return true;
    for (int i = 1; i < 33; ++i)
        if (marker[i] & (0xFFFFFFFFu >> (32 - i))) return false;
    return true;
}

// Reads one codebook as the decoder does; false when it would not parse or not build.
bool CodebookBuilds(Bits& bits) {
    if (bits.Read(24) != 0x564342) return false;
    const int64_t dim = bits.Read(16);
    const int64_t entries = bits.Read(24);
    if (dim < 0 || entries < 0 || ILog(dim) + ILog(entries) > 24) return false;
    std::vector<uint8_t> lengths(static_cast<size_t>(entries), 0);
    switch (bits.Read(1)) {
        case 0: {
            const int64_t sparse = bits.Read(1);
            if (sparse < 0) return false;
            for (auto& length : lengths) {
                if (sparse) {
                    const int64_t used = bits.Read(1);
                    if (used < 0) return false;
                    if (!used) continue;
                }
                const int64_t num = bits.Read(5);
                if (num < 0) return false;
                length = static_cast<uint8_t>(num + 1);
            }
            break;
        }
        case 1: {
            int64_t length = bits.Read(5) + 1;
            if (length == 0) return false;
            for (int64_t i = 0; i < entries;) {
                const int64_t num = bits.Read(ILog(entries - i));
                if (num < 0 || length > 32 || num > entries - i || (num > 0 && ((num - 1) >> (length - 1)) > 1))
                    return false;
                for (int64_t j = 0; j < num; ++j, ++i) lengths[static_cast<size_t>(i)] = static_cast<uint8_t>(length);
                ++length;
            }
            break;
        }
        default: return false;
    }
    const int64_t mapType = bits.Read(4);
    if (mapType == 1 || mapType == 2) {
        if (bits.Read(32) < 0 || bits.Read(32) < 0) return false;  // minimum and delta
        const int64_t quantBits = bits.Read(4) + 1;
        if (quantBits == 0 || bits.Read(1) < 0) return false;
        const int64_t values = mapType == 1 ? LatticeValues(entries, dim) : entries * dim;
        if (!bits.Skip(static_cast<uint64_t>(values) * static_cast<uint64_t>(quantBits))) return false;
    } else if (mapType != 0) {
        return false;
    }
    return CodewordsBuild(lengths);
}

}  // namespace

uint32_t PageChecksum(std::string_view page) { return PageCrc(page, 0, page.size(), 22); }

bool VorbisWillDecode(std::string_view file) {
    // The first three packets: identification, comments, setup.
    std::vector<std::string> packets(1);
    const bool whole = WalkPages(file, [&](size_t at, size_t size, bool endsPacket) {
        if (packets.size() > 3) return;
        packets.back().append(file.substr(at, size));
        if (endsPacket) packets.emplace_back();
    });
    if (!whole || packets.size() < 4) return false;
    const std::string& id = packets[0];
    if (id.size() < 30 || id[0] != 1 || id.compare(1, 6, "vorbis") != 0 || ReadLE32(id, 7) != 0) return false;
    const uint32_t channels = static_cast<uint8_t>(id[11]), rate = ReadLE32(id, 12);
    if (channels == 0 || rate == 0 || rate > kMaxRate) return false;
    const std::string& setup = packets[2];
    if (setup.size() < 7 || setup[0] != 5 || setup.compare(1, 6, "vorbis") != 0) return false;
    Bits bits(setup, 7);
    const int64_t books = bits.Read(8) + 1;
    if (books == 0) return false;
    for (int64_t i = 0; i < books; ++i)
        if (!CodebookBuilds(bits)) return false;
    return true;
}

}  // namespace Platform::OggCheck
