#include "terrain_generator/app/tile_writing/terrain_tokens.h"

#include <array>
#include <bit>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/files.h"

namespace ravok {
namespace {

using msts::TokenValue;
using Id = TerrainTokenId;

constexpr std::uint64_t kHeaderSize = msts::kTerrainFileHeaderSize;
constexpr std::uint32_t kLowestId = 136;   // 0x88, the tile record
constexpr std::uint32_t kHighestId = 282;  // 0x11A, the last kept block
constexpr std::uint32_t kValueLength = 5;  // label-length byte + 4-byte value

// The largest terrain file the walk takes, the editor's own limit for reading one: a real
// .t is tens of kilobytes, and walking a file of gigabytes would hold a tile run for
// minutes for a file that is no tile.
constexpr std::uint64_t kMaxTerrainFileBytes = std::uint64_t(64) << 20;

// The file's bytes, either in memory or in the file itself; reads outside the file
// fail instead of returning short. The file is read a window at a time, so the walk's
// small steps cost no system call each.
class ByteSource {
public:
    explicit ByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes), size_(bytes.size()) {}
    explicit ByteSource(const plat::RandomAccessFile& file)
        : file_(&file), size_(file.Size()), window_(kWindowBytes) {}

    std::uint64_t size() const { return size_; }

    template <class T>
    std::optional<T> Value(std::uint64_t offset) const {
        if (!file_) {
            if (offset > bytes_.size()) return std::nullopt;
            return plat::ReadIntegerAt<T>(bytes_, static_cast<std::size_t>(offset));
        }
        if (offset > size_ || sizeof(T) > size_ - offset) return std::nullopt;
        if (offset < windowStart_ || offset + sizeof(T) > windowStart_ + windowFilled_) {
            // Windows overlap by a value's width, so no value straddles two of them.
            windowStart_ = offset;
            windowFilled_ = file_->ReadUpTo(offset, window_);
            if (windowFilled_ < sizeof(T)) {
                windowFilled_ = 0;
                return std::nullopt;
            }
        }
        return plat::ReadIntegerAt<T>(std::span<const std::uint8_t>(window_.data(), windowFilled_),
                                      static_cast<std::size_t>(offset - windowStart_));
    }
    std::optional<std::uint32_t> U32(std::uint64_t offset) const {
        return Value<std::uint32_t>(offset);
    }
    std::optional<std::uint8_t> U8(std::uint64_t offset) const {
        return Value<std::uint8_t>(offset);
    }

private:
    static constexpr std::size_t kWindowBytes = 64 * 1024;
    std::span<const std::uint8_t> bytes_;
    const plat::RandomAccessFile* file_ = nullptr;
    std::uint64_t size_ = 0;
    mutable std::vector<std::uint8_t> window_;
    mutable std::uint64_t windowStart_ = 0;
    mutable std::size_t windowFilled_ = 0;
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

std::optional<std::int32_t> IntTerrainToken(std::span<const std::uint8_t> file, TerrainTokenId id) {
    const auto at = FindTerrainTokenValue(file, id);
    if (!at) return std::nullopt;
    return plat::ReadIntegerAt<std::int32_t>(file, *at);
}

std::optional<float> FloatTerrainToken(std::span<const std::uint8_t> file, TerrainTokenId id) {
    const auto at = FindTerrainTokenValue(file, id);
    if (!at) return std::nullopt;
    return plat::ReadFloatAt(file, *at);
}

int ReadTerrainToken(const std::filesystem::path& file, TerrainTokenId id, float* floatValue,
                     std::int32_t* intValue) {
    const bool isFloat = IsFloatTerrainToken(id);
    if (!IsSearchableTerrainToken(id) || (isFloat ? !floatValue : !intValue)) return 0;
    const auto f = plat::RandomAccessFile::Open(file, plat::RandomAccessFile::Mode::Read);
    if (!f || f->Size() > kMaxTerrainFileBytes) return 0;
    const ByteSource src(*f);
    const auto at = Walk(src, id);
    if (!at) return 0;
    const auto bits = src.U32(*at);
    if (!bits) return 0;
    if (isFloat) {
        *floatValue = std::bit_cast<float>(*bits);
    } else {
        *intValue = static_cast<std::int32_t>(*bits);
    }
    return 1;
}

int WriteTerrainToken(const std::filesystem::path& file, TerrainTokenId id, const float* floatValue,
                      const std::int32_t* intValue) {
    const bool isFloat = IsFloatTerrainToken(id);
    if (!IsSearchableTerrainToken(id) || (isFloat ? !floatValue : !intValue)) return 0;
    auto f = plat::RandomAccessFile::Open(file, plat::RandomAccessFile::Mode::ReadWrite);
    if (!f || f->Size() > kMaxTerrainFileBytes) return 0;
    const auto at = Walk(ByteSource(*f), id);
    if (!at) return 0;
    const auto le = isFloat ? plat::LittleEndianBytes(*floatValue)
                            : plat::LittleEndianBytes(static_cast<std::uint32_t>(*intValue));
    return f->WriteAt(*at, le) ? 1 : 0;
}

}  // namespace ravok
