#include "terrain_generator/app/tile_writing/terrain_tokens.h"

#include <array>
#include <bit>
#include <vector>

#include "msts/terrain_file_check.h"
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

// The file's bytes in memory; reads outside them fail instead of returning short.
class ByteSource {
public:
    explicit ByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t size() const { return bytes_.size(); }
    std::optional<std::uint32_t> U32(std::uint64_t offset) const {
        return Value<std::uint32_t>(offset);
    }
    std::optional<std::uint8_t> U8(std::uint64_t offset) const {
        return Value<std::uint8_t>(offset);
    }

private:
    template <class T>
    std::optional<T> Value(std::uint64_t offset) const {
        if (offset > bytes_.size()) return std::nullopt;
        return plat::ReadIntegerAt<T>(bytes_, static_cast<std::size_t>(offset));
    }
    std::span<const std::uint8_t> bytes_;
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

// The whole file, which the checks need: a terrain file is tens of kilobytes.
bool ReadWhole(const plat::RandomAccessFile& f, std::vector<std::uint8_t>& bytes) {
    const std::uint64_t size = f.Size();
    if (size > kMaxTerrainFileBytes) return false;
    bytes.resize(static_cast<std::size_t>(size));
    return f.ReadUpTo(0, bytes) == bytes.size();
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
    // A file the editor refuses as damaged has no value to read or patch: its records
    // cannot be told from stray bytes, so a value found there may be anything.
    if (!IsSearchableTerrainToken(id) || !msts::IsReadableTerrainFile(file)) return std::nullopt;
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
    std::vector<std::uint8_t> bytes;
    if (!f || !ReadWhole(*f, bytes)) return 0;
    const auto at = FindTerrainTokenValue(bytes, id);
    if (!at) return 0;
    const auto bits = plat::ReadU32At(bytes, *at);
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
    std::vector<std::uint8_t> bytes;
    if (!f || !ReadWhole(*f, bytes)) return 0;
    const auto at = FindTerrainTokenValue(bytes, id);
    if (!at) return 0;
    const auto le = isFloat ? plat::LittleEndianBytes(*floatValue)
                            : plat::LittleEndianBytes(static_cast<std::uint32_t>(*intValue));
    return f->WriteAt(*at, le) ? 1 : 0;
}

}  // namespace ravok
