// Expansion of the zlib stream of a compressed ACE file, a part at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "texture_reader/ace_buffer.h"

namespace pellux {

// The largest expanded length accepted; a larger declared length refuses the file. The
// largest picture the library accepts (ace_limits.h) with all its levels takes about
// 24 MiB in the largest layout.
inline constexpr std::uint64_t kMaxExpandedLength = 64ull << 20;

// A declared length above this must be backed by compressed data: more than
// kMaxExpansionRatio expanded bytes for each compressed byte refuses the file before
// anything is expanded. Real textures expand a few times over; only uniform pictures come
// near zlib's limit of about 1000, and those stay below the free allowance at any size
// the editor shows.
inline constexpr std::uint64_t kFreeExpansion = 32ull << 20;
inline constexpr std::uint64_t kMaxExpansionRatio = 64;

// True when a compressed file of this many stream bytes may declare this length.
bool ExpansionAllowed(std::uint64_t declaredLength, std::uint64_t streamBytes);

// One zlib stream expanded only as far as a caller asks: the header first, then up to the
// last byte the picture's layout reads. Whatever a stream holds after that (padding,
// further levels, a bomb of zeros) is never expanded, and the compressed bytes are read
// from the file a chunk at a time, so neither costs memory. Empty blocks that produce
// nothing are walked through like any others, however many there are.
class ZlibExpansion {
public:
    // Reads up to out.size() stream bytes from `offset` on; fewer at the stream's end.
    using Input = std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> out)>;

    // `limit`: the most bytes the stream may expand to (the file's declared length).
    ZlibExpansion(Input input, std::uint64_t limit);
    ~ZlibExpansion();
    ZlibExpansion(const ZlibExpansion&) = delete;
    ZlibExpansion& operator=(const ZlibExpansion&) = delete;

    enum class Result {
        kMore,    // stopped where asked; the stream goes on
        kEnded,   // the stream ended (at most `limit` bytes)
        kFailed,  // damaged, cut short, or longer than `limit`
    };

    // Expands until `want` bytes have arrived in total (at most `limit`) or the stream
    // ends, writing them to `out` after its first `base` bytes. `out` grows with the
    // bytes that really arrive, never to a size a file only claims, and is left holding
    // base + produced() bytes. Asking for `limit` bytes also checks that the stream ends
    // there. Once ended or failed, further calls answer the same.
    Result ExpandTo(std::uint64_t want, ByteBuffer& out, std::size_t base);

    std::uint64_t produced() const { return produced_; }

private:
    struct Stream;
    Result Fail();

    Input input_;
    std::uint64_t limit_;
    std::unique_ptr<Stream> stream_;
    std::uint64_t produced_ = 0;
    std::uint64_t inputOffset_ = 0;
    Result result_ = Result::kMore;
};

}  // namespace pellux
