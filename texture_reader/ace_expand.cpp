#include "texture_reader/ace_expand.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace pellux {
namespace {

// Compressed bytes read from the file at a time.
constexpr std::size_t kInputChunk = 64 * 1024;
// The first output allowance; it doubles while more is asked for.
constexpr std::uint64_t kFirstOutput = 64 * 1024;

}  // namespace

bool ExpansionAllowed(std::uint64_t declaredLength, std::uint64_t streamBytes) {
    if (declaredLength > kMaxExpandedLength) return false;
    return declaredLength <= kFreeExpansion || declaredLength / kMaxExpansionRatio <= streamBytes;
}

struct ZlibExpansion::Stream {
    z_stream z{};
    bool live = false;
    std::vector<std::uint8_t> input;
    ~Stream() {
        if (live) inflateEnd(&z);
    }
};

ZlibExpansion::ZlibExpansion(Input input, std::uint64_t limit)
    : input_(std::move(input)), limit_(limit), stream_(std::make_unique<Stream>()) {
    stream_->live = inflateInit(&stream_->z) == Z_OK;
    if (!stream_->live) result_ = Result::kFailed;
}

ZlibExpansion::~ZlibExpansion() = default;

ZlibExpansion::Result ZlibExpansion::Fail() {
    result_ = Result::kFailed;
    return result_;
}

ZlibExpansion::Result ZlibExpansion::ExpandTo(std::uint64_t want, ByteBuffer& out,
                                              std::size_t base) {
    if (result_ != Result::kMore) return result_;
    z_stream& z = stream_->z;
    want = std::min(want, limit_);
    Result result = Result::kMore;
    for (;;) {
        // Short of the declared length the stream may go on; at it, it must end there.
        if (produced_ >= want && want < limit_) break;
        if (z.avail_in == 0) {
            stream_->input.resize(kInputChunk);
            const std::size_t got = input_(inputOffset_, stream_->input);
            inputOffset_ += got;
            z.next_in = stream_->input.data();
            z.avail_in = static_cast<uInt>(got);
            if (got == 0) {
                result = Fail();  // the file ends inside the stream
                break;
            }
        }
        // Once the declared length is full, one spare byte tells a stream that only has
        // its trailer left from one that would write more than declared.
        std::uint8_t spare = 0;
        const bool full = produced_ >= limit_;
        uInt room = 1;
        if (full) {
            z.next_out = &spare;
        } else {
            const std::uint64_t capacity = out.size() - base;
            if (capacity <= produced_) {
                const std::uint64_t grown =
                    std::min(want, std::max(kFirstOutput, 2 * std::max(capacity, produced_)));
                out.Resize(static_cast<std::size_t>(base + grown), true);
            }
            room = static_cast<uInt>(std::min<std::uint64_t>(out.size() - base - produced_,
                                                             std::numeric_limits<uInt>::max()));
            z.next_out = out.data() + base + produced_;
        }
        z.avail_out = room;
        const int status = inflate(&z, Z_NO_FLUSH);
        const uInt wrote = room - z.avail_out;
        if (full && wrote > 0) {
            result = Fail();  // longer than declared
            break;
        }
        if (!full) produced_ += wrote;
        if (status == Z_STREAM_END) {
            result = result_ = Result::kEnded;
            break;
        }
        // Z_BUF_ERROR only says that this call could make no progress: the loop gives
        // it more input or more room. With both still there, the stream is stuck.
        const bool stuck = status == Z_BUF_ERROR && z.avail_in > 0 && z.avail_out > 0;
        if ((status != Z_OK && status != Z_BUF_ERROR) || stuck) {
            result = Fail();
            break;
        }
    }
    out.Resize(static_cast<std::size_t>(base + produced_), true);
    return result;
}

}  // namespace pellux
