// The bytes of an ACE file as the decoders see them: the file itself, or, for a compressed
// file, its expanded form held in memory behind the plain 16-byte signature.
//
// The expanded form of the last compressed file stays in memory with the file's size and
// modification time, so the next call for the same unchanged file (the editor asks for
// the size first, then for the picture) expands nothing again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"
#include "texture_reader/ace_buffer.h"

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
    ~AceSource() = default;

    AceOpenResult Open(const std::string& path);

    // True when the file was compressed and has been expanded.
    bool expanded() const { return expanded_; }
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
    void ExpandCompressed(std::uint32_t declaredLength);

    std::optional<plat::RandomAccessFile> file_;
    std::uint64_t size_ = 0;
    bool expanded_ = false;
    const std::uint8_t* memory_ = nullptr;  // the expanded file, when expanded_
    std::uint64_t windowStart_ = 0;         // the file bytes now in the window
    std::uint64_t windowEnd_ = 0;
};

}  // namespace pellux
