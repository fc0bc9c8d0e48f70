#include "texture_reader/ace_source.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/byte_reader.h"

namespace pellux {
namespace {

constexpr char kPlainSignature[] = "SIMISA@@@@@@@@@@";
constexpr std::uint64_t kCompressedHeader = 16;

// The library is not reentrant (one caller thread), so its buffers are module state:
// the window that file reads land in, and the last expanded file with what identifies
// the file it came from.
struct ExpandedFile {
    bool valid = false;
    bool ok = false;     // false: the stream did not expand, read the file as it is
    bool ended = false;  // the whole stream is in `bytes`
    std::string path;
    std::uint64_t fileSize = 0;
    plat::RandomAccessFile::Stamp modified;
    ByteBuffer bytes;  // plain signature, then the stream expanded so far
};

constexpr std::size_t kWindowBytes = 256 * 1024;
// The header and the offset tables that the layout reads: bytes 0-255. No more, so that
// a stream damaged just after a small picture still gives its picture.
constexpr std::uint64_t kHeaderBytes = 256;

ByteBuffer window;
ExpandedFile lastExpanded;

}  // namespace

AceSource::~AceSource() = default;

AceOpenResult AceSource::Open(const std::string& path) {
    if (path.empty() || path.size() >= PATH_MAX) return AceOpenResult::kCannotOpen;
    // Only a regular file: folders and devices open for reading too but are no textures,
    // and a named pipe must not hang the caller.
    file_ = plat::RandomAccessFile::Open(path, plat::RandomAccessFile::Mode::Read);
    if (!file_) return AceOpenResult::kCannotOpen;
    fileSize_ = size_ = file_->Size();
    const plat::RandomAccessFile::Stamp modified = file_->Modified();

    // Bytes 8-11 are "@@@@" in a plain file; otherwise they hold the expanded length.
    std::uint8_t head[kCompressedHeader];
    const std::size_t got = ReadAt(0, sizeof head, head);
    std::memset(head + got, 0xFF, sizeof head - got);
    if (std::memcmp(head + 8, "@@@@", 4) == 0) return AceOpenResult::kOk;
    declared_ = Le32(8);
    const std::uint64_t stream = size_ > kCompressedHeader ? size_ - kCompressedHeader : 0;
    if (size_ > kMaxExpandedLength || !ExpansionAllowed(declared_, stream))
        return AceOpenResult::kRefused;

    // The header first: the picture it claims is checked (ReadAceLayout) before anything
    // of its size is expanded, however many compressed bytes it takes to reach it.
    ExpandedFile& last = lastExpanded;
    if (!(last.valid && last.path == path && last.fileSize == size_ && last.modified == modified)) {
        last.valid = false;
        last.ok = true;
        last.ended = false;
        last.bytes.Resize(kCompressedHeader);
        std::memcpy(last.bytes.data(), kPlainSignature, kCompressedHeader);
        expansion_.reset();
        Expand(kHeaderBytes);
        last.path = path;
        last.fileSize = size_;
        last.modified = modified;
        last.valid = true;
    }
    UseExpansion();
    return AceOpenResult::kOk;
}

bool AceSource::ExpandThrough(std::uint64_t begin, std::uint64_t end) {
    if (!expanded_) return true;
    ExpandedFile& last = lastExpanded;
    const std::uint64_t whole = kCompressedHeader + std::uint64_t{declared_};
    if (last.ended || begin >= whole || last.bytes.size() >= std::min(end, whole)) return true;
    if (!expansion_) {
        // The bytes kept from an earlier call end short of what is asked now: the stream
        // is expanded again from its start.
        last.bytes.Resize(kCompressedHeader, true);
        last.ended = false;
    }
    Expand(end);
    UseExpansion();
    return last.ok;
}

void AceSource::Expand(std::uint64_t end) {
    ExpandedFile& last = lastExpanded;
    if (!last.ok || last.ended) return;
    if (!expansion_) {
        expansion_ = std::make_unique<ZlibExpansion>(
            [this](std::uint64_t offset, std::span<std::uint8_t> out) {
                return ReadAt(kCompressedHeader + offset, out.size(), out.data());
            },
            declared_);
    }
    const std::uint64_t want = end > kCompressedHeader ? end - kCompressedHeader : 0;
    switch (expansion_->ExpandTo(want, last.bytes, kCompressedHeader)) {
    case ZlibExpansion::Result::kMore:
        break;
    case ZlibExpansion::Result::kEnded:
        last.ended = true;
        break;
    case ZlibExpansion::Result::kFailed:
        last.ok = false;
        last.bytes.Resize(kCompressedHeader, true);
        break;
    }
}

void AceSource::UseExpansion() {
    const ExpandedFile& last = lastExpanded;
    windowStart_ = windowEnd_ = 0;
    // A stream that does not expand leaves the file as it is: its bytes 6-9 then mark it
    // unreadable, and it decodes as the placeholder picture.
    if (!last.ok) {
        expanded_ = false;
        memory_ = nullptr;
        held_ = 0;
        size_ = fileSize_;
        return;
    }
    expanded_ = true;
    memory_ = last.bytes.data();
    held_ = last.bytes.size();
    size_ = last.ended ? held_ : kCompressedHeader + std::uint64_t{declared_};
}

std::size_t AceSource::ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* out) {
    // A failed read counts as the end of the file, never as data from elsewhere.
    return file_ ? file_->ReadUpTo(offset, {out, n}) : 0;
}

const std::uint8_t* AceSource::Bytes(std::uint64_t offset, std::size_t n) {
    const std::uint64_t end = offset + n;
    if (expanded_ && end <= held_) return memory_ + offset;
    if (!expanded_ && offset >= windowStart_ && end <= windowEnd_) {
        return window.data() + (offset - windowStart_);
    }
    // Fill the window from offset on; what the file lacks becomes 0xFF.
    const std::size_t length = std::max(n, kWindowBytes);
    window.Resize(length);
    std::size_t got = 0;
    if (expanded_) {
        if (offset < held_) {
            got = static_cast<std::size_t>(std::min<std::uint64_t>(held_ - offset, length));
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
        got = offset < held_ ? static_cast<std::size_t>(std::min<std::uint64_t>(4, held_ - offset))
                             : 0;
        if (got > 0) std::memcpy(b, memory_ + offset, got);
    } else {
        got = offset < size_ ? ReadAt(offset, 4, b) : 0;
    }
    if (got < 4) std::memset(b + got, 0xFF, 4 - got);
    return *plat::ReadU32At(b, 0);
}

}  // namespace pellux
