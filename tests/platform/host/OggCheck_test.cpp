// The check an Ogg Vorbis clip passes before the decoding libraries see it: the shipped clips all
// pass; identification headers the mixer cannot take and setup headers with codebooks the
// decoder could not build are refused.
#include "platform/host/OggCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Writes values least significant bit first, as Vorbis packs them.
class BitWriter {
public:
    void Write(uint64_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++bit_) {
            if (bit_ % 8 == 0) bytes_.push_back('\0');
            if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (1 << (bit_ % 8)));
        }
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
    size_t bit_ = 0;
};

uint32_t Crc(const std::string& page) {
    uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

void PutLE32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// One page per packet, numbered from 0, the first marked as the stream's beginning and the last
// as its end.
std::string Ogg(const std::vector<std::string>& packets) {
    std::string file;
    for (size_t n = 0; n < packets.size(); ++n) {
        const std::string& packet = packets[n];
        std::string lacing;
        size_t left = packet.size();
        while (left >= 255) {
            lacing += '\xff';
            left -= 255;
        }
        lacing += static_cast<char>(left);
        std::string page = std::string("OggS\0", 5) + '\0' + std::string(20, '\0') + static_cast<char>(lacing.size());
        page[5] = static_cast<char>((n == 0 ? 0x02 : 0) | (n + 1 == packets.size() ? 0x04 : 0));
        PutLE32(page, 14, 0x1234);
        PutLE32(page, 18, static_cast<uint32_t>(n));
        page += lacing + packet;
        PutLE32(page, 22, Crc(page));
        file += page;
    }
    return file;
}

struct Book {
    std::vector<int> lengths;  // 0: an unused entry (the book is then written sparse)
    int dim = 1;
    int mapType = 0;           // 1: a lattice of values, 2: one value per entry and dimension
    bool ordered = false;      // lengths written as runs of rising length
};

std::string SetupPacket(const std::vector<Book>& books) {
    BitWriter w;
    w.Write(books.size() - 1, 8);
    for (const Book& book : books) {
        w.Write(0x564342, 24);
        w.Write(static_cast<uint64_t>(book.dim), 16);
        w.Write(book.lengths.size(), 24);
        w.Write(book.ordered ? 1 : 0, 1);
        if (book.ordered) {
            // Runs of equal lengths in rising order, starting at the first length.
            int length = book.lengths.front();
            w.Write(static_cast<uint64_t>(length - 1), 5);
            for (size_t i = 0; i < book.lengths.size(); ++length) {
                size_t run = 0;
                while (i + run < book.lengths.size() && book.lengths[i + run] == length) ++run;
                int bits = 0;
                for (size_t v = book.lengths.size() - i; v; v >>= 1) ++bits;
                w.Write(run, bits);
                i += run;
            }
        } else {
            bool sparse = false;
            for (int l : book.lengths) sparse = sparse || l == 0;
            w.Write(sparse ? 1 : 0, 1);
            for (int l : book.lengths) {
                if (sparse) w.Write(l ? 1 : 0, 1);
                if (l) w.Write(static_cast<uint64_t>(l - 1), 5);
            }
        }
        w.Write(static_cast<uint64_t>(book.mapType), 4);
        if (book.mapType) {
            w.Write(0x60000000, 32);  // minimum
            w.Write(0x60100000, 32);  // delta
            w.Write(3, 4);            // four bits a value
            w.Write(0, 1);
            size_t values = 0;
            if (book.mapType == 1)
                while (std::pow(double(values + 1), book.dim) <= double(book.lengths.size())) ++values;
            else
                values = book.lengths.size() * static_cast<size_t>(book.dim);
            for (size_t i = 0; i < values; ++i) w.Write(i & 15, 4);
        }
    }
    return std::string("\x05vorbis") + w.Bytes();
}

// Version 0, `channels`, `rate`, no bitrates, blocks of 256 and 2048, the framing bit.
std::string Identification(uint8_t channels = 2, uint32_t rate = 48000) {
    std::string id = std::string("\x01vorbis") + std::string(23, '\0');
    id[11] = static_cast<char>(channels);
    PutLE32(id, 12, rate);
    id[28] = '\xb8';
    id[29] = 1;
    return id;
}
const std::string kComments = std::string("\x03vorbis") + std::string(8, '\0');

std::string Stream(const std::vector<Book>& books) { return Ogg({Identification(), kComments, SetupPacket(books)}); }

}  // namespace

