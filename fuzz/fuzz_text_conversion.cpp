// The browser build's iconv: any bytes in any of its encodings to any other, through an output
// that fills up after a few bytes. Each call must account for every byte it takes and gives; what
// comes out as UTF-8 must read back whole; UTF-8 taken in must come back the same through UTF-32.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/web/TextConversion.h"

using namespace Platform::Web::TextConversion;

namespace {

constexpr int kEncodings = static_cast<int>(Encoding::Utf32Le) + 1;

// Converts all it can of `in`, `room` bytes of output at a time; the status it stopped with.
Status ConvertAll(Converter& converter, std::string_view in, size_t room, std::string& out, size_t& consumed) {
    const char* source = in.data();
    size_t inLeft = in.size();
    for (;;) {
        std::string chunk(room, '\0');
        char* target = chunk.data();
        size_t outLeft = room;
        size_t irreversible = 0;
        const char* before = source;
        const Status status = converter.Convert(source, inLeft, target, outLeft, irreversible);
        if (source < before || static_cast<size_t>(source - in.data()) + inLeft != in.size()) std::abort();
        if (outLeft > room || static_cast<size_t>(target - chunk.data()) != room - outLeft) std::abort();
        out.append(chunk.data(), room - outLeft);
        consumed = in.size() - inLeft;
        // Out of room with room for any one character (4 bytes) means no progress could be made.
        if (status != Status::OutputFull || (source == before && room >= 4)) return status;
        if (source == before) room = 4;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto from = static_cast<Encoding>(data[0] % kEncodings);
    const auto to = static_cast<Encoding>(data[0] / kEncodings % kEncodings);
    const size_t room = 1 + data[1] % 16;
    const std::string_view in(reinterpret_cast<const char*>(data + 2), size - 2);
    Converter converter(from, to);
    std::string out;
    size_t consumed = 0;
    const Status status = ConvertAll(converter, in, room, out, consumed);
    if (status == Status::OutputFull) std::abort();
    if (status == Status::Done && consumed != in.size()) std::abort();
    if (to == Encoding::Utf8) {
        Converter back(Encoding::Utf8, Encoding::Utf32Le);
        std::string wide;
        size_t read = 0;
        if (ConvertAll(back, out, 64, wide, read) != Status::Done || read != out.size()) std::abort();
    }
    if (from == Encoding::Utf8) {
        Converter there(Encoding::Utf8, Encoding::Utf32Be), back(Encoding::Utf32Be, Encoding::Utf8);
        std::string wide, again;
        size_t read = 0, readBack = 0;
        const std::string_view valid = in.substr(0, consumed);
        if (ConvertAll(there, valid, 64, wide, read) != Status::Done || read != valid.size()) std::abort();
        if (ConvertAll(back, wide, 64, again, readBack) != Status::Done || again != valid) std::abort();
    }
    return 0;
}
