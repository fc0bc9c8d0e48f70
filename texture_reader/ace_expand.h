// In-memory expansion of the zlib stream of a compressed ACE file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pellux {

// The largest expanded length accepted; a larger declared length refuses the file.
inline constexpr std::uint64_t kMaxExpandedLength = 1ull << 30;

// Expands a complete zlib stream that must not exceed declaredLength bytes. Memory grows
// with the data actually produced, so a false declared length costs nothing. Returns
// false for a damaged or truncated stream, or one longer than declared.
bool ExpandZlib(std::span<const std::uint8_t> stream, std::uint64_t declaredLength,
                std::vector<std::uint8_t>& out);

}  // namespace pellux