TEST(OggCheck, EveryShippedClipPasses) {
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(BRINDLE_ASSETS)) {
        if (entry.path().extension() != ".ogg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(OggCheck::VorbisWillDecode(file)) << entry.path();
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

TEST(OggCheck, CodebooksMustFormACompletePrefixCode) {
    const struct {
        const char* name;
        std::vector<Book> books;
        bool decodes;
    } cases[] = {
        {"two of length 1", {{{1, 1}}}, true},
        {"the single codeword", {{{1}}}, true},
        {"lengths in any order", {{{2, 1, 2}}}, true},
        {"a deeper tree", {{{3, 1, 3, 2}}}, true},
        {"unused entries between", {{{1, 0, 0, 1}}}, true},
        {"written as runs", {{{1, 2, 3, 3}, 1, 0, true}}, true},
        {"under-full", {{{1, 2}}}, false},
        {"over-full", {{{1, 1, 1}}}, false},
        {"only unused entries and one of length 2", {{{0, 2, 0}}}, false},
        {"a bad book after good ones", {{{1, 1}}, {{2, 2, 2, 2}}, {{1, 2}}}, false},
        // A book's stored values lie between it and the next: skipped by their count, the next
        // book's sync pattern is found where it must be.
        {"after a lattice of values", {{{2, 2, 2, 4, 4, 4, 6, 6, 7, 7, 7, 7}, 2, 1}, {{1, 1}}}, true},
        {"after one value per entry", {{{1, 2, 2}, 3, 2}, {{1, 1}}}, true},
        {"a bad book after values", {{{2, 2, 2, 2}, 2, 1}, {{1, 1, 1}}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(OggCheck::VorbisWillDecode(Stream(c.books)), c.decodes) << c.name;
}

TEST(OggCheck, DamagedOrIncompleteHeadersAreRefused) {
    const std::string good = SetupPacket({{{1, 1}}});
    std::string badSync = good;
    badSync[8] = 'X';
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"setup cut short", Ogg({Identification(), kComments, good.substr(0, 10)})},
        {"wrong sync pattern", Ogg({Identification(), kComments, badSync})},
        {"not a setup packet", Ogg({Identification(), kComments, "\x03vorbis" + good.substr(7)})},
        {"no setup packet", Ogg({Identification(), kComments})},
        {"no channels", Ogg({Identification(0), kComments, good})},
        {"no rate", Ogg({Identification(2, 0), kComments, good})},
        {"a rate of 576 MHz", Ogg({Identification(2, 576061440), kComments, good})},
        {"identification cut short", Ogg({Identification().substr(0, 20), kComments, good})},
        {"not an identification packet", Ogg({kComments, kComments, good})},
        {"not Ogg", "RIFF....WAVE"},
        {"empty", ""},
    };
    for (const auto& c : cases) EXPECT_FALSE(OggCheck::VorbisWillDecode(c.file)) << c.name;
    EXPECT_TRUE(OggCheck::VorbisWillDecode(Ogg({Identification(), kComments, good})));
    EXPECT_TRUE(OggCheck::VorbisWillDecode(Ogg({Identification(1, OggCheck::kMaxRate), kComments, good})));
    // A setup header of many segments is read whole.
    EXPECT_TRUE(OggCheck::VorbisWillDecode(Stream({{std::vector<int>(4096, 12)}})));
}
