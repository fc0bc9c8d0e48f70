// The bytes of an ACE file as the decoders see them: the file itself, or, for a compressed
// file, its expanded form held in memory behind the plain 16-byte signature.
//
// The expanded form of the last compressed file stays in memory with the file's size and
// modification time, so the next call for the same unchanged file (the editor asks for
// the size first, then for the picture) expands nothing again.
#pragma once

#include <cstdint>
#include <span>
#include <string>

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
  ~AceSource();

  AceOpenResult Open(const std::string& path);

  // True when the file was compressed and has been expanded.
  bool expanded() const { return expanded_; }
  std::uint64_t size() const { return size_; }

  // Bytes [offset, offset + length) as far as the file has them: the answer is shorter,
  // possibly empty, near or past the end. Readers treat every missing byte as 0xFF.
  // The span stays valid until the next call of Span.
  std::span<const std::uint8_t> Span(std::uint64_t offset, std::uint64_t length);

  // Four bytes, least significant first; missing bytes read as 0xFF.
  std::uint32_t Le32(std::uint64_t offset);

 private:
  // Reads up to n bytes at offset into out; answers the count read.
  std::size_t ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* out);
  void ExpandCompressed(std::uint32_t declaredLength);

  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool expanded_ = false;
  const std::uint8_t* memory_ = nullptr;  // the expanded file, when expanded_
};

// Copies n bytes from `from` starting at `at` into out, 0xFF where `from` has none.
void CopyOrFill(std::span<const std::uint8_t> from, std::uint64_t at, std::size_t n,
                std::uint8_t* out);

}  // namespace pellux
