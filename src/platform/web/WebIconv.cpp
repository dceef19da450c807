// The C library's iconv for the browser build, over TextConversion.h: the Unicode encodings,
// Latin-1 and ASCII, which is all SDL asks for. Defining the three functions here keeps the
// library's own iconv, with the tables of the legacy Asian character sets it would put in the
// page's code, out of the link; asked for another character set, iconv_open fails with EINVAL.
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <new>

#include "platform/web/TextConversion.h"

namespace {

using Platform::Web::TextConversion::Converter;
using Platform::Web::TextConversion::EncodingNamed;
using Platform::Web::TextConversion::Status;

const iconv_t kFailed = reinterpret_cast<iconv_t>(static_cast<size_t>(-1));

}  // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
    const auto target = EncodingNamed(to ? to : "");
    const auto source = EncodingNamed(from ? from : "");
    if (!target || !source) {
        errno = EINVAL;
        return kFailed;
    }
    auto* converter = new (std::nothrow) Converter(*source, *target);
    if (!converter) {
        errno = ENOMEM;
        return kFailed;
    }
    return converter;
}

size_t iconv(iconv_t handle, char** __restrict in, size_t* __restrict inLeft, char** __restrict out,
             size_t* __restrict outLeft) {
    if (handle == kFailed || !handle) {
        errno = EBADF;
        return static_cast<size_t>(-1);
    }
    auto* converter = static_cast<Converter*>(handle);
    if (!in || !*in || !inLeft) {  // back to the initial state; these encodings write nothing for it
        converter->Reset();
        return 0;
    }
    size_t noRoom = 0;
    char* none = nullptr;
    char*& target = out && *out ? *out : none;
    size_t& room = out && *out && outLeft ? *outLeft : noRoom;
    const char* source = *in;
    size_t irreversible = 0;
    const Status status = converter->Convert(source, *inLeft, target, room, irreversible);
    *in = const_cast<char*>(source);
    switch (status) {
        case Status::Done:
            return irreversible;
        case Status::OutputFull:
            errno = E2BIG;
            break;
        case Status::Invalid:
            errno = EILSEQ;
            break;
        case Status::Incomplete:
            errno = EINVAL;
            break;
    }
    return static_cast<size_t>(-1);
}

int iconv_close(iconv_t handle) {
    if (handle == kFailed || !handle) {
        errno = EBADF;
        return -1;
    }
    delete static_cast<Converter*>(handle);
    return 0;
}

}  // extern "C"
