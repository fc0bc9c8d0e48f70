// The bytes that zlib's inflate has put out in this process, whoever called it (our own
// code, libpng inside the toolkit's image handlers): a reader that expands a compressed
// stream further than the picture it holds shows here, whatever the machine's speed.
//
// The definition of inflate below takes the place of zlib's own for the whole program
// and hands every call on to it: include this header in exactly one source file of a
// test program.
#pragma once

#include <dlfcn.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>

namespace test_support {

inline std::atomic<std::uint64_t> inflatedBytes{0};

// What inflate has put out since its construction.
struct InflatedSince {
    std::uint64_t at = inflatedBytes.load();
    std::uint64_t Bytes() const { return inflatedBytes.load() - at; }
};

}  // namespace test_support

extern "C" int inflate(z_streamp stream, int flush) {
    using Inflate = int (*)(z_streamp, int);
    static const auto real = reinterpret_cast<Inflate>(::dlsym(RTLD_NEXT, "inflate"));
    const uLong before = stream ? stream->total_out : 0;
    const int result = real(stream, flush);
    if (stream) test_support::inflatedBytes += stream->total_out - before;
    return result;
}
