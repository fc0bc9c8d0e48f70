#include "texture_reader/ace_expand.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace pellux {

bool ExpansionAllowed(std::uint64_t declaredLength, std::uint64_t streamBytes) {
    if (declaredLength > kMaxExpandedLength) return false;
    return declaredLength <= kFreeExpansion || declaredLength / kMaxExpansionRatio <= streamBytes;
}

std::size_t ExpandZlibPrefix(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(stream.size(), 1u << 20));
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int status = Z_OK;
    while (status == Z_OK && z.avail_out > 0 && z.avail_in > 0) status = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = out.size() - z.avail_out;
    inflateEnd(&z);
    return got;
}

bool ExpandZlib(std::span<const std::uint8_t> stream, std::uint64_t declaredLength,
                std::size_t start, ByteBuffer& out) {
    out.Resize(start, true);
    if (declaredLength > kMaxExpandedLength) return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;

    std::uint64_t produced = 0;
    // A first guess from the compressed size; grows by doubling up to the declared length.
    std::uint64_t capacity =
        std::min<std::uint64_t>(declaredLength, std::max<std::uint64_t>(stream.size() * 4, 65536));
    const std::uint8_t* next = stream.data();
    std::uint64_t left = stream.size();
    bool ok = false;
    out.Resize(start + capacity, true);
    for (;;) {
        if (produced == capacity && capacity < declaredLength) {
            capacity = std::min<std::uint64_t>(declaredLength, capacity * 2);
            out.Resize(start + capacity, true);
        }
        // Once the declared length is full, one spare byte tells a stream that only has its
        // trailer left from one that would write more than declared.
        std::uint8_t spare = 0;
        const bool full = produced == capacity;
        const auto chunkIn =
            static_cast<uInt>(std::min<std::uint64_t>(left, std::numeric_limits<uInt>::max()));
        const auto chunkOut = full ? 1u
                                   : static_cast<uInt>(std::min<std::uint64_t>(
                                         capacity - produced, std::numeric_limits<uInt>::max()));
        z.next_in = const_cast<Bytef*>(next);
        z.avail_in = chunkIn;
        z.next_out = full ? &spare : out.data() + start + produced;
        z.avail_out = chunkOut;
        const int status = inflate(&z, Z_NO_FLUSH);
        const uInt wrote = chunkOut - z.avail_out;
        next += chunkIn - z.avail_in;
        left -= chunkIn - z.avail_in;
        if (full && wrote > 0) break;  // longer than declared
        if (!full) produced += wrote;
        if (status == Z_STREAM_END) {
            ok = true;
            break;
        }
        if (status != Z_OK) break;  // damaged, or the input ended mid-stream
    }
    inflateEnd(&z);
    out.Resize(ok ? start + produced : start, true);
    return ok;
}

}  // namespace pellux
