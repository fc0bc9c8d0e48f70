// In-memory expansion of the zlib stream of a compressed ACE file.
#pragma once

#include <cstdint>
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

// Expands the first bytes of a zlib stream into `out` (at most out.size() bytes) and
// answers how many arrived: the header of a compressed texture, read before the whole
// stream is expanded. Fewer for a short or damaged stream.
std::size_t ExpandZlibPrefix(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out);

// Expands a complete zlib stream that must not exceed declaredLength bytes, appending to
// out after its first `start` bytes. Memory grows with the data actually produced, so a
// false declared length costs nothing. Returns false for a damaged or truncated stream,
// or one longer than declared; out then holds `start` bytes.
bool ExpandZlib(std::span<const std::uint8_t> stream, std::uint64_t declaredLength,
                std::size_t start, ByteBuffer& out);

}  // namespace pellux
