// The bytes of an ACE file as the decoders see them: the file itself, or, for a compressed
// file, its expanded form held in memory behind the plain 16-byte signature.
//
// A compressed file is expanded only as far as it is read: Open expands its header, and
// ExpandThrough the rest up to the last byte the picture's layout needs. What the stream
// holds beyond that is never expanded, so a small picture followed by megabytes of
// padding costs what the small picture costs.
//
// The expanded form of the last compressed file stays in memory with the file's size and
// modification time, so the next call for the same unchanged file (the editor asks for
// the size first, then for the picture) expands nothing again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"
#include "texture_reader/ace_buffer.h"
#include "texture_reader/ace_expand.h"

namespace pellux {

enum class AceOpenResult {
    kOk,          // readable (a compressed file that failed to expand is read as it is)
    kCannotOpen,  // no such file, no permission, or an unusable path
    kRefused,     // a size in the file is beyond what the library accepts
};

class AceSource {
public:
    AceSource() = default;
    AceSource(const AceSource&) = delete;
    AceSource& operator=(const AceSource&) = delete;
    ~AceSource();

    AceOpenResult Open(const std::string& path);

    // Expands a compressed file far enough to read the bytes [begin, end) of its expanded
    // form (or to its end); the bytes already there are kept. Bytes that lie beyond the
    // length the file declares read as 0xFF whatever the stream holds, so a range that
    // starts there expands nothing. False when the stream breaks first: the file is then
    // read as it is, which makes it unreadable (its placeholder picture). True, doing
    // nothing, for a plain file.
    bool ExpandThrough(std::uint64_t begin, std::uint64_t end);

    // True when the file was compressed and has been expanded.
    bool expanded() const { return expanded_; }
    // For a compressed file whose stream has not been expanded to its end, the size its
    // header declares; the bytes beyond what has been expanded read as 0xFF.
    std::uint64_t size() const { return size_; }

    // The n bytes at offset, 0xFF where the file has none (near or past its end). The
    // pointer stays valid until the next call. Reads go through a window of a few hundred
    // kilobytes that stays in the processor's cache, so rows read in file order cost one
    // system call per window.
    const std::uint8_t* Bytes(std::uint64_t offset, std::size_t n);

    // Four bytes, least significant first; missing bytes read as 0xFF.
    std::uint32_t Le32(std::uint64_t offset);

private:
    // Reads up to n bytes at offset into out; answers the count read.
    std::size_t ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* out);
    // Expands the last compressed file up to `end` bytes of its expanded form.
    void Expand(std::uint64_t end);
    // Reads the last compressed file's expanded bytes, or the file as it is when its
    // stream broke.
    void UseExpansion();

    std::optional<plat::RandomAccessFile> file_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t size_ = 0;
    bool expanded_ = false;
    std::uint32_t declared_ = 0;                // a compressed file's expanded length
    std::unique_ptr<ZlibExpansion> expansion_;  // this call's expansion of its stream
    const std::uint8_t* memory_ = nullptr;      // the expanded file, when expanded_
    std::uint64_t held_ = 0;                    // the bytes of it expanded so far
    std::uint64_t windowStart_ = 0;             // the file bytes now in the window
    std::uint64_t windowEnd_ = 0;
};

}  // namespace pellux
