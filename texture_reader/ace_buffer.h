// A growable byte buffer that does not clear what it adds. The decoders overwrite every
// byte they hand out, so zero-filling fresh memory (and faulting it in twice) would only
// cost time; the library keeps one of these per purpose from call to call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace pellux {

class ByteBuffer {
public:
    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

    // Makes the buffer n bytes long. The first min(old size, n) bytes are kept when keep is
    // set; the others are left as they happen to be. Throws std::bad_alloc.
    void Resize(std::size_t n, bool keep = false) {
        // Memory held after one huge texture is given back once ordinary sizes return.
        const bool shrink = capacity_ > kKeepLimit && n <= kKeepLimit;
        if (n > capacity_ || shrink) {
            auto fresh = std::make_unique_for_overwrite<std::uint8_t[]>(n);
            if (keep && size_ > 0) std::memcpy(fresh.get(), bytes_.get(), size_ < n ? size_ : n);
            bytes_ = std::move(fresh);
            capacity_ = n;
        }
        size_ = n;
    }

private:
    static constexpr std::size_t kKeepLimit = std::size_t(64) << 20;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace pellux
