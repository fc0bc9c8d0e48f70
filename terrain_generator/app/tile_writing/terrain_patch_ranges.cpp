/*
 * Works out each patch's elevation range from a tile's sample buffer and writes it as a middle and
 * a half-extent float into the patch records at the end of a terrain file's bytes.
 * HasPatchRecordsAtEnd confirms that every record to be written is a patch record.
 * ComputePatchRanges yields ranges in the from-the-end order k, the same order PutPatchRanges uses
 * to pick each record's offset, so both must be given the same p.
 */
#include "terrain_generator/app/tile_writing/terrain_patch_ranges.h"

#include <algorithm>

#include "msts/terrain_token_id.h"
#include "platform/byte_reader.h"

namespace ravok {
namespace {

constexpr std::uint32_t kPatchId = msts::TokenValue(msts::TerrainTokenId::Patch);
// The data length: a 69-byte record minus its 4-byte id and 4-byte length field.
constexpr std::uint32_t kPatchLength = 61;
// Where the two values lie within a record: after id, length and label byte (9 bytes),
// at data offsets 8 and 20.
constexpr std::uint64_t kMiddleOffset = 9 + 8;
constexpr std::uint64_t kHalfOffset = 9 + 20;

void PutFloat(std::uint8_t* at, float value) {
    const auto bytes = plat::LittleEndianBytes(value);
    std::copy(bytes.begin(), bytes.end(), at);
}

}  // namespace

bool HasPatchRecordsAtEnd(std::span<const std::uint8_t> file, std::int32_t p) {
    if (p < 1) return false;
    const std::uint64_t count = std::uint64_t(p) * std::uint64_t(p);
    const std::uint64_t size = file.size();
    // Dividing instead of multiplying keeps count * 69 from overflowing for a large p; the file
    // must hold its header plus p * p whole records.
    if (size < msts::kTerrainFileHeaderSize ||
        (size - msts::kTerrainFileHeaderSize) / kPatchRecordSize < count)
        return false;
    for (std::uint64_t k = 0; k < count; ++k) {
        const auto rec =
            file.subspan(std::size_t(size - kPatchRecordSize * (k + 1)), kPatchRecordSize);
        if (plat::ReadU32At(rec, 0) != kPatchId || plat::ReadU32At(rec, 4) != kPatchLength ||
            rec[8] != 0)
            return false;
    }
    return true;
}

std::vector<PatchRange> ComputePatchRanges(const TileWorkBuffer& buffer, std::int32_t p,
                                           const HeightQuantisation& q) {
    // Samples per patch side: with n = 256 and p = 16, m = 16, so patch row pr spans rows pr * 16
    // + 1 to pr * 16 + 16.
    const int m = buffer.n() / p;
    const float floor = static_cast<float>(q.floor);
    const float top = static_cast<float>(q.top);
    std::vector<PatchRange> ranges;
    ranges.reserve(std::size_t(p) * std::size_t(p));
    for (int k = 0; k < p * p; ++k) {
        // For p = 2, k = 0 gives patch column 1 of row 0, k = 1 column 0 of row 0, and k = 2
        // column 1 of row 1.
        const int pc = p - 1 - k % p;
        const int pr = k / p;
        float hi = floor, lo = top;
        for (int row = pr * m + 1; row <= pr * m + m; ++row) {
            for (int column = pc * m + 1; column <= pc * m + m; ++column) {
                const float h = static_cast<float>(buffer.At(column, row));
                if (h > hi) hi = h;
                if (h < lo) lo = h;
            }
        }
        if (lo < floor) lo = floor;
        // The middle equals (hi + lo) / 2: hi 120 and lo 100 give middle 110 and half 10.
        ranges.push_back({hi - (hi - lo) * 0.5f, (hi - lo) * 0.5f});
    }
    return ranges;
}

bool PutPatchRanges(std::span<std::uint8_t> terrainFile, const std::vector<PatchRange>& ranges) {
    const std::uint64_t size = terrainFile.size();
    // Only the length is checked here; HasPatchRecordsAtEnd is what confirms that these bytes are
    // patch records.
    if (size < kPatchRecordSize * ranges.size()) return false;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        const std::uint64_t record = size - kPatchRecordSize * (k + 1);
        PutFloat(terrainFile.data() + record + kMiddleOffset, ranges[k].middle);
        PutFloat(terrainFile.data() + record + kHalfOffset, ranges[k].half);
    }
    return true;
}

}  // namespace ravok
