#include "texture_reader/ace_source.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/byte_reader.h"
#include "texture_reader/ace_expand.h"
#include "texture_reader/ace_limits.h"

namespace pellux {
namespace {

constexpr char kPlainSignature[] = "SIMISA@@@@@@@@@@";
constexpr std::uint64_t kCompressedHeader = 16;

// The library is not reentrant (one caller thread), so its buffers are module state:
// the window that file reads land in, and the last expanded file with what identifies
// the file it came from.
struct ExpandedFile {
    bool valid = false;
    bool ok = false;  // false: the stream did not expand, read the file as it is
    std::string path;
    std::uint64_t fileSize = 0;
    plat::RandomAccessFile::Stamp modified;
    ByteBuffer bytes;  // plain signature, then the expanded stream
};

constexpr std::size_t kWindowBytes = 256 * 1024;

ByteBuffer window;
ExpandedFile lastExpanded;

}  // namespace

AceOpenResult AceSource::Open(const std::string& path) {
    if (path.empty() || path.size() >= PATH_MAX) return AceOpenResult::kCannotOpen;
    // Only a regular file: folders and devices open for reading too but are no textures,
    // and a named pipe must not hang the caller.
    file_ = plat::RandomAccessFile::Open(path, plat::RandomAccessFile::Mode::Read);
    if (!file_) return AceOpenResult::kCannotOpen;
    size_ = file_->Size();
    const plat::RandomAccessFile::Stamp modified = file_->Modified();

    // Bytes 8-11 are "@@@@" in a plain file; otherwise they hold the expanded length.
    std::uint8_t head[kCompressedHeader];
    const std::size_t got = ReadAt(0, sizeof head, head);
    std::memset(head + got, 0xFF, sizeof head - got);
    if (std::memcmp(head + 8, "@@@@", 4) == 0) return AceOpenResult::kOk;
    const std::uint32_t declared = Le32(8);
    const std::uint64_t stream = size_ > kCompressedHeader ? size_ - kCompressedHeader : 0;
    if (size_ > kMaxExpandedLength || !ExpansionAllowed(declared, stream))
        return AceOpenResult::kRefused;
    // The picture's sides lie in the stream's first bytes (file bytes 24-31 once
    // expanded): a picture beyond the limits is refused before the stream is expanded.
    {
        std::uint8_t packed[4096];
        const std::size_t got = ReadAt(kCompressedHeader, sizeof packed, packed);
        std::uint8_t head[16];
        if (ExpandZlibPrefix({packed, got}, head) == sizeof head) {
            const auto width = static_cast<std::int32_t>(plat::ReadU32At(head, 8).value_or(0));
            const auto height = static_cast<std::int32_t>(plat::ReadU32At(head, 12).value_or(0));
            if (!PictureSizeAllowed(width, height)) return AceOpenResult::kRefused;
        }
    }

    ExpandedFile& last = lastExpanded;
    if (!(last.valid && last.path == path && last.fileSize == size_ && last.modified == modified)) {
        last.valid = false;
        ExpandCompressed(declared);
        last.path = path;
        last.fileSize = size_;
        last.modified = modified;
        last.valid = true;
    }
    // A stream that does not expand leaves the file as it is: its bytes 6-9 then mark it
    // unreadable, and it decodes as the placeholder picture.
    if (last.ok) {
        memory_ = last.bytes.data();
        size_ = last.bytes.size();
        expanded_ = true;
    }
    return AceOpenResult::kOk;
}

void AceSource::ExpandCompressed(std::uint32_t declaredLength) {
    ExpandedFile& last = lastExpanded;
    last.ok = false;
    const std::uint64_t streamBytes = size_ > kCompressedHeader ? size_ - kCompressedHeader : 0;
    window.Resize(static_cast<std::size_t>(streamBytes));
    const std::size_t got = ReadAt(kCompressedHeader, window.size(), window.data());
    windowEnd_ = windowStart_;  // the window now holds the stream, not file bytes
    last.bytes.Resize(16);
    std::memcpy(last.bytes.data(), kPlainSignature, 16);
    last.ok = ExpandZlib({window.data(), got}, declaredLength, 16, last.bytes);
}

std::size_t AceSource::ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* out) {
    // A failed read counts as the end of the file, never as data from elsewhere.
    return file_ ? file_->ReadUpTo(offset, {out, n}) : 0;
}

const std::uint8_t* AceSource::Bytes(std::uint64_t offset, std::size_t n) {
    const std::uint64_t end = offset + n;
    if (expanded_ && end <= size_) return memory_ + offset;
    if (!expanded_ && offset >= windowStart_ && end <= windowEnd_) {
        return window.data() + (offset - windowStart_);
    }
    // Fill the window from offset on; what the file lacks becomes 0xFF.
    const std::size_t length = std::max(n, kWindowBytes);
    window.Resize(length);
    std::size_t got = 0;
    if (expanded_) {
        if (offset < size_) {
            got = static_cast<std::size_t>(size_ - offset);
            std::memcpy(window.data(), memory_ + offset, got);
        }
    } else {
        got =
            offset < size_
                ? ReadAt(offset,
                         static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset)),
                         window.data())
                : 0;
    }
    std::memset(window.data() + got, 0xFF, length - got);
    windowStart_ = offset;
    windowEnd_ = offset + length;
    if (expanded_) windowEnd_ = windowStart_;  // the window held a one-off copy
    return window.data();
}

std::uint32_t AceSource::Le32(std::uint64_t offset) {
    std::uint8_t b[4];
    std::size_t got = 0;
    if (expanded_) {
        got = offset < size_ ? static_cast<std::size_t>(std::min<std::uint64_t>(4, size_ - offset))
                             : 0;
        if (got > 0) std::memcpy(b, memory_ + offset, got);
    } else {
        got = offset < size_ ? ReadAt(offset, 4, b) : 0;
    }
    if (got < 4) std::memset(b + got, 0xFF, 4 - got);
    return *plat::ReadU32At(b, 0);
}

}  // namespace pellux
