#include "terrain_generator/app/tile_writing/terrain_tokens.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace ravok {
namespace {

using msts::TokenValue;
using Id = TerrainTokenId;

constexpr std::uint64_t kHeaderSize = msts::kTerrainFileHeaderSize;
constexpr std::uint32_t kLowestId = 136;   // 0x88, the tile record
constexpr std::uint32_t kHighestId = 282;  // 0x11A, the last kept block
constexpr std::uint32_t kValueLength = 5;  // label-length byte + 4-byte value

// The file's bytes, either in memory or behind a descriptor; reads outside the file
// fail instead of returning short.
class ByteSource {
public:
    explicit ByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes), size_(bytes.size()) {}
    ByteSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    std::uint64_t size() const { return size_; }

    bool Read(std::uint64_t offset, void* out, std::size_t count) const {
        if (offset > size_ || count > size_ - offset) return false;
        if (fd_ < 0) {
            std::memcpy(out, bytes_.data() + offset, count);
            return true;
        }
        auto* dest = static_cast<std::uint8_t*>(out);
        while (count > 0) {
            const ssize_t got = ::pread(fd_, dest, count, static_cast<off_t>(offset));
            if (got <= 0) return false;
            dest += got;
            offset += static_cast<std::uint64_t>(got);
            count -= static_cast<std::size_t>(got);
        }
        return true;
    }

    std::optional<std::uint32_t> U32(std::uint64_t offset) const {
        std::uint8_t b[4];
        if (!Read(offset, b, 4)) return std::nullopt;
        return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
               std::uint32_t{b[3]} << 24;
    }
    std::optional<std::uint8_t> U8(std::uint64_t offset) const {
        std::uint8_t b = 0;
        if (!Read(offset, &b, 1)) return std::nullopt;
        return b;
    }

private:
    std::span<const std::uint8_t> bytes_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

bool IsEnteredContainer(std::uint32_t id) {
    switch (id) {
        case TokenValue(Id::Terrain):
        case TokenValue(Id::Samples):
        case TokenValue(Id::PatchSets):
        case TokenValue(Id::PatchSetBody):
        case TokenValue(Id::PatchArray):
            return true;
        default:
            return false;
    }
}

std::optional<std::uint64_t> Walk(const ByteSource& src, Id wanted) {
    if (!IsSearchableTerrainToken(wanted)) return std::nullopt;
    const std::uint32_t wantedId = TokenValue(wanted);
    std::uint64_t pos = kHeaderSize;
    while (true) {
        const auto id = src.U32(pos);
        if (!id) return std::nullopt;
        if (*id < kLowestId || *id > kHighestId) {
            // Not a record id: step on by the id's own width, as the walk always has.
            pos += 4;
            continue;
        }
        const auto length = src.U32(pos + 4);
        const auto label = src.U8(pos + 8);
        if (!length || !label) return std::nullopt;
        // A label (UTF-16 units) sits between the label-length byte and the body.
        const std::uint64_t body = pos + 9 + 2 * std::uint64_t{*label};
        if (IsEnteredContainer(*id)) {
            pos = body;
        } else if (*id == TokenValue(Id::PatchSet)) {
            pos = body + 4;  // its leading int32; the patch-set body follows inside
        } else if (*id == wantedId && *length == kValueLength && *label == 0 &&
                   pos + 13 <= src.size()) {
            return pos + 9;
        } else {
            pos += 8 + std::uint64_t{*length};
        }
    }
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::optional<std::uint64_t> RegularFileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace

bool IsSearchableTerrainToken(TerrainTokenId id) {
    switch (id) {
        case Id::GridCount:
        case Id::Floor:
        case Id::Scale:
        case Id::GridSpacing:
        case Id::PatchesPerSide:
            return true;
        default:
            return false;
    }
}

bool IsFloatTerrainToken(TerrainTokenId id) {
    return id == Id::Floor || id == Id::Scale || id == Id::GridSpacing;
}

std::optional<std::size_t> FindTerrainTokenValue(std::span<const std::uint8_t> file,
                                                 TerrainTokenId id) {
    const auto at = Walk(ByteSource(file), id);
    if (!at) return std::nullopt;
    return static_cast<std::size_t>(*at);
}

int ReadTerrainToken(const std::filesystem::path& file, TerrainTokenId id, float* floatValue,
                     std::int32_t* intValue) {
    const bool isFloat = IsFloatTerrainToken(id);
    if (!IsSearchableTerrainToken(id) || (isFloat ? !floatValue : !intValue)) return 0;
    Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0) return 0;
    const auto size = RegularFileSize(f.fd);
    if (!size) return 0;
    const ByteSource src(f.fd, *size);
    const auto at = Walk(src, id);
    if (!at) return 0;
    const auto bits = src.U32(*at);
    if (!bits) return 0;
    if (isFloat) {
        std::memcpy(floatValue, &*bits, 4);
    } else {
        *intValue = static_cast<std::int32_t>(*bits);
    }
    return 1;
}

int WriteTerrainToken(const std::filesystem::path& file, TerrainTokenId id,
                      const float* floatValue, const std::int32_t* intValue) {
    const bool isFloat = IsFloatTerrainToken(id);
    if (!IsSearchableTerrainToken(id) || (isFloat ? !floatValue : !intValue)) return 0;
    Fd f{::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0) return 0;
    const auto size = RegularFileSize(f.fd);
    if (!size) return 0;
    const auto at = Walk(ByteSource(f.fd, *size), id);
    if (!at) return 0;
    std::uint32_t bits = 0;
    if (isFloat) {
        std::memcpy(&bits, floatValue, 4);
    } else {
        bits = static_cast<std::uint32_t>(*intValue);
    }
    const std::uint8_t le[4] = {std::uint8_t(bits), std::uint8_t(bits >> 8),
                                std::uint8_t(bits >> 16), std::uint8_t(bits >> 24)};
    if (::pwrite(f.fd, le, 4, static_cast<off_t>(*at)) != 4) return 0;
    return 1;
}

}  // namespace ravok
